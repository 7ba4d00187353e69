// The run frame's local step: prediction and the run's own timers.
#include "client/dungeon/local_updates.h"

namespace morva {

RunStep update_local_run(DungeonRun&, const DungeonAssets&, Framebuffer&, const RunFrame&)
{
    // Will predict the local character and run the local timers and panels.
    return std::nullopt;
}

} // namespace morva
