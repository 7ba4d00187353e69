// The run's heads-up display and the order of the whole overlay pass over the
// world: which picture a frame shows, then the HUD, prompts, panels and notices.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/run_frame.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Step 12 of the frame, second half: the HUD, prompts, markers, notices and the
// open panels over the world.
void draw_run_hud(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, const RunFrame& frame);

} // namespace morva
