// Filled circles, the translucent disc, triangles, 2-pixel lines, ellipse outlines and arcs.
//
// Opaque shapes store the colour word as given; fill_soft_disc and draw_arc blend
// B, G, R and leave the alpha byte. Everything is clipped to the surface.
#pragma once

#include "client/render/framebuffer.h"

#include <cstdint>

namespace morva {

// Outlines with a radius past this are far larger than the screen; they draw
// nothing rather than spend seconds on points that all fall off it.
inline constexpr std::int32_t MAX_OUTLINE_RADIUS = 4096;

// Every pixel within r of (cx, cy) (dx² + dy² ≤ r²); a negative r draws nothing.
void fill_circle(Framebuffer& framebuffer, std::int32_t cx, std::int32_t cy, std::int32_t r, Colour colour);

// A translucent filled ellipse whose rows below `last_row` are left out: nothing
// when rx < 1, ry < 1 or the ellipse starts below the last row.
void fill_soft_disc(Framebuffer& framebuffer, std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry,
                    std::int32_t last_row, std::uint8_t alpha, Colour colour);

// A filled triangle, one row span at a time.
void fill_triangle(Framebuffer& framebuffer, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                   std::int32_t x2, std::int32_t y2, Colour colour);

// A Bresenham line from (x0, y0) to (x1, y1) inclusive, two pixels wide: every
// point on the surface also sets its right neighbour.
void draw_line(Framebuffer& framebuffer, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
               Colour colour);

// A point-sampled ellipse outline; nothing unless rx ≥ 1 and ry ≥ 1.
void draw_ellipse(Framebuffer& framebuffer, std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry,
                  Colour colour);

// `thickness` rings growing inwards from rx, ry (inner radii held at 1 or more).
void draw_thick_ellipse(Framebuffer& framebuffer, std::int32_t cx, std::int32_t cy, std::int32_t rx,
                        std::int32_t ry, std::int32_t thickness, Colour colour);

// The part of a thick ellipse outline whose angle lies in [start, end] radians,
// measured from the +x axis towards +y (clockwise on screen), blended with `alpha`.
void draw_arc(Framebuffer& framebuffer, std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry,
              float start, float end, std::int32_t thickness, std::uint8_t alpha, Colour colour);

} // namespace morva
