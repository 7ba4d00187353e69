// The load and sync phase and the downed-player upkeep.
#include "client/dungeon/link/load_sync.h"

#include "client/core/log.h"
#include "client/dungeon/loading_screen.h"
#include "client/dungeon/messages/combat_upkeep.h"
#include "client/dungeon/messages/item_messages.h"
#include "client/dungeon/messages/run_holdings.h"
#include "client/dungeon/link/sockets.h"
#include "model/numeric.h"

#include <algorithm>
#include <unordered_set>

namespace morva {
namespace {

// Shown under the syncing phase's bar, which stays at SYNCING_PROGRESS until the first snapshot or
// the timeout ends the phase.
constexpr std::string_view SYNCING_STATUS = "Connected - waiting for world state";
// With every player ready, the waiting bar reaches 0.95 + 0.04 = 0.99, the same as
// SYNCING_PROGRESS, so the bar never steps back when syncing starts. With 2 of 4 ready it shows
// 0.95 + 0.04 × 0.5 = 0.97.
constexpr f32 LOADING_PROGRESS = 0.95f;
constexpr f32 READY_PROGRESS_SPAN = 0.04f;
constexpr f32 SYNCING_PROGRESS = 0.99f;

// An entity counts as downed exactly when its snapshot carries a downed fraction, whatever its
// value.
bool is_downed(const EntityState& entity)
{
    return entity.downed_frac.has_value();
}

// ready_total also works as a once-only latch: it is set to 1 before the stream check, so without
// a game stream ReadyToPlay is never sent and never retried. It also makes the loading bar's
// denominator nonzero.
void send_ready_to_play(DungeonRun& run)
{
    if (!run.loading || run.link.ready_total != 0)
        return;
    run.link.ready_total = 1;
    if (!run.link.game_stream)
        return;
    send_run_message(run.link.game_stream, ClientMessage::ReadyToPlay{});
    log_line("[client] sent ReadyToPlay");
}

// Empty means nothing more can be read this frame, or the run is not loading. Started means
// DungeonStart was consumed. LinkLost means the TCP link reported a disconnect.
enum class Drain { Empty, Started, LinkLost };

// Applies the messages the run understands while loading, stopping right after
// DungeonStart so the messages behind it wait for the playing phase.
Drain drain_loading_messages(DungeonRun& run)
{
    if (!run.loading || !run.link.server_messages)
        return Drain::Empty;
    RunMessageDrain drain(run);
    while (true) {
        auto received = drain.next();
        // Any receive failure other than a disconnect ends this frame's drain quietly, and the
        // queue is read again next frame.
        if (!received) {
            if (received.error() == ReceiveFailure::Disconnected) {
                log_line("[client] TCP lost during dungeon load — disconnecting");
                return Drain::LinkLost;
            }
            return Drain::Empty;
        }
        const ServerMessage& message = *received;
        // The server's count replaces the latch value of 1 that send_ready_to_play set.
        if (const auto* status = message.get_if<ServerMessage::DungeonReadyStatus>()) {
            run.link.ready_count = status->ready_count;
            run.link.ready_total = status->total;
        } else if (message.is<ServerMessage::DungeonStart>()) {
            log_line("[client] DungeonStart received — syncing world");
            // The sync timeout in run_load_and_sync measures from this clock value.
            run.link.sync_started_at = run.clock;
            run.loading = false;
            // Syncing needs both a socket and a parsed server address; without them no snapshot
            // could arrive, so the run skips the sync and plays at once.
            run.syncing = run.link.udp_socket.has_value() && run.link.server_udp_addr.has_value();
            return Drain::Started;
        } else if (const auto* appearance = message.get_if<ServerMessage::PlayerAppearance>()) {
            // Each item and appearance message is applied only when the drain admits it.
            if (drain.admit(message))
                apply_player_appearance(run, *appearance);
        } else if (const auto* loot = message.get_if<ServerMessage::LootDropped>()) {
            if (drain.admit(message))
                apply_loot_dropped(run, *loot);
        } else if (const auto* slots = message.get_if<ServerMessage::QuickSlotsContents>()) {
            if (drain.admit(message))
                apply_quick_slots(run, *slots);
        } else if (const auto* equipped = message.get_if<ServerMessage::EquippedContents>()) {
            if (drain.admit(message))
                apply_equipped_contents(run, *equipped);
        } else if (const auto* picked = message.get_if<ServerMessage::ItemPickedUp>()) {
            if (drain.admit(message))
                apply_item_picked_up(run, *picked);
        }
        // Anything else (a ForceLogout included) is dropped while loading, as
        // is what the run's budget has no room for (the drain logs it).
    }
}

// The timestamp is updated before the socket check, so a run without a socket still waits the full
// interval between attempts.
void resend_registration(DungeonRun& run)
{
    if (run.clock - run.link.last_registration_at < REGISTRATION_INTERVAL)
        return;
    run.link.last_registration_at = run.clock;
    if (!run.link.udp_socket || !run.link.server_udp_addr)
        return;
    const std::vector<u8> bytes = encode_udp_input(registration_input(run.link.player_id, run.link.run_token, run.x, run.y));
    // A lost registration is sent again in 0.3 s; nothing to report.
    (void)send_datagram(*run.link.udp_socket, *run.link.server_udp_addr, bytes);
}

// The callback returns true to keep reading and false to stop, so draining ends at the first
// snapshot that decodes.
void look_for_first_snapshot(DungeonRun& run)
{
    if (!run.syncing || !run.link.udp_socket || !run.link.server_udp_addr)
        return;
    drain_server_datagrams(*run.link.udp_socket, *run.link.server_udp_addr, run.link.datagram_buffer,
                           [&](std::span<const u8> datagram) {
                               if (!read_world_snapshot(datagram))
                                   return true; // undecodable: skipped quietly, read the next
                               // The first snapshot only confirms the sync; it is not applied.
                               log_line("[client] first snapshot received — world synced");
                               run.syncing = false;
                               return false;
                           });
}

// The load time is rounded to a whole number of seconds for the timeout log line.
std::string whole_seconds(f32 seconds)
{
    return std::to_string(saturating_round<i64>(seconds));
}

} // namespace

// Downed time builds up per entity id for as long as the latest snapshot shows that entity downed.
// For example, three frames of 0.016 s give 0.048.
void update_downed_players(DungeonRun& run, f32 dt)
{
    if (!run.link.latest_snapshot)
        return;
    const std::vector<EntityState>& entities = run.link.latest_snapshot->entities;
    std::unordered_set<u32> downed;
    for (const EntityState& entity : entities)
        if (is_downed(entity))
            downed.insert(entity.id);
    for (u32 id : downed)
        run.world.downed_time[id] += dt;
    // Players who were down and are up again, alive, get a burst.
    for (const auto& entry : run.world.downed_time) {
        const u32 id = entry.first;
        if (downed.contains(id))
            continue;
        auto entity = std::find_if(entities.begin(), entities.end(), [id](const EntityState& e) { return e.id == id; });
        if (entity != entities.end() && entity->health > 0.0f)
            push_capped(run.world.sparkle_bursts, SparkleBurst{entity->x + 16.0f, entity->y + 18.0f, SPARKLE_FRAMES});
    }
    // Only ids downed in this snapshot keep their accumulated time, so an entity downed again
    // later starts from zero.
    std::erase_if(run.world.downed_time, [&](const auto& entry) { return !downed.contains(entry.first); });
    run.local_downed = std::any_of(entities.begin(), entities.end(),
                                   [&](const EntityState& e) { return e.id == run.link.player_id && is_downed(e); });
}

// Both positions are offset by (16, 18) before the squared distance is taken and tested against
// REVIVE_RANGE_SQUARED. The local player is skipped, and on equal distances the strict < keeps the
// first entity found.
std::optional<u32> find_nearest_downed_ally(const DungeonRun& run)
{
    if (!run.link.latest_snapshot)
        return std::nullopt;
    const f32 px = run.x + 16.0f;
    const f32 py = run.y + 18.0f;
    std::optional<u32> nearest;
    // This value is read only once nearest has been set, so its starting value never decides
    // anything.
    f32 nearest_distance = 0.0f;
    for (const EntityState& entity : run.link.latest_snapshot->entities) {
        if (entity.id == run.link.player_id || !is_downed(entity))
            continue;
        const f32 dx = entity.x + 16.0f - px;
        const f32 dy = entity.y + 18.0f - py;
        const f32 distance = dx * dx + dy * dy;
        // A NaN distance fails both comparisons and never wins.
        if (!(distance <= REVIVE_RANGE_SQUARED))
            continue;
        if (!nearest || distance < nearest_distance) {
            nearest = entity.id;
            nearest_distance = distance;
        }
    }
    return nearest;
}

// A revive continues only while its target is still the nearest downed ally in range. If another
// downed ally comes closer, the revive stops even though the first one is still in reach.
void check_revive_range(DungeonRun& run)
{
    if (!run.reviving)
        return;
    const bool has_entities = run.link.latest_snapshot && !run.link.latest_snapshot->entities.empty();
    const std::optional<u32> nearest = has_entities ? find_nearest_downed_ally(run) : std::nullopt;
    if (nearest && *nearest == *run.reviving)
        return;
    run.reviving.reset();
    send_run_message(run.link.game_stream, ClientMessage::ReviveStop{});
}

// Returns nullopt when neither phase is active, so the caller goes on to normal play. Within a
// frame the steps run in order: ready, drain, registration, snapshot, timeouts, then drawing.
RunStep run_load_and_sync(DungeonRun& run, Framebuffer& framebuffer)
{
    if (!run.loading && !run.syncing)
        return std::nullopt;
    send_ready_to_play(run);
    if (drain_loading_messages(run) == Drain::LinkLost)
        return DungeonOutcome{DungeonOutcome::LinkLost{}};
    resend_registration(run);
    look_for_first_snapshot(run);
    if (run.syncing && run.clock - run.link.sync_started_at > SYNC_TIMEOUT) {
        log_line("[client] world sync timed out — entering without confirmation");
        run.syncing = false;
    }
    // run.clock is compared straight against LOAD_TIMEOUT rather than as a difference from a start
    // time, unlike the sync timeout above.
    if (run.loading && run.clock > LOAD_TIMEOUT) {
        log_line("[client] dungeon load timed out after " + whole_seconds(run.clock) + "s — aborting");
        return DungeonOutcome{DungeonOutcome::ReturnToTown{"Dungeon failed to start"}};
    }
    if (run.syncing) {
        draw_entering_dungeon_screen(framebuffer, LOADING_PHASE_SYNCING, SYNCING_PROGRESS, run.world.tier, run.world.party,
                                     SYNCING_STATUS);
        return continue_run();
    }
    if (run.loading) {
        // The ready_total == 0 branch avoids dividing by zero when the server reports a total of
        // 0.
        const f32 progress =
            run.link.ready_total == 0
                ? LOADING_PROGRESS
                : LOADING_PROGRESS + READY_PROGRESS_SPAN * static_cast<f32>(run.link.ready_count) /
                                         static_cast<f32>(run.link.ready_total);
        // The max keeps the status from reading "/0" when the server reports no players.
        const std::string status = std::to_string(run.link.ready_count) + "/" +
                                   std::to_string(std::max<u32>(run.link.ready_total, 1)) + " players ready";
        draw_entering_dungeon_screen(framebuffer, LOADING_PHASE_WAITING, progress, run.world.tier, run.world.party, status);
        return continue_run();
    }
    // The phase ended in this frame. The silence watch counts from here, not
    // from the build: a party that took longer than the watch's limit to gather
    // left a healthy link, and the first snapshot was only a confirmation.
    run.link.last_snapshot_at = run_now(run);
    return std::nullopt;
}

} // namespace morva
