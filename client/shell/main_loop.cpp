// The visible frame loop: input, screen, tail, present, pacing.
#include "client/shell/main_loop.h"

#include "client/input/input_device.h"
#include "client/shell/log.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>

namespace morva {

namespace {

std::atomic<bool> g_stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

void on_stop_signal(int)
{
    g_stop_requested.store(true);
}

} // namespace

LoopState start_loop_state(Clock& clock)
{
    LoopState state;
    state.frame_start = clock.now();
    state.fps.start = state.frame_start;
    return state;
}

std::optional<ExitRequest> run_loop_turn(LoopContext& context, LoopState& state)
{
    Nanoseconds now = context.clock.now();
    Nanoseconds elapsed = now - state.frame_start;
    state.frame_start = now;

    state.raw_input = poll_input_events(context.input_fd);
    state.gestures = derive_gestures(state.button_tracks, state.raw_input, context.clock);

    // Screen: the current screen updates and draws itself; its result may
    // change the screen, which is first seen on the next turn. While the BUG
    // REPORT form is open the screens are given no presses (the run still gets
    // the gestures).
    float dt = frame_dt(elapsed);
    FrameInput frame{dt, now, state.raw_input, state.gestures, state.fps.last_count};
    FrameResult result = context.screens.run_frame(frame);
    if (result.step == FrameStep::Stop)
        return result.exit;
    if (result.step == FrameStep::SkipTail)
        return std::nullopt;

    // Common tail. The BUG REPORT overlay (opened with Menu, drawn over the
    // screen, suppressing the screens' input while open) takes its place here,
    // after the cooldown that follows a submitted report.
    state.bug_report_cooldown = std::max(state.bug_report_cooldown - dt, 0.0f);

    if (count_frame(state.fps, context.clock.now()))
        log_line("[fps] " + std::to_string(state.fps.last_count));

    present_frame(context.framebuffer);
    pace_frame(context.clock, state.frame_start);
    return std::nullopt;
}

ExitRequest run_main_loop(LoopContext& context, LoopState& state)
{
    while (!context.stop_requested.load()) {
        if (std::optional<ExitRequest> exit = run_loop_turn(context, state))
            return *exit;
    }
    log_line("[client] stop signal received, leaving the main loop");
    return ExitRequest::Return;
}

const std::atomic<bool>& install_stop_signal_handlers()
{
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return g_stop_requested;
}

} // namespace morva
