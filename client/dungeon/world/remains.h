// The remains of dead players lying on the dungeon floor: a pool of blood that
// spreads, the body fallen over and darkening, and the player's name.
#pragma once

#include "client/dungeon/world/camera.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

#include <optional>

namespace morva {

// The pool's width in screen pixels at an age: 0 up to 0.1 s, growing to 75 at 0.6 s.
i32 corpse_pool_width(f32 age);

// The body's cell column at an age: falling (22, 23), then lying (24) from 0.5 s.
u32 corpse_column(f32 age);

// How dark the lying body is: alpha 0 up to 0.5 s, growing to 150 at 0.9 s.
u8 corpse_shade_alpha(f32 age);

// Where the remains on a tile are drawn from: the tile's top-left on the
// screen; none when they lie too far off the screen to show anything.
std::optional<ScreenPoint> remains_on_screen(MapCellPos tile, RunCamera camera);

// World pass step 7: every corpse near the screen, before the sorted pass so
// the living stand over them.
void draw_corpses(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera);

} // namespace morva
