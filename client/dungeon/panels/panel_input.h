// The run's panels: the presses the one on top takes, and what the open ones
// do every frame.
#pragma once

#include "client/dungeon/run_state.h"
#include "client/input/button.h"

#include <span>

namespace morva {

// Step 8 of the frame, what the open panels do besides taking presses: the
// loot panel holds the character still and the inventory screen follows the
// run's lists.
void keep_run_panels(DungeonRun& run);

// One press for the panel on top, in the frame's press order: the loot panel,
// the delete confirmation, the drop dialog, the inventory screen or the
// crucible panel. A press that closes its panel leaves the frame's next press
// to whatever is then on top.
void press_run_panel(DungeonRun& run, RunLayer layer, const RawInput& press);

// Closes every panel and menu of the run, as leaving it would: nothing is
// sent, and the world is on top again.
void close_run_panels(DungeonRun& run);

// The open loot panel: holds the character still, then takes the frame's
// presses (Up, Down, A, B) until it closes. Taking sends ConfirmChestLoot or
// TakeCorpseItems with the chosen ids; closing a chest's panel sends
// ConfirmChestLoot with none, closing a corpse's sends nothing.
void loot_panel_input(DungeonRun& run, std::span<const RawInput> input);

// The soul-bound delete confirmation: A deletes the item for good (DropItem
// of its whole amount at the player's tile), B keeps it.
void delete_confirm_input(DungeonRun& run, std::span<const RawInput> input);

// The open inventory screen: its lists follow the run's, then its one action
// of the frame is carried out without waiting for an answer.
void run_inventory_actions(DungeonRun& run, std::span<const RawInput> input);

} // namespace morva
