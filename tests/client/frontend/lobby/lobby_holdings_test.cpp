// The waiting room's table of holdings: the room at its bounds within them,
// and the party list a LobbyUpdate of thousands of players leaves, cut as it
// is taken in and replaced whole by the next.
#include "client/frontend/lobby/lobby_holdings.h"

#include "client/frontend/lobby/lobby.h"
#include "client/net/framing.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cstdio>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace morva {
namespace {

using S = ServerMessage;

// The waiting room at its bounds: the party's names handed over name by name,
// each at its cut, the character at its largest and as many players as a
// LobbyUpdate keeps, each with a name at its cut, measured against the table.
TEST(LobbyHoldings, TheWaitingRoomAtItsBoundsStaysWithinItsTable)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    UniqueFd server(fds[1]);
    LobbyCarriedData carried;
    carried.character.name = std::string(SERVER_NAME_MAX_BYTES, 'w');
    for (std::size_t i = 0; i < server_list_bound("PartyUpdate", "members"); ++i)
        carried.party_names.push_back(std::string(SERVER_NAME_MAX_BYTES - 3, 'p') + std::to_string(100 + i));
    LobbyScreen screen = new_lobby_screen(UniqueFd(fds[0]), 0, 0, 0, std::nullopt, carried);
    // As a LobbyUpdate cut where it is taken in leaves them: in a buffer of their count.
    screen.players.reserve(server_list_bound("LobbyUpdate", "players"));
    for (std::size_t i = 0; i < server_list_bound("LobbyUpdate", "players"); ++i) {
        std::string name(SERVER_NAME_MAX_BYTES, 'l');
        name.back() = static_cast<char>('a' + i);
        screen.players.push_back(LobbyPlayer{std::move(name), CharacterClass::Ranger, 3});
    }
    const std::span<const HoldingBound> bounds = lobby_holding_bounds();
    const std::vector<HoldingMeasure> measures = measure_lobby_holdings(screen);
    ASSERT_EQ(measures.size(), bounds.size());
    std::printf("[holdings] the waiting room's table: %zu bytes\n", holdings_bytes_at_most(bounds));
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        EXPECT_EQ(measures[i].name, bounds[i].name);
        EXPECT_EQ(measures[i].entries, bounds[i].entries) << bounds[i].name << " at its bound";
        EXPECT_LE(measures[i].bytes, bounds[i].bytes) << bounds[i].name;
    }
}

S::LobbyUpdate crowd(std::size_t players, char letter)
{
    S::LobbyUpdate update;
    for (std::size_t i = 0; i < players; ++i)
        update.players.push_back(
            LobbyPlayer{std::string(SERVER_NAME_MAX_BYTES + 40, letter) + std::to_string(i), CharacterClass::Ranger, 3});
    update.you_are_host = true;
    return update;
}

// Three LobbyUpdates of 4,000 players with other names, then an honest one of
// two: each frame keeps the first 16 of its list and nothing of the one
// before, and the honest party is shown.
TEST(LobbyHoldings, RepeatedCrowdsKeepTheBoundAndTheHonestPartyAfterThemIsShown)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    UniqueFd server(fds[1]);
    LobbyCarriedData carried;
    carried.character.name = "Wren";
    carried.party_names = {"Ash", "Bryn"};
    LobbyScreen screen = new_lobby_screen(UniqueFd(fds[0]), 0, 0, 0, std::nullopt, carried);
    test::FakeClock clock{Nanoseconds{0}};

    std::vector<std::vector<u8>> frames;
    for (char letter : {'a', 'b', 'c'})
        frames.push_back(encode_server_message(crowd(4000, letter)));
    S::LobbyUpdate honest;
    honest.players = {LobbyPlayer{"Ash", CharacterClass::Warrior, 2}, LobbyPlayer{"Bryn", CharacterClass::Arcanist, 4}};
    frames.push_back(encode_server_message(honest));
    std::thread writer([&] {
        for (const std::vector<u8>& frame : frames)
            ASSERT_TRUE(write_frame(server.get(), frame));
    });
    const auto drain = [&] {
        u8 bytes[512];
        while (::recv(server.get(), bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
        }
    };
    char seen = 0;
    const bool all = test::poll_until([&] {
        drain();
        EXPECT_TRUE(lobby_update(screen, {}, clock).is<LobbyResult::Stay>());
        if (!screen.players.empty() && screen.players[0].name[0] != seen && screen.players[0].name != "Ash") {
            seen = screen.players[0].name[0];
            EXPECT_EQ(screen.players.size(), server_list_bound("LobbyUpdate", "players"));
        }
        const std::vector<HoldingMeasure> measures = measure_lobby_holdings(screen);
        for (std::size_t i = 0; i < measures.size(); ++i) {
            EXPECT_LE(measures[i].entries, lobby_holding_bounds()[i].entries) << measures[i].name;
            EXPECT_LE(measures[i].bytes, lobby_holding_bounds()[i].bytes) << measures[i].name;
        }
        return screen.players.size() == 2;
    });
    writer.join();
    ASSERT_TRUE(all);
    EXPECT_EQ(seen, 'c') << "every crowd was applied in turn";
    EXPECT_EQ(screen.players[1].name, "Bryn");
}

} // namespace
} // namespace morva
