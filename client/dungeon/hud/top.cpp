// The top of the run HUD: name and health, the status row, the TEAM panel and
// the portal countdown.
#include "client/dungeon/hud/overlays.h"
#include "client/dungeon/hud/parts.h"
#include "client/dungeon/hud/rules.h"
#include "client/dungeon/link/prediction.h"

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
// The countdown's rows: its text, the shadow's row under it and the
// underline; its shadow reaches one pixel past its right end.
constexpr i32 COUNTDOWN_HEIGHT = 10;

constexpr i32 STATUS_LEFT = 24;
constexpr i32 STATUS_Y = 47;
constexpr i32 STATUS_CELL = 32;
constexpr i32 STATUS_STEP = 36;
constexpr i32 STATUS_TIMER_Y = STATUS_Y + 34;
// The row holds the thirteen cells it can show at once, four of its own and
// the nine listed effects, and stops 4 pixels short of the TEAM panel: a list
// with an effect repeated would otherwise run under the panel and past the
// screen's edge.
constexpr i32 STATUS_ROW_RIGHT = TEAM_PANEL_LEFT - 4;
static_assert(STATUS_LEFT + 12 * STATUS_STEP + STATUS_CELL <= STATUS_ROW_RIGHT);
// Lifted off the status row, the countdown still stands under the banner.
static_assert(STATUS_Y - COUNTDOWN_HEIGHT >= SHUTDOWN_BANNER_TWO_LINES_TOP + SHUTDOWN_BANNER_TWO_LINES_HEIGHT);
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

// One cell of the status row: what it shows, its left edge and its timer.
enum class StatusCellKind : u8 { Food, Ability, Stun, Bleed, Effect };
struct StatusCell {
    StatusCellKind kind = StatusCellKind::Food;
    i32 x = 0;
    HudText timer;
    const LocalEffect* effect = nullptr; // an Effect's entry, borrowed from the run
    const StatusEffectIcon* icon = nullptr;
};

// Hands the row's cells to `visit` from left to right, as many as the row holds.
template <class Visit>
void visit_status_cells(const DungeonRun& run, const EntityState& local, Visit&& visit)
{
    i32 x = STATUS_LEFT;
    const auto next = [&](StatusCell cell) {
        cell.x = x;
        visit(cell);
        x += STATUS_STEP;
    };
    if ((local.buffs & 1) != 0)
        next({StatusCellKind::Food, 0, seconds_text(local.food_cooldown)});
    if (local.ability_active)
        next({StatusCellKind::Ability, 0, seconds_text(local.ability_effect_ticks)});
    if (run.stun_ticks != 0)
        next({StatusCellKind::Stun, 0, seconds_text(run.stun_ticks), nullptr, &STUN_ICON});
    if (run.bleed_ticks != 0)
        next({StatusCellKind::Bleed, 0, seconds_text(run.bleed_ticks), nullptr, &BLEED_ICON});
    for (const LocalEffect& effect : run.local_effects) {
        if (x + STATUS_CELL > STATUS_ROW_RIGHT)
            break;
        const StatusEffectIcon* icon = status_effect_icon(effect.kind);
        if (icon == nullptr || !(effect.remaining > 0.0f))
            continue;
        next({StatusCellKind::Effect, 0, effect_seconds_text(effect.remaining), &effect, icon});
    }
}

// Where a cell's timer stands: centred under it.
ScreenRect cell_timer_box(const StatusCell& cell)
{
    const i32 width = 9 * static_cast<i32>(cell.timer.length());
    return {cell.x + (STATUS_CELL - width) / 2, STATUS_TIMER_Y, width, text_height(TextStyle::Classic)};
}

void draw_cell_timer(Framebuffer& framebuffer, const StatusCell& cell, Colour colour)
{
    const ScreenRect at = cell_timer_box(cell);
    panel_text(framebuffer, at.x, at.y, cell.timer.view(), TextStyle::Classic, colour);
}

