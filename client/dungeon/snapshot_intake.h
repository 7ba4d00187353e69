// The run frame's snapshot step: the world as the server last sent it.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/run_frame.h"
#include "client/dungeon/run_outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Step 7 of the frame: drain the UDP socket, keep the newest WorldSnapshot,
// apply it, smooth the other entities and reconcile the predicted position.
void take_world_snapshots(DungeonRun& run, const RunFrame& frame);

} // namespace morva
