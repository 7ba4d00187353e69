// The waiting room's frame against a scripted game server: one message a
// frame, pings and pongs, the start after ReadyStart, the PvP search and the
// ways the screen ends.
#include "client/frontend/lobby/lobby.h"
#include "client/frontend/lobby/lobby_link.h"
#include "tests/support/loopback.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/support/button_presses.h"
#include "tests/support/scripted_server.h"
#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace morva {
namespace {

using namespace std::chrono_literals;
using M = ClientMessage;
using S = ServerMessage;
using test::send;

std::vector<u8> frame_of(const ServerMessage& message)
{
    return encode_server_message(message);
}

S::LobbyUpdate party(std::initializer_list<const char*> names, bool host = true, u32 timer = 0)
{
    S::LobbyUpdate update;
    for (const char* name : names)
        update.players.push_back(LobbyPlayer{name, CharacterClass::Ranger, 3});
    update.you_are_host = host;
    update.timer_secs = timer;
    return update;
}

S::Connected connected_message()
{
    S::Connected connected;
    connected.welcome = "Welcome to the deep";
    connected.player_id = 77;
    connected.run_token = 0x1122334455667788ull;
    connected.map.width = 2;
    connected.map.height = 1;
    connected.map.tiles = {MapTile::Floor, MapTile::Door};
    return connected;
}

// Waits (bounded) until the socket holds at least `bytes` unread bytes.
bool wait_for_bytes(int fd, std::size_t bytes)
{
    return test::poll_until([&] {
        int waiting = 0;
        return ::ioctl(fd, FIONREAD, &waiting) == 0 && static_cast<std::size_t>(waiting) >= bytes;
    });
}

using test::presses;

class Lobby : public ::testing::Test {
protected:
    void connect(test::Script script)
    {
        server = std::make_unique<test::ScriptedServer>(std::move(script));
        auto fd = connect_tcp(server->address(), 2000ms);
        ASSERT_TRUE(fd) << fd.error();
        LobbyCarriedData carried;
        carried.character.id = 5;
        carried.character.name = "Wren";
        carried.party_names = {"Ash"};
        carried.pvp_search_timeout = 45;
        screen = new_lobby_screen(std::move(*fd), 1, 1, 0, std::nullopt, carried);
    }

    LobbyResult frame(std::initializer_list<Button> buttons = {}) { return lobby_update(screen, presses(buttons), clock); }

    std::unique_ptr<test::ScriptedServer> server;
    test::FakeClock clock;
    LobbyScreen screen;
};

TEST_F(Lobby, TwoQueuedMessagesLandOnTwoFrames)
{
    const auto first = frame_of(party({"Ash"}));
    const auto second = frame_of(party({"Ash", "Bryn"}, false, 10));
    connect({test::send_frame(first), test::send_frame(second), test::expect<M::Ping>()});
    ASSERT_TRUE(wait_for_bytes(screen.connection.get(), first.size() + second.size() + 8));

    EXPECT_TRUE(frame().is<LobbyResult::Stay>());
    ASSERT_EQ(screen.players.size(), 1u);
    EXPECT_TRUE(screen.you_are_host);

    EXPECT_TRUE(frame().is<LobbyResult::Stay>());
    ASSERT_EQ(screen.players.size(), 2u);
    EXPECT_EQ(screen.players[1].name, "Bryn");
    EXPECT_FALSE(screen.you_are_host);
    EXPECT_EQ(screen.timer_secs, 10u);
    EXPECT_TRUE(screen.timer_received_at);
    EXPECT_TRUE(server->finished());
}

TEST_F(Lobby, ReadyStartThenLobbyUpdateThenConnectedGivesMatchFound)
{
    connect({test::expect<M::Ping>(), test::expect<M::ReadyStart>(), send(party({"Ash", "Bryn", "Cael"})),
             send(connected_message())});
    screen.required_players = 2;
    screen.players = party({"Ash", "Bryn"}).players;

    LobbyResult result = frame({Button::A});
    auto* match = result.get_if<LobbyResult::MatchFound>();
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->connection.valid());
    EXPECT_FALSE(screen.connection.valid());
    EXPECT_EQ(match->connected, connected_message());
    EXPECT_EQ(match->carried.character.name, "Wren");
    EXPECT_EQ(match->carried.party_names, std::vector<std::string>{"Ash"});
    EXPECT_EQ(screen.players.size(), 3u);
    EXPECT_TRUE(server->finished());
    EXPECT_EQ(server->received_names(), (std::vector<std::string>{"Ping", "ReadyStart"}));
}

