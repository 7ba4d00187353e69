// The top of the run HUD: name and health, the status row, the TEAM panel and
// the portal countdown.
#include "client/dungeon/hud/overlays.h"
#include "client/dungeon/hud/parts.h"
#include "client/dungeon/hud/rules.h"

#include "client/panels/panel_draw.h"
#include "client/render/text_box.h"
#include "client/render/icons/painted.h"
#include "client/render/rect.h"
#include "client/render/shapes.h"
#include "model/numeric.h"

#include <algorithm>
#include <limits>

namespace morva {
namespace {


// The countdown's row while the shutdown banner shows: four rows under the
// banner's one line, and still under its two.
constexpr i32 COUNTDOWN_UNDER_BANNER_Y = 38;
static_assert(COUNTDOWN_UNDER_BANNER_Y >= SHUTDOWN_BANNER_TOP + SHUTDOWN_BANNER_HEIGHT + 4);
static_assert(COUNTDOWN_UNDER_BANNER_Y >= SHUTDOWN_BANNER_TWO_LINES_TOP + SHUTDOWN_BANNER_TWO_LINES_HEIGHT + 2);

constexpr i32 STATUS_Y = 47;
constexpr i32 STATUS_CELL = 32;
constexpr i32 STATUS_STEP = 36;
constexpr Colour ICON_BACKGROUND = 0xDC201618;
constexpr Colour WHITE = 0xFFFFFFFF;
// The health text has room for seven digits on each side of the slash.
constexpr u32 HEALTH_TEXT_MAX = 9999999;

// A whole number of health for the text: truncated, negative as 0.
u32 shown_health(f32 value) { return std::min(saturating_cast<u32>(value), HEALTH_TEXT_MAX); }

// The fraction of a bar: health over its maximum held to 0..1; a maximum of 0
// or a value that is not a number gives an empty bar.
f32 health_fraction(f32 health, f32 max_health)
{
    const f32 fraction = health / max_health;
    if (!(fraction > 0.0f))
        return 0.0f;
    return std::min(fraction, 1.0f);
}

// The painted stand-ins for missing atlas art, one small shape per effect in
// the 32-pixel cell at (x, y).
enum class Glyph : u8 { Disease, Poison, Burn, Curse, Drained, Root, Slow, Stun, PortalBlock, Songstruck, Bleed };

void paint_glyph(Framebuffer& framebuffer, i32 x, i32 y, Glyph glyph, Colour colour)
{
    const i32 cx = x + 16;
    const i32 cy = y + 14;
    switch (glyph) {
    case Glyph::Disease:
        fill_circle(framebuffer, cx - 6, cy + 2, 4, colour);
        fill_circle(framebuffer, cx + 5, cy - 4, 3, colour);
        fill_circle(framebuffer, cx + 4, cy + 6, 2, colour);
        break;
    case Glyph::Poison:
    case Glyph::Bleed:
        fill_circle(framebuffer, cx, cy + 3, 6, colour);
        fill_triangle(framebuffer, cx, cy - 10, cx - 6, cy + 2, cx + 6, cy + 2, colour);
        break;
    case Glyph::Burn:
        fill_triangle(framebuffer, cx, cy - 11, cx - 8, cy + 8, cx + 8, cy + 8, colour);
        fill_triangle(framebuffer, cx - 7, cy - 3, cx - 10, cy + 8, cx - 2, cy + 8, colour);
        break;
    case Glyph::Curse:
        fill_circle(framebuffer, cx, cy - 1, 8, colour);
        fill_rect(framebuffer, cx - 4, cy - 3, 3, 3, 0xFF000000);
        fill_rect(framebuffer, cx + 2, cy - 3, 3, 3, 0xFF000000);
        fill_rect(framebuffer, cx - 4, cy + 7, 9, 4, colour);
        break;
    case Glyph::Drained:
        fill_rect(framebuffer, cx - 2, cy - 10, 5, 12, colour);
        fill_triangle(framebuffer, cx, cy + 10, cx - 8, cy + 1, cx + 8, cy + 1, colour);
        break;
    case Glyph::Root:
        for (i32 k = -1; k <= 1; ++k)
            fill_rect(framebuffer, cx + 7 * k - 1, cy - 9 + 4 * (k & 1), 3, 19 - 4 * (k & 1), colour);
        fill_rect(framebuffer, cx - 10, cy + 8, 21, 3, colour);
        break;
    case Glyph::Slow:
        fill_triangle(framebuffer, cx - 8, cy - 10, cx + 8, cy - 10, cx, cy, colour);
        fill_triangle(framebuffer, cx, cy, cx - 8, cy + 10, cx + 8, cy + 10, colour);
        break;
    case Glyph::Stun:
        fill_rect(framebuffer, cx - 10, cy - 1, 21, 3, colour);
        fill_rect(framebuffer, cx - 1, cy - 10, 3, 21, colour);
        fill_circle(framebuffer, cx, cy, 4, colour);
        break;
    case Glyph::PortalBlock:
        fill_circle(framebuffer, cx, cy, 9, colour);
        fill_circle(framebuffer, cx, cy, 6, 0xFF000000);
        fill_rect(framebuffer, cx - 8, cy - 1, 17, 3, colour);
        break;
    case Glyph::Songstruck:
        fill_circle(framebuffer, cx - 4, cy + 6, 4, colour);
        fill_rect(framebuffer, cx - 1, cy - 10, 3, 16, colour);
        fill_rect(framebuffer, cx - 1, cy - 10, 9, 3, colour);
        break;
    }
}

// The glyph of a listed effect (Stun and Knockback never reach here).
Glyph effect_glyph(u8 kind)
{
    if (kind == 9)
        return Glyph::PortalBlock;
    if (kind == 10)
        return Glyph::Songstruck;
    return static_cast<Glyph>(kind);
}

// The class's own mark where the atlas has no ability icon.
void paint_class_glyph(Framebuffer& framebuffer, i32 x, i32 y, u8 class_index)
{
    const i32 cx = x + 16;
    const i32 cy = y + 14;
    switch (class_index) {
    case 0: // a sword
        fill_rect(framebuffer, cx - 1, cy - 10, 3, 16, WHITE);
        fill_rect(framebuffer, cx - 6, cy + 5, 13, 3, WHITE);
        fill_rect(framebuffer, cx - 1, cy + 8, 3, 4, WHITE);
        break;
    case 1: // an arrow
        fill_rect(framebuffer, cx - 1, cy - 6, 3, 17, WHITE);
        fill_triangle(framebuffer, cx, cy - 11, cx - 6, cy - 4, cx + 6, cy - 4, WHITE);
        break;
    case 2: // a crystal
        fill_triangle(framebuffer, cx, cy - 11, cx - 7, cy, cx + 7, cy, WHITE);
        fill_triangle(framebuffer, cx, cy + 11, cx - 7, cy, cx + 7, cy, WHITE);
        break;
    default: break;
    }
}

// A status cell's timer, centred under it.
void draw_cell_timer(Framebuffer& framebuffer, i32 x, std::string_view text, Colour colour)
{
    const i32 length = static_cast<i32>(text.size());
    panel_text(framebuffer, x + (STATUS_CELL - 9 * length) / 2, STATUS_Y + 34, text, TextStyle::Classic, colour);
}

// A stun- or bleed-style cell: the atlas icon on a dark ground, or the
// fallback ground with the painted glyph; the timer in the glyph colour.
void draw_timed_cell(Framebuffer& framebuffer, i32 x, const StatusEffectIcon& icon, Glyph glyph, u64 ticks,
                     const IconAtlas* atlas)
{
    if (atlas_has(atlas, icon.key)) {
        panel_fill(framebuffer, x, STATUS_Y, STATUS_CELL, STATUS_CELL, ICON_BACKGROUND);
        draw_icon(atlas, framebuffer, x, STATUS_Y, STATUS_CELL, icon.key);
    } else {
        panel_fill(framebuffer, x, STATUS_Y, STATUS_CELL, STATUS_CELL, icon.fallback_background);
        paint_glyph(framebuffer, x, STATUS_Y, glyph, icon.glyph);
    }
    draw_cell_timer(framebuffer, x, seconds_text(ticks).view(), icon.glyph);
}

void draw_effect_cell(Framebuffer& framebuffer, i32 x, const LocalEffect& effect, const StatusEffectIcon& icon,
                      const IconAtlas* atlas)
{
    const HudText timer = effect_seconds_text(effect.remaining);
    if (atlas_has(atlas, icon.key)) {
        panel_fill(framebuffer, x, STATUS_Y, STATUS_CELL, STATUS_CELL, ICON_BACKGROUND);
        draw_icon(atlas, framebuffer, x, STATUS_Y, STATUS_CELL, icon.key);
        draw_cell_timer(framebuffer, x, timer.view(), WHITE);
        return;
    }
    panel_fill(framebuffer, x, STATUS_Y, STATUS_CELL, STATUS_CELL, icon.fallback_background);
    paint_glyph(framebuffer, x, STATUS_Y, effect_glyph(effect.kind), icon.glyph);
    draw_cell_timer(framebuffer, x, timer.view(), icon.glyph);
    panel_fill(framebuffer, x, 75, STATUS_CELL, 4, 0xB4141414);
    if (effect.total == 0)
        return;
    const i32 width = saturating_cast<i32>(std::max(32.0f * effect.remaining / static_cast<f32>(effect.total), 0.0f));
    if (width >= 1)
        panel_fill(framebuffer, x, 75, width, 4, icon.bar);
}

} // namespace

i32 hud_offset(i32 value, i64 offset)
{
    return static_cast<i32>(
        std::clamp<i64>(i64{value} + offset, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

void draw_shadowed_text(Framebuffer& framebuffer, i32 x, i32 y, std::string_view text, TextStyle style,
                        Colour shadow, Colour colour)
{
    panel_text(framebuffer, hud_offset(x, 1), hud_offset(y, 1), text, style, shadow);
    panel_text(framebuffer, x, y, text, style, colour);
}

bool atlas_has(const IconAtlas* atlas, std::string_view key)
{
    return atlas != nullptr && atlas->cells.find(key) != atlas->cells.end();
}

void draw_name_and_health(Framebuffer& framebuffer, const EntityState& local, std::string_view name)
{
    // The name labels the bar under it and is cut to the bar's width.
    draw_text_in_span(framebuffer, {HEALTH_BAR_LEFT, HEALTH_BAR_WIDTH}, 14, name, TextStyle::Classic, 0xFFE1D2C8);
    panel_fill(framebuffer, HEALTH_BAR_LEFT, HEALTH_BAR_TOP, HEALTH_BAR_WIDTH, HEALTH_BAR_HEIGHT, 0xC8141414);
    const f32 fraction = health_fraction(local.health, local.max_health);
    const i32 width = saturating_cast<i32>(fraction * static_cast<f32>(HEALTH_BAR_WIDTH));
    if (width >= 1)
        panel_fill(framebuffer, HEALTH_BAR_LEFT, HEALTH_BAR_TOP, width, HEALTH_BAR_HEIGHT, health_ramp_colour(fraction));
    HudText text;
    text.append_decimal(shown_health(local.health)).append('/').append_decimal(shown_health(local.max_health));
    panel_text(framebuffer, HEALTH_BAR_LEFT + (HEALTH_BAR_WIDTH - 6 * static_cast<i32>(text.length())) / 2, 30,
               text.view(), TextStyle::PixelSmall, 0xC8EBE1DC);
}

void draw_status_row(Framebuffer& framebuffer, const DungeonRun& run, const EntityState& local,
                     const IconAtlas* atlas)
{
    i32 x = 24;
    if ((local.buffs & 1) != 0) {
        panel_fill(framebuffer, x, STATUS_Y, STATUS_CELL, STATUS_CELL, 0xFF32781E);
        if (!draw_icon(atlas, framebuffer, x, STATUS_Y, STATUS_CELL, food_buff_key(run.input.food_kind_eaten)))
            paint_kind_icon(atlas, framebuffer, x, STATUS_Y, ItemKind::Food, 0xFF9B5523);
        draw_cell_timer(framebuffer, x, seconds_text(local.food_cooldown).view(), WHITE);
        x += STATUS_STEP;
    }
    if (local.ability_active) {
        const ClassHud* hud = class_hud(run.class_);
        panel_fill(framebuffer, x, STATUS_Y, STATUS_CELL, STATUS_CELL,
                   hud != nullptr ? hud->ability_colour : 0xFF505050);
        bool drawn = false;
        if (hud != nullptr) {
            HudText key;
            key.append("ability.").append(hud->word).append("_y");
            drawn = draw_icon(atlas, framebuffer, x, STATUS_Y, STATUS_CELL, key.view());
        }
        if (!drawn)
            paint_class_glyph(framebuffer, x, STATUS_Y, run.class_);
        draw_cell_timer(framebuffer, x, seconds_text(local.ability_effect_ticks).view(), WHITE);
        x += STATUS_STEP;
    }
    if (run.stun_ticks != 0) {
        draw_timed_cell(framebuffer, x, STUN_ICON, Glyph::Stun, run.stun_ticks, atlas);
        x += STATUS_STEP;
    }
    if (run.bleed_ticks != 0) {
        draw_timed_cell(framebuffer, x, BLEED_ICON, Glyph::Bleed, run.bleed_ticks, atlas);
        x += STATUS_STEP;
    }
    for (const LocalEffect& effect : run.local_effects) {
        // The list comes from the server; cells past the screen's edge would
        // show nothing.
        if (x >= SCREEN_WIDTH)
            break;
        const StatusEffectIcon* icon = status_effect_icon(effect.kind);
        if (icon == nullptr || !(effect.remaining > 0.0f))
            continue;
        draw_effect_cell(framebuffer, x, effect, *icon, atlas);
        x += STATUS_STEP;
    }
}

void draw_team_panel(Framebuffer& framebuffer, const DungeonRun& run)
{
    if (!run.link.latest_snapshot)
        return;
    const VisibleAllies allies = collect_visible_allies(run.link.latest_snapshot->entities, run.link.player_id, run.world.team_colours);
    if (allies.count == 0)
        return;
    const i32 n = static_cast<i32>(allies.count);
    const i32 x0 = TEAM_PANEL_LEFT;
    constexpr Colour LINE = 0xFF645028;
    panel_fill(framebuffer, x0, 12, 130, 18 * n + 20, 0xC80E0808);
    panel_fill(framebuffer, x0, 12, 130, 1, LINE);
    panel_fill(framebuffer, x0, 18 * n + 31, 130, 1, LINE);
    panel_fill(framebuffer, x0, 12, 1, 18 * n + 20, LINE);
    panel_fill(framebuffer, SCREEN_WIDTH - 13, 12, 1, 18 * n + 20, LINE);
    HudText title;
    title.append("TEAM (").append_decimal(allies.count).append(')');
    panel_text(framebuffer, SCREEN_WIDTH - 138, 15, title.view(), TextStyle::PixelSmall, 0xFFFFB414);
    panel_fill(framebuffer, SCREEN_WIDTH - 140, 26, 126, 1, LINE);
    for (i32 i = 0; i < n; ++i) {
        const EntityState& ally = *allies.entries[static_cast<std::size_t>(i)];
        const i32 y = 28 + 18 * i;
        const auto name = run.world.roster_names.find(ally.id);
        const std::string_view shown = name != run.world.roster_names.end() ? std::string_view(name->second) : "???";
        panel_text(framebuffer, SCREEN_WIDTH - 138, y, shown.substr(0, 15), TextStyle::PixelSmall, 0xFFDCC8C8);
        if (ally.class_) {
            if (const ClassHud* hud = class_hud(static_cast<u8>(*ally.class_)))
                panel_text(framebuffer, SCREEN_WIDTH - 34, y, hud->abbreviation, TextStyle::PixelSmall, 0xFF786437);
        }
        panel_fill(framebuffer, SCREEN_WIDTH - 138, y + 9, 122, 3, 0xB4141414);
        if (!(ally.max_health > 0.0f))
            continue;
        const f32 fraction = health_fraction(ally.health, ally.max_health);
        const i32 width = saturating_cast<i32>(fraction * 122.0f);
        if (width >= 1)
            panel_fill(framebuffer, SCREEN_WIDTH - 138, y + 9, width, 3, health_ramp_colour(fraction));
    }
}

void draw_portal_countdown(Framebuffer& framebuffer, const DungeonRun& run)
{
    const std::optional<PortalLabel> label = portal_label(run.portal_opens_in_ticks, run.collapse_in_ticks);
    if (!label)
        return;
    const i32 width = 9 * static_cast<i32>(label->text.length());
    const i32 x = (SCREEN_WIDTH - width) / 2;
    const i32 y = run.hud.shutdown_seconds ? COUNTDOWN_UNDER_BANNER_Y : 8;
    draw_shadowed_text(framebuffer, x, y, label->text.view(), TextStyle::Classic, 0xB4000000, label->colour);
    panel_fill(framebuffer, x, y + 9, width, 1, label->colour);
}

void draw_crucible_corner_label(Framebuffer& framebuffer, const DungeonRun& run)
{
    const std::optional<PortalLabel> label = portal_label(run.portal_opens_in_ticks, run.collapse_in_ticks);
    if (!label)
        return;
    panel_fill(framebuffer, 2, SCREEN_HEIGHT - 41, 9 * static_cast<i32>(label->text.length()) + 4, 10, 0xFF0C0808);
    panel_text(framebuffer, 4, SCREEN_HEIGHT - 40, label->text.view(), TextStyle::Classic, label->colour);
}

} // namespace morva
