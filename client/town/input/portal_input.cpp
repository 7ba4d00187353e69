// The portal choice, the party queue overlay and the courier as the town
// drives them: the requests, the waits and the hand-over of the connection.
#include "client/town/input/portal_input.h"

#include "client/net/framing.h"
#include "client/panels/social/portal_panel.h"
#include "client/panels/social/social_panel.h"
#include "client/town/link/awaits.h"
#include "client/town/link/server_link.h"
#include "client/town/link/waiting_room_start.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace morva {
namespace {

using CM = ClientMessage;

// A solo co-op start: the connection leaves the town with EnterQueue written
// on it, and the waiting room carries on with it.
TownOutcome start_solo_run(TownState& town, u8 mode)
{
    // Without a valid connection the player stays in town and nothing is sent.
    UniqueFd connection = take_connection_for_queue(town);
    if (!connection.valid())
        return stay();
    // The message is written straight onto the taken connection, not through send_town_request,
    // because the town no longer holds it; the pvp and leader_pays flags are false.
    write_client_message(connection.get(), CM::EnterQueue{static_cast<PortalMode>(mode), false, false});
    // The outcome hands the connection to the waiting room, which leaves the town.
    return {start_waiting_room(town, std::move(connection), mode, QueueStart::Solo)};
}

TownOutcome enter_portal(TownState& town, const PortalPress& choice, bool leader)
{
    const CM::EnterQueue request{static_cast<PortalMode>(choice.mode), choice.pvp, choice.leader_pays};
    // A leader stays in town behind the queue overlay, which records the mode and the payment
    // choice.
    if (leader) {
        send_town_request(town, request);
        town.queue_mode = choice.mode;
        town.queue_overlay = leader_queue_overlay(choice.mode, choice.pvp, choice.leader_pays);
        town.held_buttons = {};
        return stay();
    }
    if (choice.pvp) {
        // The server answers with PvpPoolJoined, which starts the run.
        send_town_request(town, request);
        town.queue_mode = choice.mode;
        town.held_buttons = {};
        return stay();
    }
    // What is left, no leader and no pvp, starts a solo run.
    return start_solo_run(town, choice.mode);
}

void mark_queue_accepted(TownState& town)
{
    // The acceptance is sent even when the overlay has already closed; only an open overlay is
    // marked.
    send_town_request(town, CM::PartyQueueAccepted{});
    if (town.queue_overlay)
        town.queue_overlay->accepted = true;
}

// Opens the courier when the server confirms that bagged consumables block the
// portal; true when it did.
bool open_courier_if_blocked(TownState& town, std::span<const Item> bag, bool then_accept_queue)
{
    send_town_request(town, CM::RequestPortalEntry{});
    const auto check = await_portal_entry_check(town);
    // No reply, or a reply counting zero blocked stacks, opens nothing and returns false.
    if (!check || check->blocked_stacks == 0)
        return false;
    town.courier = make_courier_panel(bag, *check, then_accept_queue);
    return true;
}

std::vector<Item> fetch_bag(TownState& town)
{
    send_town_request(town, CM::RequestBag{});
    // A missing reply counts as an empty bag.
    return await_bag_contents(town).value_or(std::vector<Item>{});
}

} // namespace

void open_portal_panel(TownState& town, std::span<const Item> bag)
{
    town.portal_panel = make_portal_panel(bag, leads_party(town.party_members, town.character.name));
    town.held_buttons = {};
}

bool use_portal_zone(TownState& town)
{
    // A party member who does not lead gets false, and nothing is fetched or opened.
    if (!town.party_members.empty() && !leads_party(town.party_members, town.character.name))
        return false;
    const std::vector<Item> bag = fetch_bag(town);
    // The server is asked only when the local bag shows a blocked stack; if the server then
    // reports none, neither the courier nor the portal opens.
    if (!bag_has_blocked_stack(bag))
        open_portal_panel(town, bag);
    else
        open_courier_if_blocked(town, bag, false);
    return true;
}

void accept_party_queue(TownState& town)
{
    const std::vector<Item> bag = fetch_bag(town);
    // An acceptance blocked by the bag goes through the courier, which remembers to accept the
    // queue once delivery succeeds.
    if (bag_has_blocked_stack(bag))
        open_courier_if_blocked(town, bag, true);
    else
        mark_queue_accepted(town);
}

