// Rectangle fills, darkening and blending over the back buffer.
#pragma once

#include "client/render/framebuffer.h"

#include <cstdint>

namespace morva {

// Stores the colour word (alpha byte included) into every pixel of the rectangle
// that lies on the surface.
void fill_rect(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
               Colour colour);

// Divides B, G and R of every pixel by the divisor (rounding down), leaving the
// alpha byte; a divisor of 1 or less changes nothing. Menus darken the screen
// behind them with divisor 3.
void dim_rect(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              std::int32_t divisor);

// Blends the colour over the rectangle with the given alpha; alpha bytes stay.
void blend_rect(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                Colour colour, std::uint8_t alpha);

// fill_rect over the half-open area [x0, x1) × [y0, y1) in 64-bit coordinates, for
// shapes whose arithmetic can run past the 32-bit range before clipping.
void fill_area(Framebuffer& framebuffer, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
               Colour colour);

} // namespace morva
