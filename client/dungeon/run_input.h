// The run frame's input step: buttons to actions, and the input datagram.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/run_frame.h"
#include "client/dungeon/run_outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Step 6 of the frame: the buttons and gestures, the pause menu, prompts and
// interactions, the action flags and targeting, then the input datagram and the
// input history. Returns Quit after LOG OUT, else nothing.
RunStep run_input_phase(DungeonRun& run, const RunFrame& frame);

} // namespace morva
