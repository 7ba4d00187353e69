// CREATE ACCOUNT's form: a fresh screen, the rows and their cues, the keyboard
// on each field and what it leaves there, and the form's own checks, which
// open no connection.
#include "tests/client/frontend/account/sign_in_test_support.h"
#include "tests/support/loopback.h"

#include "client/frontend/account/sign_up.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::presses;
using Cues = std::vector<std::string>;

// A form for a server that listens and never accepts: any connection the form
// makes shows up in the listener's queue.
struct FormBench {
    test::Listener listener = test::listen_loopback();
    test::SignInRecorder recorder;
    // Declared after listener and recorder, so both already exist when this member is built from
    // them.
    SignUpLinks links = recorder.links(listener.address(), listener.address());
    ClientConfig config;
    Framebuffer framebuffer;
    SignUpScreen screen;

    // The config holds a server address, an earlier user name and a 64-character digest, so tests
    // can check that the form neither offers nor changes them. The screen is made only after
    // config is filled, because new_sign_up_screen reads it.
    FormBench()
    {
        config.server_address = listener.address();
        config.last_username = "earlier";
        config.saved_password_hash = std::string(64, 'a');
        screen = new_sign_up_screen(config);
    }

    // Runs one frame of sign_up_input with the given presses. The screen and config are updated in
    // place, and the recorder gathers cues, presented frames and saves.
    AuthResult frame(std::vector<RawInput> input)
    {
        return sign_up_input(screen, input, framebuffer, config, links);
    }

    // The listener never accepts on its own, so a connect from the form waits in its queue. A
    // valid accept within 50 ms means the form opened a connection.
    bool connection_made() { return test::accept_within(listener.fd.get(), 50).valid(); }
};

// True when the result keeps the form on screen: neither signed in nor sent elsewhere.
bool stays(const AuthResult& result) { return std::holds_alternative<AuthResult::Stay>(result.value); }

TEST(SignUpForm, AFreshFormIsEmptyAndRegistersWithTheConfiguredServer)
{
    ClientConfig config;
    config.server_address = "127.0.0.2:9876";
    config.last_username = "ash";
    SignUpScreen screen = new_sign_up_screen(config);
    EXPECT_EQ(screen.server_address, "127.0.0.2:9876");
    // new_sign_up_screen takes only the server address from the config; the row, the keyboard and
    // the status start at their defaults.
    EXPECT_EQ(screen.username, "") << "the saved user name is not offered";
    EXPECT_EQ(screen.password, "");
    EXPECT_EQ(screen.confirm, "");
    EXPECT_FALSE(screen.keyboard);
    EXPECT_EQ(screen.keyboard_field, SignUpField::Username);
    EXPECT_FALSE(screen.status);
    EXPECT_EQ(screen.row, SIGN_UP_ROW_USERNAME);

    // A later change of the configured server does not move the form.
    config.server_address = "127.0.0.1:9876";
    // The screen keeps the address it was made with, so editing the config afterwards leaves it
    // unchanged.
    EXPECT_EQ(screen.server_address, "127.0.0.2:9876");
}

TEST(SignUpForm, RowsWrapAndOnlyUpAndDownMove)
{
    FormBench bench;
    // Up from USERNAME wraps round to CREATE, and Down from CREATE wraps back to USERNAME.
    EXPECT_TRUE(stays(bench.frame(presses({Button::Up}))));
    EXPECT_EQ(bench.screen.row, SIGN_UP_ROW_CREATE);
    EXPECT_TRUE(stays(bench.frame(presses({Button::Down}))));
    EXPECT_EQ(bench.screen.row, SIGN_UP_ROW_USERNAME);
    // Down, Down goes USERNAME, PASSWORD, CONFIRM. Left, Right, X, Start, Select and L1 neither
    // move the row nor open the keyboard.
    EXPECT_TRUE(stays(bench.frame(presses({Button::Down, Button::Down, Button::Left, Button::Right, Button::X,
                                           Button::Start, Button::Select, Button::L1}))));
    EXPECT_EQ(bench.screen.row, SIGN_UP_ROW_CONFIRM);
    // One "A1" cue for each row move (Up, Down, Down, Down); the ignored buttons play nothing.
    EXPECT_EQ(bench.recorder.cues, (Cues{"A1", "A1", "A1", "A1"}));
    EXPECT_FALSE(bench.screen.keyboard);
}

