// The social panel, trade, the prompts, quick chat, the player menu and the
// loadout view as the town drives them: presses in, requests out.
#include "client/town/input/social_input.h"

#include "client/panels/inventory/player_loadout.h"
#include "client/panels/social/social_panel.h"
#include "client/panels/social/trade_window.h"
#include "client/town/link/awaits.h"
#include "client/town/link/server_link.h"

#include <string>
#include <variant>

namespace morva {
namespace {

using CM = ClientMessage;

// An empty message sends nothing, so a step that has nothing to send needs no check of its own.
void send_optional(TownState& town, const std::optional<ClientMessage>& message)
{
    if (message)
        send_town_request(town, *message);
}

} // namespace

void open_social_panel(TownState& town)
{
    // The pending friend count is handed to the new panel and then zeroed, so each pending count
    // reaches the panel once.
    town.social = make_social_panel(!town.party_members.empty(), town.pending_friend_count);
    town.pending_friend_count = 0;
    town.held_buttons = {};
    // The panel opens before its data exists; the SocialData that answers this request fills it
    // through apply_social_data_message.
    send_town_request(town, CM::RequestSocialData{});
}

TownOutcome social_panel_input(TownState& town, TownInput input, f32 dt)
{
    if (!town.social)
        return stay();
    // The refresh timer runs even on frames with no presses, so an open panel keeps asking for
    // fresh lists.
    if (social_refresh_due(*town.social, dt))
        send_town_request(town, CM::RequestSocialData{});
    const SocialContext context{town.party_members, town.character.name, town.hub_players};
    // The frame's presses are summarised first, and the panel takes one step over that summary
    // rather than one step per event.
    SocialResult result = social_panel_step(*town.social, summarise_social_presses(input), context);
    send_optional(town, result.send);
    if (result.notice)
        town.town_notice = std::move(*result.notice);
    if (result.close) {
        town.social.reset();
        town.held_buttons = {};
    }
    return stay();
}

TownOutcome trade_window_input(TownState& town, TownInput input, f32 dt)
{
    // Openness is read before aging, because age_trade can end the trade by itself and the held
    // buttons must still be cleared on that frame.
    const bool was_open = !std::holds_alternative<TradeNone>(town.trade);
    age_trade(town.trade, dt);
    for (const RawInput& event : input) {
        // Once the trade ends partway through the frame, the rest of the frame's presses are not
        // the trade's.
        if (std::holds_alternative<TradeNone>(town.trade))
            break;
        if (!pressed(event))
            continue;
        const TradeCommand command = trade_press(town.trade, event.button);
        send_optional(town, command.send);
        if (command.fetch_bag) {
            send_town_request(town, CM::RequestBag{});
            // The bag is awaited in the middle of the frame; the picker opens only if a bag
            // arrives.
            if (const auto bag = await_bag_for_trade(town))
                open_trade_picker(town.trade, *bag);
        }
    }
    if (was_open && std::holds_alternative<TradeNone>(town.trade))
        town.held_buttons = {};
    return stay();
}

TownOutcome friend_request_input(TownState& town, TownInput input, f32)
{
    for (const RawInput& event : input) {
        if (!town.friend_request)
            break;
        if (!pressed(event))
            continue;
        // Buttons with no answer leave the prompt up; an answer is sent once and then the prompt
        // is gone.
        if (const auto answer = friend_prompt_answer(event.button)) {
            send_town_request(town, CM::RespondFriendRequest{town.friend_request->player_id, *answer});
            town.friend_request.reset();
        }
    }
    return stay();
}

void open_quick_chat_wheel(TownState& town)
{
    // Opening passes L2 through the wheel's own press handling, so the open flag and the cooldown
    // are settled there as for any other press.
    quick_chat_press(town.quick_chat, town.quick_chat.open, town.quick_chat_cooldown, Button::L2);
}

TownOutcome quick_chat_input(TownState& town, TownInput input, f32)
{
    for (const RawInput& event : input) {
        if (!town.quick_chat.open)
            break;
        if (!pressed(event))
            continue;
        const QuickChatPress press =
            quick_chat_press(town.quick_chat, town.quick_chat.open, town.quick_chat_cooldown, event.button);
        if (press.send)
            send_town_request(town, CM::QuickChat{std::string(*press.send)});
        if (!town.quick_chat.open)
            town.held_buttons = {};
    }
    return stay();
}

TownOutcome party_invite_input(TownState& town, TownInput input, f32)
{
    for (const RawInput& event : input) {
        if (!town.party_invite)
            break;
        if (!pressed(event))
            continue;
        // Only A and B answer the invite; any other button keeps the prompt and sends nothing.
        if (event.button == Button::A)
            send_town_request(town, CM::AcceptPartyInvite{town.party_invite->player_id});
        else if (event.button == Button::B)
            send_town_request(town, CM::DeclinePartyInvite{town.party_invite->player_id});
        else
            continue;
        town.party_invite.reset();
    }
    return stay();
}

TownOutcome loadout_inspect_input(TownState& town, TownInput input, f32)
{
    for (const RawInput& event : input) {
        if (!town.loadout_inspect)
            break;
        // A press the view does not handle closes it.
        if (pressed(event) && !loadout_inspect_press(*town.loadout_inspect, event.button)) {
            town.loadout_inspect.reset();
            town.held_buttons = {};
        }
    }
    return stay();
}

TownOutcome player_menu_input(TownState& town, TownInput input, f32 dt)
{
    if (!town.player_menu)
        return stay();
    // After an invite is sent, the menu only waits for its timer to run out and ignores the
    // frame's presses.
    if (town.player_menu->invite_sent) {
        if (player_menu_expired(*town.player_menu, dt)) {
            town.player_menu.reset();
            town.held_buttons = {};
        }
        return stay();
    }
    for (const RawInput& event : input) {
        if (!town.player_menu)
            break;
        if (!pressed(event))
            continue;
        // The current party size goes with each press.
        PlayerMenuResult result = player_menu_press(*town.player_menu, event.button, town.party_members.size());
        send_optional(town, result.send);
        if (result.notice)
            town.town_notice = std::move(*result.notice);
        if (result.close) {
            town.player_menu.reset();
            town.held_buttons = {};
        }
    }
    return stay();
}

void open_player_menu(TownState& town, const TownInvite& player)
{
    town.player_menu = make_player_menu(player);
    town.held_buttons = {};
}

void apply_social_data_message(TownState& town, ServerMessage::SocialData& data)
{
    if (town.social)
        apply_social_data(*town.social, data);
}

void refresh_social_soon(TownState& town)
{
    if (town.social)
        town.social->refresh_timer = 0.0f;
}

void apply_player_loadout(TownState& town, ServerMessage::PlayerLoadoutContents& contents)
{
    // Any open view is replaced by the new contents.
    town.loadout_inspect = make_loadout_inspect(contents);
}

} // namespace morva
