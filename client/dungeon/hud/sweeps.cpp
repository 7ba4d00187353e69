// The HUD cells' sweeps from a precomputed angle table.
#include "client/dungeon/hud/sweeps.h"

#include "client/render/pixel.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace morva {
namespace {

// The value the renderer's sweeps compare against, so both agree to the pixel.
constexpr std::size_t CELL_PIXELS = std::size_t{HUD_CELL} * HUD_CELL;
constexpr std::size_t BAND_PIXELS =
    CELL_PIXELS - std::size_t{HUD_CELL - 2 * HUD_CELL_BAND} * (HUD_CELL - 2 * HUD_CELL_BAND);

struct SweepPixel {
    u8 dx = 0;
    u8 dy = 0;
    f32 angle = 0.0f;
};

// Every pixel of a cell, and separately those of its band, in increasing
// angle: a sweep paints a prefix of the list and stops at the first pixel at
// or past its limit.
struct CellSweepTable {
    std::array<SweepPixel, CELL_PIXELS> pie{};
    std::array<SweepPixel, BAND_PIXELS> band{};
};

// The angle of the pixel's centre about the cell's centre, the way the
// renderer's sweeps measure it: clockwise from straight up, in 0..2π.
f32 pixel_angle(i32 dx, i32 dy)
{
    const f32 half = static_cast<f32>(HUD_CELL) / 2.0f;
    const f32 across = static_cast<f32>(dx) + 0.5f - half;
    const f32 up = -(static_cast<f32>(dy) + 0.5f - half);
    const f32 angle = std::atan2(across, up);
    return angle < 0.0f ? angle + TWO_PI : angle;
}

CellSweepTable build_table()
{
    CellSweepTable table;
    std::size_t pie = 0;
    std::size_t band = 0;
    for (i32 dy = 0; dy < HUD_CELL; ++dy) {
        for (i32 dx = 0; dx < HUD_CELL; ++dx) {
            const SweepPixel pixel{static_cast<u8>(dx), static_cast<u8>(dy), pixel_angle(dx, dy)};
            table.pie[pie++] = pixel;
            const bool in_band = dx < HUD_CELL_BAND || dy < HUD_CELL_BAND || dx >= HUD_CELL - HUD_CELL_BAND ||
                                 dy >= HUD_CELL - HUD_CELL_BAND;
            if (in_band)
                table.band[band++] = pixel;
        }
    }
    const auto by_angle = [](const SweepPixel& a, const SweepPixel& b) { return a.angle < b.angle; };
    std::stable_sort(table.pie.begin(), table.pie.end(), by_angle);
    std::stable_sort(table.band.begin(), table.band.end(), by_angle);
    return table;
}

const CellSweepTable& cell_sweep_table()
{
    static const CellSweepTable table = build_table();
    return table;
}

bool cell_on_surface(i32 x, i32 y)
{
    return x >= 0 && y >= 0 && x <= SCREEN_WIDTH - HUD_CELL && y <= SCREEN_HEIGHT - HUD_CELL;
}

// Calls paint(pixel address, swept) for every listed pixel on the surface.
template <std::size_t N, typename Paint>
void for_each_cell_pixel(Framebuffer& framebuffer, i32 x, i32 y, const std::array<SweepPixel, N>& pixels,
                         f32 limit, bool stop_at_limit, Paint paint)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr)
        return;
    const bool whole = cell_on_surface(x, y);
    for (const SweepPixel& pixel : pixels) {
        const bool swept = pixel.angle < limit;
        if (!swept && stop_at_limit)
            return;
        const i64 px = i64{x} + pixel.dx;
        const i64 py = i64{y} + pixel.dy;
        if (whole || on_surface(px, py))
            paint(pixel_at(surface, px, py), swept);
    }
}

} // namespace

void fill_cell_sweep(Framebuffer& framebuffer, i32 x, i32 y, f32 fraction, Colour colour)
{
    if (!(fraction > 0.0f))
        return;
    const u32 alpha = colour_alpha(colour);
    for_each_cell_pixel(framebuffer, x, y, cell_sweep_table().pie, fraction * TWO_PI, true, [&](u8* pixel, bool) {
        store_pixel(pixel, alpha == 255 ? colour : blend_keep_alpha(load_pixel(pixel), colour, alpha));
    });
}

void fill_cell_band_sweep(Framebuffer& framebuffer, i32 x, i32 y, f32 fraction, Colour swept, Colour other)
{
    // A fraction that is not a number sweeps nothing.
    const f32 held = fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    for_each_cell_pixel(framebuffer, x, y, cell_sweep_table().band, held * TWO_PI, false,
                        [&](u8* pixel, bool is_swept) { store_pixel(pixel, is_swept ? swept : other); });
}

} // namespace morva
