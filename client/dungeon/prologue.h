// The start of every run frame, in every phase: the run's clock, the revive
// flash, the position-jump watch, the end of a scramble, and the death slot.
#pragma once

#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"

namespace morva {

// The death slot holds the world on screen this long before the Death screen.
inline constexpr f32 DEATH_DELAY = 2.4f;
// A jump during the watch longer than this (Manhattan, world pixels) sparks.
inline constexpr f32 JUMP_WATCH_DISTANCE = 24.0f;
inline constexpr u8 JUMP_PARTICLE_FRAMES = 14;

// Compares the position with the watched one while the watch runs: a short
// move moves the watched point, a long one sparks at both ends and ends the watch.
void watch_position_jump(DungeonRun& run);

// Returns Died once the death slot has been armed for 2.4 s; nothing otherwise.
RunStep run_prologue(DungeonRun& run, f32 dt);

} // namespace morva
