// The test chamber's spawn menu.
#include "client/dungeon/spawn_menu.h"

namespace morva {

void spawn_menu_input(DungeonRun&, std::span<const RawInput>) {}

void run_debug_spawn_menu(Framebuffer&, u32, u32) {}

} // namespace morva
