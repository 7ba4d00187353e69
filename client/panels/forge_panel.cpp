// Drawn by the panel's own code once it is built.
#include "client/panels/forge_panel.h"

namespace morva {
void draw_forge_panel(Framebuffer&, const ForgePanel&) {}

} // namespace morva
