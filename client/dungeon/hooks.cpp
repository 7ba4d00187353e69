// The hand-over points of the snapshot and local steps to the input side
// (reconciliation, smoothing, target locks, prediction) and the world view
// (the camera glide, the drawn enemy positions).
#include "client/dungeon/hooks.h"

#include "client/dungeon/link/prediction.h"
#include "client/dungeon/link/reconcile.h"

#include <algorithm>

namespace morva {

void reconcile_local_player(DungeonRun& run, const WorldSnapshot& snapshot, bool echo_ended)
{
    // Wraps the echo flag in a LocalMotionState and stamps the call with the run's current time.
    reconcile_local_position(run, snapshot, LocalMotionState{echo_ended}, run_now(run));
}

// Both are reset together, so no stale correction distance is left over history that has been
// cleared.
void forget_predicted_inputs(DungeonRun& run)
{
    run.link.input_history.clear();
    run.link.correction_px = 0.0f;
}

void check_target_locks(DungeonRun& run, const WorldSnapshot& snapshot)
{
    // An enemy lock is dropped when its id is missing from the snapshot or its health is at or
    // below 0. Dropping it also clears the manual lock flag.
    if (run.input.target_enemy) {
        const auto alive = std::ranges::any_of(snapshot.enemies, [&](const EnemyState& enemy) {
            return enemy.id == *run.input.target_enemy && enemy.health > 0.0f;
        });
        if (!alive) {
            run.input.target_enemy.reset();
            run.input.manual_lock = false;
        }
    }
    if (run.input.target_player) {
        const auto alive = std::ranges::any_of(snapshot.entities, [&](const EntityState& player) {
            return player.id == *run.input.target_player && player.health > 0.0f;
        });
        // A player lock is dropped the same way, but the manual lock flag is left alone here.
        if (!alive)
            run.input.target_player.reset();
    }
}

void keep_position_maps(DungeonRun& run, const WorldSnapshot* previous, const WorldSnapshot& snapshot)
{
    // With no previous snapshot, as on the first one, the remembering step is skipped, but display
    // positions are still updated.
    if (previous)
        remember_previous_positions(run, *previous);
    update_display_positions(run, snapshot);
}

void release_held_input(DungeonRun& run)
{
    // Value-initialises the held state, so every direction reads as not held.
    run.input.dpad_held = {};
}

void release_held_attack(DungeonRun& run)
{
    run.input.a_pressed_at.reset();
}

void predict_local_movement(DungeonRun& run, const RunFrame& frame)
{
    predict_local_movement(run, frame.dt, run_now(run));
}

void start_camera_glide(DungeonRun& run)
{
    // Lasts 10 frames and starts from the camera position at the moment of the call, so it must be
    // called before the camera is moved.
    run.world.camera_glide_frames = 10;
    run.world.camera_glide_from = WorldPoint{run.world.camera_x, run.world.camera_y};
}

std::optional<WorldPoint> drawn_enemy_position(const DungeonRun& run, u32 enemy_id)
{
    const auto shown = run.world.enemy_display_positions.find(enemy_id);
    // An enemy the world draw has no entry for gives nullopt, not a default point.
    if (shown == run.world.enemy_display_positions.end())
        return std::nullopt;
    return shown->second;
}

} // namespace morva
