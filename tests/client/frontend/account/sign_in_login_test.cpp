// SIGN IN against scripted game servers on loopback: the status request, the
// Login it sends on each password path, what each reply does to the form and
// the configuration, the waits' bounds, and what the log may show.
#include "tests/client/frontend/account/form_fixtures.h"
#include "tests/client/frontend/account/sign_in_test_support.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_server.h"

#include "client/assets/sha256.h"
#include "client/core/stop_request.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace morva {
namespace {

using test::character;
using test::PRESS_A;
using test::nobody_address;
using test::ScriptedServer;
using Cues = std::vector<std::string>;

// Fills a LoginResult with the given success flag, error text, session token and characters, and
// returns it as a ServerMessage. The character list defaults to empty.
ServerMessage login_result(bool success, std::optional<std::string> error, std::optional<std::string> token,
                           std::vector<CharacterSummary> characters = {})
{
    ServerMessage::LoginResult result;
    result.success = success;
    result.error = std::move(error);
    result.session_token = std::move(token);
    result.characters = std::move(characters);
    return result;
}

// Only players_online is checked by the tests. The hub and dungeon counts are fixed values.
ServerMessage server_status(u32 online)
{
    ServerMessage::ServerStatus status;
    status.players_online = online;
    status.players_in_hub = 2;
    status.players_in_dungeon = 3;
    return status;
}

// A form on row `row` whose status request for row 0 has been made.
SignInScreen blank_polled_form(std::uint32_t row)
{
    // Unlike polled_form in the form tests, this leaves the user name empty.
    SignInScreen screen;
    screen.row = row;
    screen.polled_server = 0;
    return screen;
}


// Status request ------------------------------------------------------------------

struct StatusCase {
    // The script the server plays and the count the form should end with; std::nullopt means no
    // count.
    const char* name;
    std::function<test::Script()> script;
    std::optional<u32> want_online;
    // Short only where the server stays silent, so that case ends soon.
    std::chrono::milliseconds reply_timeout = test::SETTLE_WAIT;
};

class SignInStatus : public ::testing::TestWithParam<StatusCase> {};

// A frame with no input asks for the status of the configured server once, and the next frame asks
// nothing more.
TEST_P(SignInStatus, FirstFrameAsksOnce)
{
    ScriptedServer server(GetParam().script());
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(server.address(), nobody_address());
    links.status_reply_timeout = GetParam().reply_timeout;
    ClientConfig config;
    config.server_address = server.address();
    // The configured address equals the scripted server's, which links puts on row 0. The new
    // screen has polled_server unset.
    SignInScreen screen = new_sign_in_screen(config, links.servers);
    // Starting with 99 shows that every failure case actively clears the count rather than leaving
    // an old one.
    screen.online = 99; // from an earlier request; a failed one leaves nothing
    Framebuffer framebuffer;

    sign_in_input(screen, {}, framebuffer, config, links);
    EXPECT_EQ(screen.polled_server, std::optional<std::uint32_t>(0));
    EXPECT_EQ(screen.online, GetParam().want_online);
    sign_in_input(screen, {}, framebuffer, config, links);
    EXPECT_EQ(screen.online, GetParam().want_online) << "no periodic refresh";

    // The script ran to its end over a single connection that carried only RequestServerStatus. No
    // cue, no save and no status text followed.
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.received_names(), std::vector<std::string>{"RequestServerStatus"});
    EXPECT_EQ(server.connection_count(), 1u);
    EXPECT_TRUE(recorder.cues.empty());
    EXPECT_TRUE(recorder.saves.empty());
    EXPECT_FALSE(screen.status) << "status failures are never shown";
}

