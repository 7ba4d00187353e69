// The run frame's prologue.
#include "client/dungeon/prologue.h"

#include "client/dungeon/messages/combat_upkeep.h"

#include <algorithm>
#include <cmath>

namespace morva {

void watch_position_jump(DungeonRun& run)
{
    // The watch runs only while frames remain, and each call spends one.
    if (run.jump_watch_frames == 0)
        return;
    --run.jump_watch_frames;
    const f32 moved = std::fabs(run.x - run.jump_watch_pos.x) + std::fabs(run.y - run.jump_watch_pos.y);
    // A NaN distance counts as no jump: nothing to spark at.
    if (!(moved > JUMP_WATCH_DISTANCE)) {
        // A short move carries the watched point along, so each frame is compared with the last
        // one. Steps of 10 pixels never spark however far they add up.
        run.jump_watch_pos = {run.x, run.y};
        return;
    }
    // One spark at the old point and one at the new. The watch then ends, so one jump sparks once.
    push_capped(run.world.impact_particles,
                ImpactParticle{run.jump_watch_pos.x + 16.0f, run.jump_watch_pos.y + 18.0f, 1, JUMP_PARTICLE_FRAMES});
    push_capped(run.world.impact_particles, ImpactParticle{run.x + 16.0f, run.y + 18.0f, 2, JUMP_PARTICLE_FRAMES});
    run.jump_watch_frames = 0;
}

RunStep run_prologue(DungeonRun& run, f32 dt)
{
    run.clock += dt;
    if (run.hud.revive_flash > 0.0f)
        run.hud.revive_flash -= dt;
    watch_position_jump(run);
    if (run.controls_scrambled) {
        // The scramble lasts only while a Songstruck effect has time left, and it is cleared on
        // the first frame none has.
        const bool songstruck = std::any_of(run.local_effects.begin(), run.local_effects.end(), [](const LocalEffect& e) {
            return e.kind == SONGSTRUCK_EFFECT && e.remaining > 0.0f;
        });
        if (!songstruck)
            run.controls_scrambled = false;
    }
    if (run.death_reason) {
        run.death_elapsed += dt;
        // Once death_elapsed reaches DEATH_DELAY, every later frame returns Died as well.
        if (run.death_elapsed >= DEATH_DELAY)
            return DungeonOutcome{DungeonOutcome::Died{*run.death_reason, run.death_items_lost}};
    }
    return std::nullopt;
}

} // namespace morva
