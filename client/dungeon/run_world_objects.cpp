// The world's objects and hazard markers.
#include "client/dungeon/run_world_objects.h"

namespace morva {

// The zone drawers take no assets, while the circle, hazard and portal drawers do; only the portal
// drawer receives the run mutably.
void draw_summoning_circle(Framebuffer&, const DungeonRun&, const DungeonAssets&, RunCamera) {}
void draw_lower_zones(Framebuffer&, const DungeonRun&, RunCamera) {}
void draw_world_hazards(Framebuffer&, const DungeonRun&, const DungeonAssets&, RunCamera) {}
void draw_extraction_portal(Framebuffer&, DungeonRun&, const DungeonAssets&, RunCamera) {}
void draw_upper_zones(Framebuffer&, const DungeonRun&, RunCamera) {}

} // namespace morva
