// Keeps the predicted local position in step with the server's, measures the
// round-trip time, and moves the other creatures smoothly toward the newest
// snapshot.
#pragma once

#include "client/dungeon/run_state.h"

namespace morva {

// Why the movement since the acknowledged input cannot be replayed this time:
// the server moves the character itself (charge, echo step, void shift) or holds it.
struct LocalMotionState {
    bool echo_ended = false; // echo-stepping ended with this snapshot
};

// Reconciles the predicted position against one applied snapshot: drops the
// acknowledged inputs' predecessors, samples the round-trip time, then keeps,
// corrects or snaps the position. `now` is the run's monotonic time.
void reconcile_local_position(DungeonRun& run, const WorldSnapshot& snapshot, LocalMotionState motion,
                              Nanoseconds now);

// Before a new snapshot replaces `previous`: remembers where every creature of
// `previous` stood (the local player excepted).
void remember_previous_positions(DungeonRun& run, const WorldSnapshot& previous);

// With the new snapshot: a display position for each newcomer, and every
// position map pruned to the creatures the snapshot still holds.
void update_display_positions(DungeonRun& run, const WorldSnapshot& snapshot);

// Every playing frame while a snapshot exists: each display position moves a
// share of the way to the snapshot, or jumps there when it is far off.
void smooth_remote_entities(DungeonRun& run, f32 dt);

// Beyond this squared distance (24 px) the movement since the acknowledged
// input cannot be the server's: the character snaps to the server.
inline constexpr f32 RECONCILE_SNAP_SQUARED = 576.0f;
// A correction this small is left alone, so the character does not jitter.
inline constexpr f32 RECONCILE_DEADBAND = 0.5f;
// A display position farther than 64 px behind the snapshot jumps.
inline constexpr f32 SMOOTH_JUMP_SQUARED = 4096.0f;

} // namespace morva
