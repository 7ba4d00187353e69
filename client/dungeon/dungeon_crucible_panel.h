// The dungeon crucible's panel: deposit and withdraw lists, the ON/OFF toggle,
// its input and its full-screen drawing.
#pragma once

#include "client/dungeon/run_state.h"
#include "client/input/button.h"
#include "client/render/framebuffer.h"
#include "model/server_message.h"

#include <span>
#include <vector>

namespace morva {

// The frame's presses while the panel is open (releases are ignored).
void crucible_panel_input(DungeonRun& run, std::span<const RawInput> input);

// Draws the open panel over the whole screen.
void run_crucible_panel(Framebuffer& framebuffer, const DungeonCruciblePanel& panel, const std::vector<Item>& bag,
                        u8 class_);

// The crucible's own messages (opened, update, withdraw result, idle, active).
void apply_dungeon_crucible_message(DungeonRun& run, const ServerMessage& message);

} // namespace morva
