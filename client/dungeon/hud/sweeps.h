// The cooldown sweeps of the HUD's 44-pixel cells, read from a table of every
// cell pixel's angle built once, so a frame's sweeps cost no arc tangents.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

namespace morva {

// The action bar's and the quick slots' cells are this many pixels square.
inline constexpr i32 HUD_CELL = 44;
// The stamina ring's band is this many pixels wide.
inline constexpr i32 HUD_CELL_BAND = 2;

// Paints the cell pixels whose angle (clockwise from twelve o'clock about the
// cell's centre) is below fraction·2π: the same pixels, in the same colours,
// as fill_sweep over a 44×44 rectangle.
void fill_cell_sweep(Framebuffer& framebuffer, i32 x, i32 y, f32 fraction, Colour colour);

// The cell's 2-pixel border band: swept pixels in `swept`, the others in
// `other`; the same pixels as fill_sweep_blended with a band of 2.
void fill_cell_band_sweep(Framebuffer& framebuffer, i32 x, i32 y, f32 fraction, Colour swept, Colour other);

} // namespace morva
