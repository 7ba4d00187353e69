// The run's heads-up display and overlay pass.
#include "client/dungeon/run_hud.h"

namespace morva {

void draw_run_hud(Framebuffer&, DungeonRun&, const DungeonAssets&, const RunFrame&)
{
    // Will draw the HUD and the run's panels over the world.
}

} // namespace morva
