// The run's handling of the item and appearance messages that may arrive while
// it still loads: a player's new look, loot on the floor, the quick slots, the
// worn items and a picked-up item. The playing phase applies them the same way.
#pragma once

#include "client/dungeon/run_state.h"
#include "model/server_message.h"

#include <span>
#include <vector>

namespace morva {

// Whether the id is a player of this run: the local player or one of the roster.
bool is_run_player(const DungeonRun& run, u32 player_id);

// Rebuilds a player's sheet from the recipe and gear. Ids outside the run's
// roster are logged and ignored, so a server cannot grow the sheet map.
void apply_player_appearance(DungeonRun& run, const server_messages::PlayerAppearance& message);

void apply_loot_dropped(DungeonRun& run, const server_messages::LootDropped& message);
void apply_quick_slots(DungeonRun& run, const server_messages::QuickSlotsContents& message);
void apply_equipped_contents(DungeonRun& run, const server_messages::EquippedContents& message);

// Removes every entry with the id.
void remove_items_by_id(std::vector<Item>& items, u64 id);

// An emptied stack of a stackable kind leaves the bag; any other item replaces
// the entry with its id, or joins the bag when there is none.
void apply_item_picked_up(DungeonRun& run, const server_messages::ItemPickedUp& message);

} // namespace morva
