// The town's side of the market panels and the bounty views: the button
// handlers, the openers and the forge's replies. The panels' own reducers
// decide what a press does; these functions send the requests, wait for the
// answers and hand them back.
#include "client/town/input/market_input.h"

#include "client/core/log.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/town/talk/conversation.h"
#include "client/town/link/awaits.h"
#include "client/town/link/server_link.h"
#include "client/town/link/requests.h"
#include "client/town/input/vault_input.h"
#include "client/town/town_holdings.h"

#include <chrono>

namespace morva {

namespace {

using SM = ServerMessage;
using CM = ClientMessage;

// --- Portraits -------------------------------------------------------------

PortraitLoader portrait_loader(const TownState& town)
{
    // The loader holds `town` by reference and must not be kept past it; an NPC without a portrait
    // path gives no sprite, and otherwise the result is whatever load_portrait returns for the
    // town's asset root.
    return [&town](std::string_view npc_id) -> std::optional<Sprite> {
        const std::optional<std::string> portrait = npc_portrait_path(town.townfolk, npc_id);
        if (!portrait)
            return std::nullopt;
        return load_portrait(town.asset_root, *portrait);
    };
}

// --- Forge -----------------------------------------------------------------

// Closing the forge opened from a conversation goes back to it; a farewell
// line, after a finished apply or removal, is what it then says.
void close_forge(TownState& town, std::optional<std::string_view> farewell = std::nullopt)
{
    // The conversation to return to is read before the reset, because resetting destroys the panel
    // that holds it.
    const std::optional<u32> npc = town.forge ? town.forge->return_to : std::nullopt;
    town.forge.reset();
    town.held_buttons = {};
    if (!npc)
        return;
    // A farewell replaces the NPC's dialogue text directly; without one, the conversation is
    // reopened as it was.
    if (farewell)
        set_dialogue_text(town, *npc, *farewell);
    else
        open_npc_dialogue(town, *npc);
}

void replace_in_inventory(InventoryState& inventory, const Item& item)
{
    // The item is replaced in the bag and in the first equipped slot with the same id; the break
    // stops the search after that slot.
    replace_item_by_id(inventory.bag, item);
    for (std::optional<Item>& slot : inventory.equipped)
        if (slot && slot->id == item.id) {
            slot = item;
            break;
        }
}

// A reply that brings a farewell line closes the forge, and close_forge then hands that line to
// the conversation the forge came from.
void after_forge_reply(TownState& town, const ForgeReplyOutcome& outcome, std::string_view message_name)
{
    if (outcome.bag_entry_left_out)
        note_town_entries_left_out(town, "forge's bag", message_name, 1);
    if (outcome.farewell_line)
        close_forge(town, outcome.farewell_line);
}

// An item a forge reply brings joins the open inventory's bag, unless the bag
// lists it already or holds its most entries.
void add_to_inventory(TownState& town, const Item& item, std::string_view message_name)
{
    // Only an open inventory takes the item; while it is closed, nothing is added and nothing is
    // noted.
    if (town.inventory && bag_add_item(*town.inventory, item) == BagAdd::Full)
        note_town_entries_left_out(town, "inventory's bag", message_name, 1);
}

std::optional<ForgeStepKind> entry_step_of(u8 step)
{
    // Only 0, 2 and 4 are entry steps; any other value gives none, and open_forge_action then logs
    // it and opens at the menu.
    switch (step) {
    case 0:
        return ForgeStepKind::Menu;
    case 2:
        return ForgeStepKind::ApplyChooseGear;
    case 4:
        return ForgeStepKind::RemoveChooseGear;
    default:
        return std::nullopt;
    }
}

// --- Auction house -----------------------------------------------------------

AuctionQuery query_of(const AuctionPanel& auction)
{
    return {auction.sort, auction.category, auction.rarity_filter, auction.page};
}

void browse(TownState& town)
{
    if (!town.auction)
        return;
    // browse_auction waits for the server, and the panel can be gone by the time it answers, so it
    // is checked again before the page is applied.
    auto reply = browse_auction(town, query_of(*town.auction));
    if (reply && town.auction)
        apply_browse_page(*town.auction, std::move(reply->listings), reply->page, reply->total_pages);
}

void refresh_mine(TownState& town)
{
    if (!town.auction)
        return;
    auto reply = refresh_my_listings(town);
    if (reply && town.auction)
        apply_my_listings(*town.auction, std::move(*reply));
}

void fetch_bag_for_listing(TownState& town)
{
    send_town_request(town, CM::RequestBag{});
    const std::optional<std::vector<Item>> bag = await_bag_for_listing(town);
    // begin_listing receives the bag even when no reply came, in which case it gets nothing.
    if (town.auction)
        begin_listing(*town.auction, bag);
}

void buy_or_cancel(TownState& town, bool cancel)
{
    // Dereferences the panel without a check, so this is to be called only while the auction panel
    // is open, as run_auction_command is from auction_input.
    const std::optional<ClientMessage> request = auction_inspect_request(*town.auction);
    if (!request)
        return;
    send_town_request(town, *request);
    // A cancellation reloads the player's own listings, while a purchase reloads the browse page;
    // an AuctionFailed reply skips either reload and passes its reason to the panel.
    if (cancel) {
        auto reply = await_auction_cancel_reply(town);
        if (!reply || !town.auction)
            return;
        if (const auto* failed = reply->get_if<SM::AuctionFailed>()) {
            refuse_auction(*town.auction, failed->reason);
            return;
        }
        finish_cancellation(*town.auction);
        refresh_mine(town);
        return;
    }
    auto reply = await_auction_buy_reply(town);
    if (!reply || !town.auction)
        return;
    if (const auto* failed = reply->get_if<SM::AuctionFailed>()) {
        refuse_auction(*town.auction, failed->reason);
        return;
    }
    finish_purchase(*town.auction);
    browse(town);
}

void list_item(TownState& town)
{
    const std::optional<ClientMessage> request = auction_listing_request(*town.auction);
    if (!request)
        return;
    send_town_request(town, *request);
    auto reply = await_auction_list_reply(town);
    if (!reply || !town.auction)
        return;
    if (const auto* failed = reply->get_if<SM::AuctionFailed>()) {
        refuse_auction(*town.auction, failed->reason);
        return;
    }
    // A new listing changes both views, so both are fetched again, one after the other, each with
    // its own wait.
    finish_listing(*town.auction);
    refresh_mine(town);
    browse(town);
}

void run_auction_command(TownState& town, AuctionCommand command)
{
    switch (command) {
    case AuctionCommand::None:
        return;
    case AuctionCommand::Browse:
        browse(town);
        return;
    case AuctionCommand::RefreshMine:
        refresh_mine(town);
        return;
    case AuctionCommand::FetchBag:
        fetch_bag_for_listing(town);
        return;
    case AuctionCommand::Buy:
        buy_or_cancel(town, false);
        return;
    case AuctionCommand::Cancel:
        buy_or_cancel(town, true);
        return;
    case AuctionCommand::List:
        list_item(town);
        return;
    case AuctionCommand::Close:
        town.auction.reset();
        town.held_buttons = {};
        return;
    }
}

// --- Bounties ----------------------------------------------------------------

// What a frame of the board or the journal asked for; the held buttons are
// cleared whatever it was, as the views take the whole frame.
void carry_out(TownState& town, const BountyPanelRequests& requests)
{
    // Cleared before anything runs, so even a frame with no request drops the held buttons.
    town.held_buttons = {};
    if (requests.open_mailbox)
        open_mailbox_panel(town);
    // Without a live connection the accept is not sent and its cue does not play.
    if (requests.accept_key && town.town_socket.valid()) {
        send_town_request(town, CM::AcceptBounty{*requests.accept_key});
        town_cue(town, BOUNTY_ACCEPT_CUE);
    }
}

} // namespace

TownOutcome forge_input(TownState& town, TownInput input, f32 dt)
{
    if (!town.forge)
        return stay();
    // The panel's message ages once per frame, before the events and even when none arrive.
    age_forge_message(*town.forge, dt);
    for (const RawInput& event : input) {
        // A press earlier in the same frame can close the forge, so the panel is checked again for
        // each event.
        if (!town.forge)
            break;
        if (!pressed(event))
            continue;
        const ForgeAction action = forge_press(*town.forge, event.button);
        // Nothing goes out without the connection, and then nothing waits
        // for an answer either.
        if (action.request && town.town_socket.valid()) {
            send_town_request(town, *action.request);
            // Nothing waits for the answer here; it comes in through apply_forge_message when the
            // pump reads it.
            town.forge->awaiting_reply = true;
        }
        if (action.close)
            close_forge(town);
    }
    return stay();
}

void open_forge_action(TownState& town, u8 step, std::optional<u32> npc)
{
    std::optional<ForgeStepKind> entry = entry_step_of(step);
    if (!entry) {
        log_line("[hub] the forge has no entry step " + std::to_string(step) + "; it opens at its menu");
        entry = ForgeStepKind::Menu;
    }
    send_town_request(town, CM::RequestBag{});
    // If either wait fails, the forge opens with an empty bag or an empty equipped list instead of
    // staying closed.
    std::vector<Item> bag = await_bag_contents(town).value_or(std::vector<Item>{});
    send_town_request(town, CM::RequestEquipped{});
    // The equipped items are awaited for at most 500 ms.
    auto equipped = await_reply(town, accept_only<SM::EquippedContents>(), std::chrono::milliseconds(500));
    town.forge = open_forge_panel(*entry, std::move(bag), equipped ? std::move(equipped->items) : std::vector<Item>{},
                                  npc);
    town.held_buttons = {};
}

bool apply_forge_message(TownState& town, const ServerMessage& message)
{
    // The crafted core goes into the open inventory first, so it is there even if the reply then
    // closes the forge.
    if (const auto* m = message.get_if<SM::AetherCoreCrafted>()) {
        add_to_inventory(town, m->core, message.name());
        if (town.forge)
            after_forge_reply(town, apply_core_crafted(*town.forge, m->core), message.name());
        return true;
    }
    if (const auto* m = message.get_if<SM::ApplySigilResult>()) {
        // The sigil reply swaps the updated item in place in the bag or equipped slots; a removal
        // also adds the returned sigil to the bag.
        if (town.inventory)
            replace_in_inventory(*town.inventory, m->updated_item);
        if (town.forge)
            after_forge_reply(town, apply_sigil_applied(*town.forge, m->updated_item), message.name());
        return true;
    }
    if (const auto* m = message.get_if<SM::RemoveSigilResult>()) {
        if (town.inventory)
            replace_in_inventory(*town.inventory, m->updated_item);
        if (m->returned_sigil)
            add_to_inventory(town, *m->returned_sigil, message.name());
        if (town.forge)
            after_forge_reply(town, apply_sigil_removed(*town.forge, m->updated_item, m->returned_sigil),
                              message.name());
        return true;
    }
    if (const auto* m = message.get_if<SM::ForgeFailed>()) {
        if (town.forge)
            apply_forge_failed(*town.forge, m->reason);
        return true;
    }
    // Any other message is left for the pump's other handlers.
    return false;
}

TownOutcome auction_input(TownState& town, TownInput input, f32 dt)
{
    if (!town.auction)
        return stay();
    age_auction_message(*town.auction, dt);
    for (const RawInput& event : input) {
        if (!town.auction)
            break;
        if (!pressed(event))
            continue;
        // Read before the press, because the command it runs can open or close the inspect view.
        const bool was_inspecting = town.auction->inspected.has_value();
        run_auction_command(town, auction_press(*town.auction, event.button, town.character.name));
        // The inspect view takes one press a frame, and the press that opens
        // it is the frame's last, so one frame can never open, arm and
        // confirm a purchase together.
        if (was_inspecting || (town.auction && town.auction->inspected))
            break;
    }
    return stay();
}

void use_auction_zone(TownState& town)
{
    // open_auction_house fetches what the panel opens with; fields not copied here keep
    // AuctionPanel's defaults.
    AuctionHouseOpening opening = open_auction_house(town);
    AuctionPanel panel;
    panel.browse = std::move(opening.browse);
    panel.page = opening.page;
    panel.total_pages = opening.total_pages;
    panel.mine = std::move(opening.own);
    panel.ingots = opening.ingots;
    panel.aether = opening.aether;
    town.auction = std::move(panel);
    town.held_buttons = {};
}

TownOutcome bounty_board_input(TownState& town, TownInput input, f32)
{
    // A closed board ignores the frame's input and asks for nothing.
    if (town.bounty_board.mode != BountyViewMode::Closed)
        carry_out(town, update_bounty_board(town.bounty_board, town.bounties, input, portrait_loader(town)));
    return stay();
}

TownOutcome journal_input(TownState& town, TownInput input, f32)
{
    if (town.journal.mode != BountyViewMode::Closed)
        carry_out(town, update_bounty_journal(town.journal, town.bounties, town.tutorial_step, input,
                                              portrait_loader(town)));
    return stay();
}

void open_bounty_journal(TownState& town)
{
    // The journal opens at once with the bounties the town already holds; the reply to this
    // request is not awaited here.
    send_town_request(town, CM::RequestBounties{});
    open_bounty_journal(town.journal, town.tutorial_step, portrait_loader(town));
    town.held_buttons = {};
}

void use_bounty_board_zone(TownState& town)
{
    // Before the tutorial reaches the board, only a banner shows and no request goes out.
    if (town.tutorial_step < BOUNTY_BOARD_STEP) {
        town.town_banner = TownNotice{std::string(BOUNTY_BOARD_LOCKED_NOTICE), BOUNTY_BOARD_LOCKED_SECONDS};
        return;
    }
    request_bounties(town);
}

} // namespace morva
