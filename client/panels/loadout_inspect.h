// Another player's loadout.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

namespace morva {

struct LoadoutInspect {};

void draw_loadout_inspect(Framebuffer& framebuffer, const LoadoutInspect& inspect);

} // namespace morva
