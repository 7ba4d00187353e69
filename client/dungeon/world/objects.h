// The objects and hazard markers the world view draws between the ground and
// the characters: the summoning circle, zone decorations, traps and sensors,
// roars, beams, blink trails, telegraphs, wind-ups, flash rings and the portal.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/world/camera.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// World pass step 3.
void draw_summoning_circle(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets,
                           RunCamera camera);
// Step 6: the lower zone layer and the zones' decorations. The zone drawer
// keeps its masks in the run, hence the run is not const.
void draw_lower_zones(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera);
// Steps 9 to 15: traps and sensors, sprung traps and puffs, roars, beam
// wind-ups and beams, blink trails, telegraphs, cast wind-ups, flash rings.
void draw_world_hazards(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets,
                        RunCamera camera);
// Step 16: the extraction portal (the world view marks it seen).
void draw_extraction_portal(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, RunCamera camera);
// Step 22: the upper zone layer.
void draw_upper_zones(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera);

} // namespace morva
