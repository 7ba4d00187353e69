// Targeting in a dungeon run.
#include "client/dungeon/input/targeting.h"

#include "client/dungeon/world/camera.h"

#include <algorithm>
#include <cmath>

namespace morva {

namespace {

constexpr f32 HALF_SCREEN_X = SCREEN_WIDTH / 4.0f;  // world pixels: the world is drawn doubled
constexpr f32 HALF_SCREEN_Y = SCREEN_HEIGHT / 4.0f;
// Screen-pixel margins around the screen: cycling admits players up to 16 px outside it,
// target_nearest up to 64 px.
constexpr f32 CYCLE_PLAYER_MARGIN = 16.0f;
constexpr f32 NEAREST_PLAYER_MARGIN = 64.0f;

// key is a squared distance used only for ordering; the player flag keeps enemy and player ids
// apart, since the two may share numbers.
struct Candidate {
    u32 id = 0;
    bool player = false;
    f32 key = 0.0f;
};

f32 squared(f32 dx, f32 dy) { return dx * dx + dy * dy; }

f32 enemy_key(const DungeonRun& run, const EnemyState& enemy)
{
    // The enemy's point is its position + (8, 8), the character's is position + (16, 16); enemy at
    // (100, 50) and player at (60, 30) give 48² + 12² = 2448.
    return squared(enemy.x + 8.0f - (run.x + 16.0f), enemy.y + 8.0f - (run.y + 16.0f));
}

f32 player_key(const DungeonRun& run, const EntityState& player)
{
    return squared(player.x + 16.0f - (run.x + 16.0f), player.y + 18.0f - (run.y + 16.0f));
}

bool is_rival(const DungeonRun& run, const EntityState& player)
{
    // A rival is anyone but the local player who is not in team_colours and has health above zero;
    // NaN health fails that test.
    return player.id != run.link.player_id && !run.world.team_colours.contains(player.id) && player.health > 0.0f;
}

void set_target(DungeonRun& run, const Candidate& chosen)
{
    // Picking a player leaves manual_lock untouched; picking an enemy sets it, so auto_target
    // keeps that enemy.
    if (chosen.player) {
        run.input.target_player = chosen.id;
        run.input.target_enemy.reset();
    } else {
        run.input.target_enemy = chosen.id;
        run.input.target_player.reset();
        run.input.manual_lock = true;
    }
}

} // namespace

WorldPoint camera_centre(const DungeonRun& run)
{
    // The world view's own camera rule, so that what counts as on screen is what is drawn.
    const RunCamera camera = camera_target(run.x, run.y, run.world.map.width, run.world.map.height);
    // The camera position is scaled by 16 into the same pixel units as the entities' positions.
    return {camera.x * 16.0f, camera.y * 16.0f};
}

bool point_on_screen(const DungeonRun& run, f32 x, f32 y, f32 margin)
{
    const WorldPoint camera = camera_centre(run);
    // Offset from the camera plus half the screen, then doubled: a point at the camera gives sx =
    // SCREEN_WIDTH / 2, the middle.
    const f32 sx = (x - camera.x + HALF_SCREEN_X) * 2.0f;
    const f32 sy = (y - camera.y + HALF_SCREEN_Y) * 2.0f;
    return sx > -margin && sy > -margin && sx < SCREEN_WIDTH + margin && sy < SCREEN_HEIGHT + margin;
}

bool enemy_on_screen(const DungeonRun& run, const DungeonAssets& assets, const EnemyState& enemy)
{
    f32 size = 32.0f;
    const auto sheet = assets.monster_sheets.find(enemy.kind);
    // The sheet's larger frame side, doubled, is used when either side is positive; else 32.
    if (sheet != assets.monster_sheets.end() && (sheet->second.frame_width > 0 || sheet->second.frame_height > 0))
        size = 2.0f * static_cast<f32>(std::max(sheet->second.frame_width, sheet->second.frame_height));
    const WorldPoint camera = camera_centre(run);
    const f32 sx = (enemy.x - camera.x + HALF_SCREEN_X) * 2.0f;
    const f32 sy = (enemy.y - camera.y + HALF_SCREEN_Y) * 2.0f;
    // The box reaches size pixels beyond the left and top edges but not past the right and bottom
    // ones.
    return sx > -size && sy > -size && sx < SCREEN_WIDTH && sy < SCREEN_HEIGHT;
}

void cycle_target(DungeonRun& run, const DungeonAssets& assets)
{
    // With no snapshot, both targets are cleared rather than left pointing at stale ids.
    if (!run.link.latest_snapshot) {
        run.input.target_enemy.reset();
        run.input.target_player.reset();
        return;
    }
    std::vector<Candidate> candidates;
    for (const EnemyState& enemy : run.link.latest_snapshot->enemies)
        if (enemy.health > 0.0f && enemy_on_screen(run, assets, enemy))
            candidates.push_back({enemy.id, false, enemy_key(run, enemy)});
    for (const EntityState& player : run.link.latest_snapshot->entities)
        if (is_rival(run, player) && point_on_screen(run, player.x, player.y, CYCLE_PLAYER_MARGIN))
            candidates.push_back({player.id, true, player_key(run, player)});
    if (candidates.empty()) {
        run.input.target_enemy.reset();
        run.input.target_player.reset();
        return;
    }
    // stable_sort keeps the snapshot order for equal keys, so among ties enemies stay before
    // players.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return nan_last_less(a.key, b.key); });

    const auto matches = [&](const Candidate& c) {
        if (run.input.target_enemy && run.input.target_player)
            return c.player ? c.id == *run.input.target_player : c.id == *run.input.target_enemy;
        if (run.input.target_enemy)
            return !c.player && c.id == *run.input.target_enemy;
        if (run.input.target_player)
            return c.player && c.id == *run.input.target_player;
        return false;
    };
    const auto found = std::find_if(candidates.begin(), candidates.end(), matches);
    // The pick is the one after the current target, wrapping; three candidates with the current at
    // index 2 give (2 + 1) % 3 = 0. Without a match it starts at index 0, the nearest.
    const std::size_t next =
        found == candidates.end() ? 0 : (static_cast<std::size_t>(found - candidates.begin()) + 1) % candidates.size();
    set_target(run, candidates[next]);
}

void target_nearest(DungeonRun& run, const DungeonAssets& assets)
{
    if (!run.link.latest_snapshot)
        return;
    std::optional<Candidate> enemy_pick;
    std::optional<Candidate> player_pick;
    for (const EnemyState& enemy : run.link.latest_snapshot->enemies) {
        if (!(enemy.health > 0.0f) || !enemy_on_screen(run, assets, enemy))
            continue;
        const Candidate c{enemy.id, false, enemy_key(run, enemy)};
        if (!enemy_pick || nan_last_less(c.key, enemy_pick->key))
            enemy_pick = c;
    }
    for (const EntityState& player : run.link.latest_snapshot->entities) {
        if (!is_rival(run, player) || !point_on_screen(run, player.x, player.y, NEAREST_PLAYER_MARGIN))
            continue;
        const Candidate c{player.id, true, player_key(run, player)};
        if (!player_pick || nan_last_less(c.key, player_pick->key))
            player_pick = c;
    }
    // A player wins only when strictly nearer by nan_last_less, so equal keys go to the enemy.
    if (enemy_pick && player_pick)
        set_target(run, nan_last_less(player_pick->key, enemy_pick->key) ? *player_pick : *enemy_pick);
    else if (enemy_pick)
        set_target(run, *enemy_pick);
    else if (player_pick)
        set_target(run, *player_pick);
}

void target_in_direction(DungeonRun& run, const DungeonAssets& assets, i32 dx, i32 dy)
{
    if (!run.link.latest_snapshot)
        return;
    const f32 fx = static_cast<f32>(dx);
    const f32 fy = static_cast<f32>(dy);
    std::optional<u32> best;
    f32 best_score = 0.0f;
    for (const EnemyState& enemy : run.link.latest_snapshot->enemies) {
        // Only enemies are scored here, and friendly_team ones are skipped, unlike in cycling and
        // target_nearest.
        if (!(enemy.health > 0.0f) || enemy.friendly_team || !enemy_on_screen(run, assets, enemy))
            continue;
        const f32 ox = enemy.x + 8.0f - (run.x + 16.0f);
        const f32 oy = enemy.y + 8.0f - (run.y + 16.0f);
        // Only enemies strictly ahead along the pressed direction, with a positive dot product,
        // are kept.
        if (!(oy * fy + ox * fx > 0.0f))
            continue;
        const f32 dist = std::max(std::sqrt(ox * ox + oy * oy), 1.0f);
        const f32 cosine = std::max((fx * ox + fy * oy) / dist, 0.01f);
        // score = distance / cosine favours near and well-aligned enemies. Facing (1, 0), an
        // offset of (30, 40) gives 50 / 0.6 ≈ 83 and (60, 0) gives 60, so the second wins. A
        // diagonal (1, 1) is not normalised, so its cosine can reach √2.
        const f32 score = dist / cosine;
        if (!best || nan_last_less(score, best_score)) {
            best = enemy.id;
            best_score = score;
        }
    }
    if (!best)
        return;
    run.input.target_enemy = *best;
    // A directional pick is not a manual lock, so auto_target may replace it later.
    run.input.manual_lock = false;
}

void auto_target(DungeonRun& run)
{
    // A manually locked enemy is never replaced here.
    if ((run.input.target_enemy && run.input.manual_lock) || !run.link.latest_snapshot)
        return;
    std::optional<u32> nearest;
    f32 nearest_key = 0.0f;
    std::optional<f32> current_key;
    for (const EnemyState& enemy : run.link.latest_snapshot->enemies) {
        // This key uses raw positions, without the centre offsets the other keys add.
        const f32 key = squared(enemy.x - run.x, enemy.y - run.y);
        // The current target's distance is recorded even when it is dead, friendly or out of
        // reach; only its first appearance counts.
        if (run.input.target_enemy && enemy.id == *run.input.target_enemy && !current_key)
            current_key = key;
        if (!(enemy.health > 0.0f) || enemy.friendly_team == run.team)
            continue;
        if (!(std::fabs(enemy.x - run.x) <= AUTO_TARGET_REACH_X && std::fabs(enemy.y - run.y) <= AUTO_TARGET_REACH_Y))
            continue;
        if (!nearest || nan_last_less(key, nearest_key)) {
            nearest = enemy.id;
            nearest_key = key;
        }
    }
    if (!nearest)
        return;
    // An existing target is replaced only when the nearest is strictly closer than
    // AUTO_TARGET_SWITCH_SHARE of its key; a target missing from the snapshot is replaced at once.
    if (current_key && !(nearest_key < AUTO_TARGET_SWITCH_SHARE * *current_key))
        return;
    run.input.target_enemy = *nearest;
    run.input.manual_lock = false;
}

void aim_at_target(DungeonRun& run)
{
    const bool requested = run.input.aim_request;
    // The request is consumed on every call, even when no snapshot lets it be served.
    run.input.aim_request = false;
    if (!requested || !run.link.latest_snapshot)
        return;
    std::optional<WorldPoint> point;
    // An enemy target takes precedence over a player target; a dead or missing target gives no
    // aim.
    if (run.input.target_enemy) {
        for (const EnemyState& enemy : run.link.latest_snapshot->enemies)
            if (enemy.id == *run.input.target_enemy && enemy.health > 0.0f) {
                point = WorldPoint{enemy.x + 8.0f, enemy.y + 8.0f};
                break;
            }
    } else if (run.input.target_player) {
        for (const EntityState& player : run.link.latest_snapshot->entities)
            if (player.id == *run.input.target_player && player.health > 0.0f) {
                point = WorldPoint{player.x + 16.0f, player.y + 16.0f};
                break;
            }
    }
    if (!point)
        return;
    const f32 dx = point->x - (run.x + 16.0f);
    const f32 dy = point->y - (run.y + 16.0f);
    const auto sign = [](f32 v) -> i8 { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); };
    // An axis counts only when it exceeds 0.4 of the other: (50, 10) gives (1, 0), straight right;
    // (30, 20) gives (1, 1), a diagonal.
    const i8 aim_x = std::fabs(dx) > 0.4f * std::fabs(dy) ? sign(dx) : 0;
    const i8 aim_y = std::fabs(dy) > 0.4f * std::fabs(dx) ? sign(dy) : 0;
    if (aim_x == 0 && aim_y == 0)
        return;
    run.input.aim_facing = {aim_x, aim_y};
    // The aim timer is reloaded from aim_hold; advance_input_animations counts it down.
    run.input.aim_timer = run.input.aim_hold;
}

} // namespace morva
