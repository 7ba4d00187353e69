// SIGN IN's form without a server: creation from the configuration, the rows,
// the server choice, opening and closing the keyboard, and going back.
#include "tests/client/frontend/account/form_fixtures.h"
#include "tests/client/frontend/account/sign_in_test_support.h"
#include "tests/support/loopback.h"

#include "build_settings.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::nobody_address;
using test::presses;
using Cues = std::vector<std::string>;

// A form whose status request has already been made, so a frame makes none.
SignInScreen polled_form(std::uint32_t row)
{
    // Unlike the drawing form, the name is "Ash" with a capital, and the row is chosen by the
    // caller.
    SignInScreen screen;
    screen.username = "Ash";
    screen.row = row;
    screen.polled_server = 0;
    return screen;
}

// Every test shares one recorder, which collects cues and saves. Both server rows point at
// nobody_address. frame() turns the buttons into presses and runs one sign_in_input call with the
// fixture's framebuffer, configuration and links.
struct FormFixture : ::testing::Test {
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(nobody_address(), nobody_address());
    Framebuffer framebuffer;
    ClientConfig config;

    AuthResult frame(SignInScreen& screen, std::initializer_list<Button> buttons)
    {
        auto input = presses(buttons);
        return sign_in_input(screen, input, framebuffer, config, links);
    }
};

// Row 1 is chosen only when the configured address exactly equals the LAN host and port text. The
// first screen has polled_server unset, so its first frame makes the status request.
TEST(SignInCreation, FromTheConfiguration)
{
    ClientConfig config;
    config.last_username = "Mira";
    config.server_address = std::string(LAN_SERVER_HOST) + ":" + std::to_string(GAME_PORT);
    SignInScreen fresh = new_sign_in_screen(config);
    EXPECT_EQ(fresh.username, "Mira");
    EXPECT_EQ(fresh.server, 1u);
    EXPECT_EQ(fresh.row, SIGN_IN_ROW_USERNAME);
    EXPECT_FALSE(fresh.use_saved_hash);
    EXPECT_FALSE(fresh.polled_server) << "the first frame asks for the status";
    EXPECT_FALSE(fresh.keyboard);
    EXPECT_FALSE(fresh.status);
    EXPECT_FALSE(fresh.online);
    EXPECT_TRUE(fresh.password.empty());

    // A 64-character string as the saved hash moves the start row to CONTINUE and turns on
    // use_saved_hash.
    config.saved_password_hash = std::string(64, 'a');
    config.server_address = std::string(PUBLIC_SERVER_HOST) + ":" + std::to_string(GAME_PORT);
    SignInScreen saved = new_sign_in_screen(config);
    EXPECT_EQ(saved.server, 0u);
    EXPECT_EQ(saved.row, SIGN_IN_ROW_CONTINUE);
    EXPECT_TRUE(saved.use_saved_hash);

    // A single trailing space is enough to fall back to row 0.
    config.server_address = std::string(LAN_SERVER_HOST) + ":" + std::to_string(GAME_PORT) + " ";
    EXPECT_EQ(new_sign_in_screen(config).server, 0u) << "only the exact address text picks the LAN row";
}

// The server list's order matches the rows: 0 is the public host, which is also the default
// address, and 1 is the LAN host.
TEST(SignInCreation, ServerListFromTheBuildSettings)
{
    EXPECT_EQ(SERVER_LIST[0].name, "US EAST - VA");
    EXPECT_EQ(SERVER_LIST[0].address, std::string(PUBLIC_SERVER_HOST) + ":" + std::to_string(GAME_PORT));
    EXPECT_EQ(SERVER_LIST[1].name, "DEV SERVER");
    EXPECT_EQ(SERVER_LIST[1].address, std::string(LAN_SERVER_HOST) + ":" + std::to_string(GAME_PORT));
    EXPECT_EQ(SERVER_LIST[0].address, default_server_address());
}

