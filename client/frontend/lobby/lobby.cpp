// The waiting room's frame: pings, one server message at most, the buttons,
// and the blocking start wait after ReadyStart.
#include "client/frontend/lobby/lobby.h"
#include "model/ints.h"

#include "client/audio/audio_system.h"
#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/net/framing.h"
#include "model/client_message.h"

#include <algorithm>
#include <limits>
#include <string>

namespace morva {

namespace {

// A connection that failed or closed; the queue is gone with it.
LobbyResult link_lost()
{
    log_line("[lobby] the connection to the server was lost");
    return {LobbyResult::LinkLost{}};
}

// What a read that gave no message means for the screen: a lost link says so,
// a message that does not decode leaves the queue, and nothing whole yet is
// nothing (Stay).
LobbyResult read_failure(FrameFailure failure)
{
    switch (failure) {
    case FrameFailure::TimedOut:
        break;
    case FrameFailure::Undecodable:
        log_line("[lobby] a server message did not decode; leaving the queue");
        return {LobbyResult::Leave{}};
    case FrameFailure::LinkLost:
        return link_lost();
    }
    return {LobbyResult::Stay{}};
}

// A server text in a log line: one line, printable bytes only.
LobbyResult run_failed(const ServerMessage::RunFailed& failed)
{
    log_line("[lobby] run failed: " + escape_text(failed.reason));
    return {LobbyResult::BackToTown{}};
}

LobbyResult match_found(LobbyScreen& screen, ServerMessage::Connected& connected)
{
    return {LobbyResult::MatchFound{std::move(screen.connection), std::move(connected), std::move(screen.carried)}};
}

void replace_party(LobbyScreen& screen, ServerMessage::LobbyUpdate& update)
{
    screen.players = std::move(update.players);
    screen.you_are_host = update.you_are_host;
    screen.timer_secs = update.timer_secs;
}

u32 whole_milliseconds(Nanoseconds elapsed)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<u32>(std::clamp<i64>(ms, 0, std::numeric_limits<u32>::max()));
}

// Applies one message of the per-frame receive; Stay unless it ends the screen.
LobbyResult apply_message(LobbyScreen& screen, ServerMessage& message, Nanoseconds now)
{
    if (auto* connected = message.get_if<ServerMessage::Connected>())
        return match_found(screen, *connected);
    if (auto* pong = message.get_if<ServerMessage::Pong>()) {
        // An answer to an older ping leaves the last figure on screen.
        if (pong->id == screen.ping_seq) {
            if (screen.ping_sent_at)
                screen.ping_ms = whole_milliseconds(now - *screen.ping_sent_at);
            screen.ping_sent_at.reset();
        }
    } else if (auto* update = message.get_if<ServerMessage::LobbyUpdate>()) {
        replace_party(screen, *update);
        if (screen.timer_secs != 0)
            screen.timer_received_at = now;
        else
            screen.timer_received_at.reset();
        if (screen.searching_since && !screen.notice_since)
            screen.searching_since.reset();
    } else if (auto* logout = message.get_if<ServerMessage::ForceLogout>()) {
        return {LobbyResult::ToMenu{logout->reason}};
    } else if (auto* search = message.get_if<ServerMessage::PvpSearchUpdate>()) {
        if (screen.searching_since) {
            screen.timeout_secs = search->timeout_secs;
            screen.searching_since = now;
        }
    } else if (message.is<ServerMessage::PvpFallback>()) {
        if (screen.searching_since) {
            screen.notice = NOTICE_NO_MATCH;
            screen.notice_since = now;
        }
    } else if (message.is<ServerMessage::PvpMatched>()) {
        if (screen.searching_since) {
            screen.notice = NOTICE_OPPONENTS_FOUND;
            screen.notice_since = now;
        }
    } else if (auto* failed = message.get_if<ServerMessage::RunFailed>()) {
        return run_failed(*failed);
    }
    return {LobbyResult::Stay{}};
}

// After ReadyStart: read until the run starts, the link fails or 10 s pass.
// Stay means the wait ran out and the frame goes on.
LobbyResult wait_for_start(LobbyScreen& screen, Clock& clock)
{
    const Nanoseconds deadline = clock.now() + LOBBY_START_WAIT;
    while (true) {
        auto message = screen.inbox.take_within(screen.connection.get(), LOBBY_START_READ_LIMIT);
        if (!message) {
            LobbyResult failed = read_failure(message.error());
            if (!failed.is<LobbyResult::Stay>())
                return failed;
            log_line("[lobby] no message within " + std::to_string(LOBBY_START_READ_LIMIT.count())
                     + " ms of waiting for the start; leaving the queue");
            return {LobbyResult::Leave{}};
        }
        if (auto* connected = message->get_if<ServerMessage::Connected>())
            return match_found(screen, *connected);
        if (auto* update = message->get_if<ServerMessage::LobbyUpdate>())
            replace_party(screen, *update);
        else if (auto* failed = message->get_if<ServerMessage::RunFailed>())
            return run_failed(*failed);
        if (clock.now() >= deadline)
            return {LobbyResult::Stay{}};
    }
}

bool start_allowed(const LobbyScreen& screen)
{
    return screen.you_are_host && !screen.searching_since && screen.required_players != 0
           && screen.players.size() >= screen.required_players && screen.connection;
}

} // namespace

LobbyScreen new_lobby_screen(UniqueFd connection, u8 mode, u8 search_mode, u32 required_players,
                             std::optional<Nanoseconds> searching_since, LobbyCarriedData carried)
{
    LobbyScreen screen;
    screen.connection = std::move(connection);
    screen.mode = mode;
    screen.search_mode = search_mode;
    screen.required_players = required_players;
    screen.searching_since = searching_since;
    screen.carried = std::move(carried);
    return screen;
}

LobbyResult lobby_update(LobbyScreen& screen, std::span<const RawInput> input, Clock& clock)
{
    const Nanoseconds now = clock.now();

    if (screen.searching_since && screen.notice_since && now - *screen.notice_since >= LOBBY_NOTICE_TIME)
        screen.searching_since.reset();

    if (!screen.last_ping_attempt || now - *screen.last_ping_attempt >= LOBBY_PING_INTERVAL) {
        ++screen.ping_seq;
        if (screen.connection) {
            (void)write_client_message(screen.connection.get(), ClientMessage::Ping{screen.ping_seq});
            screen.ping_sent_at = now;
        }
        screen.last_ping_attempt = now;
    }

    // At most one message a frame, so that each shows for a frame at least.
    if (screen.connection) {
        auto message = screen.inbox.take_ready(screen.connection.get(), now);
        if (!message) {
            LobbyResult failed = read_failure(message.error());
            if (!failed.is<LobbyResult::Stay>())
                return failed;
        } else {
            LobbyResult result = apply_message(screen, *message, clock.now());
            if (!result.is<LobbyResult::Stay>())
                return result;
        }
    }

    for (const RawInput& event : input) {
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        if (event.button == Button::A && start_allowed(screen)) {
            (void)write_client_message(screen.connection.get(), ClientMessage::ReadyStart{});
            LobbyResult result = wait_for_start(screen, clock);
            if (!result.is<LobbyResult::Stay>())
                return result;
        } else if (event.button == Button::B) {
            play_cue("A3");
            // The notice of a finished search is not cut short.
            if (screen.searching_since && !screen.notice.empty())
                continue;
            if (screen.connection)
                (void)write_client_message(screen.connection.get(), ClientMessage::LeaveQueue{});
            return {LobbyResult::BackToTown{}};
        }
    }
    return {LobbyResult::Stay{}};
}

} // namespace morva
