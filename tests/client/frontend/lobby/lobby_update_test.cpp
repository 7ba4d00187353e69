// The waiting room's frame against a scripted game server: one message a
// frame, pings and pongs, the start after ReadyStart, the PvP search and the
// ways the screen ends.
#include "client/frontend/lobby/lobby.h"
#include "client/frontend/lobby/lobby_link.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/support/button_presses.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <thread>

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
    for (int tries = 0; tries < 500; ++tries) {
        int waiting = 0;
        if (::ioctl(fd, FIONREAD, &waiting) == 0 && static_cast<std::size_t>(waiting) >= bytes)
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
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

TEST_F(Lobby, AClosedConnectionGivesLeave)
{
    connect({test::expect<M::Ping>(), test::close_connection()});
    // The first frame sends the ping; the close may already be seen in it on a fast machine.
    LobbyResult result = frame();
    ASSERT_TRUE(server->finished());
    for (int tries = 0; tries < 5000 && result.is<LobbyResult::Stay>(); ++tries) {
        std::this_thread::sleep_for(1ms);
        result = frame();
    }
    EXPECT_TRUE(result.is<LobbyResult::Leave>());
}

TEST_F(Lobby, AMessageThatDoesNotDecodeOrBreaksOffGivesLeave)
{
    for (auto bad : {test::send_frame({0xFF, 0xFF, 0, 0}), test::send_raw({0, 0, 0, 20, 51, 0})}) {
        connect({bad, test::close_connection()});
        ASSERT_TRUE(wait_for_bytes(screen.connection.get(), 4));
        EXPECT_TRUE(frame().is<LobbyResult::Leave>());
    }
}

TEST_F(Lobby, PingsGoOutEveryTwoWholeSecondsAndOnlyTheLatestPongCounts)
{
    // The pauses keep each answer out of the frame whose ping it answers.
    connect({test::expect<M::Ping>(), test::expect<M::Ping>(), test::stall(30ms), send(S::Pong{1}),
             send(S::Pong{2}), test::expect<M::Ping>(), test::stall(30ms), send(S::Pong{2})});
    frame();
    EXPECT_EQ(screen.ping_seq, 1u);
    clock.advance(1900ms);
    frame();
    EXPECT_EQ(screen.ping_seq, 1u);
    clock.advance(100ms);
    frame();
    EXPECT_EQ(screen.ping_seq, 2u);
    ASSERT_TRUE(server->wait_for_messages(2));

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
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server->received_names(), std::vector<std::string>{"Ping"});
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

TEST(LobbyLink, AMessageThatStopsPartWayEndsWithinTheLimit)
{
    test::ScriptedServer server({test::send_raw({0, 0, 0, 20, 51, 0}), test::hold()});
    auto fd = connect_tcp(server.address(), 2000ms);
    ASSERT_TRUE(fd) << fd.error();
    ASSERT_TRUE(wait_for_bytes(fd->get(), 6));
    EXPECT_EQ(peek_waiting_byte(fd->get()), WaitingByte::Ready);
    auto message = receive_server_message_within(fd->get(), 100ms);
    ASSERT_FALSE(message);
    EXPECT_EQ(message.error(), FrameFailure::LinkLost);
    server.release();
}

TEST(LobbyLink, NothingWaitingIsNotAFailure)
{
    test::ScriptedServer server({test::hold()});
    auto fd = connect_tcp(server.address(), 2000ms);
    ASSERT_TRUE(fd) << fd.error();
    EXPECT_EQ(peek_waiting_byte(fd->get()), WaitingByte::Nothing);
    auto message = receive_server_message_within(fd->get(), 20ms);
    ASSERT_FALSE(message);
    EXPECT_EQ(message.error(), FrameFailure::TimedOut);
    server.release();
}

} // namespace
} // namespace morva
