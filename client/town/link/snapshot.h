// Turns each HubSnapshot into the town's players: one TownPlayer per listed
// player, pruned when a snapshot no longer lists them.
#pragma once

#include "client/town/town_state.h"
#include "model/records/town_records.h"

#include <cstddef>
#include <vector>

namespace morva {

// Counts the snapshot, adds the newly listed players at their server position,
// starts the walking hold of those who moved, and drops the players (and their
// composed sheets) that the snapshot no longer lists. Only the first
// MAX_TOWN_PLAYERS of the list are kept.
void apply_town_snapshot(TownState& town, std::vector<HubPlayerState> players, u32 players_in_hub,
                         u32 players_in_dungeon);

} // namespace morva