// Only a ServerStatus reply gives a count. A different message, silence until the 300 ms time-out,
// or a closed connection all leave it absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInStatus,
    ::testing::Values(
        StatusCase{"ServerStatusGivesTheCount",
                   [] { return test::Script{test::expect<ClientMessage::RequestServerStatus>(), test::send(server_status(12))}; },
                   12},
        StatusCase{"AnyOtherMessageGivesNone",
                   [] { return test::Script{test::expect<ClientMessage::RequestServerStatus>(), test::send(ServerMessage::Pong{4})}; },
                   std::nullopt},
        StatusCase{"SilenceGivesNoneAfterTheTimeOut",
                   [] { return test::Script{test::expect<ClientMessage::RequestServerStatus>(), test::expect_close()}; },
                   std::nullopt, std::chrono::milliseconds(300)},
        StatusCase{"ClosedGivesNone",
                   [] { return test::Script{test::expect<ClientMessage::RequestServerStatus>(), test::close_connection()}; },
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignInStatusRequest, AReplyTrickledPastTheTimeOutGivesNone)
{
    // Bytes after the message in a body are ignored, so a long tail makes a
    // reply that would be whole only after a minute.
    std::vector<u8> body = encode_server_message(server_status(12));
    // 1000 zero bytes after the encoded message lengthen the frame without changing the message.
    body.resize(body.size() + 1000, 0);
    test::Script script{test::expect<ClientMessage::RequestServerStatus>(),
                        test::send_raw({0, 0, static_cast<u8>(body.size() >> 8), static_cast<u8>(body.size())})};
    // Every byte well within the status time-out, the whole reply far past it.
    for (u8 byte : body) {
        script.push_back(test::stall(std::chrono::milliseconds(60)));
        script.push_back(test::send_raw({byte}));
    }
    ScriptedServer server(std::move(script));
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(server.address(), nobody_address());
    links.status_reply_timeout = std::chrono::milliseconds(300);
    ClientConfig config;
    SignInScreen screen = new_sign_in_screen(config, links.servers);
    Framebuffer framebuffer;
    sign_in_input(screen, {}, framebuffer, config, links);
    // The script had not finished when the frame returned, so the client stopped waiting before
    // the reply was complete.
    EXPECT_FALSE(server.finished(std::chrono::milliseconds(0))) << "the whole reply had come before the wait ended";
    EXPECT_FALSE(screen.online);
    EXPECT_FALSE(screen.status);
}

TEST(SignInStatusRequest, UnreachableServerLeavesTheCountAbsent)
{
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(nobody_address(), nobody_address());
    ClientConfig config;
    SignInScreen screen = new_sign_in_screen(config, links.servers);
    Framebuffer framebuffer;
    sign_in_input(screen, {}, framebuffer, config, links);
    EXPECT_FALSE(screen.online);
    // polled_server is set even though the request failed, so later frames do not retry it.
    EXPECT_EQ(screen.polled_server, std::optional<std::uint32_t>(0));
    EXPECT_FALSE(screen.status);
}

TEST(SignInStatusRequest, LeftRightLeftAsksOnceOnTheNextFrameForTheFinalServer)
{
    ScriptedServer public_server({test::expect<ClientMessage::RequestServerStatus>(), test::send(server_status(1))});
    ScriptedServer lan_server({test::expect<ClientMessage::RequestServerStatus>(), test::send(server_status(7))});
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(public_server.address(), lan_server.address());
    ClientConfig config;
    Framebuffer framebuffer;
    // The form counts server 0 as already polled.
    SignInScreen screen = blank_polled_form(SIGN_IN_ROW_SERVER);

    // One frame toggles 0 → 1 → 0 → 1.
    auto toggles = test::presses({Button::Left, Button::Right, Button::Left});
    sign_in_input(screen, toggles, framebuffer, config, links);
    EXPECT_EQ(screen.server, 1u);
    // Toggling alone makes no request; the next frame asks for the server it ends on.
    EXPECT_EQ(lan_server.connection_count(), 0u) << "the request waits for the next frame";
    EXPECT_FALSE(screen.online);

    sign_in_input(screen, {}, framebuffer, config, links);
    EXPECT_EQ(screen.online, std::optional<u32>(7));
    EXPECT_EQ(screen.polled_server, std::optional<std::uint32_t>(1));
    // A third frame shows that the request for server 1 was made only once.
    sign_in_input(screen, {}, framebuffer, config, links);

    EXPECT_TRUE(lan_server.finished());
    EXPECT_EQ(lan_server.received_names(), std::vector<std::string>{"RequestServerStatus"});
    EXPECT_EQ(lan_server.connection_count(), 1u);
    // The public server was never contacted, though the selection passed through row 0, because
    // row 0 had already been polled.
    EXPECT_EQ(public_server.connection_count(), 0u);
    EXPECT_TRUE(public_server.received().empty());
}

// Login: what is sent ----------------------------------------------------------------

// The digest of "hunter2", worked out independently of the client's code.
constexpr const char* HUNTER2_DIGEST = "f52fbd32b2b3b86ff88ef6c490628285f482af15ddcb29541f94bcf526a3f6c7";
// A 64-character hex string unlike HUNTER2_DIGEST, so the test can tell which digest was sent and
// which was saved.
constexpr const char* SAVED_DIGEST = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// One password path: whether the configuration holds SAVED_DIGEST, whether the form uses the saved
// hash, the typed password, the digest the Login must carry, and the saved hash expected
// afterwards.
struct HashCase {
    const char* name;
    bool saved_in_config;
    bool use_saved_hash;
    std::string password;
    std::optional<std::string> want_sent;
    std::optional<std::string> want_saved_after;
};

class SignInLoginHash : public ::testing::TestWithParam<HashCase> {};

TEST_P(SignInLoginHash, SendsTheRightDigestAndSavesOnSuccess)
{
    const HashCase& c = GetParam();
    // The server accepts with a token and two characters, then keeps the connection for the
    // message sent at the end of the test.
    ScriptedServer server({
        test::expect<ClientMessage::Login>(),
        test::send(login_result(true, std::nullopt, "token-1", {character(3, "Ash"), character(9, "Bryn")})),
    });
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(server.address(), nobody_address());
    ClientConfig config;
    // This differs from the scripted server's address, so the expected configuration shows that
    // success stores the address actually used.
    config.server_address = "127.0.0.1:1";
    config.last_username = "before";
    if (c.saved_in_config)
        config.saved_password_hash = SAVED_DIGEST;
    SignInScreen screen = blank_polled_form(SIGN_IN_ROW_CONTINUE);
    screen.username = "  Ash KA ";
    screen.password = c.password;
    screen.use_saved_hash = c.use_saved_hash;
    Framebuffer framebuffer;

    AuthResult result = sign_in_input(screen, PRESS_A, framebuffer, config, links);

    ASSERT_TRUE(server.finished());
    // The name goes out trimmed and lower-cased, with the case's digest or none.
    ClientMessage::Login want{"ash ka", c.want_sent, std::nullopt, "0.5.565"};
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0], ClientMessage(want));
    // The encoded bytes are compared as well, so the wire form matches too, not only the decoded
    // value.
    EXPECT_EQ(encode_client_message(server.received()[0]), encode_client_message(want));

    auto* logged_in = std::get_if<AuthResult::LoggedIn>(&result.value);
    ASSERT_NE(logged_in, nullptr);
    EXPECT_EQ(logged_in->username, "ash ka");
    EXPECT_EQ(logged_in->characters, (std::vector<CharacterSummary>{character(3, "Ash"), character(9, "Bryn")}));
    EXPECT_TRUE(logged_in->connection.valid());
    EXPECT_EQ(screen.username, "  Ash KA ") << "the field keeps what was typed";

    // The configuration passed in is changed in place, and exactly one save with the same value
    // follows. The user name, address and token are replaced, and the saved hash becomes the
    // case's expected value.
    ClientConfig want_config = config; // the shell's record was changed in place
    want_config.last_username = "ash ka";
    want_config.server_address = server.address();
    want_config.session_token = "token-1";
    want_config.saved_password_hash = c.want_saved_after;
    EXPECT_EQ(config, want_config);
    ASSERT_EQ(recorder.saves.size(), 1u);
    EXPECT_EQ(recorder.saves[0], want_config);
    EXPECT_EQ(recorder.cues, Cues{"A2"});

    // The connection stays open for the character list.
    ASSERT_TRUE(write_client_message(logged_in->connection.get(), ClientMessage::SelectCharacter{3}));
    EXPECT_TRUE(server.wait_for_messages(2));
}

