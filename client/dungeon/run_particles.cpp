// Projectiles and particles.
#include "client/dungeon/run_particles.h"

namespace morva {

void draw_run_projectiles(Framebuffer&, DungeonRun&, const DungeonAssets&, RunCamera) {}
void draw_run_particles(Framebuffer&, DungeonRun&, RunCamera) {}

} // namespace morva
