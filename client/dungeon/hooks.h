// The points where the snapshot step and the local step hand over to work that
// lives elsewhere: reconciliation, smoothing, target locks and prediction (the
// input side), the camera and the drawn enemy positions (the world view). Each
// is called from exactly one place. The smoothing of the other creatures is
// run_reconcile.h's `smooth_remote_entities`.
#pragma once

#include "client/dungeon/frame.h"
#include "client/dungeon/link/reconcile.h"
#include "client/dungeon/run_state.h"
#include "model/datagrams.h"

#include <optional>

namespace morva {

// Input side.

// Reconciles the predicted position against the snapshot's acknowledged input;
// called once per applied snapshot, after the local hard snap. `echo_ended`:
// echo-stepping ended with this snapshot.
void reconcile_local_player(DungeonRun& run, const WorldSnapshot& snapshot, bool echo_ended);
// The hard snap put the local player at the server position: the correction
// distance becomes 0 and the input history is emptied.
void forget_predicted_inputs(DungeonRun& run);
// Keeps the locked enemy and player targets only while they are alive and in view.
void check_target_locks(DungeonRun& run, const WorldSnapshot& snapshot);
// Before the new snapshot replaces `previous`: remembers the previous positions,
// gives newcomers a display position and prunes the four position maps.
void keep_position_maps(DungeonRun& run, const WorldSnapshot* previous, const WorldSnapshot& snapshot);
// Death or a downed player: every held d-pad direction counts as released.
void release_held_input(DungeonRun& run);
// A downed player drops a held attack (the time A went down is forgotten).
void release_held_attack(DungeonRun& run);
// Step 11's movement prediction and facing, before the local upkeep.
void predict_local_movement(DungeonRun& run, const RunFrame& frame);

// World view.

// The glide of the camera after the local player surfaced from a void shift.
void start_camera_glide(DungeonRun& run);
// Where the world draw last showed the enemy, when it did.
std::optional<WorldPoint> drawn_enemy_position(const DungeonRun& run, u32 enemy_id);

} // namespace morva
