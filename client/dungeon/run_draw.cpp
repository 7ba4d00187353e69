// The run frame's drawing step: the world, then the HUD and panels.
#include "client/dungeon/run_draw.h"

namespace morva {

void draw_run_world(Framebuffer&, DungeonRun&, const DungeonAssets&)
{
    // Will draw the dungeon around the camera and age the drawn effects.
}

void draw_run_hud(Framebuffer&, DungeonRun&, const DungeonAssets&, const RunFrame&)
{
    // Will draw the HUD and the run's panels over the world.
}

} // namespace morva
