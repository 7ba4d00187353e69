// The input's share of the run's upkeep: its timers running down, the local
// attack animation stepping, and the test chamber's spawn menu taking the frame.
#pragma once

#include "client/dungeon/frame.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Before the frame's buttons: the aim turn runs out and the local attack
// animation advances (frames 0, 1, 2 for 0.075 s each, then idle).
void advance_input_animations(DungeonRun& run, f32 dt);

// After movement: the quick-use cooldown and slot highlight, the unarmed
// swing, the screenshot flash, the quick-chat cooldown and the breakables'
// shakes count down; each stops at 0, and what reaches 0 goes.
void count_down_input_timers(DungeonRun& run, f32 dt);

} // namespace morva
