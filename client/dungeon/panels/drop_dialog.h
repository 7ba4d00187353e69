// The amount dialog that opens when a stack is dropped from the run's bag.
#pragma once

#include "client/dungeon/run_state.h"

#include <span>

namespace morva {

// A stack of one of these kinds asks how many to drop.
bool is_stackable_kind(ItemKind kind);

// The dialog for an item, or none when the whole item simply drops (a single
// item or a kind that does not stack).
std::optional<DropDialog> drop_dialog_for(const Item& item);

// What a confirmed drop took from the bag, for the caller to keep until the
// server refuses or accepts it.
struct DroppedItem {
    Item item;
    u32 amount = 0;
};

// The frame's presses while the dialog is open: Up and Down step by 5, Left and
// Right by 1, A drops the amount, X the whole stack, B cancels; A, X and B close
// it. A drop leaves the bag at once and sends DropItem at the player's tile.
// Closing the dialog empties `run.drop_dialog`.
std::optional<DroppedItem> drop_dialog_input(DungeonRun& run, std::span<const RawInput> input);

// The amount after one press of a stepping button.
u32 step_drop_amount(u32 amount, u32 stack, Button button);

} // namespace morva
