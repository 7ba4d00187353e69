// Weak stand-ins for the overlays' notes panel, pause menu and drop dialog.
#include "client/dungeon/run_overlay_stand_ins.h"

namespace morva {

[[gnu::weak]] void draw_run_notes_panel(Framebuffer&, const DungeonRun&) {}
[[gnu::weak]] void draw_run_pause_menu(Framebuffer&, const DungeonRun&) {}
[[gnu::weak]] void draw_drop_dialog(Framebuffer&, const DropDialog&) {}

} // namespace morva
