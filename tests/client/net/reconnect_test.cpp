// The reconnect worker against scripted servers: an ack, a wrong answer,
// silence, nobody listening, a connect that hangs, and a run that stopped
// listening. The worker's clock is a manual one, so the 20 s window passes at once.
#include "client/net/reconnect.h"

#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "tests/support/loopback.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <thread>

namespace morva {
namespace {

using namespace std::chrono_literals;
using M = ClientMessage;
using test::ScriptedServer;

// Runs the worker on its own thread and gives back its single report.
class ReconnectRun {
public:
    ReconnectRun(std::string address, ReconnectTiming timing)
    {
        auto [tx, rx] = make_channel<UniqueFd>();
        m_receiver = std::move(rx);
        m_thread = std::thread(reconnect_worker, std::move(address), "token-7", 42u, std::move(tx),
                               std::move(timing));
    }
    ~ReconnectRun()
    {
        m_receiver.close();
        if (m_thread.joinable())
            m_thread.join();
    }

    // The one value the worker sends, then the channel must report it is done.
    UniqueFd result()
    {
        auto value = m_receiver.receive_for(30s);
        EXPECT_TRUE(value) << "no report from the reconnect worker";
        if (!value)
            return UniqueFd();
        EXPECT_EQ(m_receiver.receive_for(30s).error(), ReceiveFailure::Disconnected);
        return std::move(*value);
    }

    Receiver<UniqueFd>& receiver() { return m_receiver; }
    void join() { m_thread.join(); }

private:
    Receiver<UniqueFd> m_receiver = make_channel<UniqueFd>().receiver;
    std::thread m_thread;
};

ReconnectTiming quick_timing(const test::ManualClock& clock)
{
    ReconnectTiming timing;
    timing.clock = clock.worker_clock();
    timing.read_timeout = 50ms;
    return timing;
}

TEST(ReconnectWorker, HandsBackTheSocketTheServerTookBack)
{
    ScriptedServer server({
        test::expect<M::RejoinDungeon>(),
        test::send(ServerMessage::DungeonRejoinAck{}),
        test::expect<M::Ping>(),
    });
    test::ManualClock clock;
    ReconnectRun run(server.address(), quick_timing(clock));
    UniqueFd socket = run.result();
    ASSERT_TRUE(socket.valid());

    ASSERT_TRUE(write_client_message(socket.get(), M::Ping{1}));
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.received()[0], ClientMessage(M::RejoinDungeon{42, "token-7"}));
    EXPECT_EQ(clock.elapsed(), 1s) << "the first attempt comes a second after the start";

    // The run reads this socket without a time-out; the write time-out stays.
    timeval tv{};
    socklen_t length = sizeof tv;
    ::getsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, &length);
    EXPECT_EQ(tv.tv_sec + tv.tv_usec, 0);
    ::getsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, &length);
    EXPECT_EQ(tv.tv_sec, 3);
}

TEST(ReconnectWorker, AnyOtherAnswerClosesThatSocketAndTriesAgain)
{
    ScriptedServer server({
        test::expect<M::RejoinDungeon>(),
        test::send(ServerMessage::Pong{5}),
        test::expect_close(),
        test::expect<M::RejoinDungeon>(),
        test::send_frame({0xEE, 0xEE, 0xEE, 0xEE}),
        test::expect_close(),
        test::expect<M::RejoinDungeon>(),
        test::send(ServerMessage::DungeonRejoinAck{}),
    });
    test::ManualClock clock;
    ReconnectRun run(server.address(), quick_timing(clock));
    EXPECT_TRUE(run.result().valid());
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.connection_count(), 3u);
    EXPECT_EQ(clock.elapsed(), 3s);
}

TEST(ReconnectWorker, ASilentServerIsAskedEverySecondUntilTheWindowEnds)
{
    // Attempts start at 1 s, 2 s, ... 19 s; the one that would start at 20 s gives up.
    test::Script script;
    for (int i = 0; i < 19; ++i) {
        script.push_back(test::expect<M::RejoinDungeon>());
        script.push_back(test::expect_close());
    }
    ScriptedServer server(script);
    test::ManualClock clock;
    auto timing = quick_timing(clock);
    timing.read_timeout = 20ms; // nothing will come; keep the 19 waits short
    ReconnectRun run(server.address(), timing);
    EXPECT_FALSE(run.result().valid());
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.connection_count(), 19u);
    EXPECT_EQ(clock.elapsed(), std::chrono::seconds(RECONNECT_WINDOW_SECS));
}

TEST(ReconnectWorker, NobodyListeningEndsInFailureAfterTheWindow)
{
    test::ManualClock clock;
    ReconnectRun run("127.0.0.1:" + std::to_string(test::unused_loopback_port()), quick_timing(clock));
    EXPECT_FALSE(run.result().valid());
    EXPECT_EQ(clock.sleeps(), 20);
}

TEST(ReconnectWorker, AConnectThatHangsEndsWithTheWindow)
{
    // A listener whose queue is full drops new connection requests, so a connect
    // to it only ends by its time-out, which must be what is left of the window.
    auto listener = test::listen_loopback(0);
    std::vector<UniqueFd> fillers;
    for (int i = 0; i < 8; ++i) {
        auto attempt = connect_tcp(listener.address(), 50ms);
        if (!attempt)
            break;
        fillers.push_back(std::move(*attempt));
    }
    test::ManualClock clock;
    auto timing = quick_timing(clock);
    timing.window = 1100ms; // one attempt at 1 s, with 100 ms left for its connect
    ReconnectRun run(listener.address(), timing);
    EXPECT_FALSE(run.result().valid());
    EXPECT_EQ(clock.sleeps(), 2);
}

TEST(ReconnectWorker, AnAckForARunThatStoppedListeningClosesTheSocket)
{
    ScriptedServer server({
        test::expect<M::RejoinDungeon>(),
        test::hold(),
        test::send(ServerMessage::DungeonRejoinAck{}),
        test::expect_close(),
    });
    test::ManualClock clock;
    auto timing = quick_timing(clock);
    timing.read_timeout = 10s;
    ReconnectRun run(server.address(), timing);
    ASSERT_TRUE(server.wait_for_messages(1));
    run.receiver().close();
    server.release();
    EXPECT_TRUE(server.finished());
    run.join();
}

TEST(ReconnectWorker, ARunThatStoppedListeningStopsTheAttempts)
{
    auto [tx, rx] = make_channel<UniqueFd>();
    rx.close();
    test::ManualClock clock;
    auto listener = test::listen_loopback();
    reconnect_worker(listener.address(), "t", 1, std::move(tx), quick_timing(clock));
    EXPECT_FALSE(test::accept_within(listener.fd.get(), 0).valid()) << "no connection should have been made";
    EXPECT_EQ(clock.sleeps(), 1);
}

} // namespace
} // namespace morva