// A stun- or bleed-style cell: the atlas icon on a dark ground, or the
// fallback ground with the painted glyph; the timer in the glyph colour.
void draw_timed_cell(Framebuffer& framebuffer, const StatusCell& cell, Glyph glyph, const IconAtlas* atlas)
{
    const StatusEffectIcon& icon = *cell.icon;
    const i32 x = cell.x;
    if (atlas_has(atlas, icon.key)) {
        panel_fill(framebuffer, x, STATUS_Y, STATUS_CELL, STATUS_CELL, ICON_BACKGROUND);
        draw_icon(atlas, framebuffer, x, STATUS_Y, STATUS_CELL, icon.key);
    } else {
        panel_fill(framebuffer, x, STATUS_Y, STATUS_CELL, STATUS_CELL, icon.fallback_background);
        paint_glyph(framebuffer, x, STATUS_Y, glyph, icon.glyph);
    }
    draw_cell_timer(framebuffer, cell, icon.glyph);
}

void draw_effect_cell(Framebuffer& framebuffer, const StatusCell& cell, const IconAtlas* atlas)
{
    const LocalEffect& effect = *cell.effect;
    const StatusEffectIcon& icon = *cell.icon;
    const i32 x = cell.x;
    if (atlas_has(atlas, icon.key)) {
        panel_fill(framebuffer, x, STATUS_Y, STATUS_CELL, STATUS_CELL, ICON_BACKGROUND);
        draw_icon(atlas, framebuffer, x, STATUS_Y, STATUS_CELL, icon.key);
        draw_cell_timer(framebuffer, cell, WHITE);
        return;
    }
    panel_fill(framebuffer, x, STATUS_Y, STATUS_CELL, STATUS_CELL, icon.fallback_background);
    paint_glyph(framebuffer, x, STATUS_Y, effect_glyph(effect.kind), icon.glyph);
    draw_cell_timer(framebuffer, cell, icon.glyph);
    panel_fill(framebuffer, x, 75, STATUS_CELL, 4, 0xB4141414);
    if (effect.total == 0)
        return;
    const i32 width = saturating_cast<i32>(std::max(32.0f * effect.remaining / static_cast<f32>(effect.total), 0.0f));
    if (width >= 1)
        panel_fill(framebuffer, x, 75, width, 4, icon.bar);
}

void draw_food_cell(Framebuffer& framebuffer, const DungeonRun& run, const StatusCell& cell, const IconAtlas* atlas)
{
    panel_fill(framebuffer, cell.x, STATUS_Y, STATUS_CELL, STATUS_CELL, 0xFF32781E);
    if (!draw_icon(atlas, framebuffer, cell.x, STATUS_Y, STATUS_CELL, food_buff_key(run.input.food_kind_eaten)))
        paint_kind_icon(atlas, framebuffer, cell.x, STATUS_Y, ItemKind::Food, 0xFF9B5523);
    draw_cell_timer(framebuffer, cell, WHITE);
}

void draw_ability_cell(Framebuffer& framebuffer, const DungeonRun& run, const StatusCell& cell, const IconAtlas* atlas)
{
    const ClassHud* hud = class_hud(run.class_);
    panel_fill(framebuffer, cell.x, STATUS_Y, STATUS_CELL, STATUS_CELL, hud != nullptr ? hud->ability_colour : 0xFF505050);
    bool drawn = false;
    if (hud != nullptr) {
        HudText key;
        key.append("ability.").append(hud->word).append("_y");
        drawn = draw_icon(atlas, framebuffer, cell.x, STATUS_Y, STATUS_CELL, key.view());
    }
    if (!drawn)
        paint_class_glyph(framebuffer, cell.x, STATUS_Y, run.class_);
    draw_cell_timer(framebuffer, cell, WHITE);
}

constexpr i32 TEAM_PANEL_TOP = 12;
constexpr i32 TEAM_PANEL_WIDTH = 130;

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
    draw_text_in_span(framebuffer, {HEALTH_BAR_LEFT, HEALTH_BAR_WIDTH}, NAME_TOP, name, TextStyle::Classic, 0xFFE1D2C8);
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
    visit_status_cells(run, local, [&](const StatusCell& cell) {
        switch (cell.kind) {
        case StatusCellKind::Food: draw_food_cell(framebuffer, run, cell, atlas); break;
        case StatusCellKind::Ability: draw_ability_cell(framebuffer, run, cell, atlas); break;
        case StatusCellKind::Stun: draw_timed_cell(framebuffer, cell, Glyph::Stun, atlas); break;
        case StatusCellKind::Bleed: draw_timed_cell(framebuffer, cell, Glyph::Bleed, atlas); break;
        case StatusCellKind::Effect: draw_effect_cell(framebuffer, cell, atlas); break;
        }
    });
}

