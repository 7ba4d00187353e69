// The local step's spawn menu, which ends the frame while it is open.
#pragma once

#include "client/dungeon/frame.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Carries out what the spawn menu's presses asked for this frame. While the
// menu is on top it then draws itself unless it closed, and the frame ends
// with Continue.
RunStep run_local_panels(DungeonRun& run, Framebuffer& framebuffer, const RunFrame& frame);

} // namespace morva
