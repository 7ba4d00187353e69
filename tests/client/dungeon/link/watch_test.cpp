/*
 * Tests the link watch that runs each frame, driven by a fake run clock and real sockets. When a
 * playing run that has a socket and a session token hears no snapshot for more than 8 s, it starts
 * a reconnect with a 40 s deadline and begins showing a countdown. While the reconnect lasts, the
 * watch redraws the frozen last picture under the countdown text. It ends the run with LinkLost at
 * the deadline or when the worker fails or vanishes, and a successful rejoin installs the new
 * stream and returns the run to playing. The last tests run the whole exchange against a scripted
 * server.
 */
#include "client/dungeon/link/watch.h"

#include "client/core/server_text.h"
#include "client/dungeon/messages/message_step.h"
#include "client/render/text.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/support/loopback.h"
#include "tests/support/manual_clock.h"
#include "tests/support/picture_hash.h"
#include "tests/support/run_fixture.h"
#include "tests/support/scripted_server.h"
#include "tests/support/pixel_count.h"

#include <gtest/gtest.h>

#include <thread>

namespace morva {
namespace {

using namespace std::chrono_literals;
using SM = ServerMessage;
using test::holds;


// Writes the colour into every 4-byte pixel, least significant byte first, so that byte i holds
// colour >> (8 * i).
void fill(Framebuffer& framebuffer, u32 colour)
{
    for (std::size_t at = 0; at < framebuffer.back.size(); at += 4)
        for (std::size_t i = 0; i < 4; ++i)
            framebuffer.back[at + i] = static_cast<u8>(colour >> (8 * i));
}

// A playing run with a UDP socket and a token; its clock moves only when the test moves it.
struct WatchedRun {
    test::FakeClock clock{0ns};
    DungeonRun run;
    Framebuffer framebuffer;

