// Drawing the loot panel and the summoning circle's offer.
#include "client/dungeon/run_loot_panel.h"

namespace morva {

void draw_loot_panel(Framebuffer&, const LootPanel&) {}

void draw_circle_offering_panel(Framebuffer&, u8, u32) {}

} // namespace morva
