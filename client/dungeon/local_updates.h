// The run frame's local step: prediction and the run's own timers, the ageing
// of what the snapshots and messages left for display, and the extraction hold.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/frame.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

inline constexpr f32 EXTRACTION_HOLD_SECONDS = 1.5f;
inline constexpr f32 FLOATING_TEXT_LIFE = 1.4f;
inline constexpr f32 SWING_FRAME_SECONDS = 0.075f;
inline constexpr f32 ORB_COOLDOWN_SECONDS = 60.0f;
inline constexpr f32 ORB_SPENT_SECONDS = 15.0f;
inline constexpr f32 CUE_RANGE_SQUARED = 14400.0f; // 120 px
inline constexpr u8 PORTAL_BLOCK_EFFECT = 9;       // the StatusEffect index of PortalBlock

// Step 11 of the frame: movement prediction, facing, timers, the extraction
// hold, the crucible panel and the test-chamber spawn menu (which ends the
// frame with Continue while it is open).
RunStep update_local_run(DungeonRun& run, const DungeonAssets& assets, Framebuffer& framebuffer,
                         const RunFrame& frame);

// One step of a swing, the local attack's or another player's: frames 0, 1
// and 2 show for SWING_FRAME_SECONDS each, then -1 (idle) stays.
void advance_swing(RemoteSwing& swing, f32 dt);

// The short block at the start of the input phase, before the frame's button
// events: the attack animations advance, chest lids open and the crucible
// panel's notice ages.
void run_upkeep_start(DungeonRun& run, f32 dt);

// The main block, right after movement: timers, lists, cues, food ticks, the
// crystal ball and the extraction hold, in that fixed order.
void run_upkeep(DungeonRun& run, f32 dt);

} // namespace morva
