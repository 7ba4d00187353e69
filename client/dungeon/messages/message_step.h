// The run frame's message step: what the server says over TCP.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/frame.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"
#include "model/server_message.h"

#include <chrono>

namespace morva {

// A frame applies at most this many messages; the rest wait in the channel
// for the next frame, so a flood cannot hold a frame.
inline constexpr u32 MAX_RUN_MESSAGES_PER_FRAME = 256;
// How long PlayerDied waits for its DeathResult, and how often it looks.
inline constexpr std::chrono::milliseconds DEATH_RESULT_WAIT{300};
inline constexpr std::chrono::milliseconds DEATH_RESULT_POLL{5};
inline constexpr f32 REVIVE_FLASH_SECONDS = 1.2f;
inline constexpr f32 OBJECTIVES_BANNER_SECONDS = 5.0f;
inline constexpr u8 ALL_OBJECTIVES = 255;

// Step 10 of the frame: drains the server messages without blocking and
// applies each; may return Extracted or ReturnToTown. A closed channel starts
// the reconnect, or ends the run with LinkLost when it cannot.
RunStep apply_run_messages(DungeonRun& run, const RunFrame& frame);

// Applies one message by its group; an outcome ends the frame at once.
RunStep apply_run_message(DungeonRun& run, const ServerMessage& message);

} // namespace morva
