// Drawn by the panel's own code once it is built.
#include "client/panels/loadout_inspect.h"

namespace morva {
void draw_loadout_inspect(Framebuffer&, const LoadoutInspect&) {}

} // namespace morva
