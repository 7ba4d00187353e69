// Rings of points for the run's hazard markers and particles.
#include "client/dungeon/world/rings.h"

#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "client/render/shapes.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace morva {
namespace {

// A blended ring never needs more points than this: the Parts' largest is a
// few hundred, and a runaway count must not stall the frame.
constexpr i32 MAX_RING_POINTS = 4096;

// Whether a ring of radius r around (cx, cy), give or take a pixel of
// rounding, has a point on the screen: it must come near the screen's
// rectangle without enclosing all of it.
bool ring_reaches_screen(i64 cx, i64 cy, i64 r)
{
    const i64 reach = r + 1;
    if (cx + reach < 0 || cx - reach >= SCREEN_WIDTH || cy + reach < 0 || cy - reach >= SCREEN_HEIGHT)
        return false;
    const i64 far_x = std::max(cx, i64{SCREEN_WIDTH - 1} - cx);
    const i64 far_y = std::max(cy, i64{SCREEN_HEIGHT - 1} - cy);
    const i64 inner = r - 1;
    return inner <= 0 || far_x * far_x + far_y * far_y >= inner * inner;
}

// A large ring is worked out in sectors, and a sector whose arc cannot reach
// the screen is skipped: a huge ring that only crosses a corner of the screen
// so works out a few of its points, not thousands.
constexpr i64 RING_SECTORS = 64;

// round(v), half away from zero, for |v| within the outline limit: the same
// value std::round gives, without its library call on every point. The
// difference v − trunc(v) is exact.
template <class Real>
i64 round_small(Real v)
{
    auto whole = static_cast<i64>(v);
    const Real rest = v - static_cast<Real>(whole);
    if (rest >= Real{0.5})
        ++whole;
    else if (rest <= Real{-0.5})
        --whole;
    return whole;
}

// Plots points [begin, end) of a small ring of `count` points, each from its
// own sine and cosine.
void plot_ring_points(u8* surface, i64 cx, i64 cy, f32 radius, i64 count, i64 begin, i64 end, Colour colour)
{
    const auto steps = static_cast<f32>(count);
    for (i64 i = begin; i < end; ++i) {
        const f32 angle = TWO_PI * static_cast<f32>(i) / steps;
        const i64 x = cx + round_small(radius * std::cos(angle));
        const i64 y = cy + round_small(radius * std::sin(angle));
        if (on_surface(x, y))
            store_pixel(pixel_at(surface, x, y), colour);
    }
}

// Plots points [begin, end) of a large ring (at most MAX_OUTLINE_RADIUS):
// each point turns the one before by one step, in double, from the sector's
// first point. Over a sector of a few hundred points the turned positions stay
// within a millionth of a pixel of the ones the sines and cosines would give,
// for a tenth of the cost.
void turn_ring_points(u8* surface, i64 cx, i64 cy, double radius, i64 count, i64 begin, i64 end, Colour colour)
{
    const double step = 2.0 * std::numbers::pi / static_cast<double>(count);
    const double turn_cos = std::cos(step);
    const double turn_sin = std::sin(step);
    double c = std::cos(step * static_cast<double>(begin));
    double s = std::sin(step * static_cast<double>(begin));
    for (i64 i = begin; i < end; ++i) {
        const i64 x = cx + round_small(radius * c);
        const i64 y = cy + round_small(radius * s);
        if (on_surface(x, y))
            store_pixel(pixel_at(surface, x, y), colour);
        const double next_c = c * turn_cos - s * turn_sin;
        s = s * turn_cos + c * turn_sin;
        c = next_c;
    }
}

// Whether the arc of a sector, between the points at angles a0 and a1, can
// put a point on the screen. The arc strays from its chord by at most its
// sagitta, and each point is rounded by half a pixel: the chord's bounding box
// grown by both holds every point of the sector.
bool sector_reaches_screen(double cx, double cy, double radius, double a0, double a1, double sagitta)
{
    const double x0 = cx + radius * std::cos(a0);
    const double y0 = cy + radius * std::sin(a0);
    const double x1 = cx + radius * std::cos(a1);
    const double y1 = cy + radius * std::sin(a1);
    const double grow = sagitta + 2.0;
    return std::max(x0, x1) + grow >= 0.0 && std::min(x0, x1) - grow < SCREEN_WIDTH &&
           std::max(y0, y1) + grow >= 0.0 && std::min(y0, y1) - grow < SCREEN_HEIGHT;
}

} // namespace

