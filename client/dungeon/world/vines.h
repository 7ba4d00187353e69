// The root vines that hold a rooted character: the effect sheet when loaded,
// else four swaying strands plotted pixel by pixel.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

namespace morva {

// Draws the vines with their foot at screen (x, y) at time t (seconds).
void draw_root_vines(Framebuffer& framebuffer, i32 x, i32 y, f32 t);

// The strands alone (what draw_root_vines shows without the effect sheet).
void draw_vine_strands(Framebuffer& framebuffer, i32 x, i32 y, f32 t);

} // namespace morva
