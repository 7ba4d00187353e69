// Stand-ins for three of the overlays' drawers that the overlay pass calls:
// the notes panel, the pause menu and the drop dialog. They draw nothing and
// are weak, so the overlays' own definitions take their place wherever those
// are linked in.
#pragma once

#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

void draw_run_notes_panel(Framebuffer& framebuffer, const DungeonRun& run);
void draw_run_pause_menu(Framebuffer& framebuffer, const DungeonRun& run);
void draw_drop_dialog(Framebuffer& framebuffer, const DropDialog& dialog);

} // namespace morva
