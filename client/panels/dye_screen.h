// The dye shop.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

namespace morva {

struct DyeScreen {};

void draw_dye_screen(Framebuffer& framebuffer, const DyeScreen& dye, u32 unlocked_colours);

} // namespace morva
