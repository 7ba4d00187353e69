// The test chamber's spawn menu: pages of creatures to call up, healing and
// clearing the chamber.
#pragma once

#include "client/dungeon/run_state.h"
#include "client/input/button.h"
#include "client/render/framebuffer.h"

#include <span>

namespace morva {

// Called only while the menu is open and the run's inventory screen is closed.
void spawn_menu_input(DungeonRun& run, std::span<const RawInput> input);
void run_debug_spawn_menu(Framebuffer& framebuffer, u32 page, u32 cursor);

} // namespace morva