TEST_F(Lobby, AClosedConnectionLosesTheLinkAndSaysSo)
{
    const std::vector<u8> wire = test::server_frame_of(party({"Ash"}));
    // Closed between two messages, or with half of one arrived.
    for (std::size_t sent : {std::size_t{0}, wire.size() / 2}) {
        SCOPED_TRACE(sent);
        test::Script script{test::expect<M::Ping>()};
        if (sent > 0)
            script.push_back(test::send_raw({wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(sent)}));
        script.push_back(test::close_connection());
        connect(std::move(script));
        testing::internal::CaptureStderr();
        // The first frame sends the ping; the close may already be seen in it on a fast machine.
        LobbyResult result = frame();
        ASSERT_TRUE(server->finished());
        test::poll_until([&] {
            if (result.is<LobbyResult::Stay>())
                result = frame();
            return !result.is<LobbyResult::Stay>();
        });
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(result.is<LobbyResult::LinkLost>());
        EXPECT_NE(log.find("[lobby] the connection to the server was lost"), std::string::npos) << log;
    }
}

TEST_F(Lobby, AMessageThatDoesNotDecodeGivesLeave)
{
    connect({test::send_frame({0xFF, 0xFF, 0, 0}), test::hold()});
    ASSERT_TRUE(wait_for_bytes(screen.connection.get(), 8));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(frame().is<LobbyResult::Leave>());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[net] a server message of 4 bytes did not decode: invalid value: integer `65535`, expected variant "
              "index 0 <= i < 139\n"
              "[lobby] a server message did not decode; leaving the queue\n");
    server->release();
}

// Half a message, then the server pauses: every frame takes what is there and
// returns, so frames go on (and the picture with them) for as long as the
// pause lasts, and the message is applied once the rest comes.
TEST_F(Lobby, AHalfArrivedMessageNeverHoldsTheFrame)
{
    const std::vector<u8> wire = test::server_frame_of(party({"Ash", "Bryn"}));
    const auto middle = wire.begin() + static_cast<std::ptrdiff_t>(wire.size() / 2);
    connect({test::send_raw({wire.begin(), middle}), test::hold(), test::send_raw({middle, wire.end()})});
    ASSERT_TRUE(wait_for_bytes(screen.connection.get(), wire.size() / 2));

    // The server sends the rest only when released below, so a frame that
    // waited for it would still be waiting; 40 frames of 0.1 s make a longer
    // pause than the 3.5 s that once lost the link.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(frame().is<LobbyResult::Stay>()) << "frame " << i;
        ASSERT_TRUE(screen.players.empty()) << "frame " << i;
        clock.advance(100ms);
    }
    server->release();
    bool stayed = true;
    test::poll_until([&] {
        stayed = stayed && frame().is<LobbyResult::Stay>();
        return !stayed || !screen.players.empty();
    });
    ASSERT_TRUE(stayed);
    ASSERT_EQ(screen.players.size(), 2u);
    EXPECT_EQ(screen.players[1].name, "Bryn");
    EXPECT_TRUE(server->finished());
}

