// CREATE ACCOUNT against game servers on loopback: the Register frame byte for
// byte, a successful registration handing on like a sign-in, and every way a
// registration fails leaving the configuration as it was.
#include "tests/client/frontend/account/form_fixtures.h"
#include "tests/client/frontend/account/sign_in_test_support.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_server.h"

#include "client/assets/sha256.h"
#include "client/frontend/account/sign_up.h"
#include "client/net/framing.h"

#include <gtest/gtest.h>

#include <functional>
#include <poll.h>
#include <sys/socket.h>

namespace morva {
namespace {

using test::character;
using test::PRESS_A;
using test::nobody_address;
using namespace std::chrono_literals;
using test::ScriptedServer;
using Cues = std::vector<std::string>;

// Builds a RegisterResult reply for a scripted server; the character list is empty unless given.
ServerMessage register_result(bool success, std::optional<std::string> error, std::optional<std::string> token,
                              std::vector<CharacterSummary> characters = {})
{
    ServerMessage::RegisterResult result;
    result.success = success;
    result.error = std::move(error);
    result.session_token = std::move(token);
    result.characters = std::move(characters);
    return result;
}

// The configuration before a registration: an earlier account's name, its
// saved session and password digest, and a server that is not the form's.
ClientConfig earlier_config()
{
    // Every field differs from a default config, so comparing against a fresh earlier_config()
    // shows any change a registration makes.
    ClientConfig config;
    config.server_address = "127.0.0.2:9876";
    config.last_username = "earlier";
    config.session_token = "old-token";
    config.saved_password_hash = sha256_hex("old password");
    config.skip_hub_drop_warning = true;
    return config;
}

// A filled-in form on CREATE ACCOUNT for the given server.
SignUpScreen filled_form(std::string server_address)
{
    // The padded user name shows the trimming, and the matching passwords pass the form's own
    // checks, so pressing A goes on to the network.
    SignUpScreen screen;
    screen.server_address = std::move(server_address);
    screen.username = "  Ash  ";
    screen.password = "hunter2";
    screen.confirm = "hunter2";
    screen.row = SIGN_UP_ROW_CREATE;
    return screen;
}


// Two lowercase digits per byte, high nibble first: 0x66 gives "66", 3 gives "03".
std::string hex(const std::vector<std::uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

// The string's bytes in hex: "ash" gives "617368".
std::string hex(std::string_view text)
{
    return hex(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Reads whatever has arrived on the socket within the time, up to its end or a pause.
std::vector<std::uint8_t> read_available(int fd, int timeout_ms)
{
    std::vector<std::uint8_t> bytes;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0)
            break;
        std::uint8_t chunk[512];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        timeout_ms = 50;
    }
    return bytes;
}

TEST(SignUpRegister, RegisterGoesOutByteForByte)
{
    auto listener = test::listen_loopback();
    test::SignInRecorder recorder;
    SignUpLinks links = recorder.links(nobody_address(), nobody_address());
    // A 200 ms bound, so the unanswered wait ends quickly.
    links.auth_reply_timeout = 200ms;
    ClientConfig config = earlier_config();
    SignUpScreen screen = filled_form(listener.address());
    Framebuffer framebuffer;

    // stderr is captured to check the log line for the missing reply.
    testing::internal::CaptureStderr();
    AuthResult result = sign_up_input(screen, PRESS_A, framebuffer, config, links);
    std::string log = testing::internal::GetCapturedStderr();
    // Nobody answered: the wait ended at its bound.
    EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(result.value));
    EXPECT_EQ(screen.status, std::optional<std::string>("Server error"));
    EXPECT_NE(log.find("[register] no reply from " + listener.address() + ": no reply within 200 ms\n"),
              std::string::npos)
        << log;

    // The connection sat unaccepted in the listener's queue while sign_up_input waited. The bytes
    // it sent can still be read after accepting it now.
    UniqueFd accepted = test::accept_within(listener.fd.get(), 2000);
    ASSERT_TRUE(accepted.valid());
    const std::string digest = sha256_hex("hunter2");
    ASSERT_EQ(digest.size(), 64u);
    // Body: tag 3, then the user name trimmed and lower-cased, the digest and
    // the client version, each a u64 length and its bytes.
    const std::string body = "03000000"
                             "0300000000000000" + hex("ash") +
                             "4000000000000000" + hex(digest) +
                             "0700000000000000" + hex("0.5.565");
    // The length prefix "00000066" is 0x66 = 102, the body's size.
    const std::string frame = "00000066" + body;
    // 4 tag bytes + (8 + 3) + (8 + 64) + (8 + 7) = 102 = 0x66.
    ASSERT_EQ(body.size() / 2, 0x66u);
    // Compared as hex, so a mismatch prints readable bytes.
    EXPECT_EQ(hex(read_available(accepted.get(), 2000)), frame);
}

TEST(SignUpRegister, SuccessSignsInAndSavesTheNewAccount)
{
    ScriptedServer server({
        test::expect<ClientMessage::Register>(),
        test::send(register_result(true, std::nullopt, "new-token", {character(4, "Wren", CharacterClass::Arcanist, 2), character(9, "Ash", CharacterClass::Arcanist, 2)})),
    });
    test::SignInRecorder recorder;
    SignUpLinks links = recorder.links(nobody_address(), nobody_address());
    ClientConfig config = earlier_config();
    // With the user name unchanged, the saved digest is kept.
    config.last_username = "ash"; // the same name: its saved digest stays
    SignUpScreen screen = filled_form(server.address());
    Framebuffer framebuffer;

    // One press of A on CREATE runs the whole exchange inside this call.
    AuthResult result = sign_up_input(screen, PRESS_A, framebuffer, config, links);
    auto* logged_in = std::get_if<AuthResult::LoggedIn>(&result.value);
    ASSERT_NE(logged_in, nullptr);
    // The form's "  Ash  " is trimmed and lower-cased to "ash".
    EXPECT_EQ(logged_in->username, "ash");
    ASSERT_EQ(logged_in->characters.size(), 2u);
    EXPECT_EQ(logged_in->characters[0].name, "Wren");
    EXPECT_EQ(logged_in->characters[1].id, 9u);
    EXPECT_TRUE(logged_in->connection.valid());

    // The server has run its whole script: it got the Register message and sent its reply.
    ASSERT_TRUE(server.finished());
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    const auto* sent = received[0].get_if<ClientMessage::Register>();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->username, "ash");
    EXPECT_EQ(sent->password_hash, sha256_hex("hunter2"));
    EXPECT_EQ(sent->client_version, "0.5.565");

