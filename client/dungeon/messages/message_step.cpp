// The run frame's message step: what the server says over TCP.
#include "client/dungeon/messages/message_step.h"

#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/dungeon/link/watch.h"
#include "client/dungeon/hooks.h"
#include "client/dungeon/messages/item_messages.h"
#include "client/dungeon/link/sockets.h"
#include "client/dungeon/messages/groups.h"
#include "client/dungeon/messages/run_holdings.h"

namespace morva {
namespace {

void run_sleep(const DungeonRun& run, Nanoseconds duration)
{
    // The sleep uses the run's own time source when it has one, otherwise the process clock.
    if (run.time_source)
        run.time_source->sleep_for(duration);
    else
        process_monotonic_clock().sleep_for(duration);
}

// Letting go of everything the player was holding: the d-pad, the attack and a revive.
void stop_reviving(DungeonRun& run)
{
    // ReviveStop is sent only while a revive is under way and the stream exists; the local revive
    // state is cleared in every case.
    if (run.reviving && run.link.game_stream)
        send_run_message(run.link.game_stream, ClientMessage::ReviveStop{});
    run.reviving.reset();
}

// Waits, inside this frame, for the DeathResult that follows PlayerDied. The
// deadline is checked on every turn, so a stream of other messages (which are
// dropped unapplied) cannot hold the frame past it.
server_messages::DeathResult await_death_result(DungeonRun& run)
{
    // This default-built result is returned when no DeathResult arrives before the deadline or
    // when the channel fails.
    server_messages::DeathResult result;
    const Nanoseconds deadline = run_now(run) + DEATH_RESULT_WAIT;
    while (run.link.server_messages) {
        auto received = run.link.server_messages->try_receive();
        if (received) {
            if (auto* death = received->get_if<ServerMessage::DeathResult>())
                return std::move(*death);
            // Non-death messages are dropped. The deadline is checked after each one, so a steady
            // stream still ends the wait.
            if (run_now(run) >= deadline)
                break;
            continue;
        }
        // Any failure other than an empty queue, such as a disconnect, ends the wait. An empty
        // queue sleeps 5 ms and retries, for at most about 300 ms after the start.
        if (received.error() != ReceiveFailure::Empty || run_now(run) >= deadline)
            break;
        run_sleep(run, DEATH_RESULT_POLL);
    }
    return result;
}

void apply_player_died(DungeonRun& run)
{
    play_run_cue(run.sounds, "D8");
    log_line("[client] player died — waiting for DeathResult");
    // This blocks the frame for up to DEATH_RESULT_WAIT, and messages received during the wait are
    // not applied.
    server_messages::DeathResult result = await_death_result(run);
    log_line("[client] death result: items_lost=" + std::to_string(result.items_lost) +
             " reason=" + escape_text(result.reason));
    run.death_reason = std::move(result.reason);
    run.death_elapsed = 0.0f;
    run.death_items_lost = result.items_lost;
    // A dead player is no longer downed, and any held input and revive are let go.
    release_held_input(run);
    run.local_downed = false;
    stop_reviving(run);
}

void apply_player_downed(DungeonRun& run, const server_messages::PlayerDowned& downed)
{
    play_run_cue(run.sounds, "M7");
    log_line("[client] DOWNED — " + std::to_string(downed.window_secs) + "s window");
    run.downed_window_secs = downed.window_secs;
    // The attack is released along with the held input, so nothing fires while downed.
    release_held_attack(run);
    run.local_downed = true;
    release_held_input(run);
    stop_reviving(run);
}

void apply_tutorial_objectives(DungeonRun& run, const server_messages::TutorialObjectives& objectives)
{
    // Before the first TutorialObjectives, the previous mask counts as 0.
    const u8 previous = run.hud.objectives_known ? run.hud.objectives_mask : 0;
    // Progress short of all plays M19 only when the mask changed. Reaching all for the first time
    // shows the banner and plays M20. For example, 0b0011 then 0b0111 gives M19; 255 next gives
    // the banner; 255 again gives nothing.
    if (objectives.mask != ALL_OBJECTIVES && objectives.mask != previous) {
        play_run_cue(run.sounds, "M19");
    } else if (objectives.mask == ALL_OBJECTIVES &&
               !(run.hud.objectives_known && run.hud.objectives_mask == ALL_OBJECTIVES)) {
        run.hud.objectives_banner = OBJECTIVES_BANNER_SECONDS;
        play_run_cue(run.sounds, "M20");
    }
    run.hud.objectives_mask = objectives.mask;
    run.hud.objectives_light_hits = objectives.light_hits;
    run.hud.objectives_known = true;
}

RunStep apply_control_message(DungeonRun& run, const ServerMessage& message)
{
    using M = ServerMessage;
    if (message.is<M::PlayerDied>()) {
        apply_player_died(run);
    } else if (message.is<M::PlayerExtracted>()) {
        play_run_cue(run.sounds, "D5");
        log_line("[client] extraction successful");
        // Only PlayerExtracted and RunFailed end the run here; every other control message returns
        // nullopt.
        return DungeonOutcome{DungeonOutcome::Extracted{}};
    } else if (const auto* failed = message.get_if<M::RunFailed>()) {
        log_line("[client] run failed: " + escape_text(failed->reason));
        return DungeonOutcome{DungeonOutcome::ReturnToTown{failed->reason}};
    } else if (const auto* logout = message.get_if<M::ForceLogout>()) {
        play_run_cue(run.sounds, "K6");
        run.forced_logout_reason = logout->reason;
    } else if (const auto* shutdown = message.get_if<M::ServerShutdown>()) {
        // The cue plays only when no countdown is held yet; later warnings just refresh the
        // seconds.
        if (!run.hud.shutdown_seconds)
            play_run_cue(run.sounds, "K5");
        run.hud.shutdown_seconds = shutdown->seconds_remaining;
    } else if (const auto* status = message.get_if<M::DungeonReadyStatus>()) {
        run.link.ready_count = status->ready_count;
        run.link.ready_total = status->total;
    } else if (message.is<M::DungeonStart>()) {
        // DungeonStart ends the loading phase.
        run.loading = false;
    } else if (const auto* downed = message.get_if<M::PlayerDowned>()) {
        apply_player_downed(run, *downed);
    } else if (message.is<M::PlayerRevived>()) {
        play_run_cue(run.sounds, "M9");
        log_line("[client] revived");
        run.hud.revive_flash = REVIVE_FLASH_SECONDS;
        run.local_downed = false;
    } else if (const auto* appearance = message.get_if<M::PlayerAppearance>()) {
        apply_player_appearance(run, *appearance);
    } else if (const auto* bounty = message.get_if<M::BountyState>()) {
        run.hud.bounty_states = std::vector<BountyStatus>(bounty->bounties); // a fresh copy, as for the worn items
        run.hud.bounty_daily_reset_in = bounty->daily_reset_in;
        run.hud.bounty_weekly_reset_in = bounty->weekly_reset_in;
    } else if (const auto* objectives = message.get_if<M::TutorialObjectives>()) {
        apply_tutorial_objectives(run, *objectives);
    }
    return std::nullopt;
}

} // namespace

RunStep apply_run_message(DungeonRun& run, const ServerMessage& message)
{
    // Only Control messages can return an outcome; the other groups change state and the frame
    // goes on.
    switch (run_message_group(message)) {
    case RunMessageGroup::Control:
        return apply_control_message(run, message);
    case RunMessageGroup::Bag:
        apply_bag_message(run, message);
        break;
    case RunMessageGroup::Chest:
        apply_chest_message(run, message);
        break;
    case RunMessageGroup::Combat:
        apply_combat_message(run, message);
        break;
    case RunMessageGroup::QuickChat:
        apply_quick_chat_message(run, message);
        break;
    case RunMessageGroup::Ignored:
        break;
    }
    return std::nullopt;
}

RunStep apply_run_messages(DungeonRun& run, const RunFrame&)
{
    if (!run.link.server_messages)
        return std::nullopt;
    bool disconnected = false;
    RunMessageDrain drain(run);
    // At most 256 messages are applied per frame, and the loop also stops once the channel is
    // gone.
    for (u32 applied = 0; applied < MAX_RUN_MESSAGES_PER_FRAME && run.link.server_messages; ++applied) {
        auto received = drain.next();
        if (!received) {
            // Only a Disconnected failure leads to the reconnect check; an empty queue simply ends
            // this frame's drain.
            disconnected = received.error() == ReceiveFailure::Disconnected;
            break;
        }
        // Its texts and sockets are already cut: the reader cuts each message
        // before it queues it. One the run's budget has no room for is dropped.
        if (!drain.admit(*received))
            continue;
        // An outcome returns at once, leaving any later queued messages unapplied.
        if (RunStep step = apply_run_message(run, *received))
            return step;
    }
    if (!disconnected)
        return std::nullopt;
    // If a reconnect deadline is already set or there is no session token, the run cannot
    // reconnect and ends with LinkLost.
    if (run.link.reconnect_deadline || run.link.session_token.empty()) {
        log_line("[client] TCP dropped — the run cannot reconnect");
        return DungeonOutcome{DungeonOutcome::LinkLost{}};
    }
    start_reconnect(run, "[client] TCP dropped — starting reconnect");
    return std::nullopt;
}

} // namespace morva
