// The remains of dead players lying on the dungeon floor: a pool of blood that
// spreads, the body fallen over and darkening, and the player's name.
#include "client/dungeon/world/remains.h"

#include "client/dungeon/world/figure_sheets.h"
#include "client/dungeon/world/figures.h"
#include "client/render/rect.h"
#include "model/numeric.h"

#include <algorithm>

namespace morva {
namespace {

constexpr Colour POOL = 0xFF4A121Eu;
constexpr Colour POOL_EDGE = 0xFF3A0E16u;
constexpr Colour SHADE = 0x00221014u;
constexpr Colour BODY_FALLBACK = 0xFF302023u;
constexpr Colour BODY_FALLBACK_TOP = 0xFF3C2A2Du;
constexpr Colour NAME = 0xFF8C8282u;
// Remains this far past an edge of the screen can still show their name or body.
constexpr i32 CULL_MARGIN = 96;

std::optional<PlayerSheet> corpse_sheet(const DungeonRun& run, u32 player_id)
{
    std::optional<PlayerSheet> sheet;
    if (player_id == run.link.player_id) {
        sheet.emplace(run.local_sheet);
    } else if (const IndexedSprite* cached = run_figure_sheet(run, player_id)) {
        sheet.emplace(*cached);
    }
    // A sheet that never arrived is empty: the drawn fallback stands in for it.
    if (sheet && !sheet->has_pixels())
        sheet.reset();
    return sheet;
}

void draw_pool(Framebuffer& framebuffer, i32 x, i32 y, f32 age)
{
    const i32 w = corpse_pool_width(age);
    if (w <= 0)
        return;
    const i32 x0 = x - w / 2;
    fill_rect(framebuffer, x0 + 24, y + 5, std::max(w - 16, 0), 6, POOL);
    fill_rect(framebuffer, x0 + 19, y + 11, std::max(w - 6, 0), 9, POOL);
    fill_rect(framebuffer, x0 + 16, y + 20, w, 6, POOL);
    fill_rect(framebuffer, x0 + 22, y + 26, std::max(w - 12, 0), 4, POOL_EDGE);
}

void draw_body(Framebuffer& framebuffer, const DungeonRun& run, const Corpse& corpse, i32 x, i32 y)
{
    const std::optional<PlayerSheet> sheet = corpse_sheet(run, corpse.player_id);
    if (!sheet) {
        fill_rect(framebuffer, x - 17, y - 43, 67, 73, BODY_FALLBACK);
        fill_rect(framebuffer, x - 13, y - 47, 59, 6, BODY_FALLBACK_TOP);
        return;
    }
    // The cell's top-left lands 16 pixels right and 32 up of the tile's, so the
    // 83×83 figure sits at (x − 25, y − 51).
    const ScreenPoint cell_at{x - 16, y - 32};
    const SheetCell cell{corpse_column(corpse.age), 0};
    draw_player_cell(framebuffer, *sheet, cell_at, cell);
    if (const u8 shade = corpse_shade_alpha(corpse.age); shade > 0)
        draw_player_cell_tinted(framebuffer, *sheet, cell_at, cell, (u32{shade} << 24) | SHADE, PLAYER_DRAWN);
}

} // namespace

i32 corpse_pool_width(f32 age)
{
    f32 p = 2.0f * (age - 0.1f);
    if (!(p > 0.0f))
        p = 0.0f;
    if (p > 1.0f)
        p = 1.0f;
    return saturating_cast<i32>(75.0f * p);
}

u32 corpse_column(f32 age)
{
    if (age < 0.22f)
        return FALL_COLUMN_FIRST;
    if (age < 0.5f)
        return FALL_COLUMN_FIRST + 1;
    return FALL_COLUMN_LYING;
}

u8 corpse_shade_alpha(f32 age)
{
    if (!(age >= 0.5f))
        return 0;
    const f32 darkening = std::min((age - 0.5f) / 0.4f, 1.0f);
    return clamped_alpha(150.0f * darkening);
}

std::optional<ScreenPoint> remains_on_screen(MapCellPos tile, RunCamera camera)
{
    const ScreenPoint at =
        world_to_screen(16.0f * static_cast<f32>(tile.first), 16.0f * static_cast<f32>(tile.second), camera);
    if (at.x < -CULL_MARGIN || at.x > SCREEN_WIDTH + CULL_MARGIN || at.y < -CULL_MARGIN ||
        at.y > SCREEN_HEIGHT + CULL_MARGIN)
        return std::nullopt;
    return at;
}

void draw_corpses(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    for (const auto& [tile, corpse] : run.world.corpses) {
        const std::optional<ScreenPoint> at = remains_on_screen(tile, camera);
        if (!at)
            continue;
        draw_pool(framebuffer, at->x, at->y, corpse.age);
        draw_body(framebuffer, run, corpse, at->x, at->y);
        draw_shadowed_name(framebuffer, corpse.name, centred_name_x(corpse.name, at->x + 16), at->y - 29, NAME);
    }
}

} // namespace morva
