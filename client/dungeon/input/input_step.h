// The run frame's input step: buttons to actions, and the input datagram.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/frame.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Step 6 of the frame: the buttons and gestures, the pause menu, interactions,
// the action flags and targeting, then the input datagram and the input
// history. Returns Quit after LOG OUT and ReturnToTown after LEAVE CHAMBER.
RunStep run_input_phase(DungeonRun& run, const DungeonAssets& assets, const Framebuffer& framebuffer,
                        const RunFrame& frame);

// Presses and releases alone, without the gestures and the datagram.
RunStep apply_run_buttons(DungeonRun& run, const DungeonAssets& assets, const Framebuffer& framebuffer,
                          std::span<const RawInput> input, Nanoseconds now);

// The gestures of the frame.
void apply_run_gestures(DungeonRun& run, const DungeonAssets& assets, const Framebuffer& framebuffer,
                        std::span<const Gesture> gestures);

// Opens the run's inventory screen: the bag without the items bound to quick
// slots, which the screen shows in its quick slots instead, and no unequipping.
void open_run_inventory(DungeonRun& run);

// The bag item bound to a quick slot (0 stamina, 1 health, 2 food) when it is
// still in the bag; for food, else the first unbound food in the bag.
std::optional<u64> resolve_quick_slot(const DungeonRun& run, u32 slot);

// Triggers the heavy attack once A has been held this long, while it is still down.
inline constexpr std::chrono::milliseconds HEAVY_ATTACK_HOLD{500};
// An L1 press shorter than this cycles the target on release.
inline constexpr std::chrono::milliseconds L1_CYCLE_PRESS{150};
// A Select press shorter than this opens the inventory (or the spawn menu).
inline constexpr std::chrono::milliseconds SELECT_TAP{300};

} // namespace morva
