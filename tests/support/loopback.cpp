// Loopback listeners and connected pairs for network tests.
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

namespace morva::test {

namespace {

[[noreturn]] void give_up(const char* what)
{
    // Prints errno's text and aborts the whole test program, for a failure no network test could
    // run past.
    std::perror(what);
    std::abort();
}

sockaddr_in loopback_address(u16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

} // namespace

Listener listen_loopback(int backlog)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        give_up("socket");
    int on = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    auto a = loopback_address(0);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd.get(), backlog) != 0)
        give_up("bind/listen on loopback");
    socklen_t length = sizeof a;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&a), &length);
    return Listener{std::move(fd), ntohs(a.sin_port)};
}

void require_fixed_port_suite()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test && std::string_view(test->test_suite_name()).find("FixedPort") == std::string_view::npos)
        ADD_FAILURE() << "a test that listens on a fixed port has \"FixedPort\" in its suite name, "
                         "so that CTest runs it under the fixed ports' lock: "
                      << test->test_suite_name() << "." << test->name();
}

Listener listen_on(const std::string& host, u16 port, int backlog)
{
    if (port != 0)
        require_fixed_port_suite();
    sockaddr_in a = loopback_address(port);
    // Replaces the loopback address with the host given; a host that is no IPv4 literal gives an
    // invalid listener that still names host and port.
    if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1)
        return Listener{UniqueFd(), port, host};
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int on = 1;
    if (!fd || ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd.get(), backlog) != 0)
        return Listener{UniqueFd(), port, host};
    return Listener{std::move(fd), port, host};
}

UniqueFd accept_within(int listener, int timeout_ms)
{
    pollfd p{listener, POLLIN, 0};
    int ready;
    do {
        // An interrupted poll starts the full wait again, so the whole wait can run past
        // timeout_ms.
        ready = ::poll(&p, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return UniqueFd();
    return UniqueFd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

std::pair<UniqueFd, UniqueFd> tcp_pair()
{
    // A backlog of 1 is enough: the kernel completes the connect into the backlog, so the blocking
    // connect returns on this thread before accept runs. The listener closes on return; the
    // accepted end stays open.
    auto listener = listen_loopback(1);
    UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    auto a = loopback_address(listener.port);
    if (!client || ::connect(client.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        give_up("connect on loopback");
    auto server = accept_within(listener.fd.get(), 5000);
    if (!server)
        give_up("accept on loopback");
    return {std::move(client), std::move(server)};
}

u16 unused_loopback_port()
{
    // The listener closes on return, leaving the port with nobody on it.
    auto listener = listen_loopback(1);
    return listener.port;
}

bool is_loopback_ipv4(const char* host)
{
    in_addr address{};
    return ::inet_pton(AF_INET, host, &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

bool wait_for_free_port(const std::string& host, u16 port)
{
    // 150 tries 200 ms apart make the 30 s; each try's listener closes at the end of its
    // statement, so a free port is free again for the caller.
    for (int attempt = 0; attempt < 150; ++attempt) {
        if (listen_on(host, port).fd.valid())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

} // namespace morva::test
