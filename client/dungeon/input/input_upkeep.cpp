// The input's timers and animation, and the spawn menu's place in the frame.
#include "client/dungeon/input/input_upkeep.h"

#include "client/dungeon/local_updates.h"
#include "client/dungeon/panels/spawn_menu.h"
#include "client/panels/social/quick_chat.h"

#include <algorithm>

namespace morva {

namespace {

} // namespace

void advance_input_animations(DungeonRun& run, f32 dt)
{
    count_down(run.aim_timer, dt);
    RemoteSwing local{run.attack_anim_frame, run.attack_anim_time};
    advance_swing(local, dt);
    run.attack_anim_frame = local.frame;
    run.attack_anim_time = local.time;
}

void count_down_input_timers(DungeonRun& run, f32 dt)
{
    count_down(run.quick_use_cooldown, dt);
    count_down(run.unarmed_swing, dt);
    count_down(run.screenshot_flash, dt);
    count_down_quick_chat(run.quick_chat_cooldown, dt);
    if (run.quick_slot_flash) {
        count_down(run.quick_slot_flash->second, dt);
        if (!(run.quick_slot_flash->second > 0.0f))
            run.quick_slot_flash.reset();
    }
    for (auto& [tile, seconds] : run.breakable_shakes)
        count_down(seconds, dt);
    std::erase_if(run.breakable_shakes, [](const auto& entry) { return !(entry.second > 0.0f); });
}

} // namespace morva