// The saved hash is sent only when the form uses it. A typed password is sent as its digest and
// replaces the saved one. With no password no hash is sent, and any saved hash is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInLoginHash,
    ::testing::Values(
        HashCase{"SavedHash", true, true, "", SAVED_DIGEST, SAVED_DIGEST},
        HashCase{"TypedPassword", false, false, "hunter2", HUNTER2_DIGEST, HUNTER2_DIGEST},
        HashCase{"TypedPasswordReplacesTheSavedHash", true, false, "hunter2", HUNTER2_DIGEST, HUNTER2_DIGEST},
        HashCase{"NoPasswordSendsNoHash", false, false, "", std::nullopt, std::nullopt},
        HashCase{"NoPasswordKeepsTheSavedHash", true, false, "", std::nullopt, SAVED_DIGEST}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignInLogin, DigestIsTheTextsSha256)
{
    // Checks the client's digest function against the digest worked out separately.
    EXPECT_EQ(sha256_hex("hunter2"), HUNTER2_DIGEST);
}

// Login: what each reply does -----------------------------------------------------------

enum class Want { Stay, Outdated };

// The reply script played after the Login, the kind of result expected, the status text expected
// on the form, and whether the token should be removed and the configuration saved.
struct ReplyCase {
    const char* name;
    std::function<test::Script()> reply;
    Want want;
    std::optional<std::string> want_status;
    bool token_removed_and_saved;
    // Short only where the server stays silent, so that case ends soon.
    std::chrono::milliseconds reply_timeout = test::SETTLE_WAIT;
};

class SignInLoginReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SignInLoginReply, FormAndConfigurationAfterTheReply)
{
    const ReplyCase& c = GetParam();
    // Every case starts by expecting the Login, and the case's steps follow it.
    test::Script script{test::expect<ClientMessage::Login>()};
    for (auto& step : c.reply())
        script.push_back(std::move(step));
    ScriptedServer server(std::move(script));
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(server.address(), nobody_address());
    links.auth_reply_timeout = c.reply_timeout;
    ClientConfig config;
    config.last_username = "old";
    config.server_address = "127.0.0.1:1";
    config.session_token = "old-token";
    config.saved_password_hash = SAVED_DIGEST;
    // A copy from before the attempt; the expected configuration is built from it.
    const ClientConfig before = config;
    SignInScreen screen = blank_polled_form(SIGN_IN_ROW_CONTINUE);
    screen.username = "ash";
    screen.use_saved_hash = true;
    // An earlier status lets the test see whether a reply replaces it. Only the outdated path
    // keeps it.
    screen.status = "Earlier error";
    Framebuffer framebuffer;

    AuthResult result = sign_in_input(screen, PRESS_A, framebuffer, config, links);

    // Outdated carries the server's required version, leaves the status as it was and cues only
    // "A2". Every other reply stays on the form with new status text and cues "A2" then "A4".
    if (c.want == Want::Outdated) {
        auto* outdated = std::get_if<AuthResult::Outdated>(&result.value);
        ASSERT_NE(outdated, nullptr);
        EXPECT_EQ(outdated->required_version, "0.6.0");
        EXPECT_EQ(screen.status, std::optional<std::string>("Earlier error"));
        EXPECT_EQ(recorder.cues, Cues{"A2"}) << "no error cue";
    } else {
        EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(result.value));
        EXPECT_EQ(screen.status, c.want_status);
        EXPECT_EQ(recorder.cues, (Cues{"A2", "A4"}));
    }

    ClientConfig want_config = before;
    // Only a refusal (success false) removes the session token and saves the configuration once.
    // Server errors and the outdated reply change nothing and save nothing.
    if (c.token_removed_and_saved) {
        want_config.session_token.reset();
        ASSERT_EQ(recorder.saves.size(), 1u);
        EXPECT_EQ(recorder.saves[0], want_config);
    } else {
        EXPECT_TRUE(recorder.saves.empty());
    }
    EXPECT_EQ(config, want_config);
    EXPECT_EQ(screen.row, SIGN_IN_ROW_CONTINUE) << "the form stays as it was";
    EXPECT_TRUE(screen.use_saved_hash);

    // Exactly one frame, the connecting panel, is presented. The framebuffer is then left cleared
    // to black.
    EXPECT_EQ(recorder.presented.size(), 1u);
    EXPECT_EQ(test::pixel_at(framebuffer, 0, 0), 0xFF000000u) << "the surface is left cleared";
    EXPECT_EQ(test::pixel_at(framebuffer, 320, 240), 0xFF000000u);

    // The client closed its end: the server sees the connection end.
    EXPECT_TRUE(server.finished());
}

