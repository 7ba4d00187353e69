// The frame loop: one turn per displayed frame at 30 frames per second.
#pragma once

#include "client/assets/config.h"
#include "client/core/clock.h"
#include "client/input/gestures.h"
#include "client/render/framebuffer.h"
#include "client/render/panel.h"
#include "client/services/bug_report/bug_report_form.h"
#include "client/shell/live_screens.h"
#include "client/shell/pacing.h"
#include "client/shell/shutdown.h"

#include <atomic>
#include <optional>
#include <vector>

namespace morva {

// What start-up hands the loop; all of it outlives the loop.
struct LoopContext {
    Framebuffer& framebuffer;
    Panel& panel;
    Clock& clock;
    // The screens, which own everything a screen shows.
    LiveScreenMachine& screens;
    // Set from a signal handler (SIGINT, SIGTERM) to leave the loop cleanly.
    const std::atomic<bool>& stop_requested;
    // The button device; -1 when there is no controller.
    int input_fd = -1;
    // The settings a bug report reads (server and saved session); none in tests.
    const ClientConfig* config = nullptr;
};

// What the loop keeps between turns.
struct LoopState {
    Nanoseconds frame_start{0};
    FpsWindow fps;
    // Seconds until the BUG REPORT form may open again after a submit.
    float bug_report_cooldown = 0.0f;
    // The BUG REPORT form while the overlay is open; it outlives screen changes.
    std::optional<BugReportForm> bug_report_form;
    ButtonTracks button_tracks;
    // This frame's key events and the gestures derived from them.
    std::vector<RawInput> raw_input;
    std::vector<Gesture> gestures;
};

// The loop's state at its first turn: the frame and the frames-per-second
// window both start now.
LoopState start_loop_state(Clock& clock);

// One turn: input, the current screen's update and draw, the common tail
// (overlay, frames-per-second line, presentation) and pacing. Returns how the
// program is to end once a screen asks it to stop, else nothing.
// Where the player stands in the town, for a report filed there.
TownReportDetails town_report_details(const TownState& town);

// What the BUG REPORT form gathers from the shell when it opens.
BugReportSource shell_bug_report_source(LiveScreenMachine& screens, const ClientConfig* config);

std::optional<ExitRequest> run_loop_turn(LoopContext& context, LoopState& state);

// Turns until a screen or a stop signal ends the loop.
ExitRequest run_main_loop(LoopContext& context, LoopState& state);

// Installs SIGINT and SIGTERM handlers that set the returned flag, so a stop
// from outside leaves through the normal exit path.
const std::atomic<bool>& install_stop_signal_handlers();

} // namespace morva
