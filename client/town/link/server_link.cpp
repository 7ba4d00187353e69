// The town's message pump, its waits and the spawn read, and the one place that applies what they read.
#include "client/town/link/server_link.h"

#include "client/core/log.h"
#include "client/core/stop_request.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "client/panels/social/social_panel.h"
#include "client/town/input/inventory_input.h"
#include "client/town/input/market_input.h"
#include "client/town/input/portal_input.h"
#include "client/town/input/shop_input.h"
#include "client/town/input/social_input.h"
#include "client/town/link/snapshot.h"
#include "client/town/town_holdings.h"
#include "client/town/input/vault_input.h"

#include <algorithm>
#include <limits>
#include <variant>

namespace morva {

namespace {

using SM = ServerMessage;

constexpr f32 CONFIRM_SECONDS = 2.0f;
constexpr f32 REFUSAL_SECONDS = 2.5f;
constexpr f32 SERVER_REASON_SECONDS = 3.0f;
constexpr f32 QUEUE_COUNT_FLASH_SECONDS = 2.0f;
constexpr f32 FRIEND_BANNER_SECONDS = 5.0f;
constexpr f32 MAILBOX_BANNER_SECONDS = 8.0f;

// Takes the connection out of the town for the duration of one read loop, so
// that nothing else uses it meanwhile, and puts it back on every way out,
// with the bytes of every message read taken off it. A descriptor that was
// stored in the town meanwhile is closed by the move.
class TakenSocket {
public:
    explicit TakenSocket(TownState& town) : m_town(town), m_fd(std::move(town.town_socket)) {}
    TakenSocket(const TakenSocket&) = delete;
    TakenSocket& operator=(const TakenSocket&) = delete;
    ~TakenSocket()
    {
        if (!m_fd.valid())
            return;
        m_town.town_inbox.settle(m_fd.get());
        m_town.town_socket = std::move(m_fd);
    }
    int fd() const { return m_fd.get(); }
    bool valid() const { return m_fd.valid(); }

private:
    TownState& m_town;
    UniqueFd m_fd;
};

// Every message read from the town's connection was cut as it was taken in
// (decode_frame_body), awaited replies included.
std::optional<ServerMessage> town_message_or_nothing(Expected<ServerMessage, FrameFailure> message)
{
    if (!message)
        return std::nullopt;
    return std::move(*message);
}

// Where a message is being applied: the pump goes on after ForceLogout, a
// wait ends there.
enum class Reader { Pump, Await };

// What the reader does after a message.
enum class Next {
    CheckDeadline, // applied; a wait reads on only while its deadline has not passed
    HandOver,      // a queue start: what follows belongs to the waiting room
    EndWait,       // ForceLogout during a wait
    Unhandled,     // not a message the town applies: the pump stops, a wait drops it
};

void set_notice(TownState& town, std::string text, f32 seconds)
{
    town.town_notice = TownNotice{std::move(text), seconds};
}

u32 saturating_ms(Nanoseconds elapsed)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    if (ms <= 0)
        return 0;
    return static_cast<u32>(std::min<i64>(ms, std::numeric_limits<u32>::max()));
}

void apply_pong(TownState& town, const SM::Pong& pong)
{
    if (!town.ping_sent_at || pong.id != town.ping_counter)
        return;
    const u32 sample = saturating_ms(town_now(town) - *town.ping_sent_at);
    town.ping_sent_at.reset();
    // The smoothing is done in wrapping 32-bit arithmetic on purpose: it is the
    // figure the server's own tools show for the same samples.
    town.ping_ms = town.ping_ms == 0 ? sample : (4u * town.ping_ms) / 5u + sample / 5u;
}

void apply_queue_counts(TownState& town, const SM::QueueCounts& c)
{
    const std::array<u32, QUEUE_COUNTER_COUNT> values{c.unstable_q, c.stable_coop_q,    c.stable_pvp_q,
                                                      c.empowered_coop_q, c.empowered_pvp_q, c.unstable_d,
                                                      c.stable_coop_d,    c.stable_pvp_d,    c.empowered_coop_d,
                                                      c.empowered_pvp_d};
    for (std::size_t i = 0; i < QUEUE_COUNTER_COUNT; ++i)
        if (values[i] != town.queue_counts[i])
            town.queue_count_flash[i] = QUEUE_COUNT_FLASH_SECONDS;
    town.queue_counts = values;
}

void apply_appearance(TownState& town, const SM::PlayerAppearance& appearance)
{
    if (appearance.player_id == 0) {
        // Built once a frame, of the last look, where the frame is drawn: a
        // flood of looks costs the pump no more than any other message.
        town.player_look_to_build = PlayerLook{appearance.recipe, appearance.gear};
        town.player_recipe = appearance.recipe;
        return;
    }
    // Another player's sheet is built when a frame first shows them: a look
    // costs its few bytes until then, however many the server sends.
    town.remote_looks.store(appearance.player_id, PlayerLook{appearance.recipe, appearance.gear}, town.hub_players);
}

void apply_flowers(TownState& town, const SM::FlowersAccepted& flowers)
{
    town.garden_donated = flowers.donated_total;
    town.garden_colors = flowers.everbloom_colors;
    if (flowers.bounty_delta == 0)
        return;
    for (BountyStatus& bounty : town.bounties)
        if (std::holds_alternative<bounty_kind::DonateFlowers>(bounty.def.kind) && bounty.accepted && !bounty.claimed)
            bounty.progress += flowers.bounty_delta;
}

// Every message the town applies, in one place for the pump, every wait and
// the hand-over, so no message kind is applied by one reader and dropped by
// another. Those aimed at a panel that is not open are taken and dropped.
Next apply_town_message(TownState& town, SM& message, Reader reader)
{
    if (auto* m = message.get_if<SM::HubSnapshot>()) {
        apply_town_snapshot(town, std::move(m->players), m->players_in_hub, m->players_in_dungeon);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::BountyState>()) {
        town.bounties = std::move(m->bounties);
        town.daily_reset_in = m->daily_reset_in;
        town.weekly_reset_in = m->weekly_reset_in;
        town.bounties_received_at = town_now(town);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::PlayerAppearance>()) {
        apply_appearance(town, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::PartyInvite>()) {
        town_cue(town, "K1");
        town.party_invite = TownInvite{std::move(m->from_name), m->from_id, m->from_class};
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::PartyInviteDeclined>()) {
        set_notice(town, upper_ascii(m->from_name) + " DECLINED", REFUSAL_SECONDS);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::PartyUpdate>()) {
        town.party_members = std::move(m->members);
        // Leadership can change while the portal is open: ENTER must start the
        // run the party now calls for, not the one it called for at opening.
        if (town.portal_panel)
            town.portal_panel->leads_party = leads_party(town.party_members, town.character.name);
        return Next::CheckDeadline;
    }
    if (message.is<SM::PartyDisbanded>()) {
        town.party_members.clear();
        if (town.portal_panel)
            town.portal_panel->leads_party = false;
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::ElowenState>()) {
        town.garden_donated = m->flowers_donated;
        town.garden_colors = m->everbloom_colors;
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::MetNpcs>()) {
        town.met_npcs_mask = m->mask;
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::ServerShutdown>()) {
        town.shutdown_seconds = m->seconds_remaining;
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::TutorialState>()) {
        town.tutorial_step = m->step;
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::ForceLogout>()) {
        town.kick_reason = std::move(m->reason);
        return reader == Reader::Await ? Next::EndWait : Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::PartyQueueStarted>()) {
        apply_party_queue_started(town, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::PartyQueueAllAccepted>()) {
        town.queue_mode = static_cast<u8>(m->mode);
        town.queue_overlay.reset();
        town.queue_start_pending = true;
        return Next::HandOver;
    }
    if (auto* m = message.get_if<SM::PartyQueueCanceled>()) {
        town.queue_mode = QUEUE_MODE_NONE;
        town.queue_overlay.reset();
        set_notice(town, upper_ascii(m->reason), SERVER_REASON_SECONDS);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::EnterQueueFailed>()) {
        town.portal_panel.reset();
        set_notice(town, upper_ascii(m->reason), SERVER_REASON_SECONDS);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::PvpPoolJoined>()) {
        town.queue_mode = static_cast<u8>(m->mode);
        town.pvp_search_timeout = m->timeout_secs;
        town.portal_panel.reset();
        town.queue_overlay.reset();
        town.queue_start_pending = true;
        return Next::HandOver;
    }
    if (auto* m = message.get_if<SM::QueueCounts>()) {
        apply_queue_counts(town, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::TradeCancelled>()) {
        town.trade = TradeNone{};
        set_notice(town, upper_ascii(m->reason), SERVER_REASON_SECONDS);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::FriendRequestReceived>()) {
        town.friend_request = TownInvite{std::move(m->from_name), m->from_id, m->from_class};
        refresh_social_soon(town);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::FriendRequestResult>()) {
        if (m->success) {
            set_notice(town, "FRIEND REQUEST SENT", CONFIRM_SECONDS);
            refresh_social_soon(town);
        } else {
            // A refused request changed nothing on the server's lists.
            set_notice(town, upper_ascii(m->reason), REFUSAL_SECONDS);
        }
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::FriendAccepted>()) {
        set_notice(town, upper_ascii(m->by_name) + " IS NOW YOUR FRIEND", SERVER_REASON_SECONDS);
        refresh_social_soon(town);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::FriendPendingNotification>()) {
        town.pending_friend_count = m->count;
        town.friend_banner = CountBanner{true, m->count, FRIEND_BANNER_SECONDS};
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::QuickChatBroadcast>()) {
        store_chat_bubble(town.chat_bubbles, m->player_id, m->text);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::MailboxNew>()) {
        town_cue(town, "K7");
        town.mailbox_banner = CountBanner{true, m->count, MAILBOX_BANNER_SECONDS};
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::SellResult>()) {
        town_cue(town, "B2");
        apply_town_sell_result(town, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::TownCrucibleWithdrawResult>()) {
        apply_town_crucible_withdraw_result(town, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::TownCrucibleOpened>()) {
        apply_town_crucible_opened(town, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::TownCrucibleUpdate>()) {
        apply_town_crucible_update(town, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::FlowersAccepted>()) {
        apply_flowers(town, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::SpawnChestOpened>()) {
        town_cue(town, "C4");
        town.spawn_chest_opened = true;
        town.chest_popup_items = std::move(m->items);
        town.chest_popup = true;
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::SpawnZoneAssigned>()) {
        town.spawn_zone = m->zone_idx;
        town.spawn_chest = std::pair{m->chest_tx, m->chest_ty};
        if (m->chest_open)
            town.spawn_chest_opened = true;
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::Pong>()) {
        apply_pong(town, *m);
        return Next::CheckDeadline;
    }
    if (apply_forge_message(town, message))
        return Next::CheckDeadline;
    if (auto* m = message.get_if<SM::TradeRequest>()) {
        apply_trade_request(town.trade, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::TradeRequested>()) {
        apply_trade_requested(town.trade, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::TradeOpened>()) {
        apply_trade_opened(town.trade, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::TradeUpdated>()) {
        apply_trade_updated(town.trade, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::TradeComplete>()) {
        apply_trade_complete(town.trade, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::SocialData>()) {
        apply_social_data_message(town, *m);
        return Next::CheckDeadline;
    }
    if (auto* m = message.get_if<SM::PlayerLoadoutContents>()) {
        apply_player_loadout(town, *m);
        return Next::CheckDeadline;
    }
    if (message.is<SM::EquipResult>() || message.is<SM::UnequipResult>()) {
        apply_late_inventory_reply(town, message);
        return Next::CheckDeadline;
    }
    // The server's idea of the player's position: the town never corrects the
    // walk from it, so it is taken and dropped.
    if (message.is<SM::HubPosition>())
        return Next::CheckDeadline;
    return Next::Unhandled;
}

// The real time by which a read must end for a wait whose deadline the town's
// clock gives; one already passed takes only what has arrived.
std::chrono::steady_clock::time_point town_read_deadline(const TownState& town, Nanoseconds deadline)
{
    const Nanoseconds left = std::max(deadline - town_now(town), Nanoseconds{0});
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(left);
}

} // namespace

void apply_flowers_accepted(TownState& town, const ServerMessage::FlowersAccepted& flowers)
{
    apply_flowers(town, flowers);
}

Nanoseconds town_now(const TownState& town)
{
    if (town.clock)
        return town.clock->now();
    static MonotonicClock monotonic;
    return monotonic.now();
}

void town_cue(TownState& town, std::string_view cue)
{
    if (town.play_cue)
        town.play_cue(cue);
}

void send_town_request(TownState& town, const ClientMessage& message)
{
    // After a queue start the server has moved the connection on: a town
    // request would only be answered into the waiting room.
    if (town.town_socket.valid() && !town.queue_start_pending)
        write_client_message(town.town_socket.get(), message);
}

void pump_town_messages(TownState& town)
{
    // Once a queue start has been read, the rest belongs to the waiting room.
    if (!town.town_socket.valid() || town.queue_start_pending)
        return;
    TakenSocket socket(town);
    FrameReceiver& inbox = town.town_inbox;
    std::size_t work_left = TOWN_PUMP_WORK_BUDGET;
    count_town_holdings(town);
    for (;;) {
        const u64 received_before = inbox.received_bytes();
        // The receiver lowers the budget by the bytes it reads; with none
        // left it reads nothing and the frame's pump ends.
        auto message = inbox.ready_message(socket.fd(), work_left);
        if (inbox.received_bytes() != received_before)
            town.traffic_silence = 0.0f;
        if (!message) {
            // A message still arriving is finished on a later frame; only a
            // closed or failed connection is a lost link.
            if (message.error() == FrameFailure::LinkLost) {
                log_line("[hub] the server's connection closed or failed; the link is lost");
                town.link_dead = true;
            }
            return;
        }
        work_left -= std::min(work_left, TOWN_PUMP_MESSAGE_WORK);
        if (!admit_town_message(town, *message))
            continue;
        switch (apply_town_message(town, *message, Reader::Pump)) {
        case Next::CheckDeadline:
        case Next::EndWait:
            continue;
        case Next::HandOver:
        case Next::Unhandled:
            return;
        }
    }
}

void await_message(TownState& town, const std::function<bool(ServerMessage&)>& accept, Nanoseconds timeout)
{
    if (!town.town_socket.valid() || town.queue_start_pending)
        return;
    const Nanoseconds deadline = town_now(town) + timeout;
    TakenSocket socket(town);
    count_town_holdings(town);
    // Only the deadline ends a wait that messages keep coming to: a count of
    // them would end it early, and lose a reply queued behind a burst of
    // pushes. Every message is cheap to apply, so a flood cannot stretch the
    // wait much past its deadline either. A flood never lets the read below
    // look for a stop, so the loop does.
    while (!stop_requested()) {
        // A reply still arriving at the deadline stays in the inbox for the
        // pump: the wait gives nothing, and the link goes on.
        std::optional<ServerMessage> message =
            town_message_or_nothing(town.town_inbox.message_within(socket.fd(), town_read_deadline(town, deadline)));
        if (!message)
            break;
        // The reply the wait asked for is admitted like any other message:
        // the screen it is for copies it into the town.
        if (admit_town_message(town, *message)) {
            if (accept(*message))
                break;
            const Next next = apply_town_message(town, *message, Reader::Await);
            if (next == Next::EndWait || next == Next::HandOver)
                break;
        }
        if (town_now(town) >= deadline)
            break;
    }
}

std::optional<ServerMessage> receive_town_message(TownState& town, Nanoseconds limit)
{
    if (!town.town_socket.valid() || town.queue_start_pending)
        return std::nullopt;
    TakenSocket socket(town);
    const auto deadline = town_read_deadline(town, town_now(town) + limit);
    std::optional<ServerMessage> message =
        town_message_or_nothing(town.town_inbox.message_within(socket.fd(), deadline));
    if (message && !admit_town_message(town, *message))
        return std::nullopt;
    return message;
}

UniqueFd take_town_connection(TownState& town)
{
    if (town.town_socket.valid())
        town.town_inbox.settle(town.town_socket.get());
    if (town.town_socket.valid() && town.town_inbox.frame_started()) {
        const int fd = town.town_socket.get();
        const auto deadline = town_read_deadline(town, town_now(town) + HAND_OVER_FINISH_TIMEOUT);
        auto message = town.town_inbox.message_within(fd, deadline);
        if (message && admit_town_message(town, *message))
            apply_town_message(town, *message, Reader::Pump);
        if (town.town_inbox.frame_started()) {
            // What is left of the message would reach the next reader as if it
            // began a frame of its own.
            log_line("[hub] a server message did not finish before the connection moved on; the link is lost");
            abandon_connection(fd);
            town.link_dead = true;
            town.town_socket.reset();
        }
    }
    town.town_inbox = FrameReceiver{};
    return std::move(town.town_socket);
}

} // namespace morva
