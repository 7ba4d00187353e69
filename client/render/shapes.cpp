// Circles, discs, triangles, lines, ellipse outlines and arcs over the back buffer.
#include "client/render/shapes.h"
#include "model/ints.h"

#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace morva {
namespace {

// ⌊√value⌋ for a non-negative 64-bit value, exact where the double root is not.
i64 integer_sqrt(i64 value)
{
    auto root = static_cast<i64>(std::sqrt(static_cast<double>(value)));
    while (root > 0 && root * root > value) {
        --root;
    }
    while ((root + 1) * (root + 1) <= value) {
        ++root;
    }
    return root;
}

// a·b / c truncated towards zero, exact for |a|, |b|, |c| below 2^32 (differences
// of two i32 values) with c ≠ 0: the magnitudes' product fits an unsigned 64-bit
// word, which keeps this exact without a 128-bit type on 32-bit devices.
i64 multiply_divide(i64 a, i64 b, i64 c)
{
    const bool negative = ((a < 0) != (b < 0)) != (c < 0);
    const u64 magnitude = static_cast<u64>(std::llabs(a)) *
                                    static_cast<u64>(std::llabs(b)) /
                                    static_cast<u64>(std::llabs(c));
    const auto result = static_cast<i64>(magnitude);
    return negative ? -result : result;
}

void put_opaque(u8* surface, i64 x, i64 y, Colour colour)
{
    if (on_surface(x, y)) {
        store_pixel(pixel_at(surface, x, y), colour);
    }
}

void put_blended(u8* surface, i64 x, i64 y, Colour colour, u32 alpha)
{
    if (on_surface(x, y)) {
        u8* pixel = pixel_at(surface, x, y);
        store_pixel(pixel, blend_keep_alpha(load_pixel(pixel), colour, alpha));
    }
}

// Whether an ellipse outline with these radii can touch the surface at all.
bool ring_meets_surface(i64 cx, i64 cy, i64 rx, i64 ry)
{
    return cx + rx >= 0 && cx - rx < SCREEN_WIDTH && cy + ry >= 0 && cy - ry < SCREEN_HEIGHT;
}

// Plots the n points i·2π/n of one ellipse ring whose angle passes `keep`.
template <class Keep, class Plot>
void trace_ring(i64 cx, i64 cy, i64 rx, i64 ry, i64 count, Keep keep,
                Plot plot)
{
    const auto radius_x = static_cast<float>(rx);
    const auto radius_y = static_cast<float>(ry);
    const auto steps = static_cast<float>(count);
    for (i64 i = 0; i < count; ++i) {
        const float angle = static_cast<float>(i) * TWO_PI / steps;
        if (!keep(angle)) {
            continue;
        }
        plot(cx + saturating_round<i64>(std::cos(angle) * radius_x),
             cy + saturating_round<i64>(std::sin(angle) * radius_y));
    }
}

i64 outline_point_count(i64 minimum, i64 rx, i64 ry)
{
    return std::max<i64>(minimum, 4 * (rx + ry));
}

bool radii_too_large(i32 rx, i32 ry)
{
    return rx > MAX_OUTLINE_RADIUS || ry > MAX_OUTLINE_RADIUS;
}

// Where a line's walk may start again just before the surface. Every step
// moves the major axis by one, and after T steps the minor axis has moved
// ⌈(2·T·minor − major) / (2·major)⌉ times; `remainder` and `one_more` give
// the error term the walk would have had there.
struct LineJump {
    i64 skip = 0;        // steps along the major axis; 0: start where the line starts
    i64 minor_steps = 0; // steps along the minor axis meanwhile
    i64 remainder = 0;
    bool one_more = false;
};

LineJump jump_to_surface(i64 major_at, i64 major_step, i64 major_limit,
                         i64 major_length, i64 minor_length)
{
    i64 skip = 0;
    if (major_step > 0 && major_at < -1) {
        skip = -1 - major_at;
    } else if (major_step < 0 && major_at > major_limit) {
        skip = major_at - major_limit;
    }
    skip = std::min(skip, major_length);
    if (skip <= 0) {
        return {};
    }
    const u64 travelled = static_cast<u64>(skip) * static_cast<u64>(minor_length);
    const auto whole = static_cast<i64>(travelled / static_cast<u64>(major_length));
    const auto remainder = static_cast<i64>(travelled % static_cast<u64>(major_length));
    const bool one_more = 2 * remainder > major_length;
    return {skip, whole + (one_more ? 1 : 0), remainder, one_more};
}

} // namespace

