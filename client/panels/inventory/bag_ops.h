// The operations that change a bag and keep the inventory screen's cursor and
// equipment slots consistent with it: stacking, add, remove, partial take, the
// run's per-frame sync, an equip result, the cursor fixes and the item copy.
//
// Several bag entries can carry the same server id (a stack split on insertion
// keeps the incoming id on every part). Operations that act on one entry
// therefore take the entry's bag index as well where the caller knows it: an
// entry is identified by its index when that entry carries the id, else by the
// first entry with the id. The ids sent to the server are never changed.
#pragma once

#include "client/core/server_text.h"
#include "client/panels/inventory/inventory_state.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace morva {

struct StackLimit {
    u32 limit = 1;
    bool merged = false; // whether insertion tops up existing stacks of the same kind
};

// Indexed by ItemKind.
inline constexpr std::array<StackLimit, 24> STACK_LIMITS = {{
    {1, false}, {1, false}, {1, false}, {1, false}, {1, false}, {1, false}, {1, false}, // Helmet .. Bow
    {1, false}, {1, false}, {1, false}, {1, false}, {1, false}, {1, false},             // Staff .. Backpack
    {500, true},  // CruxIngot
    {1000, true}, // CruxFragment
    {100, true},  // Aether
    {3, true},    // HealthPotion
    {3, true},    // StaminaPotion
    {3, true},    // Food
    {10, true},   // VoidStone
    {10, true},   // AetherCore
    {1, false},   // Sigil
    {1, false},   // Keepsake
    {999, true},  // Flower
}};

// The kind's limit; a kind outside the table stacks like gear (1, never merged).
StackLimit stack_limit_of(ItemKind kind);

// Two entries are one stack when kind, rarity and food kind are equal.
bool same_stack(const Item& a, const Item& b);

// The most bag entries one insertion appends: enough for any stack a player
// can carry, far below what an amount near the u32 limit would ask for.
inline constexpr u32 BAG_INSERT_NEW_ENTRIES = 256;

// The most entries bag_insert_stacking appends for the item, whatever the bag
// holds: a copy for each stack of the limit in its amount, at most
// BAG_INSERT_NEW_ENTRIES.
u32 bag_insert_entries_at_most(const Item& item);
// The same for an insertion of each of these items, counting one entry at
// least for each.
u64 bag_insert_entries_at_most(std::span<const Item> items);

// The most one of these items holds as an entry of a bag list: the item and
// the buffers it owns. Nothing for none.
std::size_t largest_bag_entry_bytes(std::span<const Item> items);

// Adds item.amount units: tops up stacks of merged kinds from the front, then
// appends copies of at most the limit each, at most BAG_INSERT_NEW_ENTRIES of
// them; units past those are dropped and logged.
void bag_insert_stacking(std::vector<Item>& bag, const Item& item);

// The most entries a bag list the client keeps from the server's messages
// holds, whatever adds to it: the bag's capacity saturates at 255 cells, so an
// honest bag never holds more than 255 entries, and a bag the server sends is
// cut to this many where it is taken in. One bound for every copy of the bag
// a screen keeps, so a store that appends what replies bring stays within it.
inline constexpr std::size_t BAG_ENTRIES_MAX = server_list_bound("BagContents", "items");

// What a bounded insertion did: the entries it appended, the copies it left
// out because the list held BAG_ENTRIES_MAX entries (each would have held a
// stack of the item), and the units past BAG_INSERT_NEW_ENTRIES copies.
struct BagInsertOutcome {
    u32 appended = 0;
    u32 left_out = 0;
    u32 units_dropped = 0;
};

// bag_insert_stacking for a list held to BAG_ENTRIES_MAX entries: the stacks
// of merged kinds are topped up as ever, and the copies past the bound are
// left out and counted rather than appended. Nothing is logged: the caller
// says so once a second for its store.
BagInsertOutcome bag_insert_stacking_within_bound(std::vector<Item>& bag, const Item& item);

// What bag_add_item did with the item.
enum class BagAdd : u8 {
    Added,
    AlreadyThere, // an entry with its id is in the bag
    Full,         // the bag holds BAG_ENTRIES_MAX entries; the item is left out
};

// Appends the item unless an entry with its id is already in the bag or the
// bag holds BAG_ENTRIES_MAX entries. A left-out item is the server's still:
// the next bag it sends shows it.
BagAdd bag_add_item(InventoryState& state, const Item& item);

// Removes the entry with the id (at `at` when that entry has it, else the first).
void bag_remove_item(InventoryState& state, u64 id, std::optional<u32> at = std::nullopt);

// Lowers that entry by amount, or removes it when amount reaches its whole stack.
void bag_take_amount(InventoryState& state, u64 id, u32 amount, std::optional<u32> at = std::nullopt);

// Brings the screen's bag and equipment in line with the run's own lists:
// refresh, prune, add, then equipment. Entries sharing an id are matched by
// their order among the entries with that id. The grid cursor is not touched.
void bag_sync_items(InventoryState& state, std::span<const Item> items, std::span<const Item> equipped_items,
                    std::span<const u64> hidden_ids);

// Applies EquipResult {item, displaced} to an open screen. The displaced item
// takes the equipped one's entry, or is inserted where it was; false when it
// had to be inserted into a bag that holds BAG_ENTRIES_MAX entries, and was
// left out.
bool apply_equip_result(InventoryState& state, const Item& item, const std::optional<Item>& displaced);

// Cursor fixes after the bag changed.
void bag_clamp_cursor(InventoryState& state);
void bag_set_cursor(InventoryState& state, u32 index);

// The amounts of the bag's items of one kind added up, stopping at the u32
// limit: the player's ingots, Aether, cores or void stones.
u32 bag_total_of_kind(std::span<const Item> bag, ItemKind kind);

// A deep copy of an item.
Item clone_item(const Item& item);

// The bag index of the entry with the id: `at` when that entry has it, else the first.
std::optional<std::size_t> find_bag_entry(std::span<const Item> bag, u64 id, std::optional<u32> at = std::nullopt);

} // namespace morva