TEST(SignUpForm, AOpensTheKeyboardOnEachField)
{
    struct Case {
        std::uint32_t row;
        SignUpField field;
        std::string before;
        std::string opened_with;
        std::uint32_t max_len;
        bool masked;
    };
    // 26 letters against a 20-character limit, and 70 characters against 64: the keyboard opens
    // with the text cut to max_len.
    const std::string long_name = "abcdefghijklmnopqrstuvwxyz";
    const std::string long_password(70, 'p');
    const Case cases[] = {
        {SIGN_UP_ROW_USERNAME, SignUpField::Username, long_name, long_name.substr(0, 20), 20, false},
        // The password fields keep what was typed before, unlike SIGN IN's.
        {SIGN_UP_ROW_PASSWORD, SignUpField::Password, "secret", "secret", 64, true},
        {SIGN_UP_ROW_PASSWORD, SignUpField::Password, long_password, long_password.substr(0, 64), 64, true},
        {SIGN_UP_ROW_CONFIRM, SignUpField::Confirm, "secreX", "secreX", 64, true},
    };
    for (const auto& c : cases) {
        // A fresh bench for each case, so the cues start empty and no state carries over from the
        // case before.
        FormBench bench;
        bench.screen.row = c.row;
        // Only the field under test holds text; the other two are cleared.
        bench.screen.username = c.field == SignUpField::Username ? c.before : "";
        bench.screen.password = c.field == SignUpField::Password ? c.before : "";
        bench.screen.confirm = c.field == SignUpField::Confirm ? c.before : "";
        EXPECT_TRUE(stays(bench.frame(presses({Button::A}))));
        ASSERT_TRUE(bench.screen.keyboard) << c.row;
        EXPECT_EQ(bench.screen.keyboard_field, c.field);
        EXPECT_EQ(bench.screen.keyboard->text, c.opened_with);
        EXPECT_EQ(bench.screen.keyboard->max_len, c.max_len);
        EXPECT_EQ(bench.screen.keyboard->masked, c.masked);
        // Each keyboard opens on row 1, column 0 and unshifted, whatever the field.
        EXPECT_EQ(bench.screen.keyboard->row, 1u);
        EXPECT_EQ(bench.screen.keyboard->col, 0u);
        EXPECT_FALSE(bench.screen.keyboard->shifted);
        // Opening the keyboard plays "A2" and nothing else.
        EXPECT_EQ(bench.recorder.cues, (Cues{"A2"}));
    }
}

TEST(SignUpForm, TheKeyboardsEndingDecidesWhatTheFieldKeeps)
{
    struct Case {
        const char* name;
        std::uint32_t row;
        std::string typed; // the keyboard's text when the frame comes
        Button ending;
        std::string kept;
    };
    const Case cases[] = {
        {"confirmed user name is trimmed", SIGN_UP_ROW_USERNAME, "  Ash  ", Button::Start, "Ash"},
        {"cancelled user name is kept untrimmed", SIGN_UP_ROW_USERNAME, "  Ash  ", Button::Select, "  Ash  "},
        {"confirmed password is trimmed", SIGN_UP_ROW_PASSWORD, " pw ", Button::Start, "pw"},
        {"cancelled confirmation is kept", SIGN_UP_ROW_CONFIRM, " pw ", Button::Select, " pw "},
    };
    for (const auto& c : cases) {
        FormBench bench;
        bench.screen.row = c.row;
        bench.frame(presses({Button::A}));
        ASSERT_TRUE(bench.screen.keyboard) << c.name;
        // The keyboard's text is set directly, in place of typing it key by key.
        bench.screen.keyboard->text = c.typed;
        // The press after the ending one is not seen by the keyboard, nor by the form.
        EXPECT_TRUE(stays(bench.frame(presses({c.ending, Button::Down})))) << c.name;
        EXPECT_FALSE(bench.screen.keyboard) << c.name;
        EXPECT_EQ(bench.screen.row, c.row) << c.name;
        // Picks the field that belongs to the case's row.
        const std::string& field = c.row == SIGN_UP_ROW_USERNAME   ? bench.screen.username
                                   : c.row == SIGN_UP_ROW_PASSWORD ? bench.screen.password
                                                                   : bench.screen.confirm;
        EXPECT_EQ(field, c.kept) << c.name;
    }
}

