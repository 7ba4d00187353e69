// The real client, headless, makes a character and enters the town: SIGN IN
// with the saved password, CHOOSE CHARACTER, the name on the keyboard, CHOOSE
// CLASS, APPEARANCE, then "A NEW LOOK" for a character that has none, whose
// saved look selects it straight into the town. Each view is written as a PNG.
//
// SIGN IN's server list is fixed by the build settings, so the scripted server
// listens on the LAN server's loopback address and the game port.
#include "tests/client/frontend/account/form_walk_fixtures.h"
#include "tests/client/frontend/characters/charselect_test_support.h"
#include "tests/support/harness.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_server.h"

#include "build_settings.h"
#include "client/assets/sha256.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace morva {
namespace {

using test::click_all;
using test::keyboard_shown;
using test::PadButton;
using test::wait_for_picture;
using namespace std::chrono_literals;

constexpr std::uint32_t RULE = 0xFF645028;
constexpr std::uint32_t PREVIEW_BORDER = 0xFF4B3723;
constexpr std::uint32_t SELECTED_MARKER = 0xFFFFC85A;

// The list (its rule at y 60, no keyboard) with the marker on row `row`.
std::function<bool(const test::CapturedFrame&)> list_on_row(std::uint32_t row)
{
    return [row](const test::CapturedFrame& f) {
        return f.pixel(40, 60) == RULE && f.pixel(0, 216) != RULE && f.pixel(40, 68 + 52 * row - 2) == SELECTED_MARKER;
    };
}

bool class_page_shown(const test::CapturedFrame& f) { return f.pixel(40, 130) == PREVIEW_BORDER; }
bool editor_shown(const test::CapturedFrame& f) { return f.pixel(56, 140) == PREVIEW_BORDER && f.pixel(40, 96) == RULE; }

// The paper-doll art as files under the client's asset folder.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> art_files(const test::PreviewArt& art)
{
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    const std::filesystem::path root = art.asset_root();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "puny")) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(std::filesystem::relative(entry.path(), root).string(),
                           std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
    return files;
}

