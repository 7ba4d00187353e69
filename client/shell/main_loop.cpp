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

// The splash as it stands before the screens are connected: the title image
// when it fills the screen, else black.
TurnOutcome update_and_draw_splash(Framebuffer& framebuffer, const Sprite& title_image, float)
{
    if (title_image.width == SCREEN_WIDTH && title_image.height == SCREEN_HEIGHT
        && title_image.pixels.size() == framebuffer.back.size())
        std::copy(title_image.pixels.begin(), title_image.pixels.end(), framebuffer.back.begin());
    else
        std::fill(framebuffer.back.begin(), framebuffer.back.end(), std::uint8_t{0});
    return TurnOutcome::Continue;
}

} // namespace

LoopState start_loop_state(Clock& clock)
{
    LoopState state;
    state.frame_start = clock.now();
    state.fps.start = state.frame_start;
    return state;
}

TurnOutcome run_loop_turn(LoopContext& context, LoopState& state)
{
    Nanoseconds now = context.clock.now();
    Nanoseconds elapsed = now - state.frame_start;
    state.frame_start = now;

    state.raw_input = poll_input_events(context.input_fd);
    state.gestures = derive_gestures(state.button_tracks, state.raw_input, context.clock);

    // Screen: dispatch on the current screen, which owns its own state. The
    // splash stands in for all of them until the screen machine is connected.
    float dt = frame_dt(elapsed);
    TurnOutcome outcome = update_and_draw_splash(context.framebuffer, context.title_image, dt);
    if (outcome == TurnOutcome::Stop)
        return outcome;

    // Common tail. The BUG REPORT overlay (opened with Menu, drawn over the
    // screen, suppressing the screens' input while open) takes its place here,
    // after the cooldown that follows a submitted report.
    state.bug_report_cooldown = std::max(state.bug_report_cooldown - dt, 0.0f);

    if (count_frame(state.fps, context.clock.now()))
        log_line("[fps] " + std::to_string(state.fps.last_count));

    present_frame(context.framebuffer);
    pace_frame(context.clock, state.frame_start);
    return TurnOutcome::Continue;
}

ExitRequest run_main_loop(LoopContext& context, LoopState& state)
{
    while (!context.stop_requested.load()) {
        if (run_loop_turn(context, state) == TurnOutcome::Stop)
            return ExitRequest::Return;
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
