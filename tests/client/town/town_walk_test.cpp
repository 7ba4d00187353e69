// The real client, headless, signs in, chooses a character, enters the
// fallback town (there is no map file) and walks down away from the spawn
// with the d-pad; the scripted server checks the positions the town reports.
//
// SIGN IN's server list is fixed by the build settings, so the scripted server
// listens on the LAN server's loopback address and the game port.
#include "tests/client/frontend/account/form_walk_fixtures.h"
#include "tests/client/frontend/characters/charselect_test_support.h"
#include "tests/support/harness.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_server.h"
#include "tests/support/waits.h"

#include "build_settings.h"
#include "client/town/world/map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace morva {
namespace {

using test::PadButton;
using namespace std::chrono_literals;

TEST(TownWalkOnFixedPort, SignInChooseACharacterAndWalkDownFromTheSpawn)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    const std::string lan_address = test::lan_game_address();
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT))) << lan_address << " stays taken";

    const CharacterSummary ash = test::character(41, "Ash", CharacterClass::Warrior);
    test::Script script = test::sign_in_steps(1, test::accepted_login("town-walk-token", {ash}));
    for (test::ScriptStep step : {
             test::expect<ClientMessage::SelectCharacter>(),
             test::send(ServerMessage::HubReady{ash}),
             // Neither a position nor a spawn zone: the town keeps its map's spawn.
             test::send(ServerMessage::MetNpcs{0}),
             test::expect<ClientMessage::HubMove>(),
             test::expect<ClientMessage::RequestQuickSlots>(),
             test::send(ServerMessage::QuickSlotsContents{}),
         })
        script.push_back(std::move(step));
    test::ScriptedServer server(std::move(script), test::lan_walk_options());

    test::ClientSetup setup;
    setup.config_toml = test::saved_password_config(lan_address);
    test::ClientProcess client(setup);
    ASSERT_TRUE(client.started()) << client.start_error();

    std::size_t seen = 0;
    ASSERT_TRUE(test::walk_to_character_list(client, seen));
    ASSERT_TRUE(test::wait_for_frames_line(client, seen));
    ASSERT_TRUE(client.click(PadButton::A)) << "Ash";
    ASSERT_TRUE(client.wait_for_line("[client] screen: CharacterSelect -> Town", test::SETTLE_WAIT, seen));
    ASSERT_TRUE(server.finished(test::SETTLE_WAIT));

    const auto [spawn_x, spawn_y] = town_spawn_point(build_fallback_town_map());
    auto hub_moves = [&server] {
        std::vector<ClientMessage::HubMove> moves;
        for (const ClientMessage& message : server.received())
            if (const auto* move = message.get_if<ClientMessage::HubMove>())
                moves.push_back(*move);
        return moves;
    };

    // The town reports where it stands every twentieth of a second of its
    // clock, moved or not. Down is held until a report shows the player 25 px
    // below the spawn, then let go, and the reports go on until two in a row
    // are the same: the player stopped. How many frames that takes is the
    // machine's affair; where the player went is the town's.
    const f32 walked_to = spawn_y + 25.0f;
    const std::size_t before_walk = server.received().size();
    ASSERT_TRUE(server.wait_for_messages(before_walk + 3, test::SETTLE_WAIT));
    ASSERT_TRUE(client.press(PadButton::Down));
    const bool walked = test::poll_until([&] {
        const auto moves = hub_moves();
        return !moves.empty() && moves.back().y >= walked_to;
    });
    ASSERT_TRUE(client.release(PadButton::Down));
    ASSERT_TRUE(walked) << "no report 25 px below the spawn";
    const bool stopped = test::poll_until([&] {
        const auto moves = hub_moves();
        return moves.size() >= 2 && moves.back().y >= walked_to && moves.back().y == moves[moves.size() - 2].y;
    });
    ASSERT_TRUE(stopped) << "the player did not stop when Down was let go";
    client.capture_png("town_walk_after.png");

    const std::vector<ClientMessage::HubMove> moves = hub_moves();
    // Each report is at most 4 px on from the one before (0.1 s of the
    // town's clock at 40 px a second), so 25 px take seven reports or more.
    ASSERT_GE(moves.size(), 10u);
    EXPECT_EQ(moves.front().x, spawn_x);
    EXPECT_EQ(moves.front().y, spawn_y);
    for (std::size_t i = 1; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].x, spawn_x) << i;
        EXPECT_GE(moves[i].y, moves[i - 1].y) << i;
        EXPECT_LE(moves[i].y - moves[i - 1].y, 4.0f + 1e-3f) << i;
        EXPECT_EQ(moves[i].facing, 0) << i;
    }
    std::printf("[walk] %zu reports, the player stopped %.2f px below the spawn\n", moves.size(),
                static_cast<double>(moves.back().y - spawn_y));

    EXPECT_EQ(client.stop(), 0);
    for (const std::string& line : client.lines())
        EXPECT_EQ(line.find("town-walk-token"), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists(client.work_dir() / "crash.log"));
}

} // namespace
} // namespace morva
