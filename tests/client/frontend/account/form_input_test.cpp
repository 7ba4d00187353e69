// What SIGN IN and CREATE ACCOUNT share of their form input, checked once over
// both forms: B leaves at once, A opens a field's keyboard without ending the
// frame, and an open keyboard takes every press of its frame.
#include "tests/client/frontend/account/form_fixtures.h"
#include "tests/client/frontend/account/sign_in_test_support.h"

#include "client/frontend/account/sign_in.h"
#include "client/frontend/account/sign_up.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

namespace morva {
namespace {

using test::presses;
using Cues = std::vector<std::string>;

// One form behind the calls these tests need, so each behaviour is written once.
struct FormDriver {
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(test::nobody_address(), test::nobody_address());
    Framebuffer framebuffer;
    ClientConfig config;

    virtual ~FormDriver() = default;
    virtual AuthResult frame(std::initializer_list<Button> buttons) = 0;
    virtual u32 row() const = 0;
    virtual u32 username_row() const = 0;
    virtual u32 password_row() const = 0;
    virtual void start_at(u32 row, std::string username) = 0;
    virtual const std::optional<Keyboard>& keyboard() const = 0;
    virtual const std::string& username() const = 0;
    // Everything a press could change, as one comparable text.
    virtual std::string state() const = 0;
};

// What differs between the two forms, for the one driver below.
struct SignInForm {
    using Screen = SignInScreen;
    static constexpr u32 USERNAME_ROW = SIGN_IN_ROW_USERNAME;
    static constexpr u32 PASSWORD_ROW = SIGN_IN_ROW_PASSWORD;
    static Screen make(const ClientConfig&)
    {
        Screen screen;
        screen.polled_server = 0; // its status request is already made
        return screen;
    }
    static AuthResult input(Screen& screen, std::span<const RawInput> presses, Framebuffer& framebuffer,
                            ClientConfig& config, const SignInLinks& links)
    {
        return sign_in_input(screen, presses, framebuffer, config, links);
    }
    static std::string fields(const Screen& screen) { return std::to_string(screen.server) + "/" + screen.password; }
};

struct SignUpForm {
    using Screen = SignUpScreen;
    static constexpr u32 USERNAME_ROW = SIGN_UP_ROW_USERNAME;
    static constexpr u32 PASSWORD_ROW = SIGN_UP_ROW_PASSWORD;
    static Screen make(const ClientConfig& config) { return new_sign_up_screen(config); }
    static AuthResult input(Screen& screen, std::span<const RawInput> presses, Framebuffer& framebuffer,
                            ClientConfig& config, const SignInLinks& links)
    {
        return sign_up_input(screen, presses, framebuffer, config, links);
    }
    static std::string fields(const Screen& screen) { return screen.password + "/" + screen.confirm; }
};

template <class Form>
struct Driver : FormDriver {
    typename Form::Screen screen = Form::make(config);

    AuthResult frame(std::initializer_list<Button> buttons) override
    {
        auto input = presses(buttons);
        return Form::input(screen, input, framebuffer, config, links);
    }
    u32 row() const override { return screen.row; }
    u32 username_row() const override { return Form::USERNAME_ROW; }
    u32 password_row() const override { return Form::PASSWORD_ROW; }
    void start_at(u32 row, std::string username) override
    {
        screen.row = row;
        screen.username = std::move(username);
    }
    const std::optional<Keyboard>& keyboard() const override { return screen.keyboard; }
    const std::string& username() const override { return screen.username; }
    std::string state() const override
    {
        return std::to_string(screen.row) + "/" + screen.username + "/" + Form::fields(screen) + "/"
               + (screen.keyboard ? "keyboard" : "-");
    }
};

struct FormKind {
    const char* name;
    std::unique_ptr<FormDriver> (*make)();
    u32 first_row; // where B is pressed: the top row of the form
};

class SharedFormInput : public ::testing::TestWithParam<FormKind> {
protected:
    std::unique_ptr<FormDriver> form = GetParam().make();
};

TEST_P(SharedFormInput, BGoesBackAtOnceAndLaterPressesAreNotHandled)
{
    form->start_at(GetParam().first_row, "Ash");
    const std::string before = form->state();
    AuthResult result = form->frame({Button::B, Button::Left, Button::Down, Button::A});
    EXPECT_TRUE(std::holds_alternative<AuthResult::Back>(result.value));
    EXPECT_EQ(form->recorder.cues, Cues{"A3"});
    EXPECT_EQ(form->state(), before) << "presses after B are not handled";
}

TEST_P(SharedFormInput, PressesAfterAInTheSameFrameStillMoveTheForm)
{
    form->start_at(form->username_row(), "Ash");
    EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(form->frame({Button::A, Button::Down}).value));
    ASSERT_TRUE(form->keyboard());
    EXPECT_EQ(form->keyboard()->text, "Ash") << "the keyboard sees presses from the next frame on";
    EXPECT_EQ(form->row(), form->password_row());
    EXPECT_EQ(form->recorder.cues, (Cues{"A2", "A1"}));
}

TEST_P(SharedFormInput, AnOpenKeyboardTakesEveryPressOfItsFrame)
{
    form->start_at(form->username_row(), "");
    form->frame({Button::A});
    ASSERT_TRUE(form->keyboard());
    form->recorder.cues.clear();
    // A types "q" (row 1, column 0), Right and A add "w"; B on an empty text
    // would have cancelled instead.
    EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(form->frame({Button::A, Button::Right, Button::A}).value));
    ASSERT_TRUE(form->keyboard());
    EXPECT_EQ(form->keyboard()->text, "qw");
    // Up moves the keyboard's cursor, not the form's row.
    form->frame({Button::Up});
    ASSERT_TRUE(form->keyboard());
    EXPECT_EQ(form->keyboard()->row, 0u);
    EXPECT_EQ(form->row(), form->username_row());
    // The Down after START is neither the keyboard's nor the form's.
    form->frame({Button::Start, Button::Down});
    EXPECT_FALSE(form->keyboard());
    EXPECT_EQ(form->username(), "qw");
    EXPECT_EQ(form->row(), form->username_row());
    EXPECT_EQ(form->recorder.cues, (Cues{"A6", "A1", "A6", "A1", "A7"}));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SharedFormInput,
    ::testing::Values(
        FormKind{"SignIn", [] { return std::unique_ptr<FormDriver>(std::make_unique<Driver<SignInForm>>()); },
                 SIGN_IN_ROW_SERVER},
        FormKind{"SignUp", [] { return std::unique_ptr<FormDriver>(std::make_unique<Driver<SignUpForm>>()); },
                 SIGN_UP_ROW_USERNAME}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morva
