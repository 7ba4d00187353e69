// The run frame's snapshot step: the world as the server last sent it.
#include "client/dungeon/link/snapshot_intake.h"

#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/dungeon/hooks.h"
#include "client/dungeon/link/sockets.h"
#include "client/dungeon/messages/combat_upkeep.h"
#include "model/numeric.h"

#include <algorithm>
#include <string>
#include <vector>

namespace morva {
namespace {

// A friendly's health must rise by at least this much to show a heal number.
constexpr f32 FRIENDLY_HEAL_THRESHOLD = 5.0f;
constexpr u32 LAST_BOSS_KIND = 116; // kinds above this are the bosses
constexpr f32 HURT_FLASH_SECONDS = 0.5f;
constexpr f32 STUN_FLASH_TICKS = 12.0f;
constexpr f32 BLINK_TRAIL_DISTANCE_SQUARED = 2304.0f; // 48 px
constexpr f32 HALF_HEALTH_RING_RADIUS = 42.0f;
constexpr f32 HALF_HEALTH_RING_TICKS = 18.0f;
constexpr Colour HALF_HEALTH_RING_COLOUR = 0xFFFF2828;

// Kinds whose long jumps leave a trail in add_blink_trails.
bool is_blinker(u32 kind)
{
    return kind == 37 || kind == 49;
}

// Kinds that get a ring the first time they drop to half health in add_half_health_rings.
bool is_boss(u32 kind)
{
    return kind == 117 || kind == 118 || kind == 119;
}

// A whole, non-negative number for a health difference: halves away from
// zero, NaN and negatives as 0.
u32 health_number(f32 amount)
{
    return saturating_round<u32>(amount);
}

void push_damage_number(DungeonRun& run, f32 x, f32 y, f32 amount)
{
    push_capped(run.world.floating_texts, FloatingText{.x = x, .y = y, .value = health_number(amount)});
}

// Linear search returning the first match, or null.
const EnemyState* find_enemy(const WorldSnapshot& snapshot, u32 id)
{
    for (const EnemyState& enemy : snapshot.enemies)
        if (enemy.id == id)
            return &enemy;
    return nullptr;
}

// Where a number over the enemy starts: where it was drawn, else where the
// given snapshot had it.
std::optional<WorldPoint> enemy_number_position(const DungeonRun& run, u32 id, const WorldSnapshot* snapshot)
{
    if (auto drawn = drawn_enemy_position(run, id))
        return drawn;
    if (snapshot)
        if (const EnemyState* enemy = find_enemy(*snapshot, id))
            return WorldPoint{enemy->x, enemy->y};
    return std::nullopt;
}

// An enemy id that is in last_health but missing from the new snapshot shows its remaining health
// as a damage number. This must run before apply_enemy overwrites last_health and before
// latest_snapshot is replaced, since it reads both. Player keys carry PLAYER_HEALTH_KEY_BIT and
// are left to prune_id_maps.
void number_vanished_enemies(DungeonRun& run, const std::unordered_set<u32>& enemy_ids)
{
    const WorldSnapshot* previous = run.link.latest_snapshot ? &*run.link.latest_snapshot : nullptr;
    for (auto entry = run.link.last_health.begin(); entry != run.link.last_health.end();) {
        const u32 id = entry->first;
        if ((id & PLAYER_HEALTH_KEY_BIT) != 0 || enemy_ids.contains(id)) {
            ++entry;
            continue;
        }
        // Every vanished enemy leaves the map, even one whose health was gone
        // already, so the map holds only enemies of the latest snapshot.
        if (entry->second > 0.0f)
            if (auto at = enemy_number_position(run, id, previous))
                push_damage_number(run, at->x + 8.0f, at->y, entry->second);
        // erase returns the next iterator, which keeps the loop valid.
        entry = run.link.last_health.erase(entry);
    }
}

DyingEnemy start_dying(const EnemyState& enemy)
{
    DyingEnemy dying{.kind = enemy.kind};
    const f32 t = enemy.arc_t;
    // The drawn point on the arc is origin + (1 − t)(position − origin). The body flies off at
    // twice the gap still to cover: an origin x of 0, an x of 20 and t 0.5 give a drawn x of 10
    // and vx 20.
    const f32 drawn_x = enemy.arc_ox + (1.0f - t) * (enemy.x - enemy.arc_ox);
    const f32 drawn_y = enemy.arc_oy + (1.0f - t) * (enemy.y - enemy.arc_oy);
    dying.x = enemy.x;
    dying.y = enemy.y;
    if (t > 0.001f) {
        dying.vx = (enemy.x - drawn_x) * 2.0f;
        dying.vy = (enemy.y - drawn_y) * 2.0f;
        dying.flip = enemy.x < enemy.arc_ox;
    } else {
        // Without an arc the body drifts 24 px/s: toward +x for facing 2 or 3, toward −x
        // otherwise.
        const bool faces_right = enemy.facing == 2 || enemy.facing == 3;
        dying.vx = faces_right ? 24.0f : -24.0f;
        dying.vy = 0.0f;
        dying.flip = !faces_right;
    }
    return dying;
}

void apply_enemy(DungeonRun& run, const EnemyState& enemy)
{
    // An enemy seen for the first time has no remembered health, so it shows no number and plays
    // no sound.
    const auto remembered_entry = run.link.last_health.find(enemy.id);
    const std::optional<f32> remembered =
        remembered_entry == run.link.last_health.end() ? std::nullopt : std::optional<f32>(remembered_entry->second);
    if (enemy.friendly_team) {
        // insert().second is true only for a new id, so the appear burst plays once while the id
        // stays in snapshots.
        if (enemy.health > 0.0f && run.link.seen_friendlies.insert(enemy.id).second)
            push_capped(run.world.impact_particles, ImpactParticle{enemy.x + 8.0f, enemy.y + 8.0f, 4, 12});
        // A rise from 10 to 17 shows a heal of 7. A rise of less than 5 shows nothing.
        if (remembered && enemy.health - *remembered >= FRIENDLY_HEAL_THRESHOLD) {
            push_capped(run.world.floating_texts, FloatingText{.x = enemy.x + 8.0f,
                                                      .y = enemy.y,
                                                      .value = saturating_cast<u32>(enemy.health - *remembered),
                                                      .heal = true});
            push_capped(run.world.impact_particles, ImpactParticle{enemy.x + 8.0f, enemy.y + 12.0f, 5, 10});
        }
    }
    if (remembered && enemy.health < *remembered) {
        // A kill is a drop from above 0 to at or below 0. Kinds above LAST_BOSS_KIND play a
        // different cue on a kill.
        const bool killed = *remembered > 0.0f && enemy.health <= 0.0f;
        // A killing blow shows the health it took, like any other blow.
        WorldPoint at{enemy.x, enemy.y};
        if (auto drawn = drawn_enemy_position(run, enemy.id))
            at = *drawn;
        push_damage_number(run, at.x + 8.0f, at.y, *remembered - enemy.health);
        play_run_cue(run.sounds, killed && enemy.kind > LAST_BOSS_KIND ? "H15" : "E6");
        if (killed)
            push_capped(run.world.dying_enemies, start_dying(enemy));
    }
    // Stored every time, dead enemies included, so a later snapshot compares against this one.
    run.link.last_health[enemy.id] = enemy.health;
}

// A remote player's swing starts when a cooldown goes from idle to running.
void watch_remote_swing(DungeonRun& run, std::unordered_map<u32, u32>& cooldowns, u32 id, u32 cooldown)
{
    auto previous = cooldowns.find(id);
    // An id with no cooldown seen before also counts as idle, so a first sighting already
    // mid-cooldown starts a swing.
    if (cooldown != 0 && (previous == cooldowns.end() || previous->second == 0))
        run.world.remote_swings[id] = RemoteSwing{0, 0.0f};
    cooldowns[id] = cooldown;
}

void apply_player(DungeonRun& run, const EntityState& player)
{
    // The bit sets player entries apart from enemy entries in the shared last_health map.
    const u32 key = player.id | PLAYER_HEALTH_KEY_BIT;
    auto remembered = run.link.last_health.find(key);
    // Any player's drop shows a number; the local player's drop also flashes and plays a cue.
    if (remembered != run.link.last_health.end() && player.health < remembered->second) {
        push_damage_number(run, player.x + 16.0f, player.y, remembered->second - player.health);
        if (player.id == run.link.player_id) {
            run.hud.hurt_flash = HURT_FLASH_SECONDS;
            play_run_cue(run.sounds, "E14");
        }
    }
    run.link.last_health[key] = player.health;
    if (player.id == run.link.player_id)
        return;
    watch_remote_swing(run, run.world.remote_heavy_cooldowns, player.id, player.heavy_attack_cooldown);
    watch_remote_swing(run, run.world.remote_light_cooldowns, player.id, player.attack_cooldown);
}

// The server owns the local position while the player moves in a way the
// client does not predict; returns whether echo-stepping ended with this snapshot.
bool apply_local_states(DungeonRun& run, const EntityState* local)
{
    // echo_ended is also true when the local player vanishes from the snapshot while
    // echo-stepping. If the position is not free, it is taken from the server and the predicted
    // inputs are forgotten, so no later reconciliation replays them over movement the server
    // drove.
    const bool echo_stepping = local && local->echo_stepping;
    const bool echo_ended = run.was_echo_stepping && !echo_stepping;
    if (!local) {
        run.was_echo_stepping = false;
        return echo_ended;
    }
    // The camera glide starts when sinking has just finished and the ghost state holds.
    if (run.was_sinking != 0 && local->void_shift_sink_ticks == 0 && local->void_shift_ghost)
        start_camera_glide(run);
    run.was_sinking = local->void_shift_sink_ticks;
    run.was_echo_stepping = local->echo_stepping;
    const bool free_movement = local->void_shift_sink_ticks == 0 && local->void_shift_emerge_ticks == 0 &&
                               !echo_ended && !local->echo_stepping && local->stun_ticks == 0;
    if (!free_movement) {
        run.x = local->x;
        run.y = local->y;
        forget_predicted_inputs(run);
    }
    return echo_ended;
}

template <class Keys>
std::string bracketed(const Keys& keys)
{
    // Builds text such as "[1, 2, 3]"; no keys give "[]".
    std::string text = "[";
    bool first = true;
    for (u32 key : keys) {
        if (!first)
            text += ", ";
        text += std::to_string(key);
        first = false;
    }
    return text + "]";
}

void log_first_snapshot(const DungeonRun& run, const WorldSnapshot& snapshot)
{
    // Called only while no earlier snapshot is held.
    log_line("[udp] first snapshot tick=" + std::to_string(snapshot.tick) +
             " entities=" + std::to_string(snapshot.entities.size()) +
             " enemies=" + std::to_string(snapshot.enemies.size()));
    std::vector<u32> allies;
    for (const auto& entry : run.world.team_colours)
        allies.push_back(entry.first);
    // The sheets are built as frames draw the players, so the looks are what
    // the run has of the other players by now.
    log_line("[udp] team_colors ally ids=" + bracketed(allies) + " self=" + std::to_string(run.link.player_id) +
             " other_looks=" + bracketed(run.world.other_looks.look_ids()));
    std::vector<u32> enemies;
    // Players other than the local one that are not in team_colours are listed as enemy players.
    for (const EntityState& player : snapshot.entities)
        if (player.id != run.link.player_id && !run.world.team_colours.contains(player.id))
            enemies.push_back(player.id);
    log_line("[udp] enemy players in snapshot=" + bracketed(enemies));
}

void apply_timers(DungeonRun& run, const WorldSnapshot& snapshot)
{
    const u32 old_portal = run.portal_opens_in_ticks;
    run.portal_opens_in_ticks = snapshot.portal_opens_in_ticks;
    // The cue plays when a running countdown (not 0, not NO_PORTAL) reaches 0.
    if (old_portal != 0 && old_portal != NO_PORTAL && snapshot.portal_opens_in_ticks == 0)
        play_run_cue(run.sounds, "D3");
    const u32 old_collapse = run.collapse_in_ticks;
    run.collapse_in_ticks = snapshot.collapse_in_ticks;
    // The cue plays once, on crossing into the window from 1 to COLLAPSE_WARNING_TICKS. With a
    // window of 100, going from 101 to 100 plays it, but going from 100 to 99 does not.
    if (old_collapse > COLLAPSE_WARNING_TICKS && snapshot.collapse_in_ticks >= 1 &&
        snapshot.collapse_in_ticks <= COLLAPSE_WARNING_TICKS)
        play_run_cue(run.sounds, "D7");
}

void apply_local_figures(DungeonRun& run, const EntityState& local)
{
    // The server's stamina replaces the predicted value.
    run.stamina = local.stamina;
    run.stamina_max = local.stamina_max;
    if (run.stamina >= run.stamina_max)
        run.exhausted = false;
    // The flash and cues play only when a stun starts. The stored stun_ticks is what
    // local_stun_ticks reports.
    if (local.stun_ticks != 0 && run.stun_ticks == 0) {
        run.hud.stun_flash = STUN_FLASH_TICKS;
        play_run_cue(run.sounds, "J5");
        play_run_cue(run.sounds, "E16");
    }
    run.stun_ticks = local.stun_ticks;
    run.bleed_ticks = local.bleed_ticks;
}

void add_blink_trails(DungeonRun& run, const WorldSnapshot& snapshot)
{
    // Trails need the previous snapshot to know where each enemy was.
    if (!run.link.latest_snapshot)
        return;
    for (const EnemyState& enemy : snapshot.enemies) {
        if (!is_blinker(enemy.kind))
            continue;
        const EnemyState* before = find_enemy(*run.link.latest_snapshot, enemy.id);
        if (!before)
            continue;
        const f32 dx = enemy.x - before->x;
        const f32 dy = enemy.y - before->y;
        // A jump of more than 48 px leaves a trail from the old point to the new one.
        if (dx * dx + dy * dy > BLINK_TRAIL_DISTANCE_SQUARED)
            push_capped(run.world.blink_trails, BlinkTrail{enemy.kind, before->x, before->y, enemy.x, enemy.y, 15.0f});
    }
}

void add_half_health_rings(DungeonRun& run, const WorldSnapshot& snapshot)
{
    for (const EnemyState& enemy : snapshot.enemies) {
        // The negated tests also skip a NaN health.
        if (!is_boss(enemy.kind) || !(enemy.health > 0.0f) || !(enemy.health <= 0.5f * enemy.max_health))
            continue;
        // At most one ring per boss id while that id stays in half_health_bosses.
        if (run.hud.half_health_bosses.insert(enemy.id).second)
            push_capped(run.world.flash_rings, FlashRing{enemy.x + 16.0f, enemy.y + 16.0f, HALF_HEALTH_RING_RADIUS,
                                                         HALF_HEALTH_RING_TICKS, HALF_HEALTH_RING_COLOUR});
    }
}

// The maps keyed by server ids keep only the entities of the latest snapshot,
// so a server that invents ids cannot grow them without bound.
void prune_id_maps(DungeonRun& run, const std::unordered_set<u32>& enemy_ids, const std::unordered_set<u32>& player_ids)
{
    // Enemy keys were already pruned by number_vanished_enemies, so only player keys are checked
    // here.
    std::erase_if(run.link.last_health, [&](const auto& entry) {
        return (entry.first & PLAYER_HEALTH_KEY_BIT) != 0 && !player_ids.contains(entry.first & ~PLAYER_HEALTH_KEY_BIT);
    });
    std::erase_if(run.link.seen_friendlies, [&](u32 id) { return !enemy_ids.contains(id); });
    std::erase_if(run.hud.half_health_bosses, [&](u32 id) { return !enemy_ids.contains(id); });
    std::erase_if(run.world.remote_swings, [&](const auto& entry) { return !player_ids.contains(entry.first); });
    std::erase_if(run.world.remote_heavy_cooldowns, [&](const auto& entry) { return !player_ids.contains(entry.first); });
    std::erase_if(run.world.remote_light_cooldowns, [&](const auto& entry) { return !player_ids.contains(entry.first); });
}

} // namespace

const EntityState* find_snapshot_player(const WorldSnapshot& snapshot, u32 id)
{
    // Linear search returning the first match, or null.
    for (const EntityState& player : snapshot.entities)
        if (player.id == id)
            return &player;
    return nullptr;
}

void offer_snapshot_datagram(std::optional<WorldSnapshot>& candidate, std::span<const u8> datagram,
                             RepeatedLogLine& failures, Nanoseconds now)
{
    auto snapshot = read_world_snapshot(datagram);
    if (!snapshot) {
        // A stream of bad datagrams would otherwise write a line for each.
        failures.note("[udp] WorldSnapshot deserialize FAILED (" + std::to_string(datagram.size()) +
                          " bytes): " + escape_text(snapshot.error().text),
                      now);
        return;
    }
    // Keeps the highest tick among one frame's datagrams. A tie or an older tick keeps the one
    // already held.
    if (!candidate || snapshot->tick > candidate->tick)
        candidate = std::move(*snapshot);
}

void apply_world_snapshot(DungeonRun& run, WorldSnapshot snapshot)
{
    // The id sets are built first because several later steps look up presence in them.
    std::unordered_set<u32> enemy_ids;
    for (const EnemyState& enemy : snapshot.enemies)
        enemy_ids.insert(enemy.id);
    std::unordered_set<u32> player_ids;
    for (const EntityState& player : snapshot.entities)
        player_ids.insert(player.id);

    number_vanished_enemies(run, enemy_ids);
    for (const EnemyState& enemy : snapshot.enemies)
        apply_enemy(run, enemy);
    for (const EntityState& player : snapshot.entities)
        apply_player(run, player);
    const EntityState* local = find_snapshot_player(snapshot, run.link.player_id);
    // Local states run before reconciliation, so a position the server owns is already applied by
    // then.
    const bool echo_ended = apply_local_states(run, local);
    reconcile_local_player(run, snapshot, echo_ended);
    check_target_locks(run, snapshot);
    // Resized to the party each time; an entry is true only if that member's id is in this
    // snapshot.
    run.hud.party_present.assign(run.world.party.size(), false);
    for (std::size_t i = 0; i < run.world.party.size(); ++i)
        run.hud.party_present[i] = player_ids.contains(run.world.party[i].player_id);
    if (!run.link.latest_snapshot)
        log_first_snapshot(run, snapshot);
    apply_timers(run, snapshot);
    if (local)
        apply_local_figures(run, *local);
    // Blink trails and the position maps read latest_snapshot as the previous snapshot, so they
    // must run before it is replaced.
    add_blink_trails(run, snapshot);
    add_half_health_rings(run, snapshot);
    keep_position_maps(run, run.link.latest_snapshot ? &*run.link.latest_snapshot : nullptr, snapshot);
    prune_id_maps(run, enemy_ids, player_ids);
    // The time is when the snapshot was applied, not when it arrived. collect_blockers measures
    // the snapshot's age from it.
    run.link.last_snapshot_at = run_now(run);
    run.link.latest_snapshot = std::move(snapshot);
}

void take_world_snapshots(DungeonRun& run, const RunFrame& frame)
{
    if (run.link.udp_socket && run.link.server_udp_addr) {
        std::optional<WorldSnapshot> candidate;
        const Nanoseconds now = run_now(run);
        // The callback returns true for every datagram. Only the newest valid snapshot of the
        // frame is then applied.
        drain_server_datagrams(*run.link.udp_socket, *run.link.server_udp_addr, run.link.datagram_buffer,
                               [&](std::span<const u8> datagram) {
                                   offer_snapshot_datagram(candidate, datagram, run.link.snapshot_failures, now);
                                   return true;
                               });
        if (candidate)
            apply_world_snapshot(run, std::move(*candidate));
    }
    // Smoothing runs even without a socket, as long as a snapshot is held.
    if (run.link.latest_snapshot)
        smooth_remote_entities(run, frame.dt);
}

} // namespace morva
