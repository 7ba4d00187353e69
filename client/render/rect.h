// Rectangle fills, darkening and blending over the back buffer.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"


namespace morva {

// Stores the colour word (alpha byte included) into every pixel of the rectangle
// that lies on the surface.
void fill_rect(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
               Colour colour);

// Divides B, G and R of every pixel by the divisor (rounding down), leaving the
// alpha byte; a divisor of 1 or less changes nothing. Menus darken the screen
// behind them with divisor 3.
void dim_rect(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
              i32 divisor);

// Blends the colour over the rectangle with the given alpha; alpha bytes stay.
void blend_rect(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
                Colour colour, u8 alpha);

// fill_rect over the half-open area [x0, x1) × [y0, y1) in 64-bit coordinates, for
// shapes whose arithmetic can run past the 32-bit range before clipping.
void fill_area(Framebuffer& framebuffer, i64 x0, i64 y0, i64 x1, i64 y1,
               Colour colour);

} // namespace morva
