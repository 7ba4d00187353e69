// Turns each HubSnapshot into the town's players: one TownPlayer per listed
// player, pruned when a snapshot no longer lists them.
#pragma once

#include "client/town/town_state.h"
#include "model/records/town_records.h"

#include <cstddef>
#include <vector>

namespace morva {

// The most other players the town keeps from one snapshot. Each is a figure of
// 32 x 32 pixels with a name above it: 256 of them already cover most of the
// 640 x 480 screen, so a frame could not draw more that a player could tell
// apart. The rest of a longer list is left out.
inline constexpr std::size_t MAX_TOWN_PLAYERS = 256;

// Counts the snapshot, adds the newly listed players at their server position,
// starts the walking hold of those who moved, and drops the players (and their
// composed sheets) that the snapshot no longer lists. Only the first
// MAX_TOWN_PLAYERS of the list are kept.
void apply_town_snapshot(TownState& town, std::vector<HubPlayerState> players, u32 players_in_hub,
                         u32 players_in_dungeon);

} // namespace morva
