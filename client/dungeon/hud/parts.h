// The run HUD's elements, each drawn on its own by the overlay pass in
// run_hud.cpp; split out so that tests can draw one element at a time.
#pragma once

#include "client/core/clock.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"
#include "client/render/icons/atlas.h"
#include "client/render/screen_rect.h"
#include "client/render/text.h"

#include <optional>

namespace morva {

// What every element reads besides the run: the icon atlas (null without
// one: every icon falls back), the run's time and the main loop's frame count.
struct HudContext {
    const IconAtlas* atlas = nullptr;
    Nanoseconds now{0};
    u32 fps = 0;
};

// True when the atlas is loaded and has the key.
bool atlas_has(const IconAtlas* atlas, std::string_view key);

// The character's name's row, the health bar under it (top left), and the
// left edge of the TEAM panel (top right).
inline constexpr i32 NAME_TOP = 14;
inline constexpr i32 HEALTH_BAR_LEFT = 24;
inline constexpr i32 HEALTH_BAR_TOP = 24;
inline constexpr i32 HEALTH_BAR_WIDTH = 160;
inline constexpr i32 HEALTH_BAR_HEIGHT = 20;
inline constexpr i32 TEAM_PANEL_LEFT = SCREEN_WIDTH - 142;

// The character's name, the health bar and its text (top left).
void draw_name_and_health(Framebuffer& framebuffer, const EntityState& local, std::string_view name);

// The buff, ability, stun, bleed and status-effect cells under the health bar.
void draw_status_row(Framebuffer& framebuffer, const DungeonRun& run, const EntityState& local,
                     const IconAtlas* atlas);

// The cells and the timers of the status row; none without a cell or
// without the local player.
std::optional<ScreenRect> status_row_box(const DungeonRun& run, const EntityState* local);

// The allies' names, classes and health (top right); nothing without allies.
void draw_team_panel(Framebuffer& framebuffer, const DungeonRun& run);
std::optional<ScreenRect> team_panel_box(const DungeonRun& run);

// The portal's countdown at the top centre, lowered under the shutdown banner.
void draw_portal_countdown(Framebuffer& framebuffer, const DungeonRun& run);
// Its text, shadow and underline; none while no portal is known.
std::optional<ScreenRect> portal_countdown_box(const DungeonRun& run);

// The same label as a small corner tag over the crucible panel.
void draw_crucible_corner_label(Framebuffer& framebuffer, const DungeonRun& run);

// The five action slots with their sweeps, the heavy charge, the stamina ring
// and, for a Warrior, the combo pips. `local` is null without a snapshot.
// The action bar's top row; its cells are HUD_CELL pixels high.
inline constexpr i32 ACTION_BAR_TOP = SCREEN_HEIGHT - 56;

void draw_action_bar(Framebuffer& framebuffer, const DungeonRun& run, const EntityState* local,
                     const HudContext& context);

// The three quick slots while the picker is open, or the one just used.
void draw_quick_slots(Framebuffer& framebuffer, const DungeonRun& run, const EntityState* local,
                      const IconAtlas* atlas);

// Round trip, last correction and frame rate (bottom right).
void draw_diagnostics(Framebuffer& framebuffer, const DungeonRun& run, u32 fps);

// A coordinate moved by an offset, held to the i32 range (a point far off the
// screen stays far off it).
i32 hud_offset(i32 value, i64 offset);

// A text over its shadow, the same text one pixel right and down.
void draw_shadowed_text(Framebuffer& framebuffer, i32 x, i32 y, std::string_view text, TextStyle style,
                        Colour shadow, Colour colour);

// A diamond of radius 2 (rows of 1, 3, 5, 3 and 1 pixels) around (x, y).
void draw_hud_diamond(Framebuffer& framebuffer, i32 x, i32 y, Colour colour);

// An eight-pointed star of radius 3 around (x, y) in the colour.
void draw_hud_star(Framebuffer& framebuffer, i32 x, i32 y, Colour colour);


} // namespace morva
