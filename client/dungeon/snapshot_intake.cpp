// The run frame's snapshot step: the world as the server last sent it.
#include "client/dungeon/snapshot_intake.h"

namespace morva {

void take_world_snapshots(DungeonRun&, const RunFrame&)
{
    // Will apply the newest snapshot of the frame and reconcile the local player.
}

} // namespace morva
