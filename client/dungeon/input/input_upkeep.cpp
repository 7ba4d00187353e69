// The input's timers and animation, and the spawn menu's place in the frame.
#include "client/dungeon/input/input_upkeep.h"

#include "client/dungeon/local_updates.h"
#include "client/dungeon/panels/spawn_menu.h"
#include "client/panels/social/quick_chat.h"

#include <algorithm>

namespace morva {

namespace {

} // namespace

// The local swing is stepped by the same advance_swing used for remote swings: its frame and time
// are copied into a RemoteSwing, advanced, and both written back.
void advance_input_animations(DungeonRun& run, f32 dt)
{
    count_down(run.input.aim_timer, dt);
    RemoteSwing local{run.input.attack_anim_frame, run.input.attack_anim_time};
    advance_swing(local, dt);
    run.input.attack_anim_frame = local.frame;
    run.input.attack_anim_time = local.time;
}

void count_down_input_timers(DungeonRun& run, f32 dt)
{
    count_down(run.input.quick_use_cooldown, dt);
    count_down(run.input.unarmed_swing, dt);
    count_down(run.hud.screenshot_flash, dt);
    count_down_quick_chat(run.panels.quick_chat_cooldown, dt);
    // The highlight is dropped once its seconds are no longer above zero; the negated test also
    // drops it when the value is NaN.
    if (run.hud.quick_slot_flash) {
        count_down(run.hud.quick_slot_flash->second, dt);
        if (!(run.hud.quick_slot_flash->second > 0.0f))
            run.hud.quick_slot_flash.reset();
    }
    for (auto& [tile, seconds] : run.world.breakable_shakes)
        count_down(seconds, dt);
    // After counting down, every shake not above zero (NaN included) is erased, so the map holds
    // only shakes still running.
    std::erase_if(run.world.breakable_shakes, [](const auto& entry) { return !(entry.second > 0.0f); });
}

} // namespace morva
