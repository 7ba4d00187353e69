// The hand-over points of the snapshot and local steps; see the header for
// who fills each one in.
#include "client/dungeon/run_hooks.h"

namespace morva {

void reconcile_local_player(DungeonRun&, const WorldSnapshot&) {}

void forget_predicted_inputs(DungeonRun&) {}

void check_target_locks(DungeonRun&, const WorldSnapshot&) {}

void keep_position_maps(DungeonRun&, const WorldSnapshot*, const WorldSnapshot&) {}

void smooth_remote_entities(DungeonRun&, f32) {}

void release_held_input(DungeonRun&) {}

void release_held_attack(DungeonRun&) {}

void predict_local_movement(DungeonRun&, const RunFrame&) {}

void start_camera_glide(DungeonRun&) {}

std::optional<WorldPoint> drawn_enemy_position(const DungeonRun&, u32)
{
    return std::nullopt;
}

} // namespace morva
