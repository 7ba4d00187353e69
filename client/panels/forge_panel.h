// The Aether Forge.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

namespace morva {

struct ForgePanel {};

void draw_forge_panel(Framebuffer& framebuffer, const ForgePanel& forge);

} // namespace morva
