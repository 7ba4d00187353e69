// The run's combat and world-effect messages: status effects, zones, beams,
// roars, traps, telegraphs, wind-ups, the watcher and the summoning circle.
#include "client/core/log.h"
#include "client/dungeon/messages/combat_upkeep.h"
#include "client/dungeon/messages/groups.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace morva {

namespace {

using M = ServerMessage;

// Roar tint is counted in server ticks: age_combat_records takes TICKS_PER_SECOND·dt off it each
// frame.
constexpr f32 ROAR_TINT_TICKS = 15.0f;
// Watcher time is in seconds; it serves both the HUD text's timer and each mark's life, which are
// aged by dt.
constexpr f32 WATCHER_SECONDS = 3.0f;
constexpr f32 SHATTER_NOTICE_SECONDS = 3.5f;
constexpr f32 SUMMON_FAILURE_SECONDS = 3.0f;
constexpr u8 EFFECT_RING_FRAMES = 10;
constexpr Colour SUMMON_RING = 0xFF82FF5Au;
constexpr Colour TRAP_RING = 0xFFD2C8C8u;
constexpr Colour WATCHER_RING = 0xFFFFBE50u;
// Index of the one status effect that gets no effect ring in apply_effect.
constexpr u8 KNOCKBACK = static_cast<u8>(StatusEffect::Knockback);
// Zone kind that also blocks the map tile under the zone's centre.
constexpr u8 THORN_WALL = static_cast<u8>(GroundZoneKind::ThornWall);

// The cue of each status effect as it lands on the local player, by StatusEffect index.
constexpr std::array<std::string_view, 11> EFFECT_CUES = {"J1", "J1", "J2", "J6", "J6", "J4", "J3", "", "", "", "M12"};

// A server radius as a number the drawers can loop over: NaN and negatives
// give 0, anything past the cap gives the cap.
f32 held_radius(f32 radius)
{
    // Written as a negated comparison so NaN fails it too: -3 and NaN give 0, 1000 gives 640.
    if (!(radius > 0.0f))
        return 0.0f;
    return std::min(radius, MAX_EFFECT_RADIUS);
}

// The wind-up maps, keyed by server ids, hold at most MAX_EFFECT_ENTRIES keys;
// a new key beyond that is dropped (an existing one is always updated). A
// flood of them is counted into one line a second rather than a line each.
void set_windup(DungeonRun& run, std::unordered_map<u32, f32>& map, u32 id, f32 ticks, std::string_view what)
{
    // A known id passes even when the map is full, so a repeated wind-up only refreshes its ticks
    // and never counts toward the cap.
    if (map.size() >= MAX_EFFECT_ENTRIES && !map.contains(id)) {
        run.world.dropped_windups.note(
            "[client] " + std::string(what) + " for id " + std::to_string(id) + " dropped: too many at once",
            run_now(run));
        return;
    }
    map[id] = ticks;
}

void push_flash_ring(DungeonRun& run, f32 x, f32 y, f32 radius, Colour colour)
{
    // The fourth field is the ring's starting life; flash rings share the MAX_EFFECT_ENTRIES cap
    // of push_capped.
    push_capped(run.world.flash_rings, FlashRing{x, y, radius, 15.0f, colour});
}

void apply_effect(DungeonRun& run, const server_messages::EffectApplied& applied)
{
    // Status effects on other players are ignored entirely: no cue, no record, no ring.
    if (applied.player_id != run.link.player_id)
        return;
    const u8 effect = static_cast<u8>(applied.effect);
    // Checked before anything changes, so an unknown effect leaves the local effects, rings and
    // controls as they were.
    if (effect >= EFFECT_CUES.size()) {
        log_line("[client] unknown status effect " + std::to_string(effect) + " ignored");
        return;
    }
    // Indices with an empty cue string still get the record and ring, only without a sound.
    if (!EFFECT_CUES[effect].empty())
        play_run_cue(run.sounds, EFFECT_CUES[effect]);
    const f32 ticks = static_cast<f32>(applied.duration_ticks);
    const auto found = std::find_if(run.local_effects.begin(), run.local_effects.end(),
                                    [effect](const LocalEffect& entry) { return entry.kind == effect; });
    // A repeated effect restarts rather than stacks: remaining and total are both reset to the new
    // duration, so local_effects holds at most one entry per kind.
    if (found != run.local_effects.end()) {
        found->remaining = ticks;
        found->total = applied.duration_ticks;
    } else {
        run.local_effects.push_back(LocalEffect{ticks, effect, applied.duration_ticks});
    }
    if (effect != KNOCKBACK) {
        // Any earlier ring of the same effect is removed first, so each effect shows at most one
        // ring, restarted at EFFECT_RING_FRAMES.
        std::erase_if(run.world.effect_rings, [effect](const EffectRing& ring) { return ring.effect == effect; });
        push_capped(run.world.effect_rings, EffectRing{effect, EFFECT_RING_FRAMES});
    }
    if (effect == SONGSTRUCK_EFFECT) {
        run.controls_scrambled = true;
        // The duration picks the permutation, always 1 to 3: 40 ticks gives 40 % 3 + 1 = 2.
        run.scramble_permutation = static_cast<u8>(applied.duration_ticks % 3 + 1);
    }
}

void clear_effect(DungeonRun& run, const server_messages::EffectCleared& cleared)
{
    if (cleared.player_id != run.link.player_id)
        return;
    const u8 effect = static_cast<u8>(cleared.effect);
    // No range check is needed here: an unknown kind simply matches no entry.
    std::erase_if(run.local_effects, [effect](const LocalEffect& entry) { return entry.kind == effect; });
}

void show_enemy_heal(DungeonRun& run, const server_messages::EnemyHealed& healed)
{
    std::optional<WorldPoint> at;
    // The latest snapshot's position is preferred; the display position is the fallback, and with
    // neither the heal shows no number.
    if (run.link.latest_snapshot) {
        const auto& enemies = run.link.latest_snapshot->enemies;
        const auto enemy = std::find_if(enemies.begin(), enemies.end(),
                                        [&](const EnemyState& state) { return state.id == healed.enemy_id; });
        if (enemy != enemies.end())
            at = WorldPoint{enemy->x, enemy->y};
    }
    if (!at)
        if (const auto shown = run.world.enemy_display_positions.find(healed.enemy_id);
            shown != run.world.enemy_display_positions.end())
            at = shown->second;
    if (at)
        push_capped(run.world.floating_texts, FloatingText{.x = at->x + 8.0f, .y = at->y, .value = healed.amount, .heal = true});
}

// Unblocks a thorn wall's tile unless another standing thorn wall holds the same tile.
void drop_thorn_wall(DungeonRun& run, u32 zone_id)
{
    const auto wall = run.world.thorn_wall_tiles.find(zone_id);
    if (wall == run.world.thorn_wall_tiles.end())
        return;
    const MapCellPos tile = wall->second;
    // The wall is erased before the search so that it cannot find itself; a tile shared by two
    // walls stays blocked until the last one goes.
    run.world.thorn_wall_tiles.erase(wall);
    const bool still_held = std::any_of(run.world.thorn_wall_tiles.begin(), run.world.thorn_wall_tiles.end(),
                                        [&](const auto& other) { return other.second == tile; });
    if (!still_held)
        run.world.blocked_tiles.erase(tile);
}

void remove_zone(DungeonRun& run, u32 zone_id)
{
    std::erase_if(run.world.zones, [zone_id](const GroundZone& zone) { return zone.zone_id == zone_id; });
}

void create_zone(DungeonRun& run, const server_messages::ZoneCreated& created)
{
    const u8 kind = static_cast<u8>(created.kind);
    if (kind >= enum_count<GroundZoneKind>()) {
        log_line("[client] unknown ground zone kind " + std::to_string(kind) + " ignored");
        return;
    }
    // A zone created again under its id replaces the old one, wall and all.
    remove_zone(run, created.zone_id);
    drop_thorn_wall(run, created.zone_id);
    if (run.world.zones.size() >= MAX_EFFECT_ENTRIES) {
        // The oldest zone gives way, and with it its wall.
        drop_thorn_wall(run, run.world.zones.front().zone_id);
        run.world.zones.erase(run.world.zones.begin());
    }
    run.world.zones.push_back(GroundZone{created.zone_id, created.x, created.y, held_radius(created.radius), kind});
    if (kind != THORN_WALL)
        return;
    // World pixels divided by 16 give the tile; a wall re-created on the same tile is unblocked by
    // drop_thorn_wall above, then blocked again here.
    const MapCellPos tile{saturating_cast<u16>(created.x / 16.0f), saturating_cast<u16>(created.y / 16.0f)};
    run.world.blocked_tiles.insert(tile);
    run.world.thorn_wall_tiles[created.zone_id] = tile;
}

void expire_zone(DungeonRun& run, u32 zone_id)
{
    remove_zone(run, zone_id);
    drop_thorn_wall(run, zone_id);
}

void spring_trap(DungeonRun& run, const server_messages::TrapSprung& trap)
{
    // A disguised trap leaves a sprung-trap record carrying its disguise; a plain one only a puff.
    // Both get the same flash ring.
    if (trap.disguise)
        push_capped(run.world.sprung_traps, SprungTrap{trap.x, trap.y, 1, *trap.disguise, 14.0f});
    else
        push_capped(run.world.trap_puffs, TrapPuff{trap.x, trap.y, 12.0f});
    push_flash_ring(run, trap.x, trap.y, 14.0f, TRAP_RING);
}

void telegraph(DungeonRun& run, const server_messages::AreaTelegraph& area)
{
    // The drawers divide by the total to show how far the warning has run:
    // a telegraph of 0 ticks counts as 1 there (it expires in the same frame anyway).
    const f32 ticks = static_cast<f32>(area.ticks);
    // Example: 0 ticks stores remaining 0 and total 1, so tick_pending_effects turns it into a
    // strike on the next upkeep.
    push_capped(run.world.telegraphs, Telegraph{area.x, area.y, held_radius(area.radius), ticks, std::max(ticks, 1.0f)});
}

bool charged_tome(const Item& item) { return item.slot == ItemKind::Tome && item.charges.has_value(); }

void orb_charge_result(DungeonRun& run, const server_messages::OrbChargeResult& result)
{
    if (result.shattered) {
        play_run_cue(run.sounds, "G26");
        // On shattering every equipped tome with charges is removed, not only the first.
        std::erase_if(run.equipped, charged_tome);
        run.hud.notice.text = "CLOUDED CRYSTAL BALL SHATTERED";
        run.hud.notice.timer = SHATTER_NOTICE_SECONDS;
        return;
    }
    const auto tome = std::find_if(run.equipped.begin(), run.equipped.end(), charged_tome);
    // Only the first charged tome in equipped order takes the new count.
    if (tome != run.equipped.end())
        tome->charges->first = result.remaining;
}

void watcher_tripped(DungeonRun& run, const server_messages::WatcherTripped& tripped)
{
    if (tripped.own) {
        run.hud.watcher.text = "WATCHER TRIPPED";
        run.hud.watcher.timer = WATCHER_SECONDS;
        // Only the local player's own trip shows the HUD text and leaves a mark; every trip
        // flashes a ring.
        push_capped(run.world.watcher_marks, WatcherMark{tripped.x, tripped.y, WATCHER_SECONDS});
    }
    push_flash_ring(run, tripped.x, tripped.y, 20.0f, WATCHER_RING);
}

// The cores the summoning took come out of the AETHER CORE stacks in bag order.
void take_cores(std::vector<Item>& bag, u32 cores)
{
    u32 owed = cores;
    for (Item& item : bag) {
        if (owed == 0)
            break;
        if (item.slot != ItemKind::AetherCore)
            continue;
        // Example: 5 cores owed against stacks of 3 and 4 take 3 and then 2, leaving 0 and 2; the
        // emptied stack is erased below. Cores beyond the stacks' total are left owing.
        const u32 taken = std::min(owed, item.amount);
        item.amount -= taken;
        owed -= taken;
    }
    std::erase_if(bag, [](const Item& item) { return item.slot == ItemKind::AetherCore && item.amount == 0; });
}

void summon_result(DungeonRun& run, const server_messages::SummonResult& result)
{
    if (result.ok) {
        take_cores(run.bag, result.cores);
        // On failure the panel stays open and the bag is unchanged; only the reason is shown for
        // SUMMON_FAILURE_SECONDS.
        run.panels.summon_panel_open = false;
        return;
    }
    play_run_cue(run.sounds, "A4");
    run.hud.summon_failure.text = result.reason;
    run.hud.summon_failure.timer = SUMMON_FAILURE_SECONDS;
}

void summon_countdown(DungeonRun& run, u32 ticks_left)
{
    // A countdown of 0 ends it at once and plays the cue; age_summoning running out on its own
    // does not play it.
    if (ticks_left == 0) {
        run.hud.summon_countdown.reset();
        play_run_cue(run.sounds, "M18");
        return;
    }
    // Ticks become seconds here, since age_summoning counts the countdown down by dt.
    run.hud.summon_countdown = static_cast<f32>(ticks_left) / TICKS_PER_SECOND;
}

} // namespace

