// The ageing of the combat records, once a frame in the local upkeep.
#include "client/dungeon/messages/combat_upkeep.h"

#include <algorithm>

namespace morva {

namespace {

// The glow falls by dt / 1.5 each frame, so a glow of 1.0 is gone after 1.5 seconds.
constexpr f32 CIRCLE_FADE_SECONDS = 1.5f;
constexpr f32 STRIKE_RING_TICKS = 18.0f;
constexpr Colour STRIKE_RING = 0xFFFFC83Cu;
constexpr u8 STREAK_FRAMES = 10;

// The member pointer lets one loop age any list by its life field; the negated test also drops
// entries at exactly 0 or NaN.
template <class T>
void age_list(std::vector<T>& list, f32 T::*life, f32 amount)
{
    for (T& entry : list)
        entry.*life -= amount;
    std::erase_if(list, [life](const T& entry) { return !(entry.*life > 0.0f); });
}

void age_text(TimedText& text, f32 dt)
{
    // A NaN timer survives std::max, fails the test below, and is reset to 0 with its text
    // cleared.
    text.timer = std::max(text.timer - dt, 0.0f);
    if (!(text.timer > 0.0f)) {
        text.timer = 0.0f;
        text.text.reset();
    }
}

// The countdown of the summoned boss, and the circle's glow fading once it has
// been fed and no countdown runs.
void age_summoning(DungeonRun& run, f32 dt)
{
    if (run.hud.summon_countdown) {
        *run.hud.summon_countdown -= dt;
        // The fade below waits until the countdown is over.
        if (!(*run.hud.summon_countdown > 0.0f))
            run.hud.summon_countdown.reset();
    }
    if (!run.hud.summon_countdown && run.world.summon_circle_used != 0)
        run.world.circle_glow = std::max(run.world.circle_glow - dt / CIRCLE_FADE_SECONDS, 0.0f);
}

} // namespace

std::vector<ExpiredTelegraph> tick_pending_effects(std::vector<Telegraph>& telegraphs, f32 dt)
{
    std::vector<ExpiredTelegraph> expired;
    for (Telegraph& telegraph : telegraphs) {
        telegraph.ticks_left -= TICKS_PER_SECOND * dt;
        if (!(telegraph.ticks_left > 0.0f))
            expired.push_back({telegraph.x, telegraph.y, telegraph.radius});
    }
    // Expired telegraphs are collected first, so the strikes come back in list order; the erase
    // pass runs only when something expired.
    if (!expired.empty())
        std::erase_if(telegraphs, [](const Telegraph& telegraph) { return !(telegraph.ticks_left > 0.0f); });
    return expired;
}

void prune_tick_timers(std::unordered_map<u32, f32>& timers, f32 dt)
{
    for (auto& [id, ticks] : timers)
        ticks -= TICKS_PER_SECOND * dt;
    std::erase_if(timers, [](const auto& entry) { return !(entry.second > 0.0f); });
}

void age_combat_records(DungeonRun& run, f32 dt)
{
    // Tick-based lists are aged by ticks, while watcher marks and corpse ages are aged by dt in
    // seconds.
    const f32 ticks = TICKS_PER_SECOND * dt;
    age_summoning(run, dt);
    for (auto& [tile, corpse] : run.world.corpses)
        corpse.age += dt;
    age_list(run.world.beams, &Beam::life, ticks);
    age_list(run.world.roar_rings, &RoarRing::life, ticks);
    age_list(run.world.sprung_traps, &SprungTrap::life, ticks);
    age_list(run.world.trap_puffs, &TrapPuff::life, ticks);
    age_list(run.world.watcher_marks, &WatcherMark::life, dt);
    // Each telegraph that ran out this frame becomes a strike ring and a falling streak at its
    // place and radius.
    for (const ExpiredTelegraph& strike : tick_pending_effects(run.world.telegraphs, dt)) {
        push_capped(run.world.flash_rings, FlashRing{strike.x, strike.y, strike.radius, STRIKE_RING_TICKS, STRIKE_RING});
        push_capped(run.world.falling_streaks, FallingStreak{strike.x, strike.y, strike.radius, STREAK_FRAMES});
    }
    prune_tick_timers(run.world.beam_windups, dt);
    prune_tick_timers(run.world.cast_windups, dt);
    age_text(run.hud.notice, dt);
    age_text(run.hud.summon_failure, dt);
    age_text(run.hud.watcher, dt);
    run.hud.roar_tint = std::max(run.hud.roar_tint - ticks, 0.0f);
}

} // namespace morva
