// The strips that stay up over a picture that hides the run's world: the
// inventory screen and the dialogs over it, the crucible panel, and the notes
// page (the lesson notes or the bounty journal). Over such a picture the
// shutdown banner, and over the notes page the notices the overlay pass draws
// after it, take their compact form in slots the picture leaves free, so that
// none hides a text of the picture or a row the player acts on.
#pragma once

#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"
#include "client/render/screen_rect.h"

namespace morva {

enum class PageStrip : u8 {
    CircleBanner, // the circle's countdown or its refusal
    BagFull,
    Gold,         // "WATCHER TRIPPED"
    Green,        // a loot share, a shattered crystal ball
    ShutdownBanner,
};

// The slot of a strip over `page`, the layer whose picture hides the world
// (covering_layer).
ScreenRect page_strip_slot(RunLayer page, PageStrip strip);

// The shutdown banner over `page`, while the server announces a shutdown.
void draw_page_shutdown_banner(Framebuffer& framebuffer, const DungeonRun& run, RunLayer page);

// The circle's banner, BAG FULL, the gold line and the green line over the
// notes page, each while it shows. In their compact form they stand whole
// until they go: a faded line of small text would not read.
void draw_page_notices(Framebuffer& framebuffer, const DungeonRun& run, RunLayer page);

} // namespace morva
