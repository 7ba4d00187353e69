// Rings of points for the run's hazard markers and particles: the plain ring
// whose pixels are set directly, the three-pixel shock-wave ring, and rings of
// small blended squares; plus the cap every radius from the server goes through.
#pragma once

#include "client/dungeon/world/camera.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <optional>

namespace morva {

// A hazard radius from the server (world pixels) is held to 0..this before it
// sizes a ring or a disc: doubled on screen it already reaches past every
// corner of the screen from a centre on it, and a ring of 8·r points stays a
// few thousand points whatever the server sends. NaN counts as 0.
inline constexpr f32 MAX_HAZARD_RADIUS = 400.0f;
f32 capped_hazard_radius(f32 radius);

// `count` points on the ellipse of radii rx × ry around (cx, cy): point i at
// (cx + round(rx·cos(2πi/count)), cy + round(ry·sin(2πi/count))), each point on
// the screen set to the colour word unchanged (not blended).
void plot_ellipse_points(Framebuffer& framebuffer, i32 cx, i32 cy, f32 rx, f32 ry, i64 count, Colour colour);

// A ring of points: 32 points when r < 5, else 8·r; point i at
// (cx + round(r·cos(2πi/n)), cy + round(r·sin(2πi/n))), each point on the
// screen set to the colour word unchanged. A ring that cannot touch the screen
// (outside it, or wholly around it) is skipped before any point is worked out,
// and so is one past MAX_OUTLINE_RADIUS.
void plot_ring(Framebuffer& framebuffer, i32 cx, i32 cy, i32 r, Colour colour);

// The three-pixel ring of radius r: plot_ring at max(r, 2), at that less one,
// and at r − 2 (1 when r < 4).
void plot_wide_ring(Framebuffer& framebuffer, i32 cx, i32 cy, i32 r, Colour colour);

// How a ring of blended squares is laid out: `count` points at `radius`, the
// first at angle `turn`, the vertical offsets scaled by `flatten`; each point
// is the top-left corner of a size×size square blended in.
struct PointRing {
    i32 count = 0;
    f32 radius = 0.0f;
    f32 turn = 0.0f;
    f32 flatten = 1.0f;
    i32 width = 2;
    i32 height = 2;
};

// Blends `colour` with `alpha` into the squares of the ring around (cx, cy).
// A count of 0 or less draws nothing; the count is held to a few thousand.
void blend_point_ring(Framebuffer& framebuffer, i32 cx, i32 cy, const PointRing& ring, Colour colour, u8 alpha);

// Where a world point lands on the screen, or none when either coordinate is
// not a finite number: a hazard or particle the server placed nowhere is not
// drawn, rather than piled on the screen's corner by the saturating projection.
std::optional<ScreenPoint> placed(f32 x, f32 y, RunCamera camera);

// A value held to 0..255 and truncated, NaN giving 0: the alpha of the Parts'
// "clamp(...)".
u8 clamp_alpha(f32 value);

// The colour's red, green and blue under the given alpha byte.
inline constexpr Colour with_alpha(u8 alpha, Colour rgb) { return (Colour{alpha} << 24) | (rgb & 0x00FFFFFFu); }

// A value held to 0..1, NaN giving 0: the Parts' "min(1, max(0, v))".
f32 clamp_unit(f32 value);

// a + b held to the i32 range: screen positions near the saturated ends of the
// projection still move by a few pixels without overflowing.
i32 offset_position(i32 a, i64 b);

} // namespace morva