void apply_combat_message(DungeonRun& run, const ServerMessage& message)
{
    if (const auto* impact = message.get_if<M::SpellImpact>()) {
        // Each impact starts with its two trailing fields at 0 and adds a cue.
        push_capped(run.world.spell_impacts, SpellImpact{impact->x, impact->y, 0, 0});
        play_run_cue(run.sounds, "E10");
    } else if (const auto* applied = message.get_if<M::EffectApplied>()) {
        apply_effect(run, *applied);
    } else if (const auto* cleared = message.get_if<M::EffectCleared>()) {
        clear_effect(run, *cleared);
    } else if (const auto* healed = message.get_if<M::EnemyHealed>()) {
        show_enemy_heal(run, *healed);
    } else if (const auto* created = message.get_if<M::ZoneCreated>()) {
        create_zone(run, *created);
    } else if (const auto* expired = message.get_if<M::ZoneExpired>()) {
        expire_zone(run, expired->zone_id);
    } else if (const auto* windup = message.get_if<M::EnemyBeamWindup>()) {
        set_windup(run, run.world.beam_windups, windup->enemy_id, static_cast<f32>(windup->duration_ticks),
                   "beam wind-up");
    } else if (const auto* beam = message.get_if<M::EnemyBeam>()) {
        push_capped(run.world.beams, Beam{beam->x0, beam->y0, beam->x1, beam->y1, 6.0f});
    } else if (const auto* roar = message.get_if<M::BossRoar>()) {
        // Each roar restarts the tint at full strength instead of adding to what is left.
        run.hud.roar_tint = ROAR_TINT_TICKS;
        push_capped(run.world.roar_rings, RoarRing{roar->x, roar->y, held_radius(roar->radius), 18.0f});
    } else if (const auto* summon = message.get_if<M::BossSummon>()) {
        for (const auto& [x, y] : summon->spawns)
            push_flash_ring(run, x, y, 18.0f, SUMMON_RING);
    } else if (const auto* trap = message.get_if<M::TrapSprung>()) {
        spring_trap(run, *trap);
    } else if (const auto* area = message.get_if<M::AreaTelegraph>()) {
        telegraph(run, *area);
    } else if (const auto* cast = message.get_if<M::CastWindup>()) {
        set_windup(run, run.world.cast_windups, cast->player_id, static_cast<f32>(cast->ticks), "cast wind-up");
    } else if (const auto* orb = message.get_if<M::OrbChargeResult>()) {
        orb_charge_result(run, *orb);
    } else if (const auto* tripped = message.get_if<M::WatcherTripped>()) {
        watcher_tripped(run, *tripped);
    } else if (const auto* circle = message.get_if<M::SummonCircle>()) {
        run.world.summon_circle = MapCellPos{circle->x, circle->y};
        // The fed flag decides whether age_summoning lets the circle's glow fade.
        run.world.summon_circle_used = circle->fed ? 1 : 0;
    } else if (const auto* result = message.get_if<M::SummonResult>()) {
        summon_result(run, *result);
    } else if (const auto* countdown = message.get_if<M::SummonCountdown>()) {
        // Any message kind not matched above falls through and is ignored.
        summon_countdown(run, countdown->ticks_left);
    }
}

} // namespace morva
