// The waiting room through the real client binary: half a message then a long
// pause from the server keeps the frames coming and the queue standing, and a
// connection that really ends brings the player back to the town, which says why.
#include "tests/client/game/game_walk_fixture.h"

#include <string>

namespace morva {
namespace {

using test::PadButton;
using namespace std::chrono_literals;

// How many of the client's lines from `from_line` on hold `text`.
std::size_t lines_with(const test::ClientProcess& client, std::string_view text, std::size_t from_line)
{
    const std::vector<std::string> lines = client.lines();
    std::size_t count = 0;
    for (std::size_t i = from_line; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            ++count;
    return count;
}

TEST(GameWaitingRoomSlowOnFixedPort, AHalfArrivedMessageKeepsTheFramesComingAndALostLinkSaysWhyInTheTown)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT)));

    ServerMessage::LobbyUpdate party;
    party.players = {LobbyPlayer{"Ash", CharacterClass::Warrior, 0}, LobbyPlayer{"Bryn", CharacterClass::Ranger, 0}};
    party.you_are_host = true;
    const std::vector<u8> wire = test::server_frame_of(party);
    const auto middle = wire.begin() + static_cast<std::ptrdiff_t>(wire.size() / 2);
    test::Script script = test::into_the_waiting_room_steps();
    test::append_steps(script, {
                                   test::send_raw({wire.begin(), middle}),
                                   test::hold(),
                                   test::send_raw({middle, wire.end()}),
                                   test::hold(),
                                   test::close_connection(),
                               });
    test::append_back_to_town_steps(script);
    test::GameWalk walk(std::move(script));
    test::ScriptedServer& server = walk.server;
    test::ClientProcess& client = walk.client;
    ASSERT_TRUE(client.started()) << client.start_error();

    std::size_t seen = 0;
    ASSERT_TRUE(test::walk_into_the_waiting_room(client, server, seen, "game_waiting_room"));

    // The server pauses with half a message sent, for at least four seconds
    // and until three frame counts have come after the pause began. The
    // frames go on: the loop writes its frame count once a second only while
    // frames are run, and the waiting room stays.
    const std::size_t paused_at = client.line_count();
    std::this_thread::sleep_for(4s);
    EXPECT_TRUE(test::poll_until([&] { return lines_with(client, "[fps] ", paused_at) >= 3; }))
        << "the frames stopped in the pause";
    client.capture_png("game_waiting_room_paused.png");
    EXPECT_EQ(lines_with(client, "[client] screen: Lobby -> ", paused_at), 0u);

    // The rest arrives and the party shows: the second row's name in its colour.
    server.release();
    EXPECT_TRUE(test::wait_for_picture(client, [](const test::CapturedFrame& f) {
        for (u32 x = 42; x < 42 + 4 * 13; ++x)
            for (u32 y = 113; y < 113 + 12; ++y)
                if (f.pixel(x, y) == 0xFFAC9496u)
                    return true;
        return false;
    }, 5s));
    client.capture_png("game_waiting_room_party.png");

    // The server ends the connection: the player is brought back to the town,
    // which says why.
    server.release();
    ASSERT_TRUE(client.wait_for_line("[lobby] the connection to the server was lost", 10s, seen));
    ASSERT_TRUE(client.wait_for_line("[client] screen: Lobby -> ReturningToTown", 5s, seen));
    ASSERT_TRUE(client.wait_for_line("[client] screen: ReturningToTown -> Town", 10s, seen));
    ASSERT_TRUE(server.finished(10s));
    EXPECT_TRUE(test::wait_for_picture(client, [](const test::CapturedFrame& f) {
        for (u32 x = 0; x < 640; ++x)
            for (u32 y = 50; y < 58; ++y)
                if (f.pixel(x, y) == 0xFF6464C8u)
                    return true;
        return false;
    }, 5s)) << "the town shows no notice";
    client.capture_png("game_waiting_room_lost_link_town.png");

    EXPECT_EQ(client.stop(), 0);
}

} // namespace
} // namespace morva
