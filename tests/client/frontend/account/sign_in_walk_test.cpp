// The real client, headless, signs in: from the menu's PLAY through SIGN IN,
// typing a user name and a password on the on-screen keyboard, CONTINUE
// against a scripted game server on the DEV SERVER row's address, to the
// character list. The frames along the way are written as PNGs to look at.
//
// The client's server list is fixed by its build settings, so the scripted
// server listens on the LAN server's loopback address and the game port. With
// no update server answering, the splash waits its full 15 s first.
#include "tests/client/frontend/account/form_fixtures.h"
#include "tests/client/frontend/account/form_walk_fixtures.h"
#include "tests/support/harness.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_server.h"

#include "build_settings.h"
#include "client/assets/config.h"
#include "client/assets/sha256.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace morva {
namespace {

using test::character;
using test::FORM_BACKGROUND;
using test::click_all;
using test::keyboard_shown;
using test::PadButton;
using test::read_text;
using test::wait_for_picture;
using namespace std::chrono_literals;

constexpr std::uint32_t ONLINE_COUNT = 0xFF5A7850;
constexpr std::uint32_t CONNECTING_TEXT = 0xFF8C7878;

bool form_without_keyboard(const test::CapturedFrame& frame)
{
    return frame.pixel(40, 52) == 0xFF645028 && frame.pixel(0, 216) == FORM_BACKGROUND;
}

bool online_count_shown(const test::CapturedFrame& frame)
{
    for (std::uint32_t x = 160; x < 400; ++x)
        for (std::uint32_t y = 108; y < 122; ++y)
            if (frame.pixel(x, y) == ONLINE_COUNT)
                return true;
    return false;
}

bool connecting_shown(const test::CapturedFrame& frame)
{
    return frame.pixel(0, 0) == 0xFF0C080A && frame.pixel(639, 479) == 0xFF0C080A && [&] {
        for (std::uint32_t x = 203; x < 437; ++x)
            if (frame.pixel(x, 240) == CONNECTING_TEXT)
                return true;
        return false;
    }();
}

TEST(SignInWalkOnFixedPort, MenuPlayTypeNameAndPasswordContinueToTheCharacterList)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    const std::string lan_address = test::lan_game_address();
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT))) << lan_address << " stays taken";

    ServerMessage::ServerStatus status;
    status.players_online = 5;
    ServerMessage::LoginResult login;
    login.success = true;
    login.session_token = "walk-session-token";
    login.characters = {character(11, "Ash", CharacterClass::Warrior), character(12, "Bryn", CharacterClass::Arcanist)};
    const test::ScriptedServerOptions options = test::lan_walk_options();
    test::ScriptedServer server(
        {
            test::expect_close(), // the start-up ping connects and leaves at once
            test::accept_connection(),
            test::expect<ClientMessage::RequestServerStatus>(),
            test::send(status),
            test::accept_connection(),
            test::expect<ClientMessage::Login>(),
            test::hold(), // until the test has seen CONNECTING... on the panel
            test::send(login),
        },
        options);
    ASSERT_EQ(server.address(), lan_address);

    test::ClientSetup setup;
    setup.config_toml = "server_address = \"" + lan_address + "\"\nlast_username = \"\"\n";
    test::ClientProcess client(setup);
    ASSERT_TRUE(client.started()) << client.start_error();

    std::size_t seen = 0;
    ASSERT_TRUE(test::wait_for_menu(client, seen));
    ASSERT_TRUE(client.click(PadButton::A)) << "PLAY";
    ASSERT_TRUE(client.wait_for_line("[client] screen: Menu -> Login"));

    // The first SIGN IN frame asked the DEV SERVER for its count.
    ASSERT_TRUE(wait_for_picture(client, [](const auto& f) { return form_without_keyboard(f) && online_count_shown(f); }));
    client.capture_png("sign_in_walk_1_form.png");

    // USERNAME is selected (no saved password); A opens the keyboard on it.
    ASSERT_TRUE(client.click(PadButton::A));
    ASSERT_TRUE(wait_for_picture(client, keyboard_shown));
    // "Ash": shift, down to 'A' (row 2, column 0), unshift, 's' one to the right, 'h' four more.
    click_all(client, {PadButton::L1, PadButton::Down, PadButton::A, PadButton::L1, PadButton::Right, PadButton::A,
                       PadButton::Right, PadButton::Right, PadButton::Right, PadButton::Right, PadButton::A});
    ASSERT_TRUE(wait_for_picture(client, [](const auto& f) { return keyboard_shown(f) && f.pixel(2 + 49 * 5 + 5, 357 + 5) == 0xFF8C7828; }))
        << "the selection on 'h'";
    client.capture_png("sign_in_walk_2_username_keyboard.png");
    ASSERT_TRUE(client.click(PadButton::Start));
    ASSERT_TRUE(wait_for_picture(client, form_without_keyboard));

    // PASSWORD: "qwe" from the first letter row.
    click_all(client, {PadButton::Down, PadButton::A});
    ASSERT_TRUE(wait_for_picture(client, keyboard_shown));
    click_all(client, {PadButton::A, PadButton::Right, PadButton::A, PadButton::Right, PadButton::A});
    ASSERT_TRUE(wait_for_picture(client, [](const auto& f) { return keyboard_shown(f) && f.pixel(2 + 49 * 2 + 5, 311 + 5) == 0xFF8C7828; }))
        << "the selection on 'e'";
    client.capture_png("sign_in_walk_3_password_keyboard.png");
    ASSERT_TRUE(client.click(PadButton::Start));
    ASSERT_TRUE(wait_for_picture(client, form_without_keyboard));
    ASSERT_TRUE(client.click(PadButton::Down));
    // CONTINUE selected: its band's marker at (120, 291).
    ASSERT_TRUE(wait_for_picture(client, [](const auto& f) { return form_without_keyboard(f) && f.pixel(120, 291) == 0xFFFFC85A; }));
    client.capture_png("sign_in_walk_4_filled_form.png");

    seen = client.line_count();
    ASSERT_TRUE(client.click(PadButton::A)) << "CONTINUE";
    ASSERT_TRUE(wait_for_picture(client, connecting_shown)) << "CONNECTING... while the server is silent";
    client.capture_png("sign_in_walk_5_connecting.png");
    server.release();

    ASSERT_TRUE(client.wait_for_line("[client] logged in as ash (2 chars)", 10s, seen));
    ASSERT_TRUE(client.wait_for_line("[client] screen: Login -> CharacterSelect", 5s, seen));
    // B on the character list goes back to a fresh SIGN IN, which opens on
    // CONTINUE with the saved password.
    ASSERT_TRUE(wait_for_picture(client, [](const auto& f) { return f.pixel(40, 60) == 0xFF645028; }))
        << "the character list's rule";
    ASSERT_TRUE(client.click(PadButton::B));
    ASSERT_TRUE(client.wait_for_line("[client] screen: CharacterSelect -> Login", 5s, seen));
    ASSERT_TRUE(wait_for_picture(client, [](const auto& f) { return form_without_keyboard(f) && f.pixel(120, 291) == 0xFFFFC85A; }));
    client.capture_png("sign_in_walk_6_back_from_the_character_list.png");

    ASSERT_TRUE(server.finished());
    auto received = server.received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_TRUE(received[0].is<ClientMessage::RequestServerStatus>());
    ClientMessage::Login want{"ash", sha256_hex("qwe"), std::nullopt, "0.5.565"};
    EXPECT_EQ(received[1], ClientMessage(want));

    EXPECT_EQ(client.stop(), 0);

    auto saved = parse_client_config(read_text(client.work_dir() / "config.toml"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->last_username, "ash");
    EXPECT_EQ(saved->server_address, lan_address);
    EXPECT_EQ(saved->session_token, std::optional<std::string>("walk-session-token"));
    EXPECT_EQ(saved->saved_password_hash, std::optional<std::string>(sha256_hex("qwe")));

    for (const std::string& line : client.lines()) {
        EXPECT_EQ(line.find("walk-session-token"), std::string::npos) << line;
        EXPECT_EQ(line.find(sha256_hex("qwe")), std::string::npos) << line;
    }
    EXPECT_FALSE(std::filesystem::exists(client.work_dir() / "crash.log"));
}

} // namespace
} // namespace morva
