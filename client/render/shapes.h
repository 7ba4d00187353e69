// Filled circles, the translucent disc, triangles, 2-pixel lines, ellipse outlines and arcs.
//
// Opaque shapes store the colour word as given; fill_soft_disc and draw_arc blend
// B, G, R and leave the alpha byte. Everything is clipped to the surface.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"


namespace morva {

// Outlines with a radius past this are far larger than the screen; they draw
// nothing rather than spend seconds on points that all fall off it.
inline constexpr i32 MAX_OUTLINE_RADIUS = 4096;

// Every pixel within r of (cx, cy) (dx² + dy² ≤ r²); a negative r draws nothing.
void fill_circle(Framebuffer& framebuffer, i32 cx, i32 cy, i32 r, Colour colour);

// A translucent filled ellipse whose rows below `last_row` are left out: nothing
// when rx < 1, ry < 1 or the ellipse starts below the last row.
void fill_soft_disc(Framebuffer& framebuffer, i32 cx, i32 cy, i32 rx, i32 ry,
                    i32 last_row, u8 alpha, Colour colour);

// A filled triangle, one row span at a time.
void fill_triangle(Framebuffer& framebuffer, i32 x0, i32 y0, i32 x1, i32 y1,
                   i32 x2, i32 y2, Colour colour);

// A Bresenham line from (x0, y0) to (x1, y1) inclusive, two pixels wide: every
// point on the surface also sets its right neighbour.
void draw_line(Framebuffer& framebuffer, i32 x0, i32 y0, i32 x1, i32 y1,
               Colour colour);

// A point-sampled ellipse outline; nothing unless rx ≥ 1 and ry ≥ 1.
void draw_ellipse(Framebuffer& framebuffer, i32 cx, i32 cy, i32 rx, i32 ry,
                  Colour colour);

// `thickness` rings growing inwards from rx, ry (inner radii held at 1 or more).
void draw_thick_ellipse(Framebuffer& framebuffer, i32 cx, i32 cy, i32 rx,
                        i32 ry, i32 thickness, Colour colour);

// The part of a thick ellipse outline whose angle lies in [start, end] radians,
// measured from the +x axis towards +y (clockwise on screen), blended with `alpha`.
void draw_arc(Framebuffer& framebuffer, i32 cx, i32 cy, i32 rx, i32 ry,
              float start, float end, i32 thickness, u8 alpha, Colour colour);

} // namespace morva
