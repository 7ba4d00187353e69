// The run's overlays: the lesson notes and the bounty journal, the item-delete
// confirmation, the shutdown banner, the orb channel bar and the spell impacts.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/run_camera.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

void draw_lesson_notes_panel(Framebuffer& framebuffer, u8 mask, u8 hits, u32 cursor, bool detail_open, u32 page);
void draw_delete_item_confirm(Framebuffer& framebuffer, const Item& item);
void draw_server_shutdown_banner(Framebuffer& framebuffer, u32 seconds);
void draw_orb_channel_bar(Framebuffer& framebuffer, f32 seconds_left);

// Advances, draws and prunes the spell impacts (a 15-frame strip of 32x48).
void animate_impact_sprites(std::vector<SpellImpact>& impacts, Framebuffer& framebuffer, const Sprite* image,
                            RunCamera camera);

} // namespace morva
