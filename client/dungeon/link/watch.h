// The run frame's link step: the silence watch and the reconnect.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/frame.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

#include <string>
#include <string_view>

namespace morva {

// Seconds of snapshot silence after which a playing run declares its link dead.
inline constexpr f32 SNAPSHOT_SILENCE_LIMIT = 8.0f;
// How long a reconnect may take before the run gives up, whatever the worker does.
inline constexpr std::chrono::seconds RECONNECT_DEADLINE{40};

// Step 9 of the frame: declares the link dead after 8 s without a snapshot
// and starts the reconnect; while reconnecting, draws the RECONNECTING screen
// and returns Continue, or returns LinkLost when the reconnect fails.
RunStep watch_run_link(DungeonRun& run, Framebuffer& framebuffer, const RunFrame& frame);

// Writes the line, drops the message channel, shuts the game connection down
// (which also ends the old reader) and starts the reconnect worker with a 40 s
// deadline. The UDP socket stays open.
void start_reconnect(DungeonRun& run, std::string_view line);

// The countdown's text: the whole seconds left, never below 0, plus 1.
std::string reconnecting_text(Nanoseconds left);

} // namespace morva
