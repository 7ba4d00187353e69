// Circles, discs, triangles, lines, ellipse outlines and arcs over the back buffer.
#include "client/render/shapes.h"

#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace morva {
namespace {

constexpr float TAU = 6.28318530718f;

// ⌊√value⌋ for a non-negative 64-bit value, exact where the double root is not.
std::int64_t integer_sqrt(std::int64_t value)
{
    auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(value)));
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
std::int64_t multiply_divide(std::int64_t a, std::int64_t b, std::int64_t c)
{
    const bool negative = ((a < 0) != (b < 0)) != (c < 0);
    const std::uint64_t magnitude = static_cast<std::uint64_t>(std::llabs(a)) *
                                    static_cast<std::uint64_t>(std::llabs(b)) /
                                    static_cast<std::uint64_t>(std::llabs(c));
    const auto result = static_cast<std::int64_t>(magnitude);
    return negative ? -result : result;
}

void put_opaque(std::uint8_t* surface, std::int64_t x, std::int64_t y, Colour colour)
{
    if (on_surface(x, y)) {
        store_pixel(pixel_at(surface, x, y), colour);
    }
}

void put_blended(std::uint8_t* surface, std::int64_t x, std::int64_t y, Colour colour, std::uint32_t alpha)
{
    if (on_surface(x, y)) {
        std::uint8_t* pixel = pixel_at(surface, x, y);
        store_pixel(pixel, blend_keep_alpha(load_pixel(pixel), colour, alpha));
    }
}

// Whether an ellipse outline with these radii can touch the surface at all.
bool ring_meets_surface(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry)
{
    return cx + rx >= 0 && cx - rx < SURFACE_WIDTH && cy + ry >= 0 && cy - ry < SURFACE_HEIGHT;
}

// Plots the n points i·2π/n of one ellipse ring whose angle passes `keep`.
template <class Keep, class Plot>
void trace_ring(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry, std::int64_t count, Keep keep,
                Plot plot)
{
    const auto radius_x = static_cast<float>(rx);
    const auto radius_y = static_cast<float>(ry);
    const auto steps = static_cast<float>(count);
    for (std::int64_t i = 0; i < count; ++i) {
        const float angle = static_cast<float>(i) * TAU / steps;
        if (!keep(angle)) {
            continue;
        }
        plot(cx + saturating_round<std::int64_t>(std::cos(angle) * radius_x),
             cy + saturating_round<std::int64_t>(std::sin(angle) * radius_y));
    }
}

std::int64_t outline_point_count(std::int64_t minimum, std::int64_t rx, std::int64_t ry)
{
    return std::max<std::int64_t>(minimum, 4 * (rx + ry));
}

bool radii_too_large(std::int32_t rx, std::int32_t ry)
{
    return rx > MAX_OUTLINE_RADIUS || ry > MAX_OUTLINE_RADIUS;
}

// Where a line's walk may start again just before the surface. Every step
// moves the major axis by one, and after T steps the minor axis has moved
// ⌈(2·T·minor − major) / (2·major)⌉ times; `remainder` and `one_more` give
// the error term the walk would have had there.
struct LineJump {
    std::int64_t skip = 0;        // steps along the major axis; 0: start where the line starts
    std::int64_t minor_steps = 0; // steps along the minor axis meanwhile
    std::int64_t remainder = 0;
    bool one_more = false;
};

LineJump jump_to_surface(std::int64_t major_at, std::int64_t major_step, std::int64_t major_limit,
                         std::int64_t major_length, std::int64_t minor_length)
{
    std::int64_t skip = 0;
    if (major_step > 0 && major_at < -1) {
        skip = -1 - major_at;
    } else if (major_step < 0 && major_at > major_limit) {
        skip = major_at - major_limit;
    }
    skip = std::min(skip, major_length);
    if (skip <= 0) {
        return {};
    }
    const std::uint64_t travelled = static_cast<std::uint64_t>(skip) * static_cast<std::uint64_t>(minor_length);
    const auto whole = static_cast<std::int64_t>(travelled / static_cast<std::uint64_t>(major_length));
    const auto remainder = static_cast<std::int64_t>(travelled % static_cast<std::uint64_t>(major_length));
    const bool one_more = 2 * remainder > major_length;
    return {skip, whole + (one_more ? 1 : 0), remainder, one_more};
}

} // namespace

