// The dungeon crucible's panel.
#include "client/dungeon/dungeon_crucible_panel.h"

namespace morva {

// Each of the three entry points returns at once and leaves the run, the framebuffer and the
// message it is given unchanged.
void crucible_panel_input(DungeonRun&, std::span<const RawInput>) {}

void run_crucible_panel(Framebuffer&, const DungeonCruciblePanel&, const std::vector<Item>&, u8) {}

void apply_dungeon_crucible_message(DungeonRun&, const ServerMessage&) {}

} // namespace morva
