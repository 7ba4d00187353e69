// The run frame's panel step: the open panels take the buttons.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/frame.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

#include <span>

namespace morva {

// Step 8 of the frame: the loot panel, the soul-bound delete confirmation,
// the drop dialog (which draws its own frame and returns Continue) and the
// inventory screen's actions.
RunStep run_panel_input(DungeonRun& run, const DungeonAssets& assets, Framebuffer& framebuffer,
                        const RunFrame& frame);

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
