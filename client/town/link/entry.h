// The first exchange of a town visit: agreeing the spawn with the server,
// announcing the position and fetching the quick slots.
#pragma once

#include "client/town/world/map.h"
#include "client/town/town_state.h"

#include <chrono>

namespace morva {

inline constexpr std::chrono::seconds SPAWN_REPLY_TIMEOUT{3};

// Reads one message (3 s at most) for the spawn: HubPosition puts the player
// there, SpawnZoneAssigned at its spawn less 16 px each way with its zone and
// chest; anything else keeps the map's spawn. Then sends HubMove with facing 0.
void agree_town_spawn(TownState& town, const TownMap& map);

// Sends RequestQuickSlots and fills the three slots from the reply (0.5 s).
void request_town_quick_slots(TownState& town);

} // namespace morva
