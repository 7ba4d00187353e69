// The town reconnect against the scripted game server on loopback: a refused
// connection, a wrong reply, a refused sign-in (its session token hidden in
// the log), ClientOutdated, success, and three failures in a row that send
// the machine to the menu and forget the saved session token.
#include "client/net/framing.h"
#include "client/shell/screen_machine.h"
#include "client/shell/town_reconnect.h"
#include "client/shell/startup.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/client/shell/fake_screens.h"
#include "tests/client/shell/screen_test_support.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::expect;
using test::send;

// Waits for a reply no longer than the scripted server could take to answer.
const TownReconnectTimeouts QUICK{std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)};

// Id 7 matches the character id in the request below. The script hands this summary back both in
// the sign-in reply and in HubReady, so the joined character can be compared with it whole.
const CharacterSummary ASH{7, "Ash", CharacterClass::Ranger, 2, std::nullopt};

TownReconnectRequest request_for(const std::string& address)
{
    // Address, user name, saved session token and character id. The success test checks that
    // "ash", "token-1" and 7 reach the Login and SelectCharacter messages unchanged.
    return {address, "ash", std::string("token-1"), 7};
}

ServerMessage login_ok()
{
    // A successful sign-in with no error, a fresh token and ASH as the only character, so the
    // SelectCharacter for id 7 that follows names a listed character.
    return ServerMessage::LoginResult{true, std::nullopt, std::string("token-2"), {ASH}};
}

// One reconnect attempt's outcome paired with everything it wrote to stderr while it ran.
struct Attempt {
    TownReconnectResult result;
    std::string log;
};

Attempt attempt(const std::string& address)
{
    // Capture starts before the attempt so every line it logs lands in the returned text.
    testing::internal::CaptureStderr();
    TownReconnectResult result = attempt_town_reconnect(request_for(address), QUICK);
    return {std::move(result), testing::internal::GetCapturedStderr()};
}

TEST(TownReconnect, ARefusedConnectionIsAFailedAttempt)
{
    // Nothing listens on the unused loopback port, so the connect itself is refused before any
    // message is sent.
    Attempt refused = attempt("127.0.0.1:" + std::to_string(test::unused_loopback_port()));
    EXPECT_TRUE(std::holds_alternative<TownReconnectResult::Failed>(refused.result.value));
    // rfind from position 0 matches only at the start, so the prefix is fixed and the system's
    // error text after it is left free.
    EXPECT_EQ(refused.log.rfind("[client] hub reconnect: connect failed: ", 0), 0u) << refused.log;
}

TEST(TownReconnect, SignsInWithTheSavedTokenSelectsTheCharacterAndJoinsTheTown)
{
    // The last Ping expectation is met by the test itself after the attempt returns, which shows
    // the Joined result hands over the same open connection.
    test::ScriptedServer server({
        expect<ClientMessage::Login>(),
        send(login_ok()),
        expect<ClientMessage::SelectCharacter>(),
        send(ServerMessage::HubReady{ASH}),
        expect<ClientMessage::Ping>(),
    });
    Attempt joined = attempt(server.address());
    auto* town = std::get_if<TownReconnectResult::Joined>(&joined.result.value);
    // The assertion stops the test on any other result, so the dereferences below never see a null
    // pointer; the log is printed to show why.
    ASSERT_TRUE(town) << joined.log;
    EXPECT_EQ(town->character, ASH);
    // The connection goes on working for the town.
    ASSERT_TRUE(write_client_message(town->connection.get(), ClientMessage::Ping{5}));
    EXPECT_TRUE(server.finished());

    // Login and SelectCharacter are the first two messages in the order the script received them;
    // the later Ping is not inspected here.
    std::vector<ClientMessage> received = server.received();
    ASSERT_GE(received.size(), 2u);
    const auto* login = received[0].get_if<ClientMessage::Login>();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->username, "ash");
    EXPECT_EQ(login->session_token, "token-1");
    // Signing in again uses the saved token alone, with no password hash.
    EXPECT_FALSE(login->password_hash);
    EXPECT_EQ(login->client_version, "0.5.565");
    const auto* select = received[1].get_if<ClientMessage::SelectCharacter>();
    ASSERT_TRUE(select);
    EXPECT_EQ(select->character_id, 7u);
    // A successful reconnect writes nothing to stderr.
    EXPECT_EQ(joined.log, "");
}

TEST(TownReconnect, AnOutdatedClientIsToldTheRequiredVersion)
{
    // After ClientOutdated the script waits for the client to close, so finished() below only
    // holds once the attempt has dropped the connection.
    test::ScriptedServer server({
        expect<ClientMessage::Login>(),
        send(ServerMessage::ClientOutdated{"0.6.0"}),
        test::expect_close(),
    });
    Attempt outdated = attempt(server.address());
    auto* result = std::get_if<TownReconnectResult::Outdated>(&outdated.result.value);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->required_version, "0.6.0");
    EXPECT_TRUE(server.finished()) << "the connection is closed";
}