TownOutcome courier_input(TownState& town, TownInput input, f32)
{
    // Held buttons are cleared on every frame the courier is on top, even when nothing is pressed.
    town.held_buttons = {};
    for (const RawInput& event : input) {
        if (!town.courier)
            break;
        if (!pressed(event))
            continue;
        // B closes the courier and ignores the rest of the frame.
        if (event.button == Button::B) {
            town.courier.reset();
            break;
        }
        if (event.button != Button::A || !courier_ready(*town.courier))
            continue;
        send_town_request(town, CM::DeliverConsumables{});
        const auto reply = await_deliver_result(town);
        // The wait can run while the courier closes, so it is checked again before the reply is
        // used.
        if (!town.courier)
            break;
        // A missing or failed reply only sets the courier's message, and the courier stays open so
        // A can try again.
        if (!reply) {
            town.courier->message = std::string(COURIER_NO_RESPONSE);
            continue;
        }
        if (reply->error) {
            town.courier->message = *reply->error;
            continue;
        }
        // The flag is read before the reset destroys the courier that holds it.
        const bool then_accept_queue = town.courier->then_accept_queue;
        town.courier.reset();
        if (then_accept_queue) {
            mark_queue_accepted(town);
        } else {
            // After a delivery the bag has changed, so it is fetched again before the portal panel
            // is built from it.
            const std::vector<Item> bag = fetch_bag(town);
            open_portal_panel(town, bag);
        }
        break;
    }
    return stay();
}

TownOutcome portal_panel_input(TownState& town, TownInput input, f32)
{
    for (const RawInput& event : input) {
        if (!town.portal_panel)
            break;
        if (!pressed(event))
            continue;
        const PortalPress press = portal_panel_press(*town.portal_panel, event.button);
        if (press.kind == PortalPress::Kind::Nothing)
            continue;
        // Whether the player leads is read before the reset, because the reset destroys the panel.
        const bool leader = town.portal_panel->leads_party;
        town.portal_panel.reset();
        town.held_buttons = {};
        if (press.kind == PortalPress::Kind::Enter)
            return enter_portal(town, press, leader);
        // Any press that is neither Nothing nor Enter closes the panel without entering.
        break;
    }
    return stay();
}

void tick_queue_overlay(TownState& town, f32 dt)
{
    if (!town.queue_overlay)
        return;
    QueueOverlay& overlay = *town.queue_overlay;
    overlay.elapsed += dt;
    // Only a member's overlay that has not been accepted declines by itself on time-out; a
    // leader's overlay never does.
    if (!overlay.you_are_leader && !overlay.accepted && queue_timed_out(overlay)) {
        send_town_request(town, CM::PartyQueueDeclined{});
        town.queue_overlay.reset();
    }
}

std::optional<std::size_t> queue_strip_b(const TownState& town, TownInput input)
{
    // A leader's overlay or an accepted one does not take B.
    if (!town.queue_overlay || town.queue_overlay->you_are_leader || town.queue_overlay->accepted)
        return std::nullopt;
    // Returns the index of the first B press so the caller can treat that event as used.
    for (std::size_t k = 0; k < input.size(); ++k)
        if (pressed(input[k]) && input[k].button == Button::B)
            return k;
    return std::nullopt;
}

std::optional<std::size_t> queue_strip_input(TownState& town, TownInput input)
{
    const std::optional<std::size_t> taken = queue_strip_b(town, input);
    if (!taken)
        return std::nullopt;
    send_town_request(town, CM::PartyQueueDeclined{});
    town.queue_overlay.reset();
    return taken;
}

TownOutcome queue_overlay_input(TownState& town, TownInput input, f32 dt)
{
    tick_queue_overlay(town, dt);
    if (!town.queue_overlay)
        return stay();
    if (!town.queue_overlay->you_are_leader) {
        queue_strip_input(town, input);
        return stay();
    }
    // For a leader, a B anywhere in the frame leaves the party outright and clears the queue mode,
    // the members and the overlay.
    const bool b_pressed = std::any_of(input.begin(), input.end(),
                                       [](const RawInput& event) { return pressed(event) && event.button == Button::B; });
    if (!b_pressed)
        return stay();
    send_town_request(town, CM::LeaveParty{});
    town.queue_mode = QUEUE_MODE_NONE;
    town.party_members.clear();
    town.queue_overlay.reset();
    town.held_buttons = {};
    return stay();
}

void apply_party_queue_started(TownState& town, const ServerMessage::PartyQueueStarted& started)
{
    town.queue_overlay = queue_overlay_started(started);
    // Only a leader takes the queue's mode; members keep the mode they had.
    if (started.you_are_leader)
        town.queue_mode = static_cast<u8>(started.mode);
}

} // namespace morva
