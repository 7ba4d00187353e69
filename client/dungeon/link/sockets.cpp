// The run's UDP socket and its writes on the game connection.
#include "client/dungeon/link/sockets.h"

#include "client/net/framing.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace morva {

// Each failure returns the failing step's name with the errno text, and the UniqueFd closes the
// socket on every early return. Port 0 lets the kernel pick an ephemeral port on every interface.
Expected<RunUdpSocket, std::string> open_run_udp_socket()
{
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return unexpected(std::string("socket: ") + std::strerror(errno));
    // Value-initialised so that sin_zero and any padding are zero before bind reads the struct.
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = 0;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
        return unexpected(std::string("bind: ") + std::strerror(errno));
    // Reads the current status flags first so that O_NONBLOCK is added to them; a negative result
    // from F_GETFL is itself a failure.
    const int flags = ::fcntl(fd.get(), F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return unexpected(std::string("non-blocking: ") + std::strerror(errno));
    return RunUdpSocket{std::move(fd)};
}

std::optional<std::string> send_datagram(const RunUdpSocket& socket, const SocketAddress& to,
                                         std::span<const u8> bytes)
{
    // MSG_NOSIGNAL turns a send error into a returned errno instead of a SIGPIPE signal.
    const ssize_t sent = ::sendto(socket.fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&to.storage), to.length);
    if (sent < 0)
        return std::string(std::strerror(errno));
    // A datagram that leaves only in part counts as a failure, because the receiver would get a
    // truncated message.
    if (static_cast<std::size_t>(sent) != bytes.size())
        return std::string("short send");
    return std::nullopt;
}

// Only the family, address and port are compared, so for IPv6 the flow info and scope id may
// differ. Any family other than IPv4 or IPv6 never matches, not even itself.
bool same_endpoint(const SocketAddress& a, const SocketAddress& b)
{
    if (a.storage.ss_family != b.storage.ss_family)
        return false;
    if (a.storage.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a.storage);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b.storage);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.storage.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a.storage);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b.storage);
        return x.sin6_port == y.sin6_port &&
               std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

// Every recvfrom error, including "nothing waiting", gives nullopt, so callers cannot tell an
// empty socket from a failed one. A datagram longer than the buffer is cut to the buffer's size.
std::optional<ReceivedDatagram> receive_datagram(const RunUdpSocket& socket, std::span<u8> buffer)
{
    ReceivedDatagram datagram;
    // The length goes in as the storage's size and comes back as the sender's actual address
    // length.
    socklen_t length = sizeof datagram.from.storage;
    const ssize_t got = ::recvfrom(socket.fd.get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&datagram.from.storage), &length);
    if (got < 0)
        return std::nullopt;
    datagram.from.length = length;
    datagram.length = static_cast<std::size_t>(got);
    return datagram;
}

bool send_run_message(const std::optional<UniqueFd>& game_stream, const ClientMessage& message)
{
    if (!game_stream || !game_stream->valid())
        return false;
    return write_client_message(game_stream->get(), message);
}

} // namespace morva
