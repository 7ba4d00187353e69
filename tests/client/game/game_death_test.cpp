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

TEST(GameDeathSlowOnFixedPort, DownedThenDeadFadesToTheDeathScreen)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT)));

    test::Script script = test::into_the_run_steps();
    test::append_steps(script, {
                                   test::stall(1500ms),
                                   test::send(ServerMessage::PlayerDowned{30}),
                                   test::stall(2000ms),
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
    // The ground as it shows while the player stands (being downed darkens it).
    std::this_thread::sleep_for(300ms);
    const auto alive = client.capture_frame();
    ASSERT_TRUE(alive);
    test::ClientProcess::save_png(*alive, "game_death_before.png");
    ASSERT_TRUE(client.wait_for_line("[client] DOWNED", 5s, seen));
    walk.world->downed = true;
    std::this_thread::sleep_for(500ms);
    client.capture_png("game_death_downed.png");

    ASSERT_TRUE(client.wait_for_line("[client] player died", 5s, seen));
    const Moment died = std::chrono::steady_clock::now();
    walk.world->dead = true;
    ASSERT_TRUE(client.wait_for_line("[client] death result: items_lost=3 reason=Slain by the walk", 2s, seen));
    // The fade starts a second after the death and is black a second later.
    std::this_thread::sleep_until(died + 1500ms);
    const auto fading = client.capture_frame();
    const double captured_at = seconds_between(died, std::chrono::steady_clock::now());
    ASSERT_TRUE(fading);
    test::ClientProcess::save_png(*fading, "game_death_fade.png");
    const u8 ground = red_of(alive->pixel(GROUND_X, GROUND_Y));
    const u8 faded = red_of(fading->pixel(GROUND_X, GROUND_Y));
    EXPECT_LT(faded, ground * 3 / 4) << "half-way through the fade";
    // A capture takes a few frames; in an instrumented build it can take until
    // the fade is whole.
    if (captured_at < 1.9) {
        EXPECT_GT(faded, 0) << "half-way through the fade, captured " << captured_at << " s after the death";
    }

    ASSERT_TRUE(client.wait_for_line("[client] screen: Dungeon -> Death", 5s, seen));
    const double delay = seconds_between(died, std::chrono::steady_clock::now());
    std::printf("[death] the Death screen came %.2f s after the death\n", delay);
    EXPECT_GT(delay, 2.0);
    EXPECT_LT(delay, 3.2);
    std::this_thread::sleep_for(300ms);
    client.capture_png("game_death_screen.png");
    const auto death_screen = client.capture_frame();
    ASSERT_TRUE(death_screen);
    EXPECT_EQ(death_screen->pixel(2, 2), 0xFF0F0000u);
    EXPECT_TRUE(server.finished(2s));

    EXPECT_EQ(client.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(client.work_dir() / "crash.log"));
}

} // namespace
} // namespace morva
