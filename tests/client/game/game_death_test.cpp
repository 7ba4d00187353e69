// The walk's death variant through the real client: into a run as the walk
// goes, then the server downs the player and lets it die; the run fades to
// black and the Death screen follows.
#include "tests/client/game/game_walk_fixture.h"

#include <filesystem>

namespace morva {
namespace {

using namespace std::chrono_literals;
using Moment = std::chrono::steady_clock::time_point;

double seconds_between(Moment from, Moment to) { return std::chrono::duration<double>(to - from).count(); }

// A point of the run's ground, clear of the HUD and of the player.
constexpr u32 GROUND_X = 600;
constexpr u32 GROUND_Y = 300;

u8 red_of(u32 pixel) { return static_cast<u8>(pixel >> 16); }

// Whether the picture has the DOWNED title, whose tint darkens the ground as
// the fade does: its letters' own colour anywhere in their box.
bool shows_downed(const test::CapturedFrame& frame)
{
    for (u32 y = 150; y < 150 + 21; ++y)
        for (u32 x = (640 - 108) / 2; x < (640 + 108) / 2; ++x)
            if (frame.pixel(x, y) == 0xFFEB463Cu)
                return true;
    return false;
}

TEST(GameDeathSlowOnFixedPort, DownedThenDeadFadesToTheDeathScreen)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT)));

    // The server downs the player and lets it die each when the test releases
    // it, so the picture before comes first and the death has a known moment
    // before which the client cannot have seen it.
    test::Script script = test::into_the_run_steps();
    test::append_steps(script, {
                                   test::hold(),
                                   test::send(ServerMessage::PlayerDowned{30}),
                                   test::hold(),
                                   // The client waits a moment for the result within the frame of the death.
                                   test::send(ServerMessage::PlayerDied{}),
                                   test::send(ServerMessage::DeathResult{3, "Slain by the walk"}),
                               });
    test::GameWalk walk(std::move(script));
    test::ScriptedServer& server = walk.server;
    test::ClientProcess& client = walk.client;
    ASSERT_TRUE(client.started()) << client.start_error();

    ASSERT_TRUE(test::walk_into_the_run(client, server, "game_death"));
    std::size_t seen = client.line_count();
    // The ground as it shows while the player stands (being downed darkens
    // it), once frames have gone on after the first snapshot.
    ASSERT_TRUE(test::wait_for_frames_line(client, seen));
    const auto alive = client.capture_frame();
    ASSERT_TRUE(alive);
    test::ClientProcess::save_png(*alive, "game_death_before.png");
    server.release();
    ASSERT_TRUE(client.wait_for_line("[client] DOWNED", test::SETTLE_WAIT, seen));
    walk.world->downed = true;
    // The player stays downed until the test lets the death come.
    const auto downed = test::wait_for_picture(client, shows_downed, test::SETTLE_WAIT);
    ASSERT_TRUE(downed) << "no DOWNED title";
    test::ClientProcess::save_png(*downed, "game_death_downed.png");

    const Moment died = std::chrono::steady_clock::now();
    server.release();
    ASSERT_TRUE(client.wait_for_line("[client] player died", test::SETTLE_WAIT, seen));
    walk.world->dead = true;
    ASSERT_TRUE(client.wait_for_line("[client] death result: items_lost=3 reason=Slain by the walk", test::SETTLE_WAIT,
                                     seen));
    // The fade starts a second after the death and is black a second later,
    // by the run's clock, which a frame moves by at most 0.05 s: on any machine
    // the fade lasts a second or more and twenty frames or more, so a picture
    // half-way through it comes along.
    const u8 ground = red_of(alive->pixel(GROUND_X, GROUND_Y));
    const auto fading = test::wait_for_picture(
        client,
        [&](const test::CapturedFrame& f) {
            const u8 red = red_of(f.pixel(GROUND_X, GROUND_Y));
            return red > 0 && red < ground * 3 / 4 && !shows_downed(f);
        },
        test::SETTLE_WAIT);
    ASSERT_TRUE(fading) << "no picture half-way through the fade";
    test::ClientProcess::save_png(*fading, "game_death_fade.png");

    ASSERT_TRUE(client.wait_for_line("[client] screen: Dungeon -> Death", test::SETTLE_WAIT, seen));
    // The run's clock never runs ahead of the wall's, and the death reached the
    // client after the test noted its moment: the Death screen cannot come
    // sooner than 2.4 s after it. How much later depends on the machine.
    const double delay = seconds_between(died, std::chrono::steady_clock::now());
    std::printf("[death] the Death screen came %.2f s after the death\n", delay);
    EXPECT_GT(delay, 2.0);
    std::this_thread::sleep_for(300ms);
    client.capture_png("game_death_screen.png");
    const auto death_screen = client.capture_frame();
    ASSERT_TRUE(death_screen);
    EXPECT_EQ(death_screen->pixel(2, 2), 0xFF0F0000u);
    EXPECT_TRUE(server.finished(test::SETTLE_WAIT));

    EXPECT_EQ(client.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(client.work_dir() / "crash.log"));
}

} // namespace
} // namespace morva
