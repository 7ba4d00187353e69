// The real client in a crowded town, under the address-space limit a small
// handheld gives it: a town snapshot puts 160 players on screen, each with a
// look of its own, and a hostile server then floods looks for players no
// snapshot lists and keeps changing the looks of those on screen. Frames must
// keep coming and the client's peak resident memory must stay inside its goal.
#include "tests/client/frontend/account/form_walk_fixtures.h"
#include "tests/client/frontend/characters/charselect_test_support.h"
#include "tests/support/harness.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_server.h"

#include "build_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;

// Where the player stands: the middle of the fallback town's open ground.
constexpr f32 CROWD_START_X = 46.0f * 16.0f;
constexpr f32 CROWD_START_Y = 17.0f * 16.0f;
constexpr u32 CROWD_ON_SCREEN = 160;
constexpr u32 CROWD_FIRST_ID = 1000;

// `count` players numbered from CROWD_FIRST_ID in a block `columns` wide
// around the player, `dx` by `dy` world pixels apart; the first `rotate` of
// the list go to its end, so others are the first the town keeps.
std::vector<HubPlayerState> crowd_block(u32 count, u32 columns, f32 dx, f32 dy, u32 rotate = 0)
{
    const f32 rows = static_cast<f32>((count + columns - 1) / columns);
    std::vector<HubPlayerState> players;
    for (u32 k = 0; k < count; ++k) {
        const u32 n = (k + rotate) % count;
        HubPlayerState player;
        player.player_id = CROWD_FIRST_ID + n;
        player.name = "P" + std::to_string(n);
        player.class_ = CharacterClass::Warrior;
        player.x = CROWD_START_X - dx * static_cast<f32>(columns) / 2.0f + dx * static_cast<f32>(k % columns);
        player.y = CROWD_START_Y - dy * rows / 2.0f + dy * static_cast<f32>(k / columns);
        player.facing = static_cast<u8>(n % 8);
        players.push_back(player);
    }
    return players;
}

// 160 players in a 16 x 10 block around the player, all within the
// 320 x 240 world pixels the screen shows.
std::vector<HubPlayerState> crowd() { return crowd_block(CROWD_ON_SCREEN, 16, 18.0f, 20.0f); }

// A look of its own for every number: no two share a sheet.
ServerMessage::PlayerAppearance look(u32 player_id, u32 number)
{
    ServerMessage::PlayerAppearance appearance;
    appearance.player_id = player_id;
    appearance.recipe = DEFAULT_RECIPE;
    appearance.recipe.hair_color = static_cast<u8>(number);
    appearance.recipe.facial_color = static_cast<u8>(number >> 8);
    appearance.recipe.eye_color = static_cast<u8>(number >> 16);
    appearance.gear = GearVisual{255, 0, 255, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255, 0};
    return appearance;
}

// Into the town, then a snapshot of the players and a look of its own for each.
test::Script into_the_crowd(const CharacterSummary& ash, const std::vector<HubPlayerState>& players = crowd())
{
    const u32 listed = static_cast<u32>(players.size());
    test::Script script = test::sign_in_steps(1, test::accepted_login("town-crowd-token", {ash}));
    for (test::ScriptStep step : {
             test::expect<ClientMessage::SelectCharacter>(),
             test::send(ServerMessage::HubReady{ash}),
             test::send(ServerMessage::HubPosition{CROWD_START_X, CROWD_START_Y}),
             test::expect_eventually<ClientMessage::RequestQuickSlots>(),
             test::send(ServerMessage::QuickSlotsContents{}),
             test::send(ServerMessage::HubSnapshot{players, listed + 1, 0}),
         })
        script.push_back(std::move(step));
    for (const HubPlayerState& player : players)
        script.push_back(test::send(look(player.player_id, player.player_id - CROWD_FIRST_ID)));
    return script;
}

int fps_of(const std::string& line)
{
    const std::size_t at = line.find("[fps] ");
    int value = -1;
    if (at != std::string::npos)
        std::from_chars(line.data() + at + 6, line.data() + line.size(), value);
    return value;
}

// The next `seconds` fps lines come: the frames keep coming while the crowd
// and the flood arrive. How many a second a loaded machine or the sanitizers'
// build runs is printed, not held to a floor.
::testing::AssertionResult frames_keep_coming(test::ClientProcess& client, int seconds)
{
    std::size_t seen = client.line_count();
    for (int k = 0; k < seconds; ++k) {
        const auto line = test::wait_for_frames_line(client, seen);
        if (!line)
            return ::testing::AssertionFailure() << "the frames stopped after " << k << " lines";
        std::printf("[crowd] %s\n", line->c_str());
        seen = client.line_count();
    }
    return ::testing::AssertionSuccess();
}

