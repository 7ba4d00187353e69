// The HTTP/1.0 exchange on a blocking socket with read and write time-outs.
#include "client/net/http_exchange.h"

#include "client/net/tcp_socket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace morva {

std::optional<std::string> http_exchange(std::string_view endpoint, const HttpTimeouts& timeouts,
                                         std::string_view request, std::span<const u8> body,
                                         const ReplySink& sink)
{
    auto socket = connect_tcp(endpoint, timeouts.connect, HostLookup::LiteralOnly);
    if (!socket)
        return socket.error();
    // Zero would mean "never", so the shortest time-out is a millisecond.
    // Failing to set one is not worth the exchange: the call then just waits longer.
    set_read_timeout(socket->get(), std::max(timeouts.read, std::chrono::milliseconds(1)));
    set_write_timeout(socket->get(), std::max(timeouts.write, std::chrono::milliseconds(1)));

    const std::span<const u8> head(reinterpret_cast<const u8*>(request.data()), request.size());
    if (send_all(socket->get(), head) != head.size() || send_all(socket->get(), body) != body.size())
        return std::string(std::strerror(errno));

    u8 chunk[16 * 1024];
    for (;;) {
        ssize_t got = ::recv(socket->get(), chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::string(std::strerror(errno));
        if (got == 0)
            return std::nullopt;
        if (sink(std::span<const u8>(chunk, static_cast<std::size_t>(got))) == ReplyRead::Stop)
            return std::nullopt;
    }
}

bool http_status_ok(std::span<const u8> reply)
{
    constexpr std::string_view OK_1_0 = "HTTP/1.0 200";
    constexpr std::string_view OK_1_1 = "HTTP/1.1 200";
    if (reply.size() < OK_1_0.size())
        return false;
    const std::string_view head(reinterpret_cast<const char*>(reply.data()), OK_1_0.size());
    return head == OK_1_0 || head == OK_1_1;
}

} // namespace morva
