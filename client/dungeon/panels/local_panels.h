// The local step's two panels: the dungeon crucible panel, which takes the
// frame's presses, and the test chamber's spawn menu, which ends the frame.
#pragma once

#include "client/dungeon/frame.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// The crucible panel's notice ages and the panel reads the presses. While the
// spawn menu is open (and the inventory closed) it reads the presses, draws
// itself unless it closed, and the frame ends with Continue.
RunStep run_local_panels(DungeonRun& run, Framebuffer& framebuffer, const RunFrame& frame);

} // namespace morva
