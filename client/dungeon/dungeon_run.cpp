// Stand-in run: back to the town on its first frame.
#include "client/dungeon/dungeon_run.h"
#include "model/ints.h"

namespace morva {

DungeonOutcome run_dungeon_frame(DungeonRun&, DungeonAssets&, Framebuffer&, float, u32,
                                 std::span<const RawInput>, std::span<const Gesture>)
{
    return {DungeonOutcome::ReturnToTown{}};
}

} // namespace morva