// One row-navigation case: the start row, the buttons pressed in one frame, then the expected row,
// server index and cue names in order.
struct RowCase {
    const char* name;
    std::uint32_t row;
    std::vector<Button> buttons;
    std::uint32_t want_row;
    std::uint32_t want_server;
    Cues cues;
};

class SignInRows : public FormFixture, public ::testing::WithParamInterface<RowCase> {};

TEST_P(SignInRows, MoveAndChooseTheServer)
{
    const RowCase& c = GetParam();
    // The form already counts as polled, so the frame makes no status request and the links'
    // addresses are never used.
    SignInScreen screen = polled_form(c.row);
    // Every button becomes a press in a single frame, so one call handles several moves in order.
    std::vector<RawInput> input;
    for (Button button : c.buttons)
        input.push_back(RawInput::pressed(button));
    AuthResult result = sign_in_input(screen, input, framebuffer, config, links);
    EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(result.value));
    EXPECT_EQ(screen.row, c.want_row);
    EXPECT_EQ(screen.server, c.want_server);
    EXPECT_EQ(recorder.cues, c.cues);
    EXPECT_FALSE(screen.keyboard);
}

using B = Button;

// The case names give the row order: 0 SERVER, 1 USERNAME, 2 PASSWORD, 3 CONTINUE, wrapping at
// both ends. Each move or server toggle cues "A1". A on the server row only cues "A2". Left and
// Right do nothing off the server row. Three toggles from server 0 end on server 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInRows,
    ::testing::Values(RowCase{"UpWrapsToContinue", 0, {B::Up}, 3, 0, Cues{"A1"}},
                      RowCase{"DownWrapsToServer", 3, {B::Down}, 0, 0, Cues{"A1"}},
                      RowCase{"DownThenDown", 1, {B::Down, B::Down}, 3, 0, Cues{"A1", "A1"}},
                      RowCase{"LeftOnServerSwitches", 0, {B::Left}, 0, 1, Cues{"A1"}},
                      RowCase{"RightOnServerSwitches", 0, {B::Right}, 0, 1, Cues{"A1"}},
                      RowCase{"LeftRightLeftToggleThrice", 0, {B::Left, B::Right, B::Left}, 0, 1,
                              Cues{"A1", "A1", "A1"}},
                      RowCase{"LeftElsewhereIsSilent", 1, {B::Left, B::Right}, 1, 0, Cues{}},
                      RowCase{"AOnServerOnlyClicks", 0, {B::A}, 0, 0, Cues{"A2"}},
                      RowCase{"OtherButtonsDoNothing", 2, {B::X, B::Y, B::L1, B::R1, B::Start, B::Select}, 2, 0,
                              Cues{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormFixture, UsernameKeyboardStartsWithTheFirst20Characters)
{
    SignInScreen screen = polled_form(SIGN_IN_ROW_USERNAME);
    // 27 bytes but 26 characters, because the first character is two bytes.
    screen.username = "\xC3\xA9" "bcdefghijklmnopqrstuvwxyz";
    EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(frame(screen, {Button::A}).value));
    ASSERT_TRUE(screen.keyboard);
    // Keeps the first 20 characters, 21 bytes, so the cut counts characters rather than bytes.
    EXPECT_EQ(screen.keyboard->text, "\xC3\xA9" "bcdefghijklmnopqrst");
    EXPECT_EQ(screen.keyboard->max_len, 20u);
    EXPECT_FALSE(screen.keyboard->masked);
    // The keyboard opens on its row 1, and opening it cues "A2".
    EXPECT_EQ(screen.keyboard->row, 1u);
    EXPECT_EQ(screen.keyboard_field, SignInField::Username);
    EXPECT_EQ(recorder.cues, Cues{"A2"});
}

TEST_F(FormFixture, PasswordKeyboardStartsEmptyAndDropsTheSavedHash)
{
    // The old password and the saved-hash flag are set so the test can see that opening the
    // keyboard clears both.
    SignInScreen screen = polled_form(SIGN_IN_ROW_PASSWORD);
    screen.password = "old";
    screen.use_saved_hash = true;
    frame(screen, {Button::A});
    ASSERT_TRUE(screen.keyboard);
    // The password keyboard opens empty and masked, with a 64-character limit.
    EXPECT_EQ(screen.keyboard->text, "");
    EXPECT_EQ(screen.keyboard->max_len, 64u);
    EXPECT_TRUE(screen.keyboard->masked);
    EXPECT_EQ(screen.keyboard_field, SignInField::Password);
    EXPECT_FALSE(screen.use_saved_hash);
    EXPECT_EQ(screen.password, "");

    // Cancelling does not bring the saved hash back.
    frame(screen, {Button::Select});
    EXPECT_FALSE(screen.keyboard);
    // Select closes the keyboard, but use_saved_hash stays off and the password stays empty.
    EXPECT_FALSE(screen.use_saved_hash);
    EXPECT_EQ(screen.password, "");
}

// A keyboard-closing case: the field being edited, the keyboard's starting text, the buttons
// pressed, and the expected field value afterwards.
struct KeyboardCloseCase {
    const char* name;
    SignInField field;
    std::string typed;
    std::vector<Button> buttons;
    std::string want_field;
};

class SignInKeyboardClose : public FormFixture, public ::testing::WithParamInterface<KeyboardCloseCase> {};

TEST_P(SignInKeyboardClose, StoresWhatTheKeyboardGives)
{
    const KeyboardCloseCase& c = GetParam();
    SignInScreen screen = polled_form(SIGN_IN_ROW_USERNAME);
    // The keyboard starts with the case's text. The form's own field value "Ash" is what a close
    // must replace.
    screen.keyboard = open_keyboard(c.typed, 64, TextMasking::Shown);
    screen.keyboard_field = c.field;
    std::vector<RawInput> input;
    for (Button button : c.buttons)
        input.push_back(RawInput::pressed(button));
    EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(sign_in_input(screen, input, framebuffer, config, links).value));
    EXPECT_FALSE(screen.keyboard);
    // Only the field the keyboard was opened for is checked.
    EXPECT_EQ(c.field == SignInField::Username ? screen.username : screen.password, c.want_field);
    // The Down pressed after Start or Select in the same frame did not move the form's row.
    EXPECT_EQ(screen.row, SIGN_IN_ROW_USERNAME) << "no other button handling in a keyboard frame";
}