// A refusal shows the server's text, or "Login failed" when there is none. A success without a
// token, a different message, a frame that decodes to no message, a closed connection, or silence
// until the time-out all show "Server error".
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInLoginReply,
    ::testing::Values(
        ReplyCase{"RejectedWithTheServersText",
                  [] { return test::Script{test::send(login_result(false, "Wrong password", std::nullopt)), test::expect_close()}; },
                  Want::Stay, "Wrong password", true},
        ReplyCase{"RejectedWithoutText",
                  [] { return test::Script{test::send(login_result(false, std::nullopt, std::nullopt)), test::expect_close()}; },
                  Want::Stay, "Login failed", true},
        ReplyCase{"SuccessWithoutTokenIsAServerError",
                  [] { return test::Script{test::send(login_result(true, std::nullopt, std::nullopt)), test::expect_close()}; },
                  Want::Stay, "Server error", false},
        ReplyCase{"AnotherMessageIsAServerError",
                  [] { return test::Script{test::send(ServerMessage::Pong{1}), test::expect_close()}; },
                  Want::Stay, "Server error", false},
        ReplyCase{"AFrameThatIsNoMessageIsAServerError",
                  [] { return test::Script{test::send_frame({0xFF, 0xFF, 0xFF, 0xFF}), test::expect_close()}; },
                  Want::Stay, "Server error", false},
        ReplyCase{"ClosedWithoutReplyIsAServerError",
                  [] { return test::Script{test::close_connection()}; },
                  Want::Stay, "Server error", false},
        ReplyCase{"SilenceEndsInAServerErrorAfterTheTimeOut",
                  [] { return test::Script{test::expect_close()}; },
                  Want::Stay, "Server error", false, std::chrono::milliseconds(300)},
        ReplyCase{"ClientOutdated",
                  [] { return test::Script{test::send(ServerMessage::ClientOutdated{"0.6.0"}), test::expect_close()}; },
                  Want::Outdated, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With no server listening, the form shows "Cannot reach server", cues "A2" then "A4", leaves the
// configuration unchanged without saving, logs the connect failure and clears the surface.
TEST(SignInLogin, UnreachableServer)
{
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(nobody_address(), nobody_address());
    ClientConfig config;
    config.session_token = "kept";
    const ClientConfig before = config;
    SignInScreen screen = blank_polled_form(SIGN_IN_ROW_CONTINUE);
    screen.username = "ash";
    Framebuffer framebuffer;

    ::testing::internal::CaptureStderr();
    AuthResult result = sign_in_input(screen, PRESS_A, framebuffer, config, links);
    std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(result.value));
    EXPECT_EQ(screen.status, std::optional<std::string>("Cannot reach server"));
    EXPECT_EQ(recorder.cues, (Cues{"A2", "A4"}));
    EXPECT_EQ(config, before);
    EXPECT_TRUE(recorder.saves.empty());
    EXPECT_NE(log.find("[login] connect failed: "), std::string::npos) << log;
    EXPECT_EQ(test::pixel_at(framebuffer, 0, 0), 0xFF000000u);
}

// A listener whose accept queue is full drops further connection requests, as
// a silent address would: a connect gives up at its time-out.
struct SignInSilentAddress {
    test::Listener listener = test::listen_loopback(0);
    // The one connection the queue holds.
    Expected<UniqueFd, std::string> queued = connect_tcp(listener.address(), std::chrono::milliseconds(2000));

    // Links whose first row is this address, with the connect's time-out.
    SignInLinks links(test::SignInRecorder& recorder, std::chrono::milliseconds connect_timeout) const
    {
        // Row 0 points at the full listener, row 1 at nobody_address. Only the connect time-out
        // changes.
        SignInLinks links = recorder.links(listener.address(), nobody_address());
        links.connect_timeout = connect_timeout;
        return links;
    }
};

// With a 200 ms connect time-out, both the first frame's status request and the Login's connect
// give up.
TEST(SignInLogin, SilentAddressEndsInCannotReachServer)
{
    SignInSilentAddress silent;
    ASSERT_TRUE(silent.queued) << silent.queued.error();
    test::SignInRecorder recorder;
    SignInLinks links = silent.links(recorder, std::chrono::milliseconds(200));
    ClientConfig config;
    // A fresh screen, so this frame also makes the status request before the Login.
    SignInScreen screen = new_sign_in_screen(config, links.servers);
    screen.row = SIGN_IN_ROW_CONTINUE;
    Framebuffer framebuffer;

    ::testing::internal::CaptureStderr();
    AuthResult result = sign_in_input(screen, PRESS_A, framebuffer, config, links);
    std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(result.value));
    EXPECT_FALSE(screen.online) << "the status request gave up too";
    EXPECT_EQ(screen.status, std::optional<std::string>("Cannot reach server"));
    EXPECT_EQ(recorder.cues, (Cues{"A2", "A4"}));
    EXPECT_NE(log.find("[login] connect failed: "), std::string::npos) << log;
}