void fill_circle(Framebuffer& framebuffer, std::int32_t cx, std::int32_t cy, std::int32_t r, Colour colour)
{
    if (surface_bytes(framebuffer) == nullptr || r < 0) {
        return;
    }
    const std::int64_t radius = r;
    // Only the rows that are on the surface; each is one span of |dx| ≤ √(r² − dy²).
    const std::int64_t dy_begin = std::max<std::int64_t>(-radius, -std::int64_t{cy});
    const std::int64_t dy_end = std::min<std::int64_t>(radius, SURFACE_HEIGHT - 1 - std::int64_t{cy});
    for (std::int64_t dy = dy_begin; dy <= dy_end; ++dy) {
        const std::int64_t half = integer_sqrt(radius * radius - dy * dy);
        fill_area(framebuffer, cx - half, cy + dy, cx + half + 1, cy + dy + 1, colour);
    }
}

void fill_soft_disc(Framebuffer& framebuffer, std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry,
                    std::int32_t last_row, std::uint8_t alpha, Colour colour)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    const std::int64_t top = std::int64_t{cy} - ry;
    if (surface == nullptr || rx < 1 || ry < 1 || top > last_row) {
        return;
    }
    const std::int64_t y_begin = std::max<std::int64_t>(top, 0);
    const std::int64_t y_last = std::min<std::int64_t>(last_row, SURFACE_HEIGHT - 1);
    for (std::int64_t y = y_begin; y <= y_last; ++y) {
        const float t = static_cast<float>(y - cy) / static_cast<float>(ry);
        const float remaining = 1.0f - t * t;
        if (remaining < 0.0f) {
            continue;
        }
        const auto half = saturating_floor<std::int64_t>(std::sqrt(remaining) * static_cast<float>(rx));
        const std::int64_t x_begin = std::max<std::int64_t>(cx - half, 0);
        const std::int64_t x_last = std::min<std::int64_t>(cx + half, SURFACE_WIDTH - 1);
        for (std::int64_t x = x_begin; x <= x_last; ++x) {
            std::uint8_t* pixel = pixel_at(surface, x, y);
            store_pixel(pixel, blend_keep_alpha(load_pixel(pixel), colour, alpha));
        }
    }
}

