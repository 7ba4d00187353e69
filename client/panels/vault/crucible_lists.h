// What a crucible holds as both crucible panels (the town's and a dungeon's)
// list it: the count against its capacity, the WITHDRAW entries, the items it
// takes and the progress of the item smelting now.
#pragma once

#include "model/ints.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morva {

inline constexpr u32 CRUCIBLE_VISIBLE_ROWS = 12;
// The crucible holds this many items: the one smelting and the queue.
inline constexpr u32 CRUCIBLE_CAPACITY = 15;

// The WITHDRAW list: the item smelting now, then the queue, then the output.
enum class CrucibleRow : u8 { Smelting, Queued, Output };
struct CrucibleEntry {
    const Item* item = nullptr; // borrowed from the state it was read from
    CrucibleRow row = CrucibleRow::Output;
    u32 index = 0; // within its own list (0 for the smelting item)
};
u32 crucible_withdraw_count(const DungeonCrucibleState& state);
std::optional<CrucibleEntry> crucible_withdraw_entry(const DungeonCrucibleState& state, u32 index);

// The smelting item plus the queue.
u32 crucible_held_count(const DungeonCrucibleState& state);

// The bag items the crucible takes: everything but the finished currencies,
// consumables, aether cores, mementos and flowers.
bool is_smeltable(const Item& item);
std::vector<Item> smeltable_items(std::span<const Item> bag);

// The progress fraction of the smelting item, 0 to 1: 1 when the total is not positive.
f32 smelt_fraction(const DungeonSmeltingItem& current);

// The time left on the smelting item: "{s}s" below a minute, else "{m}m{ss}s".
std::string crucible_time_left(f32 elapsed, f32 total);

} // namespace morva
