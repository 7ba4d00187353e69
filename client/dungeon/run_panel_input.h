// The run frame's panel step: the open panels take the buttons.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/run_frame.h"
#include "client/dungeon/run_outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Step 8 of the frame: the loot panel, the soul-bound delete confirmation,
// the drop dialog (which draws its own frame and returns Continue) and the
// inventory screen's actions.
RunStep run_panel_input(DungeonRun& run, const DungeonAssets& assets, Framebuffer& framebuffer,
                        const RunFrame& frame);

} // namespace morva