std::optional<ScreenRect> status_row_box(const DungeonRun& run, const EntityState* local)
{
    if (local == nullptr)
        return std::nullopt;
    std::optional<ScreenRect> row;
    visit_status_cells(run, *local, [&row](const StatusCell& cell) {
        const ScreenRect timer = cell_timer_box(cell);
        const i32 left = std::min(cell.x, timer.x);
        const i32 right = std::max(cell.x + STATUS_CELL, timer.x + timer.w);
        const i32 first = row ? std::min(row->x, left) : left;
        row = ScreenRect{first, STATUS_Y, right - first, timer.y + timer.h - STATUS_Y};
    });
    return row;
}

namespace {

// The allies the panel lists, none without a snapshot.
VisibleAllies team_panel_allies(const DungeonRun& run)
{
    if (!run.link.latest_snapshot)
        return {};
    return collect_visible_allies(run.link.latest_snapshot->entities, run.link.player_id, run.world.team_colours);
}

// The panel's box for that many allies; none for none.
std::optional<ScreenRect> team_panel_box_for(u32 count)
{
    if (count == 0)
        return std::nullopt;
    return ScreenRect{TEAM_PANEL_LEFT, TEAM_PANEL_TOP, TEAM_PANEL_WIDTH, 18 * static_cast<i32>(count) + 20};
}

} // namespace

std::optional<ScreenRect> team_panel_box(const DungeonRun& run)
{
    return team_panel_box_for(team_panel_allies(run).count);
}

void draw_team_panel(Framebuffer& framebuffer, const DungeonRun& run)
{
    const VisibleAllies allies = team_panel_allies(run);
    const std::optional<ScreenRect> box = team_panel_box_for(allies.count);
    if (!box)
        return;
    const i32 n = static_cast<i32>(allies.count);
    constexpr Colour LINE = 0xFF645028;
    panel_fill(framebuffer, box->x, box->y, box->w, box->h, 0xC80E0808);
    panel_fill(framebuffer, box->x, box->y, box->w, 1, LINE);
    panel_fill(framebuffer, box->x, box->y + box->h - 1, box->w, 1, LINE);
    panel_fill(framebuffer, box->x, box->y, 1, box->h, LINE);
    panel_fill(framebuffer, box->x + box->w - 1, box->y, 1, box->h, LINE);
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

std::optional<ScreenRect> portal_countdown_box(const DungeonRun& run)
{
    const std::optional<PortalLabel> label = portal_label(run.portal_opens_in_ticks, run.collapse_in_ticks);
    if (!label)
        return std::nullopt;
    const i32 width = 9 * static_cast<i32>(label->text.length());
    ScreenRect box{(SCREEN_WIDTH - width) / 2, run.hud.shutdown_seconds ? COUNTDOWN_UNDER_BANNER_Y : 8, width + 1,
                   COUNTDOWN_HEIGHT};
    // Drawn after the status row, the countdown under the banner moves up
    // off the row's cells when they reach under its underline.
    const std::optional<ScreenRect> row = status_row_box(run, local_entity(run));
    if (row && row->overlaps(box))
        box.y = STATUS_Y - COUNTDOWN_HEIGHT;
    return box;
}

void draw_portal_countdown(Framebuffer& framebuffer, const DungeonRun& run)
{
    const std::optional<PortalLabel> label = portal_label(run.portal_opens_in_ticks, run.collapse_in_ticks);
    const std::optional<ScreenRect> box = portal_countdown_box(run);
    if (!label || !box)
        return;
    draw_shadowed_text(framebuffer, box->x, box->y, label->text.view(), TextStyle::Classic, 0xB4000000, label->colour);
    panel_fill(framebuffer, box->x, box->y + 9, box->w - 1, 1, label->colour);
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