// A stop asked for while the attempt waits (the desktop window closed, Ctrl-C)
// ends the wait at once and quietly: no error on the form, no error cue, and a
// log line that says it was stopped rather than that the server failed.
void expect_a_quiet_stop(SignInLinks& links, test::SignInRecorder& recorder)
{
    // A second thread asks for a stop 100 ms into the attempt while the main thread times how long
    // the attempt took.
    ClientConfig config;
    SignInScreen screen = blank_polled_form(SIGN_IN_ROW_CONTINUE);
    screen.username = "ash";
    Framebuffer framebuffer;

    ::testing::internal::CaptureStderr();
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    AuthResult result = sign_in_input(screen, PRESS_A, framebuffer, config, links);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The join comes before clear_stop_request, so the request has been made before it is cleared
    // and cannot reach later tests.
    stopper.join();
    clear_stop_request();
    std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(std::holds_alternative<AuthResult::Stay>(result.value));
    // The callers set the waits to BEYOND_ANY_TEST, so returning sooner shows that the stop, not a
    // deadline, ended the wait.
    EXPECT_LT(waited, test::BEYOND_ANY_TEST) << "only the stop ends the wait before its deadline";
    EXPECT_FALSE(screen.status);
    EXPECT_EQ(recorder.cues, Cues{"A2"}) << "no error cue";
    EXPECT_TRUE(recorder.saves.empty());
    // The log names the address it was waiting for and mentions neither a missing reply nor a
    // failed connect.
    EXPECT_NE(log.find("[login] stopped while waiting for " + links.servers[0].address), std::string::npos) << log;
    EXPECT_EQ(log.find("no reply"), std::string::npos) << log;
    EXPECT_EQ(log.find("connect failed"), std::string::npos) << log;
}

TEST(SignInLoginStop, AStopDuringTheReplyWaitIsNoServerError)
{
    // The server takes the Login, then only waits for the close, so the client's wait for a reply
    // lasts until the stop.
    ScriptedServer server({test::expect<ClientMessage::Login>(), test::expect_close()});
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(server.address(), nobody_address());
    links.auth_reply_timeout = test::BEYOND_ANY_TEST;
    expect_a_quiet_stop(links, recorder);
    EXPECT_TRUE(server.finished()) << "the connection was closed";
}

TEST(SignInLoginStop, AStopDuringTheConnectIsNoUnreachableServer)
{
    SignInSilentAddress silent;
    ASSERT_TRUE(silent.queued) << silent.queued.error();
    test::SignInRecorder recorder;
    // The connect never finishes before the stop, because the listener's queue is full and the
    // time-out is BEYOND_ANY_TEST.
    SignInLinks links = silent.links(recorder, test::BEYOND_ANY_TEST);
    expect_a_quiet_stop(links, recorder);
}

