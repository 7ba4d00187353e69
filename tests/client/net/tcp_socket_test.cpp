// TCP helpers: address splitting, connecting within a time-out, socket options.
#include "client/net/tcp_socket.h"
#include "tests/support/loopback.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace morva {
namespace {

using namespace std::chrono_literals;

// Reads the descriptor flags (F_GETFD), not the status flags, since close-on-exec lives there.
bool close_on_exec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

TEST(TcpSocket, SplitsHostAndPort)
{
    struct Case {
        std::string_view text;
        std::optional<HostPort> expected;
    };
    // Only a bracketed IPv6 host splits; no port, an empty host or port, or an unbracketed "::1"
    // must all give nullopt.
    const Case cases[] = {
        {"127.0.0.1:9876", HostPort{"127.0.0.1", "9876"}},
        {"localhost:1", HostPort{"localhost", "1"}},
        {"[::1]:9876", HostPort{"::1", "9876"}},
        {"127.0.0.1", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {":9876", std::nullopt},
        {"::1", std::nullopt},
        {"[::1]", std::nullopt},
        {"[::1]:", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_host_port(c.text), c.expected) << c.text;
}

TEST(TcpSocket, ConnectsToALoopbackListenerWithACloseOnExecBlockingSocket)
{
    auto listener = test::listen_loopback();
    auto connected = connect_tcp(listener.address(), 2000ms);
    ASSERT_TRUE(connected) << connected.error();
    int fd = connected->get();
    EXPECT_TRUE(close_on_exec(fd));
    // O_NONBLOCK must be clear: whatever connect_tcp does to honour its time-out, the caller gets
    // a blocking socket back.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_TRUE(test::accept_within(listener.fd.get(), 2000).valid());

    // The duplicate is a different descriptor number and must carry close-on-exec too.
    auto copy = duplicate_socket(fd);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->get(), fd);
    EXPECT_TRUE(close_on_exec(copy->get()));
}

TEST(TcpSocket, RefusedAndMalformedAddressesFail)
{
    auto refused = connect_tcp("127.0.0.1:" + std::to_string(test::unused_loopback_port()), 2000ms);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().empty());
    // A missing port and an unclosed bracket are both malformed and must fail.
    EXPECT_FALSE(connect_tcp("127.0.0.1", 2000ms));
    EXPECT_FALSE(connect_tcp("[::1", 2000ms));
}

TEST(TcpSocket, ConnectGivesUpAtItsTimeOut)
{
    // A listener that never accepts and has a backlog of one: once that slot and
    // the half-open queue are taken, the kernel drops further connection requests
    // and the connect can only end by its time-out.
    auto listener = test::listen_loopback(0);
    std::vector<UniqueFd> fillers;
    bool stuck = false;
    // Each successful connect is kept in fillers so its connection stays open and keeps the
    // listener's queue taken; the loop stops at the first attempt that times out, or after 8
    // tries.
    for (int i = 0; i < 8 && !stuck; ++i) {
        auto attempt = connect_tcp(listener.address(), 50ms);
        if (attempt)
            fillers.push_back(std::move(*attempt));
        else
            stuck = attempt.error() == std::strerror(ETIMEDOUT);
    }
    EXPECT_TRUE(stuck) << "no connect attempt timed out";
}

TEST(TcpSocket, OptionsReachTheSocket)
{
    auto [client, server] = test::tcp_pair();
    EXPECT_TRUE(set_no_delay(client.get()));
    int on = 0;
    socklen_t length = sizeof on;
    ::getsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &on, &length);
    EXPECT_NE(on, 0);

    // 1500 ms must split into tv_sec 1 and tv_usec 500000.
    ASSERT_TRUE(set_read_timeout(client.get(), 1500ms));
    timeval tv{};
    // The earlier TCP_NODELAY query left length at sizeof(int), so it is reset for a timeval.
    length = sizeof tv;
    ::getsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, &length);
    EXPECT_EQ(tv.tv_sec, 1);
    EXPECT_EQ(tv.tv_usec, 500000);
    // A cleared time-out reads back as an all-zero timeval, which means no time-out at all.
    ASSERT_TRUE(clear_read_timeout(client.get()));
    ::getsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, &length);
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_EQ(tv.tv_usec, 0);

    ASSERT_TRUE(set_write_timeout(client.get(), 3s));
    ::getsockopt(client.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, &length);
    EXPECT_EQ(tv.tv_sec, 3);

    ASSERT_TRUE(set_nonblocking(client.get(), true));
    char byte;
    // With nothing sent by the peer, a non-blocking recv fails at once with EAGAIN or EWOULDBLOCK
    // instead of waiting.
    EXPECT_EQ(::recv(client.get(), &byte, 1, 0), -1);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
    ASSERT_TRUE(set_nonblocking(client.get(), false));
    EXPECT_EQ(::fcntl(client.get(), F_GETFL) & O_NONBLOCK, 0);
}

} // namespace
} // namespace morva
