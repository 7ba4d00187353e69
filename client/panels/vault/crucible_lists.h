// What a crucible holds as both crucible panels (the town's and a dungeon's)
// list it: the count against its capacity, the WITHDRAW entries, the items it
// takes and the progress of the item smelting now.
#pragma once

#include "client/panels/compact_strips.h"
#include "client/panels/vault/crucible_rows.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morva {

inline constexpr u32 CRUCIBLE_VISIBLE_ROWS = 12;
// Both panels list their rows from row 22, so the visible ones end at row 430.
inline constexpr i32 CRUCIBLE_LIST_TOP = 22;
inline constexpr i32 CRUCIBLE_LIST_BOTTOM = CRUCIBLE_LIST_TOP + ITEM_ROW_HEIGHT * static_cast<i32>(CRUCIBLE_VISIBLE_ROWS);
// The header and the foot lines of both panels run across the screen; under
// the list, above the foot lines and left of the detail column, two slots
// side by side are free for the strips that stay up over the panel. The
// dungeon's panel keeps its portal timer in the corner under the first.
inline constexpr ScreenRect CRUCIBLE_FIRST_SLOT = left_slot(CRUCIBLE_LIST_BOTTOM + 1);
inline constexpr ScreenRect CRUCIBLE_SECOND_SLOT =
    left_slot(CRUCIBLE_LIST_BOTTOM + 1, 2 * SLOT_MARGIN + COMPACT_STRIP_WIDTH);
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
