// The run frame's message step: what the server says over TCP.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/run_frame.h"
#include "client/dungeon/run_outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Step 10 of the frame: drains the server messages without blocking and
// applies each; may return Extracted or ReturnToTown. A closed channel starts
// the reconnect.
RunStep apply_run_messages(DungeonRun& run, const RunFrame& frame);

} // namespace morva
