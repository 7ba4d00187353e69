// Whole-screen flashes and tints over the run: the screenshot frame, the hit
// flash, the boss roar, the revive flash and the fade to black after death.
#pragma once

#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// A grey 6-pixel frame that fades out after a screenshot.
void draw_screenshot_flash(Framebuffer& framebuffer, const RunHudState& hud);

// The red corner brackets after a hit.
void draw_hurt_flash(Framebuffer& framebuffer, const RunHudState& hud);

// The purple tint of a boss roar.
void draw_roar_tint(Framebuffer& framebuffer, const RunHudState& hud);

// The gold wash of a revive; then, once the player has died, the fade to black
// between 1.0 s and 2.0 s after the death.
void draw_revive_flash_and_death_fade(Framebuffer& framebuffer, const DungeonRun& run);

// The death fade's opacity at a time after the death: 0 up to 1.0 s, then
// rising to 255 at 2.0 s.
u8 death_fade_alpha(f32 death_elapsed);

} // namespace morva
