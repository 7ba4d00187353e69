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

#include "build_settings.h"
#include "client/town/world/map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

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
    ASSERT_TRUE(client.wait_for_line("[fps] ", 3s, seen));
    ASSERT_TRUE(client.click(PadButton::A)) << "Ash";
    ASSERT_TRUE(client.wait_for_line("[client] screen: CharacterSelect -> Town", 10s, seen));
    ASSERT_TRUE(server.finished(10s));

    // The town reports where it stands every other frame, moved or not.
    const std::size_t before_walk = server.received().size();
    ASSERT_TRUE(server.wait_for_messages(before_walk + 3, 5s));
    ASSERT_TRUE(client.press(PadButton::Down));
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(client.release(PadButton::Down));
    std::this_thread::sleep_for(300ms);
    const std::size_t after_walk = server.received().size();
    ASSERT_TRUE(server.wait_for_messages(after_walk + 2, 5s));
    client.capture_png("town_walk_after.png");

    const auto [spawn_x, spawn_y] = town_spawn_point(build_fallback_town_map());
    std::vector<ClientMessage::HubMove> moves;
    for (const ClientMessage& message : server.received())
        if (const auto* move = message.get_if<ClientMessage::HubMove>())
            moves.push_back(*move);
    ASSERT_GE(moves.size(), 10u);
    EXPECT_EQ(moves.front().x, spawn_x);
    EXPECT_EQ(moves.front().y, spawn_y);
    for (std::size_t i = 1; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].x, spawn_x) << i;
        EXPECT_GE(moves[i].y, moves[i - 1].y) << i;
        EXPECT_EQ(moves[i].facing, 0) << i;
    }
    // About 1.2 s at 40 px a second; the frame pacing of a loaded machine may
    // stretch or shorten it a little.
    EXPECT_GT(moves.back().y, spawn_y + 25.0f);
    EXPECT_LT(moves.back().y, spawn_y + 80.0f);
    // The last reports are the same: the player stopped when the button was let go.
    EXPECT_EQ(moves.back().y, moves[moves.size() - 2].y);

    EXPECT_EQ(client.stop(), 0);
    for (const std::string& line : client.lines())
        EXPECT_EQ(line.find("town-walk-token"), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists(client.work_dir() / "crash.log"));
}

} // namespace
} // namespace morva
