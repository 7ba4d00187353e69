// Stand-in run: back to the town on its first frame.
#include "client/dungeon/dungeon_run.h"

namespace morva {

DungeonOutcome run_dungeon_frame(DungeonRun&, DungeonAssets&, Framebuffer&, float, std::uint32_t,
                                 std::span<const RawInput>, std::span<const Gesture>)
{
    return {DungeonOutcome::ReturnToTown{}};
}

} // namespace morva
