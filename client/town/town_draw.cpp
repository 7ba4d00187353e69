// Drawing one town frame.
#include "client/town/town_state.h"

namespace morva {

void draw_town_frame(TownState&, Framebuffer&, u32) {}

} // namespace morva
