// The real client, headless, creates an account: its start-up ping reaches the
// configured game server (a scripted server on loopback), so the menu lets
// SIGN UP through; the three fields are typed on the on-screen keyboard and
// CREATE ACCOUNT registers with that server and hands on to the character
// list. The frames along the way are written as PNGs to look at.
//
// With no update server answering, the splash waits for the update check's
// three failed tries first, about 10 s.
#include "tests/client/frontend/account/form_fixtures.h"
#include "tests/client/frontend/account/form_walk_fixtures.h"
#include "tests/support/harness.h"
#include "tests/support/scripted_server.h"

#include "client/assets/config.h"
#include "client/assets/sha256.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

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

constexpr std::uint32_t TITLE = 0xFF50A0C8;
constexpr std::uint32_t CREATING_TEXT = 0xFF8C7878;
constexpr std::uint32_t SELECTED_KEY = 0xFF8C7828;

bool title_shown(const test::CapturedFrame& frame)
{
    for (std::uint32_t y = 22; y < 43; ++y)
        for (std::uint32_t x = 194; x < 194 + 252; ++x)
            if (frame.pixel(x, y) == TITLE)
                return true;
    return false;
}

// The CREATE ACCOUNT form, no keyboard over it, with the marker of the given row's band.
std::function<bool(const test::CapturedFrame&)> form_on_row(std::uint32_t row)
{
    return [row](const test::CapturedFrame& frame) {
        const bool form =
            frame.pixel(40, 52) == 0xFF645028 && frame.pixel(0, 216) == FORM_BACKGROUND && title_shown(frame);
        if (row == 3)
            return form && frame.pixel(120, 275) == test::FORM_MARKER;
        const std::uint32_t y[3] = {85, 135, 185};
        return form && frame.pixel(28, y[row] - 4) == test::FORM_MARKER;
    };
}

// The selected key at row r, column c of the keyboard.
std::function<bool(const test::CapturedFrame&)> key_selected(std::uint32_t r, std::uint32_t c)
{
    return [r, c](const test::CapturedFrame& frame) {
        return keyboard_shown(frame) && frame.pixel(2 + 49 * c + 5, 265 + 46 * r + 5) == SELECTED_KEY;
    };
}

bool creating_shown(const test::CapturedFrame& frame)
{
    if (frame.pixel(0, 0) != 0xFF0C080A || frame.pixel(639, 479) != 0xFF0C080A)
        return false;
    for (std::uint32_t y = 230; y < 251; ++y)
        for (std::uint32_t x = 149; x < 149 + 342; ++x)
            if (frame.pixel(x, y) == CREATING_TEXT)
                return true;
    return false;
}

TEST(SignUpWalk, MenuSignUpTypeTheFormAndRegisterToTheCharacterList)
{
    ServerMessage::RegisterResult registered;
    registered.success = true;
    registered.session_token = "walk-register-token";
    registered.characters = {character(21, "Wren")};
    test::ScriptedServerOptions options;
    options.step_timeout = 60s; // the splash and the typing come before the registration
    test::ScriptedServer server(
        {
            test::expect_close(), // the start-up ping connects and leaves at once
            test::accept_connection(),
            test::expect<ClientMessage::Register>(),
            test::hold(), // until the test has seen CREATING ACCOUNT... on the panel
            test::send(registered),
        },
        options);

    test::ClientSetup setup;
    setup.config_toml = "server_address = \"" + server.address() + "\"\nlast_username = \"earlier\"\n"
                        "saved_password_hash = \"" + sha256_hex("old") + "\"\n";
    test::ClientProcess client(setup);
    ASSERT_TRUE(client.started()) << client.start_error();

    std::size_t seen = 0;
    ASSERT_TRUE(test::wait_for_menu(client, seen));
    click_all(client, {PadButton::Down, PadButton::A});
    ASSERT_TRUE(client.wait_for_line("[client] screen: Menu -> SignUp", 10s, seen))
        << "the ping found the server, so SIGN UP is open";
    ASSERT_TRUE(wait_for_picture(client, form_on_row(0)));
    client.capture_png("sign_up_walk_1_form.png");

    // USERNAME: "ash" from the home row: 'a' (row 2, column 0), 's' one right, 'h' four more.
    ASSERT_TRUE(client.click(PadButton::A));
    ASSERT_TRUE(wait_for_picture(client, keyboard_shown));
    click_all(client, {PadButton::Down, PadButton::A, PadButton::Right, PadButton::A, PadButton::Right,
                       PadButton::Right, PadButton::Right, PadButton::Right, PadButton::A});
    ASSERT_TRUE(wait_for_picture(client, key_selected(2, 5))) << "the selection on 'h'";
    ASSERT_TRUE(client.click(PadButton::Start));
    ASSERT_TRUE(wait_for_picture(client, form_on_row(0)));

    // PASSWORD and CONFIRM PASSWORD: "qwe" from the first letter row, each.
    for (std::uint32_t row : {1u, 2u}) {
        click_all(client, {PadButton::Down, PadButton::A});
        ASSERT_TRUE(wait_for_picture(client, keyboard_shown)) << row;
        click_all(client, {PadButton::A, PadButton::Right, PadButton::A, PadButton::Right, PadButton::A});
        ASSERT_TRUE(wait_for_picture(client, key_selected(1, 2))) << "the selection on 'e'";
        if (row == 2)
            client.capture_png("sign_up_walk_2_confirm_keyboard.png");
        ASSERT_TRUE(client.click(PadButton::Start));
        ASSERT_TRUE(wait_for_picture(client, form_on_row(row))) << row;
    }
    ASSERT_TRUE(client.click(PadButton::Down));
    ASSERT_TRUE(wait_for_picture(client, form_on_row(3)));
    client.capture_png("sign_up_walk_3_filled_form.png");

    seen = client.line_count();
    ASSERT_TRUE(client.click(PadButton::A)) << "CREATE ACCOUNT";
    ASSERT_TRUE(wait_for_picture(client, creating_shown)) << "CREATING ACCOUNT... while the server is silent";
    client.capture_png("sign_up_walk_4_creating.png");
    server.release();

    ASSERT_TRUE(client.wait_for_line("[client] registered as ash", 10s, seen));
    ASSERT_TRUE(client.wait_for_line("[client] screen: SignUp -> CharacterSelect", 5s, seen));

    ASSERT_TRUE(server.finished());
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    ClientMessage::Register want{"ash", sha256_hex("qwe"), "0.5.565"};
    EXPECT_EQ(received[0], ClientMessage(want));

    EXPECT_EQ(client.stop(), 0);

    auto saved = parse_client_config(read_text(client.work_dir() / "config.toml"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->last_username, "ash");
    EXPECT_EQ(saved->server_address, server.address());
    EXPECT_EQ(saved->session_token, std::optional<std::string>("walk-register-token"));
    // The digest saved for "earlier" is not offered for the new account, and
    // registering saves no digest of its own.
    EXPECT_FALSE(saved->saved_password_hash);

    for (const std::string& line : client.lines()) {
        EXPECT_EQ(line.find("walk-register-token"), std::string::npos) << line;
        EXPECT_EQ(line.find(sha256_hex("qwe")), std::string::npos) << line;
    }
    EXPECT_FALSE(std::filesystem::exists(client.work_dir() / "crash.log"));
}

} // namespace
} // namespace morva
