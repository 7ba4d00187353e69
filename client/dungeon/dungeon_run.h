// A dungeon run as the shell sees it: the run's state and images, owned by the
// shell from the entry until the run is left, and one frame of the run
// returning a DungeonOutcome.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/loading_screen.h"
#include "client/dungeon/link/build.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/input/button.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <span>

namespace morva {

// Runs and draws one frame of the run, in this order: the prologue, the
// downed-player upkeep, the revive range check, a forced logout, the load and
// sync phase, input, snapshots, panel input, the link watch, server messages,
// local updates, drawing; the first step that ends the frame gives the
// outcome, else it is Continue. `fps` is the last completed frames-per-second
// count; the run also reads the frame's gestures (which it keeps getting
// while the BUG REPORT form is open).
DungeonOutcome run_dungeon_frame(DungeonRun& run, const DungeonAssets& assets, Framebuffer& framebuffer, f32 dt,
                                 u32 fps, std::span<const RawInput> input, std::span<const Gesture> gestures);

} // namespace morva
