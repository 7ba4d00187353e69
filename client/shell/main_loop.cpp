// The visible frame loop: input, screen, tail, present, pacing.
#include "client/shell/main_loop.h"

#include "client/core/log.h"
#include "client/core/stop_request.h"
#include "client/input/input_device.h"
#include "client/services/bug_report/bug_report_overlay.h"
#include "client/shell/run_report.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace morva {

namespace {

void on_stop_signal(int)
{
    request_stop();
}

} // namespace

// Where the player stands in the town, for a report filed there: the
// position, the round-trip time in milliseconds as the town's value and the
// tutorial step as its byte.
TownReportDetails town_report_details(const TownState& town)
{
    TownReportDetails details;
    details.player_x = town.x;
    details.player_y = town.y;
    details.state_value = town.ping_ms;
    details.context_byte = town.tutorial_step;
    return details;
}

// What the BUG REPORT form gathers from the shell when it opens: the screen
// the report is filed from, the current character's name and, in the town or
// a run, where the player stands there.
BugReportSource shell_bug_report_source(LiveScreenMachine& screens, const ClientConfig* config)
{
    BugReportScreen screen = BugReportScreen::Menu;
    switch (screens.kind()) {
    case ScreenKind::Town: screen = BugReportScreen::Hub; break;
    case ScreenKind::Lobby: screen = BugReportScreen::Lobby; break;
    case ScreenKind::Dungeon: screen = BugReportScreen::Dungeon; break;
    default: break;
    }
    BugReportSource source = bug_report_source(screen, config);
    if (const auto& character = screens.memory().character)
        source.character_name = character->name;
    if (const TownState* town = screens.town_state())
        source.town = town_report_details(*town);
    if (screen == BugReportScreen::Dungeon) {
        if (const DungeonRun* run = screens.dungeon_run())
            source.run = run_report_details(*run);
    }
    return source;
}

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
    // While the BUG REPORT form is open the screens get no buttons (gestures
    // still reach the run).
    std::span<const RawInput> screen_input = bug_report_screen_input(state.bug_report_form, state.raw_input);

    // Screen: the current screen updates and draws itself; its result may
    // change the screen, which is first seen on the next turn.
    float dt = frame_dt(elapsed);
    FrameInput frame{dt, now, screen_input, state.gestures, state.fps.last_count};
    FrameResult result = context.screens.run_frame(frame);
    if (result.step == FrameStep::Stop)
        return result.exit;
    if (result.step == FrameStep::SkipTail)
        return std::nullopt;

    // Common tail: the BUG REPORT overlay (opened with Menu, drawn over the
    // screen), after the cooldown that follows a submitted report.
    state.bug_report_cooldown = std::max(state.bug_report_cooldown - dt, 0.0f);
    run_bug_report_overlay(state.bug_report_form, state.bug_report_cooldown, state.raw_input, context.framebuffer,
                           [&] { return shell_bug_report_source(context.screens, context.config); });

    if (count_frame(state.fps, context.clock.now()))
        log_line("[fps] " + std::to_string(state.fps.last_count));

    present_frame(context.framebuffer, context.panel);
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
    return stop_request_flag();
}

} // namespace morva