// Start stores the text trimmed, and Select stores it unchanged. The last case presses A on the
// key reached by one Down and eleven Rights, which confirms the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInKeyboardClose,
    ::testing::Values(
        KeyboardCloseCase{"ConfirmedNameIsTrimmed", SignInField::Username, "  Ash Ka  ", {B::Start, B::Down},
                          "Ash Ka"},
        KeyboardCloseCase{"CancelledNameKeepsItsSpaces", SignInField::Username, "  Ash  ", {B::Select, B::Down},
                          "  Ash  "},
        KeyboardCloseCase{"ConfirmedPasswordIsTrimmed", SignInField::Password, " pw ", {B::Start}, "pw"},
        KeyboardCloseCase{"CancelledPasswordKeepsItsSpaces", SignInField::Password, " pw ", {B::Select}, " pw "},
        KeyboardCloseCase{"EnterConfirms", SignInField::Username, "x", {B::Down, B::Right, B::Right, B::Right,
                                                                        B::Right, B::Right, B::Right, B::Right,
                                                                        B::Right, B::Right, B::Right, B::Right, B::A},
                          "x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignInUsername, SentTrimmedAndLowerCased)
{
    // Leading and trailing spaces and tabs are removed and ASCII letters are lower-cased. Inner
    // spaces and symbols are kept.
    EXPECT_EQ(username_to_send("  Ash Ka \t"), "ash ka");
    EXPECT_EQ(username_to_send("MIRA_7[]"), "mira_7[]");
    EXPECT_EQ(username_to_send("\xC3\x89lo"), "\xC3\x89lo") << "only ASCII letters change";
    // Text made only of spaces becomes empty.
    EXPECT_EQ(username_to_send("   "), "");
}

} // namespace
} // namespace morva
