// The run's overlays.
#include "client/dungeon/run_overlays.h"

namespace morva {

void draw_lesson_notes_panel(Framebuffer&, u8, u8, u32, bool, u32) {}
void draw_delete_item_confirm(Framebuffer&, const Item&) {}
void draw_server_shutdown_banner(Framebuffer&, u32) {}
void draw_orb_channel_bar(Framebuffer&, f32) {}
void animate_impact_sprites(std::vector<SpellImpact>&, Framebuffer&, const Sprite*, RunCamera) {}

} // namespace morva
