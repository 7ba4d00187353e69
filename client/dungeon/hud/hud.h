// The run's heads-up display and the order of the whole overlay pass over the
// world: which picture a frame shows, then the HUD, prompts, panels and notices.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/frame.h"
#include "client/dungeon/hud/parts.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Step 12 of the frame: the picture of a playing frame, from the run's layer
// list. The highest full-screen layer open (the crucible panel, the inventory
// screen, the test chamber's spawn menu) replaces the world and the HUD, with
// a pending delete confirmation over it; otherwise the world view and
// draw_run_hud.
void draw_run_picture(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, const RunFrame& frame);

// The HUD, prompts, markers, notices and open panels over the world view, in
// their fixed order. Advances (and prunes) the spell impacts as it draws them.
void draw_run_hud(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, const RunFrame& frame);

// The same with the atlas and time given, for callers that choose them.
void draw_run_overlay_pass(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets,
                           const HudContext& context);

// The picture of a frame that ends at the drop dialog: the inventory screen,
// the dialog, a pending delete confirmation and the shutdown banner; no world.
void draw_drop_dialog_frame(Framebuffer& framebuffer, const DungeonRun& run);

} // namespace morva
