// The run frame's local step: prediction and the run's own timers.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/run_frame.h"
#include "client/dungeon/run_outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Step 11 of the frame: movement prediction, facing, timers, the extraction
// hold, the crucible panel and the test-chamber spawn menu (which ends the
// frame with Continue while it is open).
RunStep update_local_run(DungeonRun& run, const DungeonAssets& assets, Framebuffer& framebuffer,
                         const RunFrame& frame);

} // namespace morva
