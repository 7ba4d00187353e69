// What the A button reaches in the world besides loot and breakables: the
// summoning circle, chests, a fallen player's remains and crucibles, and the
// tiles all of these are looked up by.
#pragma once

#include "client/dungeon/run_state.h"

#include <optional>

namespace morva {

// Ground loot is in reach within 24 px of its tile centre.
inline constexpr f32 LOOT_REACH_SQUARED = 576.0f;

// How near the character's feet must be to the circle's centre: 40 px, squared.
inline constexpr f32 SUMMON_CIRCLE_REACH_SQUARED = 1600.0f;

// The tile under the character: ((x + 16) / 16, (y + 16) / 16), each truncated
// and saturated to 0..65535 (not a number gives 0).
MapCellPos run_player_tile(const DungeonRun& run);

// The player's tile plus the facing vector; none when that leaves 0..65535.
std::optional<MapCellPos> run_facing_tile(const DungeonRun& run);

// The crucible (its top-left tile) that the tile stands in front of: a
// crucible at (cx, cy) is used from (cx + 1, cy + 4) or (cx + 2, cy + 4). The
// first in the map's order wins.
std::optional<MapCellPos> crucible_in_front_of(const DungeonRun& run, MapCellPos tile);

// The crucible a DungeonCrucibleOpened answers: the one the player stands in
// front of now; when the player has moved away since asking, the one the last
// OpenDungeonCrucible named; with neither, (0, 0).
MapCellPos opened_crucible_tile(const DungeonRun& run);

// Whether the unused summoning circle's centre is within reach of the feet.
bool summoning_circle_in_reach(const DungeonRun& run);

// The circle's step of the A chain: opens its panel on the one-core offer.
// True when it did, which ends the chain.
bool open_summoning_circle(DungeonRun& run);

// The chest, remains and crucible steps of the A chain, in that order: a chest
// on the facing tile is opened or looted; remains on the facing tile, else on
// the player's own, are searched; the crucible the player stands in front of
// is opened. True when one of them took the press, which ends the chain.
bool open_container(DungeonRun& run);

} // namespace morva