// Every file under `root`, by its path below it: an asset folder for the client.
std::vector<std::pair<std::string, std::vector<u8>>> files_under(const std::filesystem::path& root)
{
    std::vector<std::pair<std::string, std::vector<u8>>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(std::filesystem::relative(entry.path(), root).string(),
                           std::vector<u8>(std::istreambuf_iterator<char>(in), {}));
    }
    return files;
}

struct CrowdClient {
    explicit CrowdClient(test::Script script, std::vector<std::pair<std::string, std::vector<u8>>> assets = {})
        : server(std::move(script), test::lan_walk_options()), client(setup(std::move(assets)))
    {
    }

    static test::ClientSetup setup(std::vector<std::pair<std::string, std::vector<u8>>> assets)
    {
        test::ClientSetup setup;
        setup.assets = std::move(assets);
        setup.config_toml = test::saved_password_config(test::lan_game_address());
        if (!test::INSTRUMENTED_CLIENT)
            setup.address_space_limit_kb = test::HANDHELD_ADDRESS_SPACE_KB;
        return setup;
    }

    ::testing::AssertionResult enter_town()
    {
        std::size_t seen = 0;
        if (auto listed = test::walk_to_character_list(client, seen); !listed)
            return listed;
        if (!test::wait_for_frames_line(client, seen))
            return ::testing::AssertionFailure() << "no frames on the character list";
        if (!client.click(test::PadButton::A))
            return ::testing::AssertionFailure() << "A not delivered";
        if (!client.wait_for_line("[client] screen: CharacterSelect -> Town", test::SETTLE_WAIT, seen))
            return ::testing::AssertionFailure() << "the town did not open";
        return ::testing::AssertionSuccess();
    }

    // Stops the client and checks its peak against the goal; returns the peak.
    std::uint64_t stop_within_goal(const char* what)
    {
        EXPECT_EQ(client.stop(), 0);
        return test::expect_peak_within_goal(client, what);
    }

    test::ScriptedServer server;
    test::ClientProcess client;
};

TEST(TownCrowdSlowOnFixedPort, HundredSixtyPlayersOnScreenStayInsideTheMemoryGoal)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT)));

    const CharacterSummary ash = test::character(41, "Ash", CharacterClass::Warrior);
    test::Script script = into_the_crowd(ash);
    // The crowd stands still: the same snapshot a few times a second.
    for (int k = 0; k < 20; ++k) {
        script.push_back(test::stall(200ms));
        script.push_back(test::send(ServerMessage::HubSnapshot{crowd(), CROWD_ON_SCREEN + 1, 0}));
    }
    CrowdClient crowd_client(std::move(script));
    test::ClientProcess& client = crowd_client.client;
    ASSERT_TRUE(client.started()) << client.start_error();
    ASSERT_TRUE(client.start_error().empty()) << client.start_error();

    ASSERT_TRUE(crowd_client.enter_town());
    ASSERT_TRUE(client.wait_for_line("[snap] 160 others", test::SETTLE_WAIT));
    EXPECT_TRUE(frames_keep_coming(client, 3));
    client.capture_png("town_crowd_160.png");
    EXPECT_TRUE(crowd_client.server.finished(test::SETTLE_WAIT));
    crowd_client.stop_within_goal("160 players on screen");
}

TEST(TownCrowdSlowOnFixedPort, AFloodOfLooksCostsTimeNotMemory)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT)));

    const CharacterSummary ash = test::character(41, "Ash", CharacterClass::Warrior);
    test::Script script = into_the_crowd(ash);
    // Rounds of looks for 400 players no snapshot lists, each round with a
    // fresh look for everyone on screen, for about four seconds.
    u32 number = CROWD_ON_SCREEN;
    for (u32 round = 0; round < 20; ++round) {
        for (u32 k = 0; k < 400; ++k, ++number)
            script.push_back(test::send(look(100000 + round * 400 + k, number)));
        for (u32 k = 0; k < CROWD_ON_SCREEN; ++k, ++number)
            script.push_back(test::send(look(CROWD_FIRST_ID + k, number)));
        script.push_back(test::send(ServerMessage::HubSnapshot{crowd(), CROWD_ON_SCREEN + 1, 0}));
        script.push_back(test::stall(200ms));
    }
    CrowdClient crowd_client(std::move(script));
    test::ClientProcess& client = crowd_client.client;
    ASSERT_TRUE(client.started()) << client.start_error();
    ASSERT_TRUE(client.start_error().empty()) << client.start_error();

    ASSERT_TRUE(crowd_client.enter_town());
    ASSERT_TRUE(client.wait_for_line("[snap] 160 others", test::SETTLE_WAIT));
    EXPECT_TRUE(frames_keep_coming(client, 4));
    EXPECT_TRUE(crowd_client.server.finished(test::SETTLE_WAIT));
    EXPECT_TRUE(frames_keep_coming(client, 2));
    client.capture_png("town_crowd_flood.png");
    crowd_client.stop_within_goal("a flood of 11,200 looks");
}

