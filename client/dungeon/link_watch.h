// The run frame's link step: the silence watch and the reconnect.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/run_frame.h"
#include "client/dungeon/run_outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Step 9 of the frame: declares the link dead after 8 s without a snapshot
// and starts the reconnect; while reconnecting, draws the RECONNECTING screen
// and returns Continue, or returns LinkLost when the reconnect fails.
RunStep watch_run_link(DungeonRun& run, Framebuffer& framebuffer, const RunFrame& frame);

} // namespace morva
