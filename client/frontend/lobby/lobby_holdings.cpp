// The waiting room's table of holdings and what each holds now.
#include "client/frontend/lobby/lobby_holdings.h"

#include "client/frontend/lobby/lobby.h"
#include "client/net/framing.h"
#include "model/held_bytes.h"

#include <array>

namespace morva {
namespace {

constexpr std::size_t LOBBY_PLAYERS = server_list_bound("LobbyUpdate", "players");
// The party's names as the town knew them, one a member.
constexpr std::size_t LOBBY_CARRIED_NAMES = server_list_bound("PartyUpdate", "members");

constexpr std::array<HoldingBound, 3> LOBBY_HOLDINGS = {{
    {"players", LOBBY_PLAYERS, list_bytes_at_most<LobbyPlayer>(LOBBY_PLAYERS)},
    // Appended name by name where the town hands the party over.
    {"carried_party_names", LOBBY_CARRIED_NAMES,
     static_cast<std::size_t>(held_block_bytes(2 * LOBBY_CARRIED_NAMES * sizeof(std::string))) +
         LOBBY_CARRIED_NAMES * text_bytes_at_most(SERVER_NAME_MAX_BYTES)},
    {"carried_character", 1, owned_bytes_at_most<CharacterSummary>()},
}};
static_assert(holdings_rows_named_and_bounded(LOBBY_HOLDINGS));
static_assert(LOBBY_HOLDINGS[0].entries == LOBBY_PLAYERS);

// The waiting room at rest, one message in flight (its frame and what it
// decodes to) and everything the table lists fit the client's goal.
static_assert(CLIENT_AT_REST_IN_TOWN_BYTES + MAX_SERVER_FRAME_BYTES + DECODE_BUDGET_BYTES +
                  holdings_bytes_at_most(LOBBY_HOLDINGS) <=
              CLIENT_MEMORY_GOAL_BYTES);

} // namespace

std::span<const HoldingBound> lobby_holding_bounds() { return LOBBY_HOLDINGS; }

std::vector<HoldingMeasure> measure_lobby_holdings(const LobbyScreen& screen)
{
    const LobbyCarriedData& carried = screen.carried;
    return {
        {LOBBY_HOLDINGS[0].name, screen.players.size(), owned_bytes(screen.players)},
        {LOBBY_HOLDINGS[1].name, carried.party_names.size(), owned_bytes(carried.party_names)},
        {LOBBY_HOLDINGS[2].name, 1, owned_bytes(carried.character)},
    };
}

} // namespace morva