    WatchedRun()
    {
        run.loading = false;
        run.link.player_id = 7;
        // The run reads time from the fake clock, so the silence and the deadline move only with
        // advance.
        run.time_source = &clock;
        auto socket = open_run_udp_socket();
        EXPECT_TRUE(socket);
        if (socket)
            run.link.udp_socket = std::move(*socket);
        run.link.session_token = "secret-token";
        run.link.server_address = "127.0.0.1:1"; // nothing listens there
        // A 10 ms window ends each reconnect attempt against the empty address quickly.
        run.link.reconnect_timing.window = 10ms;
        // The silence is counted from the fake clock's start, so advancing it by N leaves exactly
        // N of silence.
        run.link.last_snapshot_at = clock.peek();
    }
    RunStep watch() { return watch_run_link(run, framebuffer, RunFrame{}); }
    // Polls the link step in real time until the reconnect has ended one way or the other.
    RunStep watch_until_settled(std::chrono::milliseconds limit = 10s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            RunStep step = watch();
            // An empty step or one that does not continue means the reconnect has finished, either
            // rejoined or lost.
            if (!step || !step->continues())
                return step;
            std::this_thread::sleep_for(10ms);
        }
        // Once the limit has passed, one more watch gives whatever the link reports at that point.
        return watch();
    }
};


struct SilenceCase {
    const char* name;
    Nanoseconds silence;
    bool loading, syncing, socket, token, starts;
};

class SnapshotSilence : public testing::TestWithParam<SilenceCase> {};

TEST_P(SnapshotSilence, StartsTheReconnectOnlyPastEightSecondsOfAPlayingRun)
{
    const SilenceCase& c = GetParam();
    WatchedRun w;
    w.run.loading = c.loading;
    w.run.syncing = c.syncing;
    if (!c.socket)
        w.run.link.udp_socket.reset();
    if (!c.token)
        w.run.link.session_token.clear();
    w.clock.advance(c.silence);
    testing::internal::CaptureStderr();
    const RunStep step = w.watch();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w.run.link.reconnect_deadline.has_value(), c.starts) << c.name;
    // Starting a reconnect returns a step at once, because the countdown screen takes over that
    // frame.
    EXPECT_EQ(step.has_value(), c.starts) << c.name; // the countdown screen ends the frame
    // The session token must never appear in the log.
    EXPECT_EQ(log.find("secret-token"), std::string::npos);
    if (c.starts) {
        // The deadline is 40 s after the moment the silence was noticed.
        EXPECT_EQ(*w.run.link.reconnect_deadline, w.clock.peek() + 40s);
        EXPECT_NE(log.find("[client] no snapshots for 8s — treating link as dead, starting reconnect\n"),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SnapshotSilence,
    testing::Values(SilenceCase{"exactly 8 s", 8s, false, false, true, true, false},
                    SilenceCase{"just past 8 s", 8s + 1ms, false, false, true, true, true},
                    SilenceCase{"loading", 60s, true, false, true, true, false},
                    SilenceCase{"syncing", 60s, false, true, true, true, false},
                    SilenceCase{"no socket", 60s, false, false, false, true, false},
                    SilenceCase{"no token", 60s, false, false, true, false, false}));

struct CountdownCase {
    Nanoseconds left;
    const char* text;
};

class Countdown : public testing::TestWithParam<CountdownCase> {};

TEST_P(Countdown, ShowsTheWholeSecondsLeftPlusOne)
{
    EXPECT_EQ(reconnecting_text(GetParam().left), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Seconds, Countdown,
                         testing::Values(CountdownCase{12300ms, "RECONNECTING... 13s"},
                                         CountdownCase{999ms, "RECONNECTING... 1s"},
                                         CountdownCase{1ns, "RECONNECTING... 1s"},
                                         CountdownCase{1s, "RECONNECTING... 2s"},
                                         CountdownCase{-5s, "RECONNECTING... 1s"}));

// A run already reconnecting, with a worker channel the test holds.
struct ReconnectingRun : WatchedRun {
    std::optional<Sender<UniqueFd>> worker;

    ReconnectingRun()
    {
        // A channel with room for one descriptor; the test keeps the sending end to play the
        // worker.
        auto channel = make_channel<UniqueFd>(1);
        worker = std::move(channel.sender);
        run.link.reconnect_result = std::move(channel.receiver);
        // The deadline is 12.3 s away, so the countdown reads 13s.
        run.link.reconnect_deadline = clock.peek() + 12300ms;
    }
};

TEST(ReconnectScreen, FreezesThePreviousPictureUnderTheCountdown)
{
    ReconnectingRun r;
    fill(r.framebuffer, 0xFF204060);
    EXPECT_TRUE(r.watch()->continues());
    const u32 shaded = test::pixel_word(r.framebuffer, 5, 5);
    // The frozen picture is shaded under the countdown rather than shown unchanged.
    EXPECT_NE(shaded, 0xFF204060u);
    // The picture of a later frame never shows: the frozen one comes back.
    fill(r.framebuffer, 0xFFFFFFFF);
    EXPECT_TRUE(r.watch()->continues());
    EXPECT_EQ(test::pixel_word(r.framebuffer, 5, 5), shaded);
    // The text sits centred, its shadow two pixels down and right.
    const i32 width = text_width("RECONNECTING... 13s", TextStyle::PixelLarge);
    bool text_drawn = false;
    // The scan runs along the row 10 px above the middle, over the width of the centred text,
    // looking for the text's colour.
    for (i32 x = (SCREEN_WIDTH - width) / 2; x < (SCREEN_WIDTH + width) / 2; ++x)
        text_drawn = text_drawn || test::pixel_word(r.framebuffer, x, SCREEN_HEIGHT / 2 - 10) == 0xFFDC5064;
    EXPECT_TRUE(text_drawn);
    test::save_screen(r.framebuffer, "reconnecting_countdown_13.png");
    EXPECT_EQ(test::picture_hash(r.framebuffer.back), 0xb47602bf7ed2111eull);
}

TEST(ReconnectScreen, TheDeadlineEndsTheRunAtItsExactInstant)
{
    ReconnectingRun r;
    // One nanosecond before the deadline the run still continues; at the exact instant it is lost.
    r.clock.advance(12300ms - 1ns);
    EXPECT_TRUE(r.watch()->continues());
    r.clock.advance(1ns);
    EXPECT_TRUE(holds<DungeonOutcome::LinkLost>(r.watch()));
}

TEST(ReconnectScreen, AFailedOrVanishedWorkerEndsTheRunInThatFrame)
{
    ReconnectingRun failed;
    // An empty descriptor is a failed reconnect and ends the run in the same frame it arrives.
    ASSERT_TRUE(failed.worker->send(UniqueFd{}));
    EXPECT_TRUE(holds<DungeonOutcome::LinkLost>(failed.watch()));

    ReconnectingRun vanished;
    vanished.worker.reset();
    EXPECT_TRUE(holds<DungeonOutcome::LinkLost>(vanished.watch()));
}

TEST(ReconnectScreen, ADescriptorDeliveredAfterTheRunIsGoneIsClosed)
{
    auto link = test::tcp_pair();
    {
        ReconnectingRun r;
        ASSERT_TRUE(r.worker->send(std::move(link.first)));
    }
    // The run and its channel are gone; the delivered end was closed with them.
    char byte = 0;
    // A recv result of 0 means the peer end was closed, which is to say the descriptor left in the
    // channel was released with the run.
    EXPECT_EQ(::recv(link.second.get(), &byte, 1, 0), 0);
}

TEST(ReconnectAgainstServer, ARejoinInstallsTheNewLinkAndTheWatchStaysQuiet)
{
    test::ScriptedServer server({test::accept_connection(), test::expect<ClientMessage::RejoinDungeon>(),
                                 test::send(SM::DungeonRejoinAck{}), test::send(SM::ServerShutdown{42}),
                                 test::send(SM::ForceLogout{std::string(1 << 20, 'f')})});
    WatchedRun w;
    w.run.link.server_address = server.address();
    // Default reconnect timing replaces the test's 10 ms window, so the real server gets a normal
    // attempt.
    w.run.link.reconnect_timing = {};
    w.run.panels.crucible_panel = DungeonCruciblePanel{};
    w.clock.advance(9s);
    EXPECT_TRUE(w.watch()->continues());
    ASSERT_TRUE(w.run.link.reconnect_deadline);
    testing::internal::CaptureStderr();
    // An empty step means the reconnect ended without an outcome, so the run plays on.
    EXPECT_FALSE(w.watch_until_settled());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[client] reconnected to dungeon!\n"), std::string::npos);
    EXPECT_EQ(run_phase(w.run), RunPhase::Playing);
    EXPECT_TRUE(w.run.link.game_stream);
    EXPECT_FALSE(w.run.link.reconnect_backdrop);
    EXPECT_FALSE(w.run.link.reconnect_result);
    EXPECT_FALSE(w.run.panels.crucible_panel) << "the new session's crucible state comes when it is opened again";
    // The rejoin resets the time of the last snapshot, which is why the 9 s already counted do not
    // start another reconnect.
    EXPECT_EQ(w.run.link.last_snapshot_at, w.clock.peek());
    // Nine seconds passed without a snapshot, yet the new link is not thrown away.
    EXPECT_FALSE(w.watch());
    EXPECT_FALSE(w.run.link.reconnect_deadline);
    // The new reader delivers what the server says next, its texts cut as the first reader cuts them.
    for (int i = 0; i < 500 && !w.run.forced_logout_reason; ++i) {
        EXPECT_FALSE(apply_run_messages(w.run, RunFrame{}));
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(w.run.hud.shutdown_seconds, 42u);
    ASSERT_TRUE(w.run.forced_logout_reason);
    // The 1 MiB logout text arrives cut to SERVER_TEXT_MAX_BYTES.
    EXPECT_EQ(w.run.forced_logout_reason->size(), SERVER_TEXT_MAX_BYTES);
    EXPECT_TRUE(server.finished());
    const auto received = server.received();
    ASSERT_FALSE(received.empty());
    const auto* rejoin = received[0].get_if<ClientMessage::RejoinDungeon>();
    ASSERT_NE(rejoin, nullptr);
    EXPECT_EQ(rejoin->player_id, 7u);
    EXPECT_EQ(rejoin->session_token, "secret-token");
}

TEST(ReconnectAgainstServer, ARefusedRejoinLosesTheLink)
{
    test::ScriptedServer server(
        {test::accept_connection(), test::expect<ClientMessage::RejoinDungeon>(), test::close_connection()});
    WatchedRun w;
    w.run.link.server_address = server.address();
    // The worker's window passes on a clock of its own: its first attempt
    // comes however long the machine makes it wait, and the later ones end it.
    test::ManualClock worker_clock;
    // The worker's attempts follow the manual clock rather than the run's clock, with a 600 ms
    // window, 100 ms between attempts and 100 ms reads.
    w.run.link.reconnect_timing.clock = worker_clock.worker_clock();
    w.run.link.reconnect_timing.window = 600ms;
    w.run.link.reconnect_timing.attempt_interval = 100ms;
    w.run.link.reconnect_timing.read_timeout = 100ms;
    w.clock.advance(9s);
    EXPECT_TRUE(w.watch()->continues());
    EXPECT_TRUE(holds<DungeonOutcome::LinkLost>(w.watch_until_settled()));
    EXPECT_TRUE(server.finished());
}

TEST(ReconnectAgainstServer, SilenceInAWholeFrameShowsTheCountdownThenPlaysOn)
{
    test::ScriptedServer server(
        {test::accept_connection(), test::expect<ClientMessage::RejoinDungeon>(), test::send(SM::DungeonRejoinAck{})});
    test::RunFixture fixture;
    auto run = fixture.build(test::tiny_map());
    run->loading = false;
    run->link.session_token = "secret-token";
    run->link.server_address = server.address();
    fill(fixture.framebuffer, 0xFF3C6E46); // the last picture the run showed
    // 8.1 s of silence, more than 8 s, so the next frame starts the reconnect.
    fixture.clock.advance(8100ms);
    EXPECT_TRUE(fixture.frame(*run, 0.05f).continues());
    EXPECT_EQ(run_phase(*run), RunPhase::Reconnecting);
    test::save_screen(fixture.framebuffer, "reconnecting_after_silence.png");
    const auto end = std::chrono::steady_clock::now() + 10s;
    // Frames run until the rejoin clears the deadline, and each must keep the run going.
    while (run->link.reconnect_deadline && std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(fixture.frame(*run, 0.05f).continues());
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(run_phase(*run), RunPhase::Playing);
    EXPECT_TRUE(fixture.frame(*run, 0.05f).continues());
    EXPECT_EQ(run_phase(*run), RunPhase::Playing);
}

} // namespace
} // namespace morva