TEST_F(Lobby, AMessageStalledPartWayForTwentySecondsLosesTheLinkAndSaysSo)
{
    const std::vector<u8> wire = test::server_frame_of(party({"Ash"}));
    connect({test::send_raw({wire.begin(), wire.begin() + 6}), test::hold()});
    ASSERT_TRUE(wait_for_bytes(screen.connection.get(), 6));
    testing::internal::CaptureStderr();
    // The first frame takes the six bytes; from then on nothing moves.
    for (int second = 0; second < 20; ++second) {
        ASSERT_TRUE(frame().is<LobbyResult::Stay>()) << second;
        clock.advance(1s);
    }
    EXPECT_TRUE(frame().is<LobbyResult::LinkLost>());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[lobby] a server message stopped part-way for 20 s\n"
                   "[lobby] the connection to the server was lost\n");
    server->release();
}

TEST_F(Lobby, PingsGoOutEveryTwoWholeSecondsAndOnlyTheLatestPongCounts)
{
    // The holds keep each answer out of the frame whose ping it answers: the
    // server answers only once the test releases it, after that frame.
    connect({test::expect<M::Ping>(), test::expect<M::Ping>(), test::hold(), send(S::Pong{1}),
             send(S::Pong{2}), test::expect<M::Ping>(), test::hold(), send(S::Pong{2})});
    frame();
    EXPECT_EQ(screen.ping_seq, 1u);
    clock.advance(1900ms);
    frame();
    EXPECT_EQ(screen.ping_seq, 1u);
    clock.advance(100ms);
    frame();
    EXPECT_EQ(screen.ping_seq, 2u);
    ASSERT_TRUE(server->wait_for_messages(2));
    server->release();

    // Pong 1 answers an older ping: ignored.
    clock.advance(45ms);
    ASSERT_TRUE(wait_for_bytes(screen.connection.get(), 16));
    frame();
    EXPECT_FALSE(screen.ping_ms);
    frame();
    ASSERT_TRUE(screen.ping_ms);
    EXPECT_EQ(*screen.ping_ms, 45u);
    EXPECT_FALSE(screen.ping_sent_at);

    // A second Pong 2 after Ping 3 went out is old news: the figure stays.
    clock.advance(2000ms);
    frame();
    EXPECT_EQ(screen.ping_seq, 3u);
    server->release();
    ASSERT_TRUE(server->finished());
    ASSERT_TRUE(wait_for_bytes(screen.connection.get(), 8));
    clock.advance(500ms);
    frame();
    EXPECT_EQ(*screen.ping_ms, 45u);
    EXPECT_TRUE(screen.ping_sent_at);
    EXPECT_EQ(server->received()[2], ClientMessage(M::Ping{3}));
}

TEST_F(Lobby, OnlyAHostWithACompletePartyStartsTheRun)
{
    connect({test::expect<M::Ping>()});
    screen.required_players = 3;
    screen.players = party({"Ash", "Bryn"}).players;
    EXPECT_TRUE(frame({Button::A}).is<LobbyResult::Stay>());
    screen.players = party({"Ash", "Bryn", "Cael"}).players;
    screen.you_are_host = false;
    EXPECT_TRUE(frame({Button::A}).is<LobbyResult::Stay>());
    screen.you_are_host = true;
    screen.required_players = 0; // the server launches this one on a timer
    EXPECT_TRUE(frame({Button::A}).is<LobbyResult::Stay>());
    ASSERT_TRUE(server->finished());
    // The screen writes on its connection within the frame: a message the
    // test writes after the frames arrives after anything they sent.
    ASSERT_TRUE(write_client_message(screen.connection.get(), M::LeaveQueue{}));
    ASSERT_TRUE(server->wait_for_messages(2));
    EXPECT_EQ(server->received_names(), (std::vector<std::string>{"Ping", "LeaveQueue"}));
}

TEST_F(Lobby, AfterReadyStartSilenceGivesLeave)
{
    connect({test::expect<M::Ping>(), test::expect<M::ReadyStart>()});
    screen.required_players = 1;
    screen.players = party({"Ash"}).players;
    EXPECT_TRUE(frame({Button::A}).is<LobbyResult::Leave>());
}

