// The run's TCP reader against scripted servers: order, the end of the stream,
// a bad frame, and a run that stopped listening.
#include "client/net/tcp_reader.h"

#include "client/net/tcp_socket.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using namespace std::chrono_literals;
using test::ScriptedServer;

UniqueFd connect_to(const ScriptedServer& server)
{
    auto fd = connect_tcp(server.address(), 2000ms);
    EXPECT_TRUE(fd) << fd.error();
    return fd ? std::move(*fd) : UniqueFd();
}

std::vector<ServerMessage> drain_until_disconnected(Receiver<ServerMessage>& rx)
{
    std::vector<ServerMessage> got;
    for (;;) {
        auto message = rx.receive_for(10s);
        if (!message) {
            EXPECT_EQ(message.error(), ReceiveFailure::Disconnected);
            return got;
        }
        got.push_back(std::move(*message));
    }
}

TEST(TcpReader, ForwardsInOrderThenReportsTheEnd)
{
    ScriptedServer server({
        test::accept_connection(),
        test::send(ServerMessage::Pong{1}),
        test::send(ServerMessage::BagFull{}),
        test::send(ServerMessage::Pong{2}),
        test::close_connection(),
    });
    auto [tx, rx] = make_channel<ServerMessage>();
    ASSERT_TRUE(spawn_tcp_reader(connect_to(server), std::move(tx)));
    auto got = drain_until_disconnected(rx);
    EXPECT_EQ(got, (std::vector<ServerMessage>{ServerMessage::Pong{1}, ServerMessage::BagFull{},
                                               ServerMessage::Pong{2}}));
    EXPECT_TRUE(server.finished());
}

TEST(TcpReader, ABadFrameEndsTheReaderWhichClosesItsSocket)
{
    ScriptedServer server({
        test::accept_connection(),
        test::send(ServerMessage::Pong{1}),
        test::send_frame({0xFF, 0xFF, 0xFF, 0xFF}),
        test::expect_close(),
    });
    auto [tx, rx] = make_channel<ServerMessage>();
    ASSERT_TRUE(spawn_tcp_reader(connect_to(server), std::move(tx)));
    EXPECT_EQ(drain_until_disconnected(rx), (std::vector<ServerMessage>{ServerMessage::Pong{1}}));
    EXPECT_TRUE(server.finished());
}

TEST(TcpReader, WaitsThroughSilenceWhateverModeTheSocketWasLeftIn)
{
    ScriptedServer server({
        test::accept_connection(),
        test::stall(30ms),
        test::send(ServerMessage::Pong{9}),
        test::close_connection(),
    });
    auto socket = connect_to(server);
    set_nonblocking(socket.get(), true);
    set_read_timeout(socket.get(), 1ms);
    auto [tx, rx] = make_channel<ServerMessage>();
    ASSERT_TRUE(spawn_tcp_reader(std::move(socket), std::move(tx)));
    EXPECT_EQ(drain_until_disconnected(rx), (std::vector<ServerMessage>{ServerMessage::Pong{9}}));
}

TEST(TcpReader, ARunThatEndedStopsTheReaderAtTheNextMessage)
{
    ScriptedServer server({
        test::accept_connection(),
        test::hold(),
        test::send(ServerMessage::Pong{1}),
        test::expect_close(),
    });
    auto [tx, rx] = make_channel<ServerMessage>();
    ASSERT_TRUE(spawn_tcp_reader(connect_to(server), std::move(tx)));
    rx.close();
    server.release();
    EXPECT_TRUE(server.finished());
}

} // namespace
} // namespace morva