// More players than the town keeps, in a 20 x 15 block that fills the
// 320 x 240 world pixels the screen shows.
std::vector<HubPlayerState> crowd_of_300(u32 rotate) { return crowd_block(300, 20, 16.0f, 15.0f, rotate); }

// Frames counted from the client's once-a-second lines from `from_line` on,
// until at least `wanted`; false when they stop coming.
bool frames_counted(test::ClientProcess& client, std::size_t from_line, int wanted)
{
    int counted = 0;
    std::size_t seen = from_line;
    while (counted < wanted) {
        const auto line = test::wait_for_frames_line(client, seen);
        if (!line)
            return false;
        counted += std::max(fps_of(*line), 0);
        seen = client.line_count();
    }
    return true;
}

// The pixels of the plain grey square a player without a figure is drawn as.
std::size_t plain_square_pixels(const test::CapturedFrame& frame)
{
    std::size_t count = 0;
    for (u32 y = 0; y < 480; ++y)
        for (u32 x = 0; x < 640; ++x)
            count += (frame.pixel(x, y) & 0xFFFFFFu) == 0x969696u ? 1 : 0;
    return count;
}

// Three hundred looks in view, more than the town keeps players, then the
// snapshot turns so that the players left out come into view in place of
// others. A second's worth of frames after each snapshot every player on
// screen is drawn from a figure (none as a plain square), and the client's
// peak stays inside the memory goal.
TEST(TownCrowdSlowOnFixedPort, ThreeHundredLooksInViewAreAllDrawnWithinASecond)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT)));

    const CharacterSummary ash = test::character(41, "Ash", CharacterClass::Warrior);
    test::Script script = into_the_crowd(ash, crowd_of_300(0));
    script.push_back(test::hold());
    script.push_back(test::send(ServerMessage::HubSnapshot{crowd_of_300(256), 301, 0}));
    // Paper-doll art, so that every figure is built from layers and drawn.
    const test::PreviewArt art;
    CrowdClient crowd_client(std::move(script), files_under(art.asset_root()));
    test::ClientProcess& client = crowd_client.client;
    ASSERT_TRUE(client.started()) << client.start_error();
    ASSERT_TRUE(client.start_error().empty()) << client.start_error();

    ASSERT_TRUE(crowd_client.enter_town());
    ASSERT_TRUE(client.wait_for_line("[snap] 300 others (the first 256 kept)", test::SETTLE_WAIT));
    // The looks come right behind the snapshot: a partial second, then a whole one.
    ASSERT_TRUE(frames_counted(client, client.line_count(), 60));
    const auto first = client.capture_frame();
    ASSERT_TRUE(first);
    test::ClientProcess::save_png(*first, "town_crowd_300.png");
    EXPECT_EQ(plain_square_pixels(*first), 0u) << "players drawn without a figure";

    const std::size_t before_turn = client.line_count();
    crowd_client.server.release();
    ASSERT_TRUE(client.wait_for_line("[snap] 300 others (the first 256 kept)", test::SETTLE_WAIT, before_turn));
    ASSERT_TRUE(frames_counted(client, client.line_count(), 60));
    const auto turned = client.capture_frame();
    ASSERT_TRUE(turned);
    test::ClientProcess::save_png(*turned, "town_crowd_300_turned.png");
    EXPECT_EQ(plain_square_pixels(*turned), 0u) << "players drawn without a figure";
    EXPECT_TRUE(crowd_client.server.finished(test::SETTLE_WAIT));
    crowd_client.stop_within_goal("300 looks in view");
}

} // namespace
} // namespace morva