TEST_F(Lobby, AfterReadyStartRunFailedGoesBackToTown)
{
    S::RunFailed failed;
    failed.reason = "Party member left\nagain";
    connect({test::expect<M::Ping>(), test::expect<M::ReadyStart>(), send(S::Pong{9}), send(failed)});
    screen.required_players = 1;
    screen.players = party({"Ash"}).players;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(frame({Button::A}).is<LobbyResult::BackToTown>());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[lobby] run failed: Party member left\\x0aagain\n");
}

TEST_F(Lobby, TheStartWaitEndsAfterTenSecondsAndTheFrameGoesOn)
{
    connect({test::expect<M::Ping>(), test::expect<M::ReadyStart>(), send(party({"Ash"})), send(party({"Ash"})),
             test::expect<M::LeaveQueue>()});
    screen.required_players = 1;
    screen.players = party({"Ash"}).players;
    // Every reading of this clock moves it on by 6 s: the deadline passes after the second message.
    test::FakeClock slow_clock(6s);
    EXPECT_TRUE(lobby_update(screen, presses({Button::A, Button::B}), slow_clock).is<LobbyResult::BackToTown>());
    EXPECT_TRUE(server->finished());
}

TEST_F(Lobby, BLeavesTheQueue)
{
    connect({test::expect<M::Ping>(), test::expect<M::LeaveQueue>()});
    EXPECT_TRUE(frame({Button::Up, Button::B, Button::A}).is<LobbyResult::BackToTown>());
    EXPECT_TRUE(server->finished());
}

TEST_F(Lobby, ForceLogoutGoesToTheMenuWithTheReason)
{
    connect({send(S::ForceLogout{"Logged in elsewhere"})});
    ASSERT_TRUE(wait_for_bytes(screen.connection.get(), 8));
    LobbyResult result = frame();
    auto* to_menu = result.get_if<LobbyResult::ToMenu>();
    ASSERT_NE(to_menu, nullptr);
    EXPECT_EQ(to_menu->reason, "Logged in elsewhere");
}

TEST_F(Lobby, AMatchedSearchShowsItsNoticeThenTheWaitingRoom)
{
    const auto search = frame_of(S::PvpSearchUpdate{45});
    const auto matched = frame_of(S::PvpMatched{PortalMode::Stable});
    const auto update = frame_of(party({"Ash"}));
    connect({test::send_frame(search), test::send_frame(matched), test::send_frame(update)});
    screen.searching_since = clock.peek();
    ASSERT_TRUE(wait_for_bytes(screen.connection.get(), search.size() + matched.size() + update.size() + 12));

    clock.advance(3s);
    const Nanoseconds update_at = clock.peek();
    frame();
    EXPECT_EQ(screen.timeout_secs, 45u);
    ASSERT_TRUE(screen.searching_since);
    EXPECT_GE(*screen.searching_since, update_at);

    frame();
    EXPECT_EQ(screen.notice, NOTICE_OPPONENTS_FOUND);
    ASSERT_TRUE(screen.notice_since);
    // B is ignored while the notice shows; the LobbyUpdate arrives meanwhile
    // and, with a notice set, leaves the search view alone.
    EXPECT_TRUE(frame({Button::B}).is<LobbyResult::Stay>());
    EXPECT_TRUE(screen.searching_since);
    EXPECT_EQ(screen.players.size(), 1u);

    clock.advance(1500ms);
    frame();
    EXPECT_FALSE(screen.searching_since);
    EXPECT_TRUE(frame({Button::B}).is<LobbyResult::BackToTown>());
    ASSERT_TRUE(server->wait_for_messages(2));
    const auto names = server->received_names();
    EXPECT_EQ(names.back(), "LeaveQueue");
}

