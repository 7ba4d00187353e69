// Moves the local character at once from the held d-pad, by the same movement
// rule the server applies, so walking feels immediate between snapshots.
#pragma once

#include "client/dungeon/run_state.h"

namespace morva {

// The held d-pad as the character obeys it: permuted while Songstruck scrambles it.
struct DpadState {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool operator==(const DpadState&) const = default;
};
DpadState effective_dpad(const DungeonRun& run);

// The local player's record in the latest snapshot, if any.
const EntityState* local_entity(const DungeonRun& run);

// The local player's stun in server ticks, as the last snapshot that listed
// the local player gave it.
u32 local_stun_ticks(const DungeonRun& run);

// One frame of prediction: stamina and sprint, the Warrior's charge, the walk
// with its blockers and per-axis fallback, the facing, the clamp to the map and
// the walking animation. `now` is the run's monotonic time.
void predict_local_movement(DungeonRun& run, f32 dt, Nanoseconds now);

inline constexpr f32 WALK_SPEED = 40.0f;   // px/s
inline constexpr f32 SPRINT_SPEED = 60.0f; // px/s
inline constexpr f32 CHARGE_SPEED = 180.0f;

} // namespace morva
