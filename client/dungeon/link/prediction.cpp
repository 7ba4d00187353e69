// Local movement prediction of a dungeon run.
#include "client/dungeon/link/prediction.h"

#include "client/dungeon/link/snapshot_intake.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>

namespace morva {

namespace {

// Scales each axis of a diagonal step so the whole step is as long as a straight one. This is
// 1/√2, so 40 px/s on both axes becomes about 28.3 px/s on each.
constexpr f32 DIAGONAL = 0.70710677f;
// A charge runs at full CHARGE_SPEED for this long, then slows linearly to zero over
// CHARGE_FADE_TIME. At 0.4 s the speed is 180 × (1 − 0.1333/0.3333) = 108 px/s. CHARGE_LENGTH
// equals these two times added together, so the fade reaches zero just as the charge is cut off.
constexpr f32 CHARGE_FULL_SPEED_TIME = 0.26666668f;
constexpr f32 CHARGE_FADE_TIME = 0.33333334f;
constexpr f32 CHARGE_LENGTH = 0.6f;
// The charge animation moves on one of its four frames each time this much time has built up,
// which is 24 frames a second.
constexpr f32 CHARGE_FRAME_TIME = 0.041666668f;
constexpr f32 IDLE_FLIP_TIME = 0.35f;
// How long each walk frame lasts, by frame index; one full cycle takes 0.68 s.
constexpr std::array<f32, 4> WALK_FRAME_TIMES{0.14f, 0.20f, 0.14f, 0.20f};
// Creatures farther than this from the character cannot block this frame's step.
constexpr f32 BLOCKER_REACH_SQUARED = 25600.0f;

// Only an effect with time left counts, so an expired entry still in the list is treated as
// absent.
bool has_effect(const DungeonRun& run, u8 kind)
{
    return std::any_of(run.local_effects.begin(), run.local_effects.end(),
                       [kind](const LocalEffect& effect) { return effect.kind == kind && effect.remaining > 0.0f; });
}

// Maps the model's facing code to a unit direction: 1 is left, 2 is right, 3 is up (negative y),
// and any other value, 0 included, is down.
RunFacing facing_of(u8 model_facing)
{
    switch (model_facing) {
    case 1: return {-1, 0};
    case 2: return {1, 0};
    case 3: return {0, -1};
    default: return {0, 1};
    }
}

// The horizontal part wins on a diagonal, so {1, -1} gives 2 (right), not 3. A zero vector gives 0
// (down).
u8 model_facing_of(RunFacing facing)
{
    if (facing.dx < 0)
        return 1;
    if (facing.dx > 0)
        return 2;
    return facing.dy < 0 ? 3 : 0;
}

// Less than 0.001 px on both axes counts as not moved, so a float step too small to register is
// treated as blocked.
bool moved(f32 before_x, f32 before_y, const MovingEntity& entity)
{
    return std::fabs(entity.x - before_x) >= 0.001f || std::fabs(entity.y - before_y) >= 0.001f;
}

// The whole step, else each axis on its own, the second from wherever the first
// left the character: walking into a wall slides along it. True when it moved.
bool move_with_fallback(DungeonRun& run, MovingEntity& entity, f32 dx, f32 dy, const CellSet& breakables,
                        std::span<const BlockerRect> rects)
{
    const f32 start_x = entity.x;
    const f32 start_y = entity.y;
    const auto attempt = [&](f32 step_x, f32 step_y) {
        try_move_entity(entity, run.world.map, run.world.canal_tiles, run.world.platform_tiles, step_x, step_y, run.world.chest_tiles,
                        breakables, run.world.blocked_tiles, rects);
    };
    // The per-axis tries run only when the whole step moved nothing. For example, a step of (1, 1)
    // against a wall on the right fails whole, fails on x, then moves on y, and the function
    // returns true.
    attempt(dx, dy);
    if (!moved(start_x, start_y, entity)) {
        attempt(dx, 0.0f);
        attempt(0.0f, dy);
    }
    return moved(start_x, start_y, entity);
}

// Current position plus k times the last motion. With x 100, previous 96 and k 0.5, the result is
// 102. An id with no previous entry is given zero motion.
WorldPoint extrapolate(WorldPoint current, const std::unordered_map<u32, WorldPoint>& previous, u32 id, f32 k)
{
    const auto found = previous.find(id);
    const WorldPoint before = found == previous.end() ? current : found->second;
    return {current.x + k * (current.x - before.x), current.y + k * (current.y - before.y)};
}

// The creatures that stand in the way this frame, each pushed on by the motion
// it showed between the last two snapshots, since the snapshot is a little old.
void collect_blockers(const DungeonRun& run, Nanoseconds now, std::vector<BlockerRect>& rects)
{
    // Cleared first, so a frame without a snapshot leaves no blockers from an earlier frame.
    rects.clear();
    if (!run.link.latest_snapshot)
        return;
    // k is the snapshot's age in units of 1/30 s, capped at 2. An age of 20 ms gives 0.6, and 100
    // ms or more gives 2.
    const double since = std::chrono::duration<double>(now - run.link.last_snapshot_at).count();
    const f32 k = static_cast<f32>(std::min(since / (1.0 / 30.0), 2.0));
    // The character's centre. Enemies are compared by the centre of their 16 px box, and the reach
    // of 25600 is 160 px.
    const f32 cx = run.x + 16.0f;
    for (const EnemyState& enemy : run.link.latest_snapshot->enemies) {
        // Dead enemies never block. `!(health > 0)` also skips a NaN health. Enemies whose
        // friendly_team equals the local team never block either.
        if (!(enemy.health > 0.0f) || enemy.friendly_team == run.team)
            continue;
        const WorldPoint p = extrapolate({enemy.x, enemy.y}, run.link.previous_enemy_positions, enemy.id, k);
        const f32 ddx = p.x + 8.0f - cx;
        const f32 ddy = p.y + 8.0f - (run.y + 16.0f);
        if (ddx * ddx + ddy * ddy < BLOCKER_REACH_SQUARED)
            rects.push_back({p.x, p.y, p.x + 16.0f, p.y + 16.0f});
    }
    for (const EntityState& player : run.link.latest_snapshot->entities) {
        // Skips the local player, dead players and any player listed in team_colours; only the
        // rest can block.
        if (player.id == run.link.player_id || !(player.health > 0.0f) || run.world.team_colours.contains(player.id))
            continue;
        const WorldPoint p = extrapolate({player.x, player.y}, run.link.previous_player_positions, player.id, k);
        const f32 ddx = p.x + 16.0f - cx;
        const f32 ddy = p.y + 18.0f - (run.y + 18.0f);
        if (ddx * ddx + ddy * ddy < BLOCKER_REACH_SQUARED)
            rects.push_back(foot_box(p.x, p.y));
    }
}

// Sprinting drains 15 stamina a second. Reaching zero sets exhausted and clears sprint_held, so
// sprint must be pressed again. Otherwise regeneration waits out a 0.5 s delay, then adds 10 a
// second, or 5 while exhausted. Exhaustion ends only at full stamina: from 0 to a maximum of 100
// takes 20 s. The frame that empties stamina still moves at sprint speed.
void update_stamina(DungeonRun& run, bool sprint_asked, f32 dt, f32& speed)
{
    if (sprint_asked && run.stamina > 0.0f && !run.exhausted) {
        run.input.stamina_regen_delay = 0.5f;
        run.stamina = std::max(run.stamina - 15.0f * dt, 0.0f);
        if (run.stamina <= 0.0f) {
            run.exhausted = true;
            run.input.sprint_held = false;
        }
        speed = SPRINT_SPEED;
        return;
    }
    if (run.input.stamina_regen_delay > 0.0f) {
        run.input.stamina_regen_delay = std::max(run.input.stamina_regen_delay - dt, 0.0f);
    } else {
        run.stamina = std::min(run.stamina + dt * (run.exhausted ? 5.0f : 10.0f), run.stamina_max);
        if (run.stamina >= run.stamina_max)
            run.exhausted = false;
    }
    speed = WALK_SPEED;
}

void step_charge(DungeonRun& run, f32 dt, MovingEntity& entity)
{
    // Full speed until CHARGE_FULL_SPEED_TIME, then the linear fade. The max() keeps the speed
    // from going negative.
    f32 speed = CHARGE_SPEED;
    if (run.input.charge_time >= CHARGE_FULL_SPEED_TIME)
        speed = CHARGE_SPEED * std::max(1.0f - (run.input.charge_time - CHARGE_FULL_SPEED_TIME) / CHARGE_FADE_TIME, 0.0f);
    // A charge smashes through breakables, so they do not stop it.
    static const CellSet no_breakables;
    // The blocker list is empty too, so creatures do not stop a charge. A step that moves nothing
    // at all ends the charge early.
    if (!move_with_fallback(run, entity, dt * speed * run.input.charge_dir.x, dt * speed * run.input.charge_dir.y, no_breakables,
                            {}))
        run.input.charging = false;
    // charge_time grows after the move, so the first frame of a charge always runs at full speed.
    run.input.charge_time += dt;
    if (run.input.charge_time >= CHARGE_LENGTH)
        run.input.charging = false;
    run.world.moving = true;
}

void step_walk_animation(DungeonRun& run, f32 dt)
{
    // The time left over is subtracted, not reset, so frame timing does not drift. At most one
    // frame change happens per call.
    run.input.walk_time += dt;
    if (run.world.moving) {
        const f32 frame_time = WALK_FRAME_TIMES[run.world.walk_frame % 4];
        if (run.input.walk_time >= frame_time) {
            run.world.walk_frame = (run.world.walk_frame + 1) % 4;
            run.input.walk_time -= frame_time;
        }
    } else if (run.input.walk_time >= IDLE_FLIP_TIME) {
        // When idle, the frame toggles between 0 and 1 by parity, so a walk frame of 2 becomes 1
        // and 3 becomes 0.
        run.world.walk_frame = run.world.walk_frame % 2 == 0 ? 1 : 0;
        run.input.walk_time -= IDLE_FLIP_TIME;
    }
}

f32 clamp_axis(f32 value, u32 tiles)
{
    // NaN or an infinite value becomes 0.
    if (!std::isfinite(value))
        return 0.0f;
    // The upper bound is tiles × 16 − 32, so 20 tiles gives 288. A map narrower than 2 tiles
    // clamps to 0.
    const f32 high = std::max(static_cast<f32>(tiles) * 16.0f - 32.0f, 0.0f);
    return std::min(std::max(value, 0.0f), high);
}

} // namespace

DpadState effective_dpad(const DungeonRun& run)
{
    const auto& held = run.input.dpad_held;
    // The held array is read in the order up, down, left, right.
    const DpadState as_held{held[0], held[1], held[2], held[3]};
    if (!run.controls_scrambled)
        return as_held;
    switch (run.scramble_permutation) {
    // Permutation 1: holding left moves up and holding up moves right. 2 turns both axes around.
    // 3: holding right moves up and holding up moves left. Any other value leaves the pad as held.
    case 1: return {as_held.left, as_held.right, as_held.down, as_held.up};
    case 2: return {as_held.down, as_held.up, as_held.right, as_held.left};
    case 3: return {as_held.right, as_held.left, as_held.up, as_held.down};
    default: return as_held;
    }
}

const EntityState* local_entity(const DungeonRun& run)
{
    return run.link.latest_snapshot ? find_snapshot_player(*run.link.latest_snapshot, run.link.player_id) : nullptr;
}

u32 local_stun_ticks(const DungeonRun& run)
{
    // The copy the snapshot intake keeps: a snapshot that leaves the local
    // player out says nothing about the stun, so it does not end it.
    return run.stun_ticks;
}

void predict_local_movement(DungeonRun& run, f32 dt, Nanoseconds now)
{
    // Reused every frame, so the steady frame does not allocate.
    static thread_local std::vector<BlockerRect> rects;

    // Root and slow count only while an unexpired effect of that kind exists. Slow halves the
    // step.
    const bool rooted = has_effect(run, ROOT_EFFECT);
    const f32 factor = has_effect(run, SLOW_EFFECT) ? 0.5f : 1.0f;
    // Movement input passes only with no inventory, no drop dialog and no stun.
    const bool gate_open = !run.panels.inventory && !run.panels.drop_dialog && local_stun_ticks(run) == 0;
    const DpadState pad = effective_dpad(run);
    // A rooted character can still turn while the gate is open, and may face a diagonal such as
    // {1, -1}.
    if (rooted && gate_open) {
        const i32 dx = i32{pad.right} - i32{pad.left};
        const i32 dy = i32{pad.down} - i32{pad.up};
        if (dx != 0 || dy != 0)
            run.facing = {dx, dy};
    }
    // A rooted or held character must press a direction again afterwards.
    if (rooted || !gate_open)
        run.input.dpad_held = {};
    // Read again after the possible clear, so a cleared pad gives no direction.
    const DpadState input = effective_dpad(run);

    const bool any_direction = input.up || input.down || input.left || input.right;
    f32 speed = WALK_SPEED;
    // Sprint is asked only while a direction is held; standing still regenerates stamina.
    update_stamina(run, any_direction && run.input.sprint_held, dt, speed);

    MovingEntity entity{run.x, run.y, model_facing_of(run.facing)};
    // The walk's step from the d-pad. A charge ignores it, but its signs still
    // turn the character on the frame the charge ends.
    const f32 step = dt * factor * speed;
    f32 dx = (input.right ? step : 0.0f) - (input.left ? step : 0.0f);
    f32 dy = (input.down ? step : 0.0f) - (input.up ? step : 0.0f);
    // At 40 px/s and dt = 1/60, each axis's 0.667 px becomes 0.471 px.
    if (dx != 0.0f && dy != 0.0f) {
        dx *= DIAGONAL;
        dy *= DIAGONAL;
    }
    // A charge takes the place of the walk.
    if (run.input.charging) {
        step_charge(run, dt, entity);
        run.facing = facing_of(entity.facing);
    } else if (dx == 0.0f && dy == 0.0f) {
        // With no direction held, the character still counts as moving during an unarmed swing,
        // which keeps the walk cycle running.
        run.world.moving = run.input.unarmed_swing > 0.0f;
    } else {
        run.world.moving = true;
        // Blockers are gathered only for a walk step.
        collect_blockers(run, now, rects);
        // A downed or dead character is marked as moving but stays in place.
        if (!run.local_downed && !run.death_reason)
            move_with_fallback(run, entity, dx, dy, run.world.breakable_tiles, rects);
    }
    run.x = entity.x;
    run.y = entity.y;

    if (run.input.charging) {
        run.input.charge_anim_time += dt;
        // The loop catches up on several frames after a long dt. Outside a charge, both the charge
        // frame and its time go back to 0.
        while (run.input.charge_anim_time >= CHARGE_FRAME_TIME) {
            run.input.charge_anim_time -= CHARGE_FRAME_TIME;
            run.input.charge_anim_frame = (run.input.charge_anim_frame + 1) % 4;
        }
    } else {
        run.input.charge_anim_frame = 0;
        run.input.charge_anim_time = 0.0f;
        // Facing follows the walk's signs, so diagonals give a diagonal facing.
        if (run.world.moving && (dx != 0.0f || dy != 0.0f))
            run.facing = {sign_of(dx), sign_of(dy)};
    }

    // The clamp runs after every move, the charge's included.
    run.x = clamp_axis(run.x, run.world.map.width);
    run.y = clamp_axis(run.y, run.world.map.height);
    // The animation runs last, so it sees this frame's moving flag.
    step_walk_animation(run, dt);
}

} // namespace morva
