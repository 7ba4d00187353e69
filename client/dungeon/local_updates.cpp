// The run frame's local step: prediction and the run's own timers, the ageing
// of what the snapshots and messages left for display, and the extraction hold.
#include "client/dungeon/local_updates.h"

#include "client/dungeon/messages/combat_upkeep.h"
#include "client/dungeon/focus.h"
#include "client/dungeon/hooks.h"
#include "client/dungeon/input/input_upkeep.h"
#include "client/dungeon/link/sockets.h"
#include "client/dungeon/panels/crucible_panel.h"
#include "client/dungeon/panels/local_panels.h"
#include "client/dungeon/link/snapshot_intake.h"

#include <algorithm>
#include <numbers>

namespace morva {
namespace {

// A dying enemy stops toppling once it lies flat at this angle.
constexpr f32 QUARTER_TURN = std::numbers::pi_v<f32> / 2.0f;
// With max_health 100, health 24 plays the loop, while health 25 (or 0, dead) stops it.
constexpr f32 LOW_HEALTH_FRACTION = 0.25f;
constexpr f32 FOOD_HEAL_INTERVAL = 1.0f;
constexpr u32 FOOD_HEAL_NUMBER = 2;
// The portal's square is 64 pixels on a side (four 16-pixel tiles), measured from its tile's
// top-left corner.
constexpr f32 PORTAL_AREA = 64.0f;
// The lid's opening animation runs this long before the chest's contents are asked for.
constexpr f32 CHEST_LID_SECONDS = 0.32f;


} // namespace

// A swing steps through frames 0, 1 and 2 and then returns to idle. Only one frame advances per
// call; the leftover time is kept. For example, time 0.9·S plus dt 0.3·S gives time 0.2·S and the
// next frame.
void advance_swing(RemoteSwing& swing, f32 dt)
{
    if (swing.frame < 0)
        return;
    swing.time += dt;
    if (swing.time >= SWING_FRAME_SECONDS) {
        swing.time -= SWING_FRAME_SECONDS;
        swing.frame = swing.frame >= 2 ? -1 : swing.frame + 1;
    }
}

namespace {

// Null before the first snapshot or when the latest snapshot lacks this player.
const EntityState* local_player(const DungeonRun& run)
{
    return run.link.latest_snapshot ? find_snapshot_player(*run.link.latest_snapshot, run.link.player_id) : nullptr;
}

// Runs every frame, so play or stop is asked for every frame; any repeat handling lies with the
// sound outlet.
void keep_low_health_loop(const DungeonRun& run)
{
    const EntityState* local = local_player(run);
    const bool low = local && local->health > 0.0f && local->health < LOW_HEALTH_FRACTION * local->max_health;
    const auto& loop = low ? run.sounds.play_named_loop : run.sounds.stop_named_loop;
    if (loop)
        loop("E15");
}

// The cue plays only on the frame that nearness turns on. in_portal_area still holds the previous
// frame's value here, because run_upkeep updates extraction later.
void play_portal_cue(DungeonRun& run)
{
    bool near = false;
    if (run.in_portal_area && run.world.portal_tile) {
        const f32 dx = run.x + 16.0f - (static_cast<f32>(run.world.portal_tile->first) + 1.0f) * 16.0f;
        const f32 dy = run.y + 16.0f - (static_cast<f32>(run.world.portal_tile->second) + 1.0f) * 16.0f;
        near = dx * dx + dy * dy <= CUE_RANGE_SQUARED;
    }
    if (near && !run.near_portal)
        play_run_cue(run.sounds, "C5");
    run.near_portal = near;
}

// The distance is measured to the point two tiles in from the circle's tile, and only while the
// circle is unused.
void play_circle_cue(DungeonRun& run)
{
    bool near = false;
    if (run.world.summon_circle && run.world.summon_circle_used == 0) {
        const f32 dx = run.x + 16.0f - (static_cast<f32>(run.world.summon_circle->first) + 2.0f) * 16.0f;
        const f32 dy = run.y + 16.0f - (static_cast<f32>(run.world.summon_circle->second) + 2.0f) * 16.0f;
        near = dx * dx + dy * dy <= CUE_RANGE_SQUARED;
    }
    if (near && !run.near_circle)
        play_run_cue(run.sounds, "M16");
    run.near_circle = near;
}

// Lids that finished opening ask the server for what the chest holds. A lid
// only opens while the player can watch it: under a full-screen picture it
// waits, and so does its request.
void open_chest_lids(DungeonRun& run, f32 dt)
{
    if (!world_in_view(run))
        return;
    for (auto it = run.world.chest_open_timers.begin(); it != run.world.chest_open_timers.end();) {
        it->second += dt;
        if (it->second >= CHEST_LID_SECONDS) {
            // The request is sent and the timer is dropped either way, so a lid asks only once,
            // even when there is no game stream.
            send_run_message(run.link.game_stream, ClientMessage::LootChest{it->first.first, it->first.second});
            it = run.world.chest_open_timers.erase(it);
        } else {
            ++it;
        }
    }
}

// Lives are counted in server ticks, and dt in seconds is scaled by TICKS_PER_SECOND. The negated
// test also removes NaN lives.
template <class T, class Life>
void age_ticks(std::vector<T>& list, Life life, f32 dt)
{
    for (T& entry : list)
        entry.*life -= TICKS_PER_SECOND * dt;
    std::erase_if(list, [&](const T& entry) { return !(entry.*life > 0.0f); });
}

void age_local_effects(DungeonRun& run, f32 dt)
{
    for (LocalEffect& effect : run.local_effects)
        effect.remaining = std::max(effect.remaining - TICKS_PER_SECOND * dt, 0.0f);
    std::erase_if(run.local_effects, [](const LocalEffect& effect) { return !(effect.remaining > 0.0f); });
}

bool portal_blocked(const DungeonRun& run)
{
    return std::any_of(run.local_effects.begin(), run.local_effects.end(), [](const LocalEffect& effect) {
        return effect.kind == PORTAL_BLOCK_EFFECT && effect.remaining > 0.0f;
    });
}

// The feet box (x+8..x+24, y+10..y+26) must overlap the square strictly, so an edge that only
// touches does not count. It requires portal_tile to be set.
bool feet_in_portal(const DungeonRun& run)
{
    const f32 left = static_cast<f32>(run.world.portal_tile->first) * 16.0f;
    const f32 top = static_cast<f32>(run.world.portal_tile->second) * 16.0f;
    return run.x + 8.0f < left + PORTAL_AREA && run.x + 24.0f > left && run.y + 10.0f < top + PORTAL_AREA &&
           run.y + 26.0f > top;
}

void update_extraction(DungeonRun& run, f32 dt)
{
    // The && chain short-circuits, so feet_in_portal never reads an empty portal_tile.
    const bool open = run.portal_opens_in_ticks == 0 && run.world.portal_tile;
    run.in_portal_area = open && !portal_blocked(run) && feet_in_portal(run);
    if (!run.in_portal_area) {
        run.input.extract_hold = 0.0f;
    } else if (run.input.select_held && world_in_view(run)) {
        // The ring fills only while it can be seen.
        run.input.extract_hold += dt;
        if (run.input.extract_hold >= EXTRACTION_HOLD_SECONDS) {
            // One request per press: Select must go down again for another.
            run.input.select_held = false;
            run.input.extract_hold = 0.0f;
            send_run_message(run.link.game_stream, ClientMessage::RequestExtraction{run.link.player_id});
        }
    }
    // The glow moves 1 per second within 0..1, which speeds the phase from 8 up to 16 per second.
    run.world.portal_glow = run.in_portal_area ? std::min(run.world.portal_glow + dt, 1.0f) : std::max(run.world.portal_glow - dt, 0.0f);
    run.world.portal_phase += dt * (8.0f + 8.0f * run.world.portal_glow);
}

void age_floating_texts(DungeonRun& run, f32 dt)
{
    for (FloatingText& text : run.world.floating_texts) {
        text.x += text.vx * dt;
        text.y += text.vy * dt;
        text.age += dt;
    }
    std::erase_if(run.world.floating_texts, [](const FloatingText& text) { return !(text.age < FLOATING_TEXT_LIFE); });
}

// The stages run one after another: toppling at pi rad/s reaches the quarter turn in 0.5 s while
// sliding, settling takes 0.5 s, and fading takes 0.5 s. An enemy is removed only after all three.
void age_dying_enemies(DungeonRun& run, f32 dt)
{
    for (DyingEnemy& dying : run.world.dying_enemies) {
        if (dying.angle < QUARTER_TURN) {
            dying.angle = std::min(dying.angle + std::numbers::pi_v<f32> * dt, QUARTER_TURN);
            dying.x += dying.vx * dt;
            dying.y += dying.vy * dt;
        } else if (dying.settle < 1.0f) {
            dying.settle = std::min(dying.settle + 2.0f * dt, 1.0f);
        } else {
            dying.opacity = std::max(dying.opacity - 2.0f * dt, 0.0f);
        }
    }
    std::erase_if(run.world.dying_enemies, [](const DyingEnemy& dying) {
        return dying.angle >= QUARTER_TURN && dying.settle >= 1.0f && dying.opacity <= 0.0f;
    });
}

// The timer starts at 0, so the first heal number shows at once and then once a second. Adding the
// interval, rather than setting it, keeps that cadence. These numbers are display only.
void tick_food(DungeonRun& run, f32 dt)
{
    const EntityState* local = local_player(run);
    if (!local || local->food_cooldown == 0) {
        run.food_tick_timer = 0.0f;
        return;
    }
    run.food_tick_timer -= dt;
    if (run.food_tick_timer <= 0.0f) {
        push_capped(run.world.floating_texts,
                    FloatingText{.x = run.x + 16.0f, .y = run.y, .value = FOOD_HEAL_NUMBER, .heal = true});
        run.food_tick_timer += FOOD_HEAL_INTERVAL;
    }
}

// When the channel ends, the cooldown starts. A soul-bound Tome reveals the portal locally with no
// request; otherwise the spend is sent to the server.
void finish_orb_channel(DungeonRun& run, f32 dt)
{
    // The channel's bar must be readable while it runs: hidden, it waits.
    if (!(run.input.orb_channel > 0.0f) || !world_in_view(run))
        return;
    run.input.orb_channel -= dt;
    if (run.input.orb_channel > 0.0f)
        return;
    run.input.orb_channel = 0.0f;
    run.input.orb_cooldown = ORB_COOLDOWN_SECONDS;
    const bool bound_tome = std::any_of(run.equipped.begin(), run.equipped.end(), [](const Item& item) {
        return item.slot == ItemKind::Tome && item.soul_bound;
    });
    if (bound_tome) {
        run.portal_revealed = true;
        return;
    }
    run.input.orb_spent_timer = ORB_SPENT_SECONDS;
    send_run_message(run.link.game_stream, ClientMessage::SpendOrbCharge{});
}

} // namespace

// Runs before the frame's presses are handled, unlike run_upkeep.
void run_upkeep_start(DungeonRun& run, f32 dt)
{
    for (auto& [id, swing] : run.world.remote_swings)
        advance_swing(swing, dt);
    advance_input_animations(run, dt);
    open_chest_lids(run, dt);
    // The crucible panel's notice ages before the frame's presses, so one that
    // a press of this frame shows keeps its full time.
    if (run.panels.crucible_panel)
        tick_crucible_notice(*run.panels.crucible_panel, dt);
}

// The order matters: the cues read the previous frame's in_portal_area, and finish_orb_channel
// runs after the orb_cooldown countdown, so a cooldown set this frame keeps its full length.
void run_upkeep(DungeonRun& run, f32 dt)
{
    run.world.anim_clock += dt;
    keep_low_health_loop(run);
    play_circle_cue(run);
    play_portal_cue(run);
    age_ticks(run.world.blink_trails, &BlinkTrail::life, dt);
    age_ticks(run.world.flash_rings, &FlashRing::life, dt);
    age_local_effects(run, dt);
    age_combat_records(run, dt);
    // stun_flash counts in ticks, while the other HUD timers below count in seconds.
    count_down(run.hud.stun_flash, TICKS_PER_SECOND * dt);
    update_extraction(run, dt);
    age_floating_texts(run, dt);
    age_dying_enemies(run, dt);
    tick_food(run, dt);
    count_down(run.hud.hurt_flash, dt);
    count_down(run.hud.bag_full_timer, dt);
    count_down(run.hud.objectives_banner, dt);
    count_down(run.input.orb_cooldown, dt);
    count_down(run.input.orb_spent_timer, dt);
    finish_orb_channel(run, dt);
    count_down_input_timers(run, dt);
    age_chat_bubbles(run.world.chat_bubbles, dt);
}

// Prediction moves the player before upkeep, so the extraction check uses this frame's position;
// the panels' result becomes the frame's step.
RunStep update_local_run(DungeonRun& run, const DungeonAssets&, Framebuffer& framebuffer, const RunFrame& frame)
{
    predict_local_movement(run, frame);
    run_upkeep(run, frame.dt);
    return run_local_panels(run, framebuffer, frame);
}

} // namespace morva
