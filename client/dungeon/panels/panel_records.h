// The run's modal panels' records: the loot panel over a chest or a corpse,
// a dead player's remains, the dungeon crucible panel and the spawn menu's
// requests.
#pragma once

#include "model/ints.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morva {

// The contents of a chest or a corpse. Rows: one per item, then LOOT ALL
// (row = item count), LOOT SELECTED (count + 1) and CANCEL (count + 2).
struct LootPanel {
    std::vector<Item> items;
    std::vector<bool> marked; // one per item
    std::optional<std::string> corpse_name; // present for a corpse
    u32 cursor = 0;
    u16 x = 0; // the container's tile
    u16 y = 0;
    bool bag_full = false;
};

// What a dead player left on the floor.
struct Corpse {
    std::string name;
    u32 player_id = 0;
    u32 sprite = 0;
    f32 age = 0.0f; // seconds
    u32 order = 0;  // the run's count of remains when these came: the lowest are the oldest
};

// The dungeon crucible's panel while it is open.
struct DungeonCruciblePanel {
    DungeonCrucibleState state; // the last state the server sent
    u16 tile_x = 0;             // the crucible's top-left tile
    u16 tile_y = 0;
    u8 tab = 0; // 0 DEPOSIT, 1 WITHDRAW
    u32 cursor = 0;
    u32 scroll = 0; // first visible row
    std::optional<std::pair<std::string, f32>> notice; // text and seconds left
};

// What the spawn menu's presses of one frame asked for: each is carried out
// once, after the frame's whole list was read.
struct SpawnRequests {
    bool close = false;
    bool clear = false;
    bool heal = false;
    std::optional<u32> spawn; // the kind of the last A
};

} // namespace morva
