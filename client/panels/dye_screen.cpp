// Drawn by the panel's own code once it is built.
#include "client/panels/dye_screen.h"

namespace morva {
void draw_dye_screen(Framebuffer&, const DyeScreen&, u32) {}

} // namespace morva