void fill_circle(Framebuffer& framebuffer, i32 cx, i32 cy, i32 r, Colour colour)
{
    if (surface_bytes(framebuffer) == nullptr || r < 0) {
        return;
    }
    const i64 radius = r;
    // Only the rows that are on the surface; each is one span of |dx| ≤ √(r² − dy²).
    const i64 dy_begin = std::max<i64>(-radius, -i64{cy});
    const i64 dy_end = std::min<i64>(radius, SCREEN_HEIGHT - 1 - i64{cy});
    for (i64 dy = dy_begin; dy <= dy_end; ++dy) {
        const i64 half = integer_sqrt(radius * radius - dy * dy);
        fill_area(framebuffer, cx - half, cy + dy, cx + half + 1, cy + dy + 1, colour);
    }
}

void fill_soft_disc(Framebuffer& framebuffer, i32 cx, i32 cy, i32 rx, i32 ry,
                    i32 last_row, u8 alpha, Colour colour)
{
    u8* surface = surface_bytes(framebuffer);
    const i64 top = i64{cy} - ry;
    if (surface == nullptr || rx < 1 || ry < 1 || top > last_row) {
        return;
    }
    const i64 y_begin = std::max<i64>(top, 0);
    const i64 y_last = std::min<i64>(last_row, SCREEN_HEIGHT - 1);
    for (i64 y = y_begin; y <= y_last; ++y) {
        const float t = static_cast<float>(y - cy) / static_cast<float>(ry);
        const float remaining = 1.0f - t * t;
        if (remaining < 0.0f) {
            continue;
        }
        const auto half = saturating_floor<i64>(std::sqrt(remaining) * static_cast<float>(rx));
        const i64 x_begin = std::max<i64>(cx - half, 0);
        const i64 x_last = std::min<i64>(cx + half, SCREEN_WIDTH - 1);
        for (i64 x = x_begin; x <= x_last; ++x) {
            u8* pixel = pixel_at(surface, x, y);
            store_pixel(pixel, blend_keep_alpha(load_pixel(pixel), colour, alpha));
        }
    }
}

void fill_triangle(Framebuffer& framebuffer, i32 x0, i32 y0, i32 x1, i32 y1,
                   i32 x2, i32 y2, Colour colour)
{
    struct Corner {
        i64 x;
        i64 y;
    };
    std::array<Corner, 3> corners = {{{x0, y0}, {x1, y1}, {x2, y2}}};
    // Sorted by y keeping the given order on ties, by swaps: stable_sort would
    // ask the heap for a buffer on every triangle.
    if (corners[1].y < corners[0].y)
        std::swap(corners[0], corners[1]);
    if (corners[2].y < corners[1].y) {
        std::swap(corners[1], corners[2]);
        if (corners[1].y < corners[0].y)
            std::swap(corners[0], corners[1]);
    }
    const Corner top = corners[0];
    const Corner middle = corners[1];
    const Corner bottom = corners[2];
    if (top.y == bottom.y) {
        fill_area(framebuffer, std::min(top.x, middle.x), top.y, std::max(top.x, middle.x) + 1, top.y + 1, colour);
        return;
    }
    // Rows off the surface draw nothing, and each row's span depends on its y alone.
    const i64 y_begin = std::max<i64>(top.y, 0);
    const i64 y_last = std::min<i64>(bottom.y, SCREEN_HEIGHT - 1);
    for (i64 y = y_begin; y <= y_last; ++y) {
        const i64 long_x = top.x + multiply_divide(bottom.x - top.x, y - top.y, bottom.y - top.y);
        i64 short_x = 0;
        if (y < middle.y) {
            short_x = top.x + multiply_divide(middle.x - top.x, y - top.y, middle.y - top.y);
        } else if (middle.y == bottom.y) {
            short_x = middle.x;
        } else {
            short_x = middle.x + multiply_divide(bottom.x - middle.x, y - middle.y, bottom.y - middle.y);
        }
        fill_area(framebuffer, std::min(long_x, short_x), y, std::max(long_x, short_x) + 1, y + 1, colour);
    }
}

