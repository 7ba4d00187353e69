// What the world view draws after the characters: the projectiles, the bursts
// they leave, and the short-lived particle lists, each aged as it is drawn.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/world/camera.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// The first zone of `kind` whose circle holds world point (x, y), or null.
const GroundZone* find_circle_zone_at(const std::vector<GroundZone>& zones, u8 kind, f32 x, f32 y);

// World pass step 20: player projectiles, enemy projectiles and their bursts.
// The drawn arrow and the three effect shots need no arrow strip; the strip's
// own kinds are skipped without it. Shots that vanished since the last drawn
// frame leave a burst, drawn for six frames.
void draw_run_projectiles(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, RunCamera camera);
// Step 23: sparkle bursts, impact particles, falling streaks, the grasp tether,
// sanctuary plusses, buff drops, songstruck notes and effect rings.
void draw_run_particles(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera);

} // namespace morva
