// The root vines that hold a rooted character: the effect sheet when loaded,
// else four swaying strands plotted pixel by pixel.
#include "client/dungeon/world/vines.h"

#include "client/render/pixel.h"
#include "client/render/projectile_fx.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace morva {
namespace {

constexpr Colour KNOT = 0xFF2A9622u;
constexpr Colour STEM = 0xFF1C6E16u;
constexpr Colour LEAF = 0xFF4BCD37u;

struct Strand {
    i32 offset; // from the foot, screen pixels
    i32 height;
    f32 phase;
    i32 lean; // -1 or +1
};
constexpr std::array<Strand, 4> STRANDS = {{{-18, 26, 0.0f, -1}, {-6, 33, 1.6f, 1}, {7, 24, 3.1f, -1},
                                            {17, 30, 4.7f, 1}}};

// Writes the word (not blended) when the point lies on the surface.
void plot(Framebuffer& framebuffer, i64 x, i64 y, Colour colour)
{
    if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT)
        return;
    store_pixel(framebuffer.back.data() + (static_cast<std::size_t>(y) * SCREEN_WIDTH + static_cast<std::size_t>(x)) * 4,
                colour);
}

void span(Framebuffer& framebuffer, i64 x, i64 y, i64 half, Colour colour)
{
    for (i64 dx = -half; dx <= half; ++dx)
        plot(framebuffer, x + dx, y, colour);
}

// Rows of 1, 3, 5, 3, 1 pixels.
void diamond(Framebuffer& framebuffer, i64 x, i64 y)
{
    for (i64 dy = -2; dy <= 2; ++dy)
        span(framebuffer, x, y + dy, 2 - std::llabs(dy), KNOT);
}

void leaf(Framebuffer& framebuffer, i64 x, i64 y)
{
    constexpr std::array<i64, 7> HALF_WIDTHS = {0, 2, 2, 3, 2, 2, 0};
    for (i64 dy = -3; dy <= 3; ++dy)
        span(framebuffer, x, y + dy, HALF_WIDTHS[static_cast<std::size_t>(dy + 3)], LEAF);
}

// A line three pixels wide: each pixel of the line and the two to its right.
void stem(Framebuffer& framebuffer, i64 x0, i64 y0, i64 x1, i64 y1)
{
    const i64 steps = std::max(std::llabs(x1 - x0), std::llabs(y1 - y0));
    for (i64 k = 0; k <= steps; ++k) {
        const i64 x = steps == 0 ? x0 : x0 + (x1 - x0) * k / steps;
        const i64 y = steps == 0 ? y0 : y0 + (y1 - y0) * k / steps;
        for (i64 w = 0; w < 3; ++w)
            plot(framebuffer, x + w, y, STEM);
    }
}

} // namespace

void draw_vine_strands(Framebuffer& framebuffer, i32 x, i32 y, f32 t)
{
    // Far off the screen nothing of the strands (at most 40 pixels tall) can show.
    if (x < -64 || y < -16 || x > SCREEN_WIDTH + 64 || y > SCREEN_HEIGHT + 64)
        return;
    for (const Strand& strand : STRANDS) {
        const f32 q = std::sin(2.2f * t + strand.phase);
        const f32 r = std::sin(7.0f * t + strand.phase);
        i64 px = 0;
        i64 py = 0;
        for (i32 k = 0; k <= 5; ++k) {
            const f32 u = static_cast<f32>(k) / 5.0f;
            const i64 nx = i64{x} + strand.offset + saturating_cast<i32>(8.0f * static_cast<f32>(strand.lean) * u) +
                           saturating_cast<i32>(5.0f * u * u * q + 2.0f * u * r);
            const i64 ny = i64{y} + 3 - saturating_cast<i32>(static_cast<f32>(strand.height) * u);
            if (k > 0)
                stem(framebuffer, px, py, nx, ny);
            diamond(framebuffer, nx, ny);
            px = nx;
            py = ny;
        }
        leaf(framebuffer, px, py);
    }
}

void draw_root_vines(Framebuffer& framebuffer, i32 x, i32 y, f32 t)
{
    if (!draw_fx_grounded(framebuffer, "root_vines", x, t, y + 8))
        draw_vine_strands(framebuffer, x, y, t);
}

} // namespace morva