void draw_line(Framebuffer& framebuffer, i32 x0, i32 y0, i32 x1, i32 y1,
               Colour colour)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr) {
        return;
    }
    // A line wholly off the surface draws nothing; skip its walk.
    if (std::max(x0, x1) < 0 || std::min(x0, x1) >= SCREEN_WIDTH || std::max(y0, y1) < 0 ||
        std::min(y0, y1) >= SCREEN_HEIGHT) {
        return;
    }
    const i64 dx = std::llabs(i64{x1} - x0);
    const i64 dy = std::llabs(i64{y1} - y0);
    const i64 step_x = x0 < x1 ? 1 : -1;
    const i64 step_y = y0 < y1 ? 1 : -1;
    i64 err = dx - dy;
    i64 x = x0;
    i64 y = y0;
    // A line may start billions of steps before the surface, so the walk starts
    // again just before it with the error term it would have had there.
    if (dx >= dy) {
        const LineJump jump = jump_to_surface(x, step_x, SCREEN_WIDTH, dx, dy);
        if (jump.skip > 0) {
            x += step_x * jump.skip;
            y += step_y * jump.minor_steps;
            err = dx - dy - jump.remainder + (jump.one_more ? dx : 0);
        }
    } else {
        const LineJump jump = jump_to_surface(y, step_y, SCREEN_HEIGHT, dy, dx);
        if (jump.skip > 0) {
            y += step_y * jump.skip;
            x += step_x * jump.minor_steps;
            err = dx - dy + jump.remainder - (jump.one_more ? dy : 0);
        }
    }
    while (true) {
        if (on_surface(x, y)) {
            store_pixel(pixel_at(surface, x, y), colour);
            if (x + 1 < SCREEN_WIDTH) {
                store_pixel(pixel_at(surface, x + 1, y), colour);
            }
        }
        if (x == x1 && y == y1) {
            break;
        }
        // Coordinates only move one way, so once past the surface the rest is too.
        if ((dx != 0 && step_x > 0 && x >= SCREEN_WIDTH) || (dx != 0 && step_x < 0 && x < 0) ||
            (dy != 0 && step_y > 0 && y >= SCREEN_HEIGHT) || (dy != 0 && step_y < 0 && y < 0)) {
            break;
        }
        const i64 twice = 2 * err;
        if (twice > -dy) {
            err -= dy;
            x += step_x;
        }
        if (twice < dx) {
            err += dx;
            y += step_y;
        }
    }
}

void draw_ellipse(Framebuffer& framebuffer, i32 cx, i32 cy, i32 rx, i32 ry,
                  Colour colour)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr || rx < 1 || ry < 1 || radii_too_large(rx, ry) || !ring_meets_surface(cx, cy, rx, ry)) {
        return;
    }
    trace_ring(
        cx, cy, rx, ry, outline_point_count(32, rx, ry), [](float) { return true; },
        [&](i64 x, i64 y) { put_opaque(surface, x, y, colour); });
}

void draw_thick_ellipse(Framebuffer& framebuffer, i32 cx, i32 cy, i32 rx,
                        i32 ry, i32 thickness, Colour colour)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr || thickness <= 0 || radii_too_large(rx, ry)) {
        return;
    }
    // Once both radii are held at 1 every further ring is the same opaque ring.
    const i64 rings = std::min<i64>(thickness, std::max({rx, ry, i32{1}}));
    for (i64 r = 0; r < rings; ++r) {
        const i64 ring_x = std::max<i64>(rx - r, 1);
        const i64 ring_y = std::max<i64>(ry - r, 1);
        if (!ring_meets_surface(cx, cy, ring_x, ring_y)) {
            continue;
        }
        trace_ring(
            cx, cy, ring_x, ring_y, outline_point_count(32, ring_x, ring_y), [](float) { return true; },
            [&](i64 x, i64 y) { put_opaque(surface, x, y, colour); });
    }
}

void draw_arc(Framebuffer& framebuffer, i32 cx, i32 cy, i32 rx, i32 ry,
              float start, float end, i32 thickness, u8 alpha, Colour colour)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr || rx < 1 || ry < 1 || thickness < 1 || radii_too_large(rx, ry)) {
        return;
    }
    const i64 count = outline_point_count(64, rx, ry);
    // Once both radii are held at 1 every further ring blends the same pixels again;
    // 256 more blends bring each of them to where the blend rule stops moving it,
    // so rings beyond that change nothing.
    const i64 rings = std::min<i64>(thickness, i64{std::max(rx, ry)} + 256);
    const u32 weight = alpha;
    for (i64 r = 0; r < rings; ++r) {
        const i64 ring_x = std::max<i64>(rx - r, 1);
        const i64 ring_y = std::max<i64>(ry - r, 1);
        if (!ring_meets_surface(cx, cy, ring_x, ring_y)) {
            continue;
        }
        trace_ring(
            cx, cy, ring_x, ring_y, count, [start, end](float angle) { return start <= angle && angle <= end; },
            [&](i64 x, i64 y) { put_blended(surface, x, y, colour, weight); });
    }
}

} // namespace morva