TEST(SignUpForm, FormErrorsOpenNoConnection)
{
    struct Case {
        const char* name;
        std::string username;
        std::string password;
        std::string confirm;
        std::string status;
    };
    // The checks run in order: a user name that is empty after trimming, then an empty password,
    // then a byte-for-byte comparison of the confirmation. Only the first failure becomes the
    // status.
    const Case cases[] = {
        {"no user name", "", "pw", "pw", "Enter a username"},
        {"a user name of spaces only", "   \t ", "pw", "pw", "Enter a username"},
        {"the user name is checked first", " ", "", "x", "Enter a username"},
        {"no password", "ash", "", "", "Enter a password"},
        {"no password, a confirmation", "ash", "", "pw", "Enter a password"},
        {"password set, confirmation empty", "ash", "pw", "", "Passwords do not match"},
        {"confirmation differs", "ash", "pw", "pW", "Passwords do not match"},
        {"compared byte for byte, spaces too", "ash", "pw", "pw ", "Passwords do not match"},
    };
    for (const auto& c : cases) {
        FormBench bench;
        bench.screen.username = c.username;
        bench.screen.password = c.password;
        bench.screen.confirm = c.confirm;
        bench.screen.row = SIGN_UP_ROW_CREATE;
        // A snapshot of the config, to prove the failed attempt neither changes it nor saves it.
        const ClientConfig before = bench.config;
        EXPECT_TRUE(stays(bench.frame(presses({Button::A})))) << c.name;
        EXPECT_EQ(bench.screen.status, std::optional<std::string>(c.status)) << c.name;
        // "A2" for the press on CREATE, then "A4" for the form error.
        EXPECT_EQ(bench.recorder.cues, (Cues{"A2", "A4"})) << c.name;
        // Waits 50 ms for a connection that must never arrive.
        EXPECT_FALSE(bench.connection_made()) << c.name;
        EXPECT_TRUE(bench.recorder.presented.empty()) << c.name << ": no CREATING ACCOUNT... frame";
        EXPECT_TRUE(bench.recorder.saves.empty()) << c.name;
        EXPECT_EQ(bench.config, before) << c.name;
        // The fields are left as they were.
        EXPECT_EQ(bench.screen.username, c.username) << c.name;
        EXPECT_EQ(bench.screen.password, c.password) << c.name;
        EXPECT_EQ(bench.screen.confirm, c.confirm) << c.name;
    }
}

TEST(SignUpForm, AFormErrorLetsTheFramesLaterPressesCount)
{
    FormBench bench;
    bench.screen.row = SIGN_UP_ROW_CREATE;
    // The frame's presses are A on CREATE, then Down, then A.
    EXPECT_TRUE(stays(bench.frame(presses({Button::A, Button::Down, Button::A}))));
    EXPECT_EQ(bench.screen.status, std::optional<std::string>("Enter a username"));
    // Down wrapped to USERNAME and the second A opened its keyboard.
    EXPECT_EQ(bench.screen.row, SIGN_UP_ROW_USERNAME);
    EXPECT_TRUE(bench.screen.keyboard);
    // "A2" and "A4" from the failed create, "A1" for Down wrapping to USERNAME, and "A2" for
    // opening its keyboard.
    EXPECT_EQ(bench.recorder.cues, (Cues{"A2", "A4", "A1", "A2"}));
    EXPECT_FALSE(bench.connection_made());
}

TEST(SignUpForm, TheStatusStaysUntilTheNextAttempt)
{
    FormBench bench;
    bench.screen.row = SIGN_UP_ROW_CREATE;
    bench.frame(presses({Button::A}));
    EXPECT_EQ(bench.screen.status, std::optional<std::string>("Enter a username"));
    bench.screen.username = "ash";
    // Up then Down returns to CREATE. Moving between rows, even after the field was edited, does
    // not clear the status.
    bench.frame(presses({Button::Up, Button::Down}));
    EXPECT_EQ(bench.screen.status, std::optional<std::string>("Enter a username"));
    // Only a new attempt replaces the status. The user name now passes, so the password check is
    // the one that fails.
    bench.frame(presses({Button::A}));
    EXPECT_EQ(bench.screen.status, std::optional<std::string>("Enter a password"));
}

} // namespace
} // namespace morva
