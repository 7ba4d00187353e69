// The waiting room's non-blocking peek at the game connection.
#include "client/frontend/lobby/lobby_link.h"
#include "model/ints.h"

#include <cerrno>
#include <sys/socket.h>

namespace morva {

WaitingByte peek_waiting_byte(int fd)
{
    u8 byte = 0;
    ssize_t n;
    do {
        n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0)
        return WaitingByte::Ready;
    if (n == 0)
        return WaitingByte::Closed;
    return WaitingByte::Nothing;
}

} // namespace morva
