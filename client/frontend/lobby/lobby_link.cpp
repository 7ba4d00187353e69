// Bounded reads of framed server messages for the waiting room.
#include "client/frontend/lobby/lobby_link.h"
#include "model/ints.h"

#include "client/net/framing.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace morva {

namespace {

using SteadyClock = std::chrono::steady_clock;

enum class Filled { Complete, NothingArrived, Failed };

// Fills `out` from the socket before `deadline`. Reads never block: each waits
// in poll() for at most the time that is left.
Filled fill_before(int fd, u8* out, std::size_t size, SteadyClock::time_point deadline, bool message_started)
{
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::recv(fd, out + got, size - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0)
            return Filled::Failed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Filled::Failed;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd waiting{fd, POLLIN, 0};
        int ready = left.count() > 0 ? ::poll(&waiting, 1, static_cast<int>(std::min<i64>(left.count(), 60'000)))
                                     : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return got == 0 && !message_started ? Filled::NothingArrived : Filled::Failed;
        if (ready < 0)
            return Filled::Failed;
    }
    return Filled::Complete;
}

} // namespace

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

Expected<ServerMessage, MessageReadFailure> read_server_message_within(int fd, std::chrono::milliseconds limit)
{
    const auto deadline = SteadyClock::now() + limit;
    std::array<u8, 4> prefix{};
    switch (fill_before(fd, prefix.data(), prefix.size(), deadline, false)) {
    case Filled::Complete:
        break;
    case Filled::NothingArrived:
        return unexpected(MessageReadFailure::TimedOut);
    case Filled::Failed:
        abandon_connection(fd);
        return unexpected(MessageReadFailure::Lost);
    }
    const u32 length = (u32{prefix[0]} << 24) | (u32{prefix[1]} << 16) | (u32{prefix[2]} << 8) | u32{prefix[3]};
    if (length > MAX_SERVER_FRAME_BYTES) {
        abandon_connection(fd);
        return unexpected(MessageReadFailure::Lost);
    }
    std::vector<u8> body(length);
    if (length > 0 && fill_before(fd, body.data(), body.size(), deadline, true) != Filled::Complete) {
        abandon_connection(fd);
        return unexpected(MessageReadFailure::Lost);
    }
    auto message = decode_server_message(body);
    if (!message) {
        // The stream is still in step, but the waiting room treats a message it
        // cannot read as a lost link, so it is shut like one.
        abandon_connection(fd);
        return unexpected(MessageReadFailure::Lost);
    }
    return std::move(*message);
}

} // namespace morva
