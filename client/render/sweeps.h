// Clock-style sweeps over a rectangle, as cooldown and charge indicators use them.
//
// A pixel's sweep angle is measured clockwise from straight up about the
// rectangle's centre, from its pixel centre, in 0..2π.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"


namespace morva {

// Paints every pixel of the rectangle whose angle is below fraction·2π: the colour
// word when the colour is opaque, else blended by the colour's alpha (alpha bytes
// stay). A fraction of 0 or less draws nothing; it is not held to 1.
void fill_sweep(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
                float fraction, Colour colour);

// Paints only the band of `border` pixels along the rectangle's edges: the swept
// colour word below fraction·2π (fraction held to 0..1), the other colour above.
void fill_sweep_blended(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
                        float fraction, i32 border, Colour swept, Colour other);

} // namespace morva
