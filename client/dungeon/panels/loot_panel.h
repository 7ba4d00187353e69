// The loot panel over a chest's or a corpse's contents, and the summoning
// circle's offer: their drawing.
#pragma once

#include "client/dungeon/panels/panel_records.h"
#include "client/render/framebuffer.h"

#include <span>

namespace morva {

// The most item rows the loot panel shows at once, so that it stays on the
// screen: 26, or 25 under the BAG FULL band. A longer list shows a window of
// this many rows that follows the cursor.
u32 loot_panel_visible_rows(const LootPanel& panel);
// The first item row shown: the window ends on the cursor's row once the cursor
// passes the window, and shows the end of the list while the cursor is on the
// actions.
u32 loot_panel_first_row(const LootPanel& panel);

void draw_loot_panel(Framebuffer& framebuffer, const LootPanel& panel);

// The rows a centred panel covers, from top to bottom (the bottom excluded),
// for the notices that keep clear of it.
struct ScreenRows {
    i32 top = 0;
    i32 bottom = 0;
};
ScreenRows loot_panel_rows(const LootPanel& panel);
ScreenRows circle_offering_rows();

// choice: 0 the one-core offer, 1 the three-core offer; cores: the bag's AETHER CORE count.
void draw_circle_offering_panel(Framebuffer& framebuffer, u8 choice, u32 cores);

} // namespace morva
