// The loot panel over a chest's or a corpse's contents, and the summoning
// circle's offer: their drawing.
#pragma once

#include "client/dungeon/run_panel_records.h"
#include "client/render/framebuffer.h"

namespace morva {

void draw_loot_panel(Framebuffer& framebuffer, const LootPanel& panel);

// choice: 0 the one-core offer, 1 the three-core offer; cores: the bag's AETHER CORE count.
void draw_circle_offering_panel(Framebuffer& framebuffer, u8 choice, u32 cores);

} // namespace morva
