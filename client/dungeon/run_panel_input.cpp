// The run frame's panel step: the open panels take the buttons.
#include "client/dungeon/run_panel_input.h"

namespace morva {

RunStep run_panel_input(DungeonRun&, const DungeonAssets&, Framebuffer&, const RunFrame&)
{
    // Will drive the loot panel, the drop dialog and the inventory screen.
    return std::nullopt;
}

} // namespace morva
