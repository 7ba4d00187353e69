// The scripted test server itself: it follows its steps, reports a wrong
// message clearly, and records what it received on TCP and UDP.
#include "tests/support/scripted_server.h"

#include "client/net/framing.h"
#include "client/net/tcp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace morva::test {
namespace {

using namespace std::chrono_literals;
using M = ClientMessage;

// Bounds the connect at 2000 ms; a failure is a non-fatal EXPECT carrying the error text, and the
// empty UniqueFd it returns makes the test's later writes fail instead of stopping the test here.
UniqueFd connect_to(const ScriptedServer& server)
{
    auto fd = connect_tcp(server.address(), 2000ms);
    EXPECT_TRUE(fd) << fd.error();
    return fd ? std::move(*fd) : UniqueFd();
}

TEST(ScriptedServer, FollowsItsScriptAndRecordsWhatArrived)
{
    // The two send_raw steps are separate writes that make one frame only together: the header
    // {0,0,0,1} gives a body length of 1, then the body byte 5, which the client reads as the
    // frame {5}.
    ScriptedServer server({
        expect<M::Ping>(),
        send_frame({9, 8, 7}),
        expect<M::RequestBag>(),
        send_raw({0, 0, 0, 1}),
        send_raw({5}),
        expect_close(),
    });
    auto fd = connect_to(server);
    ASSERT_TRUE(write_client_message(fd.get(), M::Ping{3}));
    EXPECT_EQ(read_frame(fd.get(), MAX_SERVER_FRAME_BYTES).value(), (std::vector<u8>{9, 8, 7}));
    ASSERT_TRUE(write_client_message(fd.get(), M::RequestBag{}));
    EXPECT_EQ(read_frame(fd.get(), MAX_SERVER_FRAME_BYTES).value(), (std::vector<u8>{5}));
    // Closing the client's end is what lets expect_close pass; without it finished() would wait
    // out the step time-out.
    fd.reset();
    EXPECT_TRUE(server.finished());
    // Only decoded messages are recorded, so the close adds no name.
    EXPECT_EQ(server.received_names(), (std::vector<std::string>{"Ping", "RequestBag"}));
    EXPECT_EQ(server.received()[0], ClientMessage(M::Ping{3}));
    EXPECT_EQ(server.connection_count(), 1u);
}

TEST(ScriptedServer, AWrongMessageFailsWithTheStepAndWhatCame)
{
    // The failure text counts steps from 1, and the total comes from the script's length: a
    // two-step script whose first step fails reads "step 1 of 2".
    ScriptedServer server({expect<M::Login>(), send_frame({1})});
    auto fd = connect_to(server);
    ASSERT_TRUE(write_client_message(fd.get(), M::RequestBag{}));
    auto result = server.finished();
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("step 1 of 2 (expect Login): received RequestBag"),
              std::string::npos)
        << result.message();
}

TEST(ScriptedServer, WaitsAreBoundedAndHoldWaitsForRelease)
{
    // The client connects but sends nothing, so after 30 ms the expect step fails with "no message
    // arrived", well inside finished()'s default five-second wait.
    ScriptedServer silent({expect<M::Login>()}, {.step_timeout = 30ms});
    auto fd = connect_to(silent);
    auto result = silent.finished();
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("no message arrived"), std::string::npos) << result.message();

    // hold() waits for release() or the default 5000 ms step time-out, so a 20 ms finished() sees
    // it still waiting; after release() the empty frame goes out and the script ends.
    ScriptedServer held({accept_connection(), hold(), send_frame({})});
    auto client = connect_to(held);
    EXPECT_FALSE(held.finished(20ms));
    held.release();
    EXPECT_TRUE(held.finished());
}

TEST(ScriptedServer, StopsPromptlyWhileWaiting)
{
    // Nobody connects and the step would wait ten minutes; destroying the server
    // must end it at once (a hang here runs into the test program's time limit).
    ScriptedServer server({expect<M::Login>()}, {.step_timeout = std::chrono::minutes(10)});
    // Nobody connects, so this returns false; the test's real check is the destructor at scope
    // end, which must end a wait bounded by ten minutes.
    EXPECT_FALSE(server.finished(1ms));
}

TEST(ScriptedServer, AnswersDatagramsWhereTheyCameFrom)
{
    // send_datagram answers the latest sender, here the unbound client socket, which got an
    // ephemeral port when it called sendto.
    ScriptedServer server({expect_datagram(), send_datagram({4, 2})}, {.udp = true});
    ASSERT_NE(server.udp_port(), 0);
    UniqueFd udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.udp_port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    u8 hello[3] = {1, 2, 3};
    ASSERT_EQ(::sendto(udp.get(), hello, 3, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 3);
    // The two-second read time-out makes a missing reply fail the recv check instead of hanging
    // the test.
    set_read_timeout(udp.get(), 2s);
    u8 reply[8];
    EXPECT_EQ(::recv(udp.get(), reply, sizeof reply, 0), 2);
    EXPECT_EQ(reply[0], 4);
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.datagrams(), (std::vector<std::vector<u8>>{{1, 2, 3}}));
}

TEST(ScriptedServer, ExpectEventuallyPassesOverOtherMessages)
{
    ScriptedServer server({expect_eventually<M::RequestBag>(), send_frame({6})});
    auto fd = connect_to(server);
    ASSERT_TRUE(write_client_message(fd.get(), M::Ping{1}));
    ASSERT_TRUE(write_client_message(fd.get(), M::Ping{2}));
    ASSERT_TRUE(write_client_message(fd.get(), M::RequestBag{}));
    EXPECT_EQ(read_frame(fd.get(), MAX_SERVER_FRAME_BYTES).value(), (std::vector<u8>{6}));
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.received_names(), (std::vector<std::string>{"Ping", "Ping", "RequestBag"}));
}

// stall(10s) keeps the script busy for the whole test, so every reply comes from answer_datagram;
// the destructor ends the stall.
TEST(ScriptedServer, AnswersEveryDatagramOnAnotherLoopbackHost)
{
    // No step waits for the datagrams: the answer goes out whatever the script does.
    ScriptedServer server({stall(10s)},
                          {.udp = true,
                           .udp_host = "127.0.0.5",
                           .answer_datagram = [](std::span<const u8> datagram) {
                               // Each datagram gets two replies built from its first byte: sending
                               // {7} brings back {7,1} and then {7,2}.
                               return std::vector<std::vector<u8>>{{datagram[0], 1}, {datagram[0], 2}};
                           }});
    UniqueFd udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.udp_port());
    ::inet_pton(AF_INET, "127.0.0.5", &to.sin_addr);
    set_read_timeout(udp.get(), 2s);
    for (u8 n : {7, 8}) {
        ASSERT_EQ(::sendto(udp.get(), &n, 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 1);
        for (u8 k : {1, 2}) {
            u8 reply[4] = {};
            ASSERT_EQ(::recv(udp.get(), reply, sizeof reply, 0), 2);
            EXPECT_EQ(reply[0], n);
            EXPECT_EQ(reply[1], k);
        }
    }
    // The datagrams are recorded even though no expect_datagram step took them.
    EXPECT_EQ(server.datagrams(), (std::vector<std::vector<u8>>{{7}, {8}}));
}

} // namespace
} // namespace morva::test