TEST(TownReconnect, WrongOrMissingRepliesAreLoggedInDebugTextAndCloseTheConnection)
{
    struct Case {
        const char* name;
        test::Script script;
        std::string expected_log;
    };
    // Each case either replies with the wrong message or closes early. The log prints the reply as
    // Some(...), or as None when the connection ended with nothing.
    Case cases[] = {
        {"refused sign-in",
         {expect<ClientMessage::Login>(),
          send(ServerMessage::LoginResult{false, std::string("Session expired"), std::string("stale-secret"), {}}),
          test::expect_close()},
         "[client] hub reconnect: login failed: Some(LoginResult { success: false, error: Some(\"Session expired\"), "
         "session_token: Some(<redacted>), characters: [] })\n"},
        {"another message instead of LoginResult",
         {expect<ClientMessage::Login>(), send(ServerMessage::Pong{3}), test::expect_close()},
         "[client] hub reconnect: login failed: Some(Pong { id: 3 })\n"},
        {"no reply to the sign-in",
         {expect<ClientMessage::Login>(), test::close_connection()},
         "[client] hub reconnect: login failed: None\n"},
        {"another message instead of HubReady",
         {expect<ClientMessage::Login>(), send(login_ok()), expect<ClientMessage::SelectCharacter>(),
          send(ServerMessage::ClientOutdated{"0.6.0"}), test::expect_close()},
         "[client] hub reconnect: expected HubReady, got Some(ClientOutdated { required: \"0.6.0\" })\n"},
        {"no reply to the selection",
         {expect<ClientMessage::Login>(), send(login_ok()), expect<ClientMessage::SelectCharacter>(),
          test::close_connection()},
         "[client] hub reconnect: expected HubReady, got None\n"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script is moved into the server, which works because each case runs once.
        test::ScriptedServer server(std::move(c.script));
        Attempt failed = attempt(server.address());
        EXPECT_TRUE(std::holds_alternative<TownReconnectResult::Failed>(failed.result.value));
        EXPECT_EQ(failed.log, c.expected_log);
        // The refused sign-in's reply carries a token; the log may show it only as <redacted>,
        // never its text.
        EXPECT_EQ(failed.log.find("stale-secret"), std::string::npos);
        EXPECT_TRUE(server.finished());
    }
}

TEST(TownReconnect, ThreeFailedAttemptsSendTheMachineToTheMenuAndForgetTheToken)
{
    // A refused sign-in with no replacement token; each of the three attempts gets one.
    auto refuse = [] {
        return send(ServerMessage::LoginResult{false, std::string("Unknown session"), std::nullopt, {}});
    };
    // After each refusal the script waits for a fresh connection, so every attempt has to connect
    // anew.
    test::ScriptedServer server({
        expect<ClientMessage::Login>(), refuse(),
        test::accept_connection(), expect<ClientMessage::Login>(), refuse(),
        test::accept_connection(), expect<ClientMessage::Login>(), refuse(),
    });

    test::PanelFile panel;
    test::FakeClock clock;
    Sprite title = blank_title_image();
    ServiceRecords records;
    ClientConfig config;
    config.server_address = server.address();
    config.last_username = "ash";
    config.session_token = "token-1";
    test::FakeScreens fake;
    // The fake screens route the machine's reconnect to the real attempt with the short timeouts,
    // so the machine drives the network path tested above.
    fake.reconnect = [](const TownReconnectRequest& request) { return attempt_town_reconnect(request, QUICK); };
    ScreenMachine<test::FakeScreens> machine(fake,
                                             ShellContext{panel.framebuffer, panel.panel, clock, title, records, config, "assets", {}});
    // The memory is set as if the player had just left the town as ASH, the state ReturningToTown
    // starts from.
    machine.memory().came_from_town = true;
    machine.memory().character = ASH;
    machine.go_to(Screens<test::FakeScreens>::ReturningToTown{});

    testing::internal::CaptureStderr();
    // Three frames are enough for all three attempts; the fake clock records the waits between
    // them instead of sleeping.
    for (int frame = 0; frame < 3; ++frame)
        machine.run_frame(FrameInput{0.05f, clock.now(), {}, {}, 30});
    std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.connection_count(), 3u);
    EXPECT_EQ(machine.kind(), ScreenKind::Menu);
    EXPECT_EQ(machine.memory().banner, (MenuBanner{BANNER_RECONNECT_FAILED, 10.0f}));
    // The token is cleared both in the live config and in the single saved copy.
    EXPECT_FALSE(config.session_token);
    ASSERT_EQ(fake.saved_configs.size(), 1u);
    EXPECT_FALSE(fake.saved_configs[0].session_token);
    EXPECT_FALSE(machine.memory().came_from_town);
    // Three attempts leave two gaps: a 3 second wait after the first and the second failure, and
    // none after the last.
    EXPECT_EQ(clock.sleeps, (std::vector<Nanoseconds>{std::chrono::seconds(3), std::chrono::seconds(3)}));
    std::size_t failures = 0;
    // Searching again from at + 1 steps past each match, so each failed sign-in line is counted
    // once.
    for (std::size_t at = log.find("[client] hub reconnect: login failed: "); at != std::string::npos;
         at = log.find("[client] hub reconnect: login failed: ", at + 1))
        ++failures;
    EXPECT_EQ(failures, 3u) << log;
}

} // namespace
} // namespace morva