TEST(SignInLogin, ConnectingIsOnThePanelBeforeTheExchange)
{
    ScriptedServer server({test::expect<ClientMessage::Login>(), test::send(login_result(false, "No", std::nullopt))});
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(server.address(), nobody_address());
    // 99 cannot match the expected value, so a present_frame hook that never runs fails the check.
    std::size_t received_when_presented = 99;
    // Records the frame and how many messages the server had received when it was presented. Zero
    // means the panel was shown before the Login was sent.
    links.present_frame = [&](Framebuffer& framebuffer) {
        recorder.presented.push_back(framebuffer.back);
        received_when_presented = server.received().size();
    };
    ClientConfig config;
    SignInScreen screen = blank_polled_form(SIGN_IN_ROW_CONTINUE);
    Framebuffer framebuffer;
    sign_in_input(screen, PRESS_A, framebuffer, config, links);
    ASSERT_TRUE(server.finished());

    EXPECT_EQ(received_when_presented, 0u);
    ASSERT_EQ(recorder.presented.size(), 1u);
    const auto& frame = recorder.presented[0];
    // Two opposite corners of the panel show its background colour.
    EXPECT_EQ(test::pixel_at(frame, 0, 0), 0xFF0C080Au);
    EXPECT_EQ(test::pixel_at(frame, 639, 479), 0xFF0C080Au);
    // "CONNECTING..." in the large pixel font at (203, 230): 13 cells of 18 pixels, 21 high.
    int text_pixels = 0, stray_pixels = 0;
    // Pixels in the text colour count as text only inside the 234 by 21 box. Any pixel outside the
    // box, or in any colour other than the text or the background, counts as stray.
    for (std::int32_t y = 0; y < 480; ++y)
        for (std::int32_t x = 0; x < 640; ++x) {
            std::uint32_t p = test::pixel_at(frame, x, y);
            bool inside = x >= 203 && x < 203 + 234 && y >= 230 && y < 230 + 21;
            if (p == 0xFF8C7878u)
                (inside ? text_pixels : stray_pixels) += 1;
            else if (p != 0xFF0C080Au)
                stray_pixels += 1;
        }
    EXPECT_GT(text_pixels, 200);
    EXPECT_EQ(stray_pixels, 0);
}

// What the log may show ---------------------------------------------------------------

TEST(SignInLogin, FailureLinesNeverShowTokensOrDigests)
{
    // A RegisterResult with a token, used as a reply the Login does not expect.
    ServerMessage::RegisterResult stray;
    stray.success = true;
    stray.session_token = "SECRET-TOKEN-2";
    // Four connections in one script: a refusal that carries a token, a success without a token,
    // the RegisterResult, and a success with a token.
    ScriptedServer server({
        test::expect<ClientMessage::Login>(), test::send(login_result(false, "Wrong password", "SECRET-TOKEN-1")),
        test::accept_connection(), test::expect<ClientMessage::Login>(),
        test::send(login_result(true, std::nullopt, std::nullopt)),
        test::accept_connection(), test::expect<ClientMessage::Login>(), test::send(stray),
        test::accept_connection(), test::expect<ClientMessage::Login>(),
        test::send(login_result(true, std::nullopt, "SECRET-TOKEN-3")),
    });
    test::SignInRecorder recorder;
    SignInLinks links = recorder.links(server.address(), nobody_address());
    ClientConfig config;
    config.saved_password_hash = SAVED_DIGEST;
    SignInScreen screen = blank_polled_form(SIGN_IN_ROW_CONTINUE);
    screen.username = "ash";
    Framebuffer framebuffer;

    ::testing::internal::CaptureStderr();
    // The first two attempts send the digest of the typed password. The third and fourth use the
    // saved digest.
    screen.password = "hunter2";
    sign_in_input(screen, PRESS_A, framebuffer, config, links);
    sign_in_input(screen, PRESS_A, framebuffer, config, links);
    screen.use_saved_hash = true;
    sign_in_input(screen, PRESS_A, framebuffer, config, links);
    AuthResult last = sign_in_input(screen, PRESS_A, framebuffer, config, links);
    std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(server.finished());
    // The fourth attempt logs in, so success leaves nothing secret in the log either.
    EXPECT_TRUE(std::holds_alternative<AuthResult::LoggedIn>(last.value));
    EXPECT_NE(log.find("[login] refused: "), std::string::npos) << log;
    EXPECT_NE(log.find("Wrong password"), std::string::npos) << log;
    EXPECT_NE(log.find("[login] unexpected reply: "), std::string::npos) << log;
    EXPECT_NE(log.find("RegisterResult"), std::string::npos) << log;
    // None of the three tokens, the typed password or either digest appears anywhere in the
    // captured stderr.
    for (const char* secret : {"SECRET-TOKEN-1", "SECRET-TOKEN-2", "SECRET-TOKEN-3", "hunter2", HUNTER2_DIGEST,
                               SAVED_DIGEST})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in:\n" << log;
}

} // namespace
} // namespace morva