TEST_F(Lobby, SearchMessagesWithoutASearchChangeNothing)
{
    connect({send(S::PvpSearchUpdate{30}), send(S::PvpFallback{PortalMode::Empowered}),
             send(S::PvpMatched{PortalMode::Stable})});
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(wait_for_bytes(screen.connection.get(), 8));
        EXPECT_TRUE(frame().is<LobbyResult::Stay>());
    }
    EXPECT_EQ(screen.timeout_secs, 0u);
    EXPECT_TRUE(screen.notice.empty());
    EXPECT_FALSE(screen.notice_since);
    EXPECT_FALSE(screen.searching_since);
}

TEST_F(Lobby, AFallbackDuringASearchShowsTheNoMatchNotice)
{
    connect({send(S::PvpFallback{PortalMode::Empowered})});
    screen.searching_since = clock.peek();
    ASSERT_TRUE(wait_for_bytes(screen.connection.get(), 8));
    frame();
    EXPECT_EQ(screen.notice, "NO MATCH  \xB7  ENTERING PVE");
    EXPECT_EQ(screen.notice.size(), 25u);
}

TEST(LobbyInbox, AMessageThatKeepsMovingIsNeverStalled)
{
    // A large message arriving a little at a time: each frame sees more of it.
    const std::vector<u8> wire = test::server_frame_of(S::ForceLogout{std::string(600, 'x')});
    auto [client, peer] = test::tcp_pair();
    LobbyInbox inbox;
    Nanoseconds now{0};
    std::size_t sent = 0;
    while (sent < wire.size()) {
        const std::size_t step = std::min<std::size_t>(50, wire.size() - sent);
        ASSERT_EQ(::send(peer.get(), wire.data() + sent, step, 0), static_cast<ssize_t>(step));
        sent += step;
        ASSERT_TRUE(wait_for_bytes(client.get(), 1));
        auto message = inbox.take_ready(client.get(), now);
        if (sent < wire.size()) {
            ASSERT_FALSE(message);
            ASSERT_EQ(message.error(), FrameFailure::TimedOut) << sent;
        } else {
            ASSERT_TRUE(message);
            EXPECT_TRUE(message->is<S::ForceLogout>());
        }
        now += LOBBY_MESSAGE_STALL_LIMIT;
    }
}

TEST(LobbyInbox, NothingWaitingIsNotAFailure)
{
    auto [client, peer] = test::tcp_pair();
    LobbyInbox inbox;
    auto message = inbox.take_ready(client.get(), Nanoseconds{0});
    ASSERT_FALSE(message);
    EXPECT_EQ(message.error(), FrameFailure::TimedOut);
    auto waited = inbox.take_within(client.get(), 20ms);
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error(), FrameFailure::TimedOut);
}

// The room hands its connection on (to a run's reader, or back to the town) as
// it stands after the message it took: the next reader starts at the message
// after it, never at one the room has already applied.
TEST(LobbyInbox, TheConnectionIsLeftAfterTheMessageTaken)
{
    auto [client, peer] = test::tcp_pair();
    std::vector<u8> wire = test::server_frame_of(S::ForceLogout{"first"});
    const std::vector<u8> second = test::server_frame_of(S::ForceLogout{"second"});
    wire.insert(wire.end(), second.begin(), second.end());
    ASSERT_EQ(::send(peer.get(), wire.data(), wire.size(), 0), static_cast<ssize_t>(wire.size()));
    ASSERT_TRUE(wait_for_bytes(client.get(), wire.size()));
    LobbyInbox inbox;
    auto taken = inbox.take_ready(client.get(), Nanoseconds{0});
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->get_if<S::ForceLogout>()->reason, "first");
    const std::optional<ServerMessage> next = read_server_message_within(client.get(), 1000ms);
    ASSERT_TRUE(next);
    ASSERT_TRUE(next->is<S::ForceLogout>());
    EXPECT_EQ(next->get_if<S::ForceLogout>()->reason, "second");
}

} // namespace
} // namespace morva
