// The bug report's one HTTP/1.0 exchange: connect to the bug-report server on
// the game server's host, post the body, read the status line.
#include "client/services/bug_report/bug_report.h"
#include "model/ints.h"

#include "client/platform/unique_fd.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace morva {

namespace {

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// The host part of a server address: a bracketed IPv6 literal without its
// brackets, else the text up to the first ":".
std::string_view host_of(std::string_view server_address)
{
    if (server_address.starts_with('[')) {
        std::size_t close = server_address.find(']');
        if (close != std::string_view::npos)
            return server_address.substr(1, close - 1);
    }
    return server_address.substr(0, server_address.find(':'));
}

// A literal address only: the report thread never asks a name server.
std::optional<SocketAddress> literal_address(std::string_view host, u16 port)
{
    const std::string text(host);
    SocketAddress address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
    if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        address.length = sizeof(sockaddr_in);
        return address;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
    if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        address.length = sizeof(sockaddr_in6);
        return address;
    }
    return std::nullopt;
}

timeval to_timeval(std::chrono::milliseconds duration)
{
    timeval value{};
    value.tv_sec = static_cast<time_t>(duration.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>(duration.count() % 1000 * 1000);
    return value;
}

int poll_timeout(std::chrono::milliseconds duration)
{
    return static_cast<int>(std::clamp<i64>(duration.count(), 0, 1'000'000'000));
}

// Connects within the time-out and returns the socket in blocking mode.
UniqueFd connect_within(const SocketAddress& address, std::chrono::milliseconds timeout)
{
    UniqueFd socket(::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        return {};
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        if (errno != EINPROGRESS)
            return {};
        pollfd waiting{socket.get(), POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&waiting, 1, poll_timeout(timeout));
        } while (ready < 0 && errno == EINTR);
        int error = 0;
        socklen_t error_length = sizeof error;
        if (ready != 1 || ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &error_length) != 0
            || error != 0)
            return {};
    }
    int flags = ::fcntl(socket.get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return {};
    return socket;
}

// Sends everything; a closed peer fails the send instead of raising SIGPIPE.
bool send_all(int fd, const u8* data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        ssize_t sent = ::send(fd, data + done, length - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

std::optional<std::string> bug_report_endpoint(std::string_view server_address, u16 port)
{
    const std::string_view host = host_of(server_address);
    auto address = literal_address(host, port);
    if (!address)
        return std::nullopt;
    const std::string port_text = std::to_string(port);
    if (address->storage.ss_family == AF_INET6)
        return "[" + std::string(host) + "]:" + port_text;
    return std::string(host) + ":" + port_text;
}

bool upload_bug_report(const BugReport& report)
{
    return upload_bug_report_to_port(report, static_cast<u16>(UPDATE_PORT));
}

bool upload_bug_report_to_port(const BugReport& report, u16 port, const UploadTimeouts& timeouts)
{
    auto address = literal_address(host_of(report.record.server_address), port);
    if (!address)
        return false;

    const std::vector<u8> body = encode_bug_report_body(report);

    UniqueFd socket = connect_within(*address, timeouts.connect);
    if (!socket)
        return false;
    // Failing to set a time-out is not worth losing the report over.
    const timeval write_timeout = to_timeval(timeouts.write);
    const timeval read_timeout = to_timeval(timeouts.read);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &write_timeout, sizeof write_timeout);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &read_timeout, sizeof read_timeout);

    const std::string head = "POST /report HTTP/1.0\r\nContent-Length: " + std::to_string(body.size())
                             + "\r\nContent-Type: application/octet-stream\r\n\r\n";
    if (!send_all(socket.get(), reinterpret_cast<const u8*>(head.data()), head.size())
        || !send_all(socket.get(), body.data(), body.size()))
        return false;

    // The status line's first 12 bytes decide; they may come in more than one
    // segment, so read until they are all here, the peer closes or the read
    // time-out passes.
    char reply[16] = {};
    std::size_t received = 0;
    while (received < 12) {
        ssize_t got = ::recv(socket.get(), reply + received, sizeof reply - received, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        received += static_cast<std::size_t>(got);
    }
    return std::memcmp(reply, "HTTP/1.0 200", 12) == 0 || std::memcmp(reply, "HTTP/1.1 200", 12) == 0;
}

} // namespace morva
