// TCP socket helpers on the POSIX socket calls.
#include "client/net/tcp_socket.h"

#include "client/core/stop_request.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace morva {

namespace {

std::string error_text(int error) { return std::strerror(error); }

// Sets SO_RCVTIMEO or SO_SNDTIMEO from microseconds. A negative duration becomes zero, which the
// socket reads as no time-out. For example, 1'500'000 µs gives tv_sec 1 and tv_usec 500000.
bool set_timeout_option(int fd, int option, std::chrono::microseconds timeout)
{
    if (timeout.count() < 0)
        timeout = std::chrono::microseconds(0);
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1'000'000);
    tv.tv_usec = static_cast<suseconds_t>(timeout.count() % 1'000'000);
    return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

// Waits for a non-blocking connect to finish; the error value when it failed.
int finish_connect(int fd, std::chrono::steady_clock::time_point deadline)
{
    // The deadline and a user's stop are checked before each poll slice, so an interrupted or
    // empty slice never extends the wait. A stop is reported as ETIMEDOUT.
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return ETIMEDOUT;
        if (stop_requested())
            return ETIMEDOUT;
        pollfd p{fd, POLLOUT, 0};
        // Short slices, so a stop the user asks for ends the wait soon.
        int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), STOP_CHECK_INTERVAL.count())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return errno;
        // The slice ran out without the socket becoming writable, so the loop rechecks the
        // deadline and the stop flag.
        if (ready == 0)
            continue;
        // A writable socket means the connect has ended. SO_ERROR tells whether it succeeded
        // (zero) or with which error it failed.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return errno;
        return error;
    }
}

} // namespace

// "[::1]:80" gives host "::1" and port "80". "host:8080" splits at the last colon. An empty port,
// an empty unbracketed host or a missing colon yields nothing.
std::optional<HostPort> split_host_port(std::string_view address)
{
    if (!address.empty() && address.front() == '[') {
        auto close = address.find(']');
        if (close == std::string_view::npos || close + 1 >= address.size() || address[close + 1] != ':')
            return std::nullopt;
        auto port = address.substr(close + 2);
        if (port.empty())
            return std::nullopt;
        return HostPort{std::string(address.substr(1, close - 1)), std::string(port)};
    }
    auto colon = address.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == address.size())
        return std::nullopt;
    // A bare IPv6 address without brackets has several colons and no port to find.
    if (address.substr(0, colon).find(':') != std::string_view::npos)
        return std::nullopt;
    return HostPort{std::string(address.substr(0, colon)), std::string(address.substr(colon + 1))};
}

Expected<UniqueFd, std::string> connect_tcp(std::string_view address, std::chrono::milliseconds timeout,
                                            HostLookup lookup)
{
    // The deadline starts before the lookup, so the time getaddrinfo takes comes out of the same
    // budget. The lookup itself is not bounded by it.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto parts = split_host_port(address);
    if (!parts)
        return unexpected(std::string("no port in address"));

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // With these flags getaddrinfo refuses a host name or a service name instead of looking it up,
    // so only numeric addresses and ports pass.
    if (lookup == HostLookup::LiteralOnly)
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int resolved = ::getaddrinfo(parts->host.c_str(), parts->port.c_str(), &hints, &found);
    if (resolved != 0)
        return unexpected(std::string(::gai_strerror(resolved)));
    // Frees the address list on every return path, the successful one included.
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(found, ::freeaddrinfo);

    // The error reported when the list yields no address to try.
    std::string last_error = "no address";
    for (addrinfo* a = list.get(); a; a = a->ai_next) {
        // The socket is non-blocking so that connect returns at once and finish_connect can bound
        // the wait by the deadline.
        UniqueFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (!fd) {
            last_error = error_text(errno);
            continue;
        }
        int error = 0;
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0)
            error = errno == EINPROGRESS ? finish_connect(fd.get(), deadline) : errno;
        // The socket is switched back to blocking before it is returned. If that switch fails,
        // errno from fcntl becomes the error, and the socket is closed when fd leaves scope.
        if (error == 0 && set_nonblocking(fd.get(), false))
            return fd;
        last_error = error_text(error ? error : errno);
        // Later addresses only get what is left of the one deadline. The caller sees the error of
        // the last address tried.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return unexpected(std::move(last_error));
}

std::size_t send_all(int fd, std::span<const u8> bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer fail with EPIPE instead of raising SIGPIPE.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte send has no errno of its own, so EPIPE is set to keep the promise that a
        // short count comes with errno.
        if (n == 0)
            errno = EPIPE;
        break;
    }
    return sent;
}

bool set_read_timeout(int fd, std::chrono::microseconds timeout)
{
    return set_timeout_option(fd, SO_RCVTIMEO, timeout);
}

bool set_write_timeout(int fd, std::chrono::microseconds timeout)
{
    return set_timeout_option(fd, SO_SNDTIMEO, timeout);
}

bool clear_read_timeout(int fd) { return set_read_timeout(fd, std::chrono::microseconds(0)); }

bool set_no_delay(int fd)
{
    int on = 1;
    return ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

bool set_nonblocking(int fd, bool nonblocking)
{
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    int wanted = nonblocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    // F_SETFL is skipped when the flag already has the wanted state.
    return wanted == flags || ::fcntl(fd, F_SETFL, wanted) == 0;
}

Expected<UniqueFd, std::string> duplicate_socket(int fd)
{
    // F_DUPFD_CLOEXEC sets close-on-exec atomically with the duplication. The copy takes the
    // lowest free descriptor.
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return unexpected(error_text(errno));
    return UniqueFd(copy);
}

} // namespace morva