std::optional<ScreenPoint> placed(f32 x, f32 y, RunCamera camera)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return world_to_screen(x, y, camera);
}

f32 capped_hazard_radius(f32 radius)
{
    if (!(radius > 0.0f))
        return 0.0f;
    return std::min(radius, MAX_HAZARD_RADIUS);
}

f32 clamp_unit(f32 value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

i32 offset_position(i32 a, i64 b)
{
    return static_cast<i32>(std::clamp<i64>(i64{a} + b, std::numeric_limits<i32>::min(),
                                            std::numeric_limits<i32>::max()));
}

u8 clamp_alpha(f32 value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? u8{255} : saturating_cast<u8>(value);
}

void plot_ellipse_points(Framebuffer& framebuffer, i32 cx, i32 cy, f32 rx, f32 ry, i64 count, Colour colour)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr || count <= 0)
        return;
    const auto steps = static_cast<f32>(count);
    for (i64 i = 0; i < count; ++i) {
        const f32 angle = TWO_PI * static_cast<f32>(i) / steps;
        const i64 x = i64{cx} + saturating_round<i64>(rx * std::cos(angle));
        const i64 y = i64{cy} + saturating_round<i64>(ry * std::sin(angle));
        if (on_surface(x, y))
            store_pixel(pixel_at(surface, x, y), colour);
    }
}

void plot_ring(Framebuffer& framebuffer, i32 cx, i32 cy, i32 r, Colour colour)
{
    // A radius past the renderer's outline limit is far larger than the screen
    // and draws nothing, as the renderer's own outlines do.
    if (std::abs(i64{r}) > MAX_OUTLINE_RADIUS || !ring_reaches_screen(cx, cy, std::abs(i64{r})))
        return;
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr)
        return;
    const i64 count = r < 5 ? 32 : 8 * i64{r};
    const auto radius = static_cast<f32>(r);
    if (count < 4 * RING_SECTORS) {
        plot_ring_points(surface, cx, cy, radius, count, 0, count, colour);
        return;
    }
    const double per_point = 2.0 * std::numbers::pi / static_cast<double>(count);
    const double sagitta = static_cast<double>(r) * (1.0 - std::cos(std::numbers::pi / RING_SECTORS));
    for (i64 sector = 0; sector < RING_SECTORS; ++sector) {
        const i64 begin = sector * count / RING_SECTORS;
        const i64 end = (sector + 1) * count / RING_SECTORS;
        if (sector_reaches_screen(static_cast<double>(cx), static_cast<double>(cy), static_cast<double>(r),
                                  per_point * static_cast<double>(begin), per_point * static_cast<double>(end), sagitta))
            turn_ring_points(surface, cx, cy, static_cast<double>(r), count, begin, end, colour);
    }
}

void plot_wide_ring(Framebuffer& framebuffer, i32 cx, i32 cy, i32 r, Colour colour)
{
    const i32 outer = std::max(r, 2);
    plot_ring(framebuffer, cx, cy, outer, colour);
    plot_ring(framebuffer, cx, cy, outer - 1, colour);
    plot_ring(framebuffer, cx, cy, r < 4 ? 1 : r - 2, colour);
}

void blend_point_ring(Framebuffer& framebuffer, i32 cx, i32 cy, const PointRing& ring, Colour colour, u8 alpha)
{
    if (ring.count <= 0 || alpha == 0)
        return;
    const i64 reach = saturating_cast<i64>(std::abs(ring.radius)) + std::max(ring.width, ring.height);
    if (i64{cx} + reach < 0 || i64{cx} - reach >= SCREEN_WIDTH || i64{cy} + reach < 0 ||
        i64{cy} - reach >= SCREEN_HEIGHT)
        return;
    const i32 count = std::min(ring.count, MAX_RING_POINTS);
    const auto steps = static_cast<f32>(count);
    for (i32 i = 0; i < count; ++i) {
        const f32 angle = ring.turn + TWO_PI * static_cast<f32>(i) / steps;
        const i32 x = offset_position(cx, saturating_round<i64>(ring.radius * std::cos(angle)));
        const i32 y = offset_position(cy, saturating_round<i64>(ring.flatten * ring.radius * std::sin(angle)));
        blend_rect(framebuffer, x, y, ring.width, ring.height, colour, alpha);
    }
}

} // namespace morva
