// The run's handling of the item and appearance messages: a player's new look,
// loot on the floor, the quick slots, the worn items, picked-up and granted
// items, equip answers and refused drops. The loading phase applies the first
// few quietly; the playing phase applies the whole bag group with its cues.
#pragma once

#include "client/dungeon/run_state.h"
#include "model/server_message.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// At most this many floor items are remembered; a newer one pushes the oldest out.
inline constexpr std::size_t MAX_GROUND_LOOT = 1024;
// At most this many unanswered drops are remembered for a DropFailed.
inline constexpr std::size_t MAX_PENDING_DROPS = 16;
inline constexpr f32 BAG_FULL_SECONDS = 2.0f;
inline constexpr f32 LOOT_SHARE_NOTICE_SECONDS = 2.5f;

// Whether the id is a player of this run: the local player or one of the roster.
bool is_run_player(const DungeonRun& run, u32 player_id);

// Rebuilds the local player's sheet from the recipe and gear, or keeps another
// player's look for the frames that draw them. Ids outside the run's roster
// are ignored, with a line a second at most, so a server cannot grow the looks.
void apply_player_appearance(DungeonRun& run, const server_messages::PlayerAppearance& message);

void apply_loot_dropped(DungeonRun& run, const server_messages::LootDropped& message);
void apply_quick_slots(DungeonRun& run, const server_messages::QuickSlotsContents& message);
void apply_equipped_contents(DungeonRun& run, const server_messages::EquippedContents& message);

// Removes every entry with the id.
void remove_items_by_id(std::vector<Item>& items, u64 id);

// Appends a new entry to the run's bag, or refuses it with the counted line
// when the bag holds MAX_RUN_BAG_ENTRIES already; `from` names the message.
bool add_to_run_bag(DungeonRun& run, const Item& item, std::string_view from);

// Lets go of the bag's entries past MAX_RUN_BAG_ENTRIES, with the counted
// line, after an insertion that may append many.
void keep_run_bag_within_bound(DungeonRun& run, std::string_view from);

// An emptied stack of a stackable kind leaves the bag; any other item replaces
// the entry with its id, or joins the bag when there is none.
void apply_item_picked_up(DungeonRun& run, const server_messages::ItemPickedUp& message);

// The bag's capacity for the worn items: 10 plus each container's cells, at most 255.
u8 sum_stack_weight(std::span<const Item> equipped);

// The ids bound to the quick slots, without allocating.
struct QuickSlotIdSet {
    std::array<u64, QUICK_SLOT_COUNT> ids{};
    std::size_t count = 0;
    std::span<const u64> view() const { return {ids.data(), count}; }
};
QuickSlotIdSet collect_quick_slot_ids(const DungeonRun& run);

// The notice a shared loot grant shows: "+{gained} {label} (FROM {NAME})".
std::string loot_share_notice(u32 gained, ItemKind kind, std::string_view from_name);

// Remembers a DropItem that went out (the item with the amount sent).
void remember_drop(DungeonRun& run, Item item, u32 amount);

} // namespace morva