TEST(CharacterSelectWalkOnFixedPort, SignInCreateACharacterGiveAnotherALookAndEnterTheTown)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    const std::string lan_address = test::lan_game_address();
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT))) << lan_address << " stays taken";

    ServerMessage::ServerStatus status;
    status.players_online = 3;
    ServerMessage::LoginResult login;
    login.success = true;
    login.session_token = "charselect-walk-token";
    login.characters = {test::character(41, "Ash", CharacterClass::Warrior, std::nullopt)};
    const CharacterRecipe wren_look{.skin_tone = 2, .hair = 5, .hair_color = 3, .facial_hair = 255,
                                    .facial_color = 0, .eye_color = 0, .eyelashes = 255};
    const CharacterRecipe ash_look{.skin_tone = 0, .hair = 4, .hair_color = 0, .facial_hair = 0,
                                   .facial_color = 0, .eye_color = 0, .eyelashes = 255};
    const CharacterSummary wren = test::character(42, "Wren", CharacterClass::Ranger, wren_look);
    const CharacterSummary ash = test::character(41, "Ash", CharacterClass::Warrior, ash_look);

    const test::ScriptedServerOptions options = test::lan_walk_options();
    test::ScriptedServer server(
        {
            test::expect_close(), // the start-up ping connects and leaves at once
            test::accept_connection(),
            test::expect<ClientMessage::RequestServerStatus>(),
            test::send(status),
            test::accept_connection(),
            test::expect<ClientMessage::Login>(),
            test::send(login),
            test::expect<ClientMessage::CreateCharacter>(),
            test::send(ServerMessage::CharacterCreated{wren}),
            test::expect<ClientMessage::SetCharacterRecipe>(),
            test::send(ServerMessage::RecipeSaved{ash}),
            test::expect<ClientMessage::SelectCharacter>(),
            test::send(ServerMessage::DiedWhileAway{"Lost in the collapse"}),
            test::send(ServerMessage::HubReady{ash}),
        },
        options);

    test::PreviewArt art;
    test::ClientSetup setup;
    setup.assets = art_files(art);
    setup.config_toml = test::saved_password_config(lan_address);
    test::ClientProcess client(setup);
    ASSERT_TRUE(client.started()) << client.start_error();

    std::size_t seen = 0;
    ASSERT_TRUE(test::walk_to_character_list(client, seen));

    // CHOOSE CHARACTER: Ash, then the create row.
    ASSERT_TRUE(wait_for_picture(client, list_on_row(0)));
    client.capture_png("charselect_walk_1_list.png");
    click_all(client, {PadButton::Down, PadButton::A});
    ASSERT_TRUE(wait_for_picture(client, keyboard_shown));

    // "Wren": shift, 'W' one right of 'q', unshift, 'r' two more, 'e' one back,
    // then two rows down and three right to 'n'.
    click_all(client, {PadButton::L1, PadButton::Right, PadButton::A, PadButton::L1, PadButton::Right,
                       PadButton::Right, PadButton::A, PadButton::Left, PadButton::A, PadButton::Down,
                       PadButton::Down, PadButton::Right, PadButton::Right, PadButton::Right, PadButton::A});
    ASSERT_TRUE(wait_for_picture(client, [](const auto& f) { return keyboard_shown(f) && f.pixel(2 + 49 * 5 + 5, 403 + 5) == 0xFF8C7828; }))
        << "the selection on 'n'";
    client.capture_png("charselect_walk_2_name.png");
    ASSERT_TRUE(client.click(PadButton::Start));

    // CHOOSE CLASS: Ranger.
    ASSERT_TRUE(wait_for_picture(client, class_page_shown));
    ASSERT_TRUE(client.click(PadButton::Right));
    std::this_thread::sleep_for(300ms);
    client.capture_png("charselect_walk_3_class.png");
    ASSERT_TRUE(client.click(PadButton::A));

    // APPEARANCE: skin 3/7, hair style 6, hair colour 4/17, turned once.
    ASSERT_TRUE(wait_for_picture(client, editor_shown));
    click_all(client, {PadButton::Right, PadButton::Down, PadButton::Right, PadButton::Down, PadButton::Right,
                       PadButton::Right, PadButton::Right, PadButton::R1});
    // The band on row 2 (HAIR COLOR): its marker at (292, 140 + 52 - 3).
    ASSERT_TRUE(wait_for_picture(client, [](const auto& f) { return editor_shown(f) && f.pixel(292, 189) == 0xFF50A0C8; }));
    std::this_thread::sleep_for(300ms);
    client.capture_png("charselect_walk_4_appearance.png");
    seen = client.line_count();
    click_all(client, {PadButton::Down, PadButton::Down, PadButton::Down, PadButton::Down, PadButton::Down,
                       PadButton::A});
    ASSERT_TRUE(client.wait_for_line("[charselect] created: Wren (Ranger)", 10s, seen));

    // Back on the list with Wren selected; Ash has no look yet.
    ASSERT_TRUE(wait_for_picture(client, list_on_row(1)));
    client.capture_png("charselect_walk_5_created.png");
    click_all(client, {PadButton::Up, PadButton::A});
    ASSERT_TRUE(wait_for_picture(client, [](const auto& f) { return editor_shown(f) && f.pixel(292, 137) == 0xFF50A0C8; }));
    // A NEW LOOK: skin 1/7, a beard.
    click_all(client, {PadButton::Left, PadButton::Down, PadButton::Down, PadButton::Down, PadButton::Right});
    ASSERT_TRUE(wait_for_picture(client, [](const auto& f) { return editor_shown(f) && f.pixel(292, 215) == 0xFF50A0C8; }));
    std::this_thread::sleep_for(300ms);
    client.capture_png("charselect_walk_6_new_look.png");

    // DONE: the look is saved and Ash enters the town in the same frame.
    seen = client.line_count();
    click_all(client, {PadButton::Up, PadButton::Up, PadButton::Up, PadButton::Up, PadButton::A});
    ASSERT_TRUE(client.wait_for_line("[client] screen: CharacterSelect -> Town", 10s, seen));

    ASSERT_TRUE(server.finished());
    // In the town the client announces its position and asks for its quick
    // slots; then the fall screen holds the town, so nothing more is sent.
    ASSERT_TRUE(server.wait_for_messages(7, 10s));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 7u);
    EXPECT_TRUE(received[5].is<ClientMessage::HubMove>());
    EXPECT_TRUE(received[6].is<ClientMessage::RequestQuickSlots>());
    EXPECT_EQ(received[2], ClientMessage(ClientMessage::CreateCharacter{"Wren", CharacterClass::Ranger, 1, wren_look}));
    EXPECT_EQ(received[3], ClientMessage(ClientMessage::SetCharacterRecipe{41, ash_look}));
    EXPECT_EQ(received[4], ClientMessage(ClientMessage::SelectCharacter{41}));

    EXPECT_EQ(client.stop(), 0);
    for (const std::string& line : client.lines())
        EXPECT_EQ(line.find("charselect-walk-token"), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists(client.work_dir() / "crash.log"));
}

} // namespace
} // namespace morva
