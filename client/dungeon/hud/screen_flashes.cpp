// Whole-screen flashes and tints.
#include "client/dungeon/hud/screen_flashes.h"

#include "client/panels/panel_draw.h"
#include "client/render/rect.h"
#include "client/tiles/lights.h"
#include "model/numeric.h"

#include <algorithm>

namespace morva {
namespace {


// The alpha of a share held to 0..1 of a peak, truncated.
u8 share_of(f32 share, f32 peak)
{
    // A share that is NaN or not positive gives 0, and a share above 1 gives the full peak. The
    // product is truncated: 0.5 of 200 is 100.
    const f32 held = share > 0.0f ? std::min(share, 1.0f) : 0.0f;
    return static_cast<u8>(std::clamp(saturating_cast<i32>(held * peak), 0, 255));
}

} // namespace

void draw_screenshot_flash(Framebuffer& framebuffer, const RunHudState& hud)
{
    if (!(hud.screenshot_flash > 0.0f))
        return;
    // Fades over 0.4 s from grey 200. With 0.2 s left the share is 0.5, so grey is 100.
    // Multiplying by 0x010101 copies that byte into red, green and blue.
    const u32 grey = share_of(hud.screenshot_flash / 0.4f, 200.0f);
    const Colour colour = 0xFF000000u + grey * 0x010101u;
    // Four 6-pixel strips: top, bottom, left and right.
    panel_fill(framebuffer, 0, 0, SCREEN_WIDTH, 6, colour);
    panel_fill(framebuffer, 0, SCREEN_HEIGHT - 6, SCREEN_WIDTH, 6, colour);
    panel_fill(framebuffer, 0, 0, 6, SCREEN_HEIGHT, colour);
    panel_fill(framebuffer, SCREEN_WIDTH - 6, 0, 6, SCREEN_HEIGHT, colour);
}

void draw_hurt_flash(Framebuffer& framebuffer, const RunHudState& hud)
{
    if (hud.hurt_flash > 0.0f)
        draw_low_health_border(framebuffer, hud.hurt_flash);
}

void draw_roar_tint(Framebuffer& framebuffer, const RunHudState& hud)
{
    if (hud.roar_tint > 0.0f)
        blend_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0x005A1478, share_of(hud.roar_tint / 15.0f, 110.0f));
}

// Shifted by one second: at 1.5 s after death the share is 0.5, so the alpha is 127.
u8 death_fade_alpha(f32 death_elapsed) { return share_of(death_elapsed - 1.0f, 255.0f); }

void draw_revive_flash_and_death_fade(Framebuffer& framebuffer, const DungeonRun& run)
{
    // The flash's share is not held to 1 before its peak: 1.2 s of flash is 90.
    if (run.hud.revive_flash > 0.0f)
        blend_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0x00EBDC3C,
                   static_cast<u8>(std::clamp(saturating_cast<i32>(run.hud.revive_flash / 1.2f * 90.0f), 0, 255)));
    // The black fade only starts once a death reason is set.
    if (!run.death_reason)
        return;
    // A zero alpha skips the full-screen blend.
    if (const u8 alpha = death_fade_alpha(run.death_elapsed); alpha > 0)
        blend_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0x00000000, alpha);
}

} // namespace morva