    // The handed-on connection is the one the server talks on.
    ASSERT_TRUE(write_client_message(logged_in->connection.get(), ClientMessage::Ping{77}));
    ASSERT_TRUE(server.wait_for_messages(2));
    EXPECT_EQ(server.received_names().back(), "Ping");

    // Only last_username, server_address and session_token change; the digest and
    // skip_hub_drop_warning stay as they were.
    ClientConfig expected = earlier_config();
    expected.last_username = "ash";
    expected.server_address = server.address();
    expected.session_token = "new-token";
    EXPECT_EQ(config, expected) << "the saved password digest stays as it was";
    // The new configuration is saved once, and the saved copy equals the live one.
    ASSERT_EQ(recorder.saves.size(), 1u);
    EXPECT_EQ(recorder.saves[0], expected);

    EXPECT_EQ(recorder.cues, (Cues{"A2"}));
    EXPECT_FALSE(screen.status);
    // "CREATING ACCOUNT..." was on the panel while the exchange ran; the surface is black after it.
    ASSERT_EQ(recorder.presented.size(), 1u);
    EXPECT_EQ(test::pixel_at(recorder.presented[0], 0, 0), 0xFF0C080Au);
    int text_pixels = 0;
    for (std::int32_t y = 230; y < 251; ++y)
        for (std::int32_t x = 149; x < 149 + 342; ++x)
            text_pixels += test::pixel_at(recorder.presented[0], x, y) == 0xFF8C7878u ? 1 : 0;
    EXPECT_GT(text_pixels, 100);
    // After the exchange the framebuffer is black, corner and centre alike.
    EXPECT_EQ(test::pixel_at(framebuffer, 0, 0), 0xFF000000u);
    EXPECT_EQ(test::pixel_at(framebuffer, 320, 240), 0xFF000000u);
}

TEST(SignUpRegister, ANewNameDropsADigestSavedForAnotherAccount)
{
    ScriptedServer server({
        test::expect<ClientMessage::Register>(),
        test::send(register_result(true, std::nullopt, "new-token")),
    });
    test::SignInRecorder recorder;
    SignUpLinks links = recorder.links(nobody_address(), nobody_address());
    // earlier_config's last_username is "earlier", so registering as "ash" is a change of account.
    ClientConfig config = earlier_config();
    SignUpScreen screen = filled_form(server.address());
    Framebuffer framebuffer;

    AuthResult result = sign_up_input(screen, PRESS_A, framebuffer, config, links);
    ASSERT_TRUE(std::holds_alternative<AuthResult::LoggedIn>(result.value));
    EXPECT_EQ(config.last_username, "ash");
    EXPECT_EQ(config.session_token, std::optional<std::string>("new-token"));
    // "earlier"'s digest would be offered to SIGN IN for "ash"; the new
    // password's digest is not saved either.
    EXPECT_FALSE(config.saved_password_hash);
    ASSERT_EQ(recorder.saves.size(), 1u);
    EXPECT_FALSE(recorder.saves[0].saved_password_hash);
}

struct FailureCase {
    const char* name;
    // A function, so each run builds a fresh script.
    std::function<test::Script()> script;
    std::string status;
    std::string log; // a piece of the log
    // Short only where the server stays silent, so that case ends soon.
    std::chrono::milliseconds reply_timeout = test::SETTLE_WAIT;
};

class SignUpRegisterFailure : public ::testing::TestWithParam<FailureCase> {};

// Each case must end on the form with its own status and the two cues "A2" and "A4". The config
// must be untouched with nothing saved, the log must hold the case's piece, and neither the
// password nor its digest may appear in it.
TEST_P(SignUpRegisterFailure, LeavesTheConfigurationAsItWas)
{
    ScriptedServer server(GetParam().script());
    test::SignInRecorder recorder;
    SignUpLinks links = recorder.links(nobody_address(), nobody_address());
    links.auth_reply_timeout = GetParam().reply_timeout;
    ClientConfig config = earlier_config();
    SignUpScreen screen = filled_form(server.address());
    Framebuffer framebuffer;

    testing::internal::CaptureStderr();
    AuthResult result = sign_up_input(screen, PRESS_A, framebuffer, config, links);
    std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(result.value));
    EXPECT_EQ(screen.status, std::optional<std::string>(GetParam().status));
    EXPECT_EQ(recorder.cues, (Cues{"A2", "A4"}));
    EXPECT_EQ(config, earlier_config());
    EXPECT_TRUE(recorder.saves.empty());
    EXPECT_NE(log.find(GetParam().log), std::string::npos) << log;
    EXPECT_EQ(log.find("hunter2"), std::string::npos) << "the password never reaches the log";
    EXPECT_EQ(log.find(sha256_hex("hunter2")), std::string::npos) << "nor its digest";
    // The connection was closed; the fields stay for another try.
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(screen.username, "  Ash  ");
    EXPECT_EQ(screen.password, "hunter2");
    // The framebuffer's centre is black after the attempt.
    EXPECT_EQ(test::pixel_at(framebuffer, 320, 240), 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignUpRegisterFailure,
    ::testing::Values(
        FailureCase{"RefusedWithTheServersText",
                    [] {
                        // A refusal with an error text shows that text as the status.
                        return test::Script{test::expect<ClientMessage::Register>(),
                                            test::send(register_result(false, "Username taken", std::nullopt)),
                                            test::expect_close()};
                    },
                    "Username taken", "[register] refused: RegisterResult"},
        FailureCase{"RefusedWithoutAText",
                    [] {
                        // A refusal without a text shows "Registration failed". The token it
                        // carries does not count, since success is false.
                        return test::Script{test::expect<ClientMessage::Register>(),
                                            test::send(register_result(false, std::nullopt, "ignored")),
                                            test::expect_close()};
                    },
                    "Registration failed", "[register] refused: "},
        FailureCase{"SuccessWithoutAToken",
                    [] {
                        // success without a session token counts as an unexpected reply: "Server
                        // error".
                        return test::Script{test::expect<ClientMessage::Register>(),
                                            test::send(register_result(true, std::nullopt, std::nullopt)),
                                            test::expect_close()};
                    },
                    "Server error", "[register] unexpected reply: RegisterResult"},
        FailureCase{"AnotherMessage",
                    [] {
                        // A LoginResult in place of a RegisterResult is logged as an unexpected
                        // reply by its name.
                        ServerMessage::LoginResult login;
                        login.success = true;
                        login.session_token = "t";
                        return test::Script{test::expect<ClientMessage::Register>(), test::send(login),
                                            test::expect_close()};
                    },
                    "Server error", "[register] unexpected reply: LoginResult"},
        FailureCase{"Silence",
                    [] { return test::Script{test::expect<ClientMessage::Register>(), test::expect_close()}; },
                    "Server error", "no reply within 300 ms", std::chrono::milliseconds(300)},
        FailureCase{"ClosedWithoutAReply",
                    [] { return test::Script{test::expect<ClientMessage::Register>(), test::close_connection()}; },
                    "Server error", "the connection closed"},
        FailureCase{"AFrameThatIsNoMessage",
                    [] {
                        // A frame whose bytes do not decode as a server message.
                        return test::Script{test::expect<ClientMessage::Register>(),
                                            test::send_frame({0xff, 0xff, 0xff, 0x7f}), test::expect_close()};
                    },
                    "Server error", "the reply is no message"}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing listens at nobody_address(), so the connect itself fails.
TEST(SignUpRegister, AnUnreachableServerIsCannotReachServer)
{
    test::SignInRecorder recorder;
    SignUpLinks links = recorder.links(nobody_address(), nobody_address());
    ClientConfig config = earlier_config();
    SignUpScreen screen = filled_form(nobody_address());
    Framebuffer framebuffer;

    testing::internal::CaptureStderr();
    AuthResult result = sign_up_input(screen, PRESS_A, framebuffer, config, links);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(result.value));
    EXPECT_EQ(screen.status, std::optional<std::string>("Cannot reach server"));
    EXPECT_EQ(recorder.cues, (Cues{"A2", "A4"}));
    EXPECT_NE(log.find("[register] connect failed: "), std::string::npos) << log;
    EXPECT_EQ(config, earlier_config());
    EXPECT_TRUE(recorder.saves.empty());
    // The CREATING ACCOUNT... frame is still presented once, before the connect is tried.
    EXPECT_EQ(recorder.presented.size(), 1u);
}

TEST(SignUpRegister, AnOutdatedClientGoesToTheUpdateWithoutACue)
{
    ScriptedServer server({
        test::expect<ClientMessage::Register>(),
        test::send(ServerMessage::ClientOutdated{"0.6.0"}),
        test::expect_close(),
    });
    test::SignInRecorder recorder;
    SignUpLinks links = recorder.links(nobody_address(), nobody_address());
    ClientConfig config = earlier_config();
    SignUpScreen screen = filled_form(server.address());
    // An earlier status is set beforehand, to show that the Outdated path leaves it alone.
    screen.status = "Passwords do not match";
    Framebuffer framebuffer;

    testing::internal::CaptureStderr();
    AuthResult result = sign_up_input(screen, PRESS_A, framebuffer, config, links);
    testing::internal::GetCapturedStderr();
    auto* outdated = std::get_if<AuthResult::Outdated>(&result.value);
    ASSERT_NE(outdated, nullptr);
    EXPECT_EQ(outdated->required_version, "0.6.0");
    // Only "A2" plays: no error cue is given on the way to the update.
    EXPECT_EQ(recorder.cues, (Cues{"A2"}));
    EXPECT_EQ(screen.status, std::optional<std::string>("Passwords do not match"));
    EXPECT_EQ(config, earlier_config());
    EXPECT_TRUE(server.finished());
}

TEST(SignUpRegister, TheProgramWaitsTenSecondsForTheReply)
{
    // The program's own links: a reply that never comes ends the wait after 10 s.
    Panel panel;
    // The live links, built from a bare Panel, bound the reply wait to 10 s.
    EXPECT_EQ(live_sign_in_links(panel).auth_reply_timeout, 10s);
}

} // namespace
} // namespace morva
