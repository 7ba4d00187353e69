// The frame loop: one turn per displayed frame at 30 frames per second.
#pragma once

#include "client/input/gestures.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "client/shell/clock.h"
#include "client/shell/pacing.h"
#include "client/shell/service_records.h"
#include "client/shell/shutdown.h"

#include <atomic>

namespace morva {

// What start-up hands the loop; all of it outlives the loop.
struct LoopContext {
    Framebuffer& framebuffer;
    Clock& clock;
    const Sprite& title_image;
    ServiceRecords& records;
    // Set from a signal handler (SIGINT, SIGTERM) to leave the loop cleanly.
    const std::atomic<bool>& stop_requested;
    // The button device; -1 when there is no controller.
    int input_fd = -1;
    bool audio_available = false;
};

// What the loop keeps between turns.
struct LoopState {
    Nanoseconds frame_start{0};
    FpsWindow fps;
    // Seconds; the town's screenshot border fades with it.
    float screenshot_flash = 0.0f;
    // Seconds until the BUG REPORT form may open again after a submit.
    float bug_report_cooldown = 0.0f;
    ButtonTracks button_tracks;
    // This frame's key events and the gestures derived from them.
    std::vector<RawInput> raw_input;
    std::vector<Gesture> gestures;
};

enum class TurnOutcome { Continue, Stop };

// The loop's state at its first turn: the frame and the frames-per-second
// window both start now.
LoopState start_loop_state(Clock& clock);

// One turn: input, the current screen's update and draw, the common tail
// (overlay, frames-per-second line, presentation) and pacing.
TurnOutcome run_loop_turn(LoopContext& context, LoopState& state);

// Turns until a screen or a stop signal ends the loop.
ExitRequest run_main_loop(LoopContext& context, LoopState& state);

// Installs SIGINT and SIGTERM handlers that set the returned flag, so a stop
// from outside leaves through the normal exit path.
const std::atomic<bool>& install_stop_signal_handlers();

} // namespace morva
