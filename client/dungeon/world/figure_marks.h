// The small marks drawn on and around the run's figures: the Arcanist's ward
// bubble, the charge's afterimages and chevron, the buff drops of other
// players and the particles that allied summons carry.
#pragma once

#include "client/dungeon/world/figures.h"
#include "client/render/framebuffer.h"
#include "client/tiles/tile_screen.h"
#include "model/ints.h"

namespace morva {

// The Arcanist's ward bubble around the figure whose cell is at screen (sx, sy):
// a soft disc of radius 38 centred at (sx + 32, sy + 28) with two arcs on its
// rim; dim violet with one hit left, bright with more.
void draw_ward_bubble(Framebuffer& framebuffer, ScreenPoint at, u8 ward_hits);

// Two fading copies of the cell in the charge's green, 20 and 40 screen pixels
// behind the figure along the unit direction (dx, dy).
void draw_charge_afterimages(Framebuffer& framebuffer, PlayerSheet sheet, ScreenPoint at, SheetCell cell, f32 dx,
                             f32 dy);

// The local charge's chevron of 2×2 marks pointing along (dx, dy), flickering
// with the animation clock.
void draw_charge_chevron(Framebuffer& framebuffer, ScreenPoint at, f32 dx, f32 dy, f32 anim_clock);

// Two green drops sliding down beside another player with the regeneration buff.
void draw_buff_drops(Framebuffer& framebuffer, ScreenPoint at, f32 clock);

// The particles of an allied summon of kind 54 (sparks), 109 (frost motes) or
// 110 (green motes); other kinds carry none.
void draw_summon_particles(Framebuffer& framebuffer, u32 kind, ScreenPoint at, f32 clock);

} // namespace morva