void fill_triangle(Framebuffer& framebuffer, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                   std::int32_t x2, std::int32_t y2, Colour colour)
{
    struct Corner {
        std::int64_t x;
        std::int64_t y;
    };
    std::array<Corner, 3> corners = {{{x0, y0}, {x1, y1}, {x2, y2}}};
    std::stable_sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.y < b.y; });
    const Corner top = corners[0];
    const Corner middle = corners[1];
    const Corner bottom = corners[2];
    if (top.y == bottom.y) {
        fill_area(framebuffer, std::min(top.x, middle.x), top.y, std::max(top.x, middle.x) + 1, top.y + 1, colour);
        return;
    }
    // Rows off the surface draw nothing, and each row's span depends on its y alone.
    const std::int64_t y_begin = std::max<std::int64_t>(top.y, 0);
    const std::int64_t y_last = std::min<std::int64_t>(bottom.y, SURFACE_HEIGHT - 1);
    for (std::int64_t y = y_begin; y <= y_last; ++y) {
        const std::int64_t long_x = top.x + multiply_divide(bottom.x - top.x, y - top.y, bottom.y - top.y);
        std::int64_t short_x = 0;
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

void draw_line(Framebuffer& framebuffer, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
               Colour colour)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    if (surface == nullptr) {
        return;
    }
    // A line wholly off the surface draws nothing; skip its walk.
    if (std::max(x0, x1) < 0 || std::min(x0, x1) >= SURFACE_WIDTH || std::max(y0, y1) < 0 ||
        std::min(y0, y1) >= SURFACE_HEIGHT) {
        return;
    }
    const std::int64_t dx = std::llabs(std::int64_t{x1} - x0);
    const std::int64_t dy = std::llabs(std::int64_t{y1} - y0);
    const std::int64_t step_x = x0 < x1 ? 1 : -1;
    const std::int64_t step_y = y0 < y1 ? 1 : -1;
    std::int64_t err = dx - dy;
    std::int64_t x = x0;
    std::int64_t y = y0;
    // A line may start billions of steps before the surface, so the walk starts
    // again just before it with the error term it would have had there.
    if (dx >= dy) {
        const LineJump jump = jump_to_surface(x, step_x, SURFACE_WIDTH, dx, dy);
        if (jump.skip > 0) {
            x += step_x * jump.skip;
            y += step_y * jump.minor_steps;
            err = dx - dy - jump.remainder + (jump.one_more ? dx : 0);
        }
    } else {
        const LineJump jump = jump_to_surface(y, step_y, SURFACE_HEIGHT, dy, dx);
        if (jump.skip > 0) {
            y += step_y * jump.skip;
            x += step_x * jump.minor_steps;
            err = dx - dy + jump.remainder - (jump.one_more ? dy : 0);
        }
    }
    while (true) {
        if (on_surface(x, y)) {
            store_pixel(pixel_at(surface, x, y), colour);
            if (x + 1 < SURFACE_WIDTH) {
                store_pixel(pixel_at(surface, x + 1, y), colour);
            }
        }
        if (x == x1 && y == y1) {
            break;
        }
        // Coordinates only move one way, so once past the surface the rest is too.
        if ((dx != 0 && step_x > 0 && x >= SURFACE_WIDTH) || (dx != 0 && step_x < 0 && x < 0) ||
            (dy != 0 && step_y > 0 && y >= SURFACE_HEIGHT) || (dy != 0 && step_y < 0 && y < 0)) {
            break;
        }
        const std::int64_t twice = 2 * err;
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

void draw_ellipse(Framebuffer& framebuffer, std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry,
                  Colour colour)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    if (surface == nullptr || rx < 1 || ry < 1 || radii_too_large(rx, ry) || !ring_meets_surface(cx, cy, rx, ry)) {
        return;
    }
    trace_ring(
        cx, cy, rx, ry, outline_point_count(32, rx, ry), [](float) { return true; },
        [&](std::int64_t x, std::int64_t y) { put_opaque(surface, x, y, colour); });
}

void draw_thick_ellipse(Framebuffer& framebuffer, std::int32_t cx, std::int32_t cy, std::int32_t rx,
                        std::int32_t ry, std::int32_t thickness, Colour colour)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    if (surface == nullptr || thickness <= 0 || radii_too_large(rx, ry)) {
        return;
    }
    // Once both radii are held at 1 every further ring is the same opaque ring.
    const std::int64_t rings = std::min<std::int64_t>(thickness, std::max({rx, ry, std::int32_t{1}}));
    for (std::int64_t r = 0; r < rings; ++r) {
        const std::int64_t ring_x = std::max<std::int64_t>(rx - r, 1);
        const std::int64_t ring_y = std::max<std::int64_t>(ry - r, 1);
        if (!ring_meets_surface(cx, cy, ring_x, ring_y)) {
            continue;
        }
        trace_ring(
            cx, cy, ring_x, ring_y, outline_point_count(32, ring_x, ring_y), [](float) { return true; },
            [&](std::int64_t x, std::int64_t y) { put_opaque(surface, x, y, colour); });
    }
}

void draw_arc(Framebuffer& framebuffer, std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry,
              float start, float end, std::int32_t thickness, std::uint8_t alpha, Colour colour)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    if (surface == nullptr || rx < 1 || ry < 1 || thickness < 1 || radii_too_large(rx, ry)) {
        return;
    }
    const std::int64_t count = outline_point_count(64, rx, ry);
    // Once both radii are held at 1 every further ring blends the same pixels again;
    // 256 more blends bring each of them to where the blend rule stops moving it,
    // so rings beyond that change nothing.
    const std::int64_t rings = std::min<std::int64_t>(thickness, std::int64_t{std::max(rx, ry)} + 256);
    const std::uint32_t weight = alpha;
    for (std::int64_t r = 0; r < rings; ++r) {
        const std::int64_t ring_x = std::max<std::int64_t>(rx - r, 1);
        const std::int64_t ring_y = std::max<std::int64_t>(ry - r, 1);
        if (!ring_meets_surface(cx, cy, ring_x, ring_y)) {
            continue;
        }
        trace_ring(
            cx, cy, ring_x, ring_y, count, [start, end](float angle) { return start <= angle && angle <= end; },
            [&](std::int64_t x, std::int64_t y) { put_blended(surface, x, y, colour, weight); });
    }
}

} // namespace morva
