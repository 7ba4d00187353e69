// Reconciliation of the predicted position and the smoothing of the others.
#include "client/dungeon/link/reconcile.h"

#include "client/core/log.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace morva {

namespace {

template <class Ids>
void prune(std::unordered_map<u32, WorldPoint>& positions, const Ids& keep)
{
    // Erases each entry whose id the predicate rejects.
    std::erase_if(positions, [&](const auto& entry) { return !keep(entry.first); });
}

void pull_toward(WorldPoint& shown, f32 x, f32 y, f32 alpha)
{
    const f32 dx = x - shown.x;
    const f32 dy = y - shown.y;
    // A NaN distance fails the test and jumps, so a bad position is not smeared.
    if (!(dx * dx + dy * dy <= SMOOTH_JUMP_SQUARED)) {
        shown = {x, y};
        return;
    }
    shown.x += alpha * dx;
    shown.y += alpha * dy;
}

} // namespace

void reconcile_local_position(DungeonRun& run, const WorldSnapshot& snapshot, LocalMotionState motion,
                              Nanoseconds now)
{
    // Inputs older than the acknowledged one are dropped first. If the acknowledged input is not
    // in the history, nothing is sampled or reconciled.
    run.link.input_history.drop_below(snapshot.ack_seq);
    const std::optional<InputRecord> record = run.link.input_history.find(snapshot.ack_seq);
    if (!record)
        return;

    // Whole milliseconds since the acknowledged input went out; a clock that
    // reads earlier than the send counts as no time.
    const auto elapsed = std::max(now - record->sent_at, Nanoseconds{0});
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    // Milliseconds are truncated: 1.2345 s gives 1000 + 234 = 1234.
    const u64 sample = static_cast<u64>(whole.count()) * 1000u +
                       static_cast<u64>((elapsed - whole).count()) / 1'000'000u;
    // The old estimate keeps a weight of 4/5 and the new sample gets 1/5, with each term divided
    // separately. An old value of 100 and a sample of 150 give 80 + 30 = 110. The result is capped
    // at the largest u32.
    const u64 smoothed = (4u * u64{run.link.rtt_ms}) / 5u + sample / 5u;
    run.link.rtt_ms = static_cast<u32>(std::min<u64>(smoothed, 0xFFFFFFFFu));

    const EntityState* local = nullptr;
    for (const EntityState& entity : snapshot.entities)
        if (entity.id == run.link.player_id) {
            local = &entity;
            break;
        }
    // Reconciliation is skipped while the server moves or holds the character, and on the snapshot
    // where echo-stepping ends.
    if (!local || local->charging || local->echo_stepping || local->void_shift_ghost ||
        local->void_shift_sink_ticks != 0 || local->stun_ticks != 0 || motion.echo_ended)
        return;
    // A position the server cannot have meant is not replayed onto.
    if (!std::isfinite(local->x) || !std::isfinite(local->y)) {
        log_line("[snap] local position not finite, not reconciled");
        return;
    }

    // The movement predicted since the acknowledged input: the current position minus the position
    // recorded with that input.
    const f32 dx = run.x - record->x;
    const f32 dy = run.y - record->y;
    if (dx * dx + dy * dy > RECONCILE_SNAP_SQUARED) {
        char line[128];
        std::snprintf(line, sizeof line, "[client] impossible displacement (%.0f,%.0f) \xE2\x80\x94 snapping to server pos",
                      static_cast<double>(dx), static_cast<double>(dy));
        log_line(line);
        run.x = local->x;
        run.y = local->y;
        run.link.correction_px = 0.0f;
        return;
    }
    // The server's position plus that later movement. With a recorded x of 100, a current x of 104
    // and a server x of 101, the corrected x is 105 and the error is 1, which is applied. An error
    // of 0.3 is stored in correction_px but not applied.
    const f32 corrected_x = local->x + dx;
    const f32 corrected_y = local->y + dy;
    const f32 error = vector_length(corrected_x - run.x, corrected_y - run.y);
    run.link.correction_px = error;
    if (error > RECONCILE_DEADBAND) {
        run.x = corrected_x;
        run.y = corrected_y;
    }
}

void remember_previous_positions(DungeonRun& run, const WorldSnapshot& previous)
{
    // Overwrites each id's entry. collect_blockers reads these maps to extrapolate motion.
    for (const EnemyState& enemy : previous.enemies)
        run.link.previous_enemy_positions[enemy.id] = {enemy.x, enemy.y};
    for (const EntityState& player : previous.entities)
        if (player.id != run.link.player_id)
            run.link.previous_player_positions[player.id] = {player.x, player.y};
}

void update_display_positions(DungeonRun& run, const WorldSnapshot& snapshot)
{
    // try_emplace leaves existing display positions as they are, so only a newcomer starts at its
    // snapshot position.
    for (const EnemyState& enemy : snapshot.enemies)
        run.world.enemy_display_positions.try_emplace(enemy.id, WorldPoint{enemy.x, enemy.y});
    for (const EntityState& player : snapshot.entities)
        if (player.id != run.link.player_id)
            run.world.player_display_positions.try_emplace(player.id, WorldPoint{player.x, player.y});

    const auto is_enemy = [&](u32 id) {
        return std::any_of(snapshot.enemies.begin(), snapshot.enemies.end(),
                           [id](const EnemyState& enemy) { return enemy.id == id; });
    };
    const auto is_player = [&](u32 id) {
        return std::any_of(snapshot.entities.begin(), snapshot.entities.end(),
                           [id](const EntityState& player) { return player.id == id; });
    };
    // The previous-position maps are pruned along with the display maps, so extrapolation never
    // uses a creature that is gone.
    prune(run.world.enemy_display_positions, is_enemy);
    prune(run.link.previous_enemy_positions, is_enemy);
    prune(run.world.player_display_positions, is_player);
    prune(run.link.previous_player_positions, is_player);
}

void smooth_remote_entities(DungeonRun& run, f32 dt)
{
    if (!run.link.latest_snapshot)
        return;
    // alpha is dt / 0.05, capped at 1. At 60 fps a point moves about a third of its gap each
    // frame, and a frame of 50 ms or more lands it exactly. Creatures without a display entry are
    // skipped.
    const f32 alpha = std::min(dt / 0.05f, 1.0f);
    for (const EnemyState& enemy : run.link.latest_snapshot->enemies) {
        const auto shown = run.world.enemy_display_positions.find(enemy.id);
        if (shown != run.world.enemy_display_positions.end())
            pull_toward(shown->second, enemy.x, enemy.y, alpha);
    }
    for (const EntityState& player : run.link.latest_snapshot->entities) {
        if (player.id == run.link.player_id)
            continue;
        const auto shown = run.world.player_display_positions.find(player.id);
        if (shown != run.world.player_display_positions.end())
            pull_toward(shown->second, player.x, player.y, alpha);
    }
}

} // namespace morva
