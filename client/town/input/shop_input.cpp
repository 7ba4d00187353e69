// The vendor, buyback and dye shop in the town: their buttons, requests and
// waits, and the NPC actions that open them.
#include "client/town/input/shop_input.h"

#include "client/core/log.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/render/puny/sheet.h"
#include "client/town/talk/conversation.h"
#include "client/town/talk/npc_actions.h"
#include "client/town/link/awaits.h"
#include "client/town/link/server_link.h"
#include "client/town/link/requests.h"
#include "client/town/town_holdings.h"

#include <chrono>
#include <variant>

namespace morva {

namespace {

using std::chrono::milliseconds;
using SM = ServerMessage;
using CM = ClientMessage;

// Each wait of a shop's opening.
constexpr milliseconds SHOP_OPEN_WAIT{500};

// Two results for a press in run_shop: Close ends the shop for the rest of the frame, Stay moves
// on to the next press.
enum class ShopStep { Stay, Close };

// Closing a shop clears the held buttons and goes back to the conversation it came from.
void close_shop(TownState& town, std::optional<u32> return_to)
{
    // The held buttons are emptied whether or not the shop came from a conversation; with no
    // `return_to`, closing leaves no panel open.
    town.held_buttons = {};
    if (return_to)
        open_npc_dialogue(town, *return_to);
}

// One frame of an open shop: its message runs down, then each press, in
// order, goes to `press` until one closes the shop; the presses after that are
// not the shop's.
template <class Panel, class Press>
void run_shop(TownState& town, std::optional<Panel>& panel, TownInput input, f32 dt, Press&& press)
{
    if (!panel)
        return;
    age_notice(panel->message, dt);
    for (const RawInput& event : input) {
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        if (press(event.button) == ShopStep::Close) {
            // The conversation id is copied out first because the reset below destroys the panel
            // that holds it.
            const std::optional<u32> return_to = panel->return_to;
            panel.reset();
            close_shop(town, return_to);
            return;
        }
        // A press can wait on the server, and the panel may be gone after that wait without any
        // Close step; the remaining presses of the frame are then dropped.
        if (!panel)
            return;
    }
}

void buy_from_vendor(TownState& town, const VendorRequest::Buy& buy)
{
    send_town_request(town, CM::BuyTradeItem{buy.kind, buy.food_kind});
    auto reply = await_trade_buy_reply(town);
    // The vendor can close during the wait; a reply for a closed vendor is not applied.
    if (!town.vendor)
        return;
    if (!reply) {
        log_line("[hub] no answer to a purchase");
        return;
    }
    if (auto* bought = reply->get_if<SM::TradeBuyResult>()) {
        town_cue(town, "B1");
        // The bought item goes into the inventory's copy of the bag only while the inventory is
        // open; stacks past the bag's bound are counted and reported rather than added.
        if (town.inventory) {
            const BagInsertOutcome added = bag_insert_stacking_within_bound(town.inventory->bag, bought->item);
            if (added.left_out > 0)
                note_town_entries_left_out(town, "inventory's bag", "TradeBuyResult", added.left_out);
        }
        // The price comes from the request that was sent, not from the reply.
        apply_trade_buy_result(*town.vendor, bought->item, buy.price);
    } else if (auto* failed = reply->get_if<SM::TradeBuyFailed>()) {
        apply_trade_buy_failed(*town.vendor, failed->reason);
    }
}

void sell_to_pell(TownState& town, const BuybackRequest::Sell& sell)
{
    send_town_request(town, CM::SellToVendor{sell.item_id, sell.amount});
    auto reply = await_sell_reply(town);
    if (!town.buyback)
        return;
    if (!reply) {
        // A SellResult that comes later is still applied by the pump.
        log_line("[hub] no answer to a sale");
        return;
    }
    if (auto* sold = reply->get_if<SM::SellResult>()) {
        town_cue(town, "B2");
        apply_town_sell_result(town, *sold);
        return;
    }
    // Any reply that is not a SellResult is read here as a SellFailed.
    const auto& failed = *reply->get_if<SM::SellFailed>();
    if (failed.reason != SELL_STALE_REASON) {
        apply_sell_failed(*town.buyback, failed.reason);
        return;
    }
    // On the stale reason no message is shown: the bag is fetched again and the buyback rows are
    // rebuilt from it. If no bag arrives, they are rebuilt from an empty list.
    send_town_request(town, CM::RequestBag{});
    const std::vector<Item> bag = await_bag_contents(town).value_or(std::vector<Item>{});
    // The bag wait can outlast the buyback, so the panel is checked again before it is touched.
    if (town.buyback)
        refresh_buyback_rows(*town.buyback, bag);
}

void apply_dye_outcome(TownState& town, const DyeOutcome& outcome)
{
    // The screen cannot close during the wait today, but a reply is only
    // ever applied to a screen that is still open.
    if (!town.dye)
        return;
    DyeScreen& screen = *town.dye;
    // Each part of the outcome is applied only when present, so a reply that carries just a notice
    // leaves the rows, the ingot count and the pick mode as they were.
    if (outcome.dyed)
        apply_dye_result(screen, *outcome.dyed);
    if (outcome.ingots_left)
        screen.ingots = *outcome.ingots_left;
    if (outcome.clear_unsaved)
        screen.pick_mode = false;
    screen.message = TownNotice{outcome.notice, outcome.seconds};
}

void rebuild_dye_preview(TownState& town)
{
    DyeScreen& screen = *town.dye;
    // The recipe is picked in order: the player's own recipe if set, then the character's recipe,
    // then DEFAULT_RECIPE.
    const CharacterRecipe recipe =
        town.player_recipe ? *town.player_recipe : town.character.recipe.value_or(DEFAULT_RECIPE);
    screen.preview = build_puny_sprite(town.puny_library, recipe, build_dye_preview(screen, town.garden_colors));
    // Clearing `dirty` means the preview is rebuilt at most once per frame, after all of that
    // frame's presses.
    screen.dirty = false;
}

} // namespace

TownOutcome vendor_input(TownState& town, TownInput input, f32 dt)
{
    run_shop(town, town.vendor, input, dt, [&](Button button) {
        const VendorRequest request = vendor_press(*town.vendor, button);
        if (std::holds_alternative<VendorRequest::Close>(request.value))
            return ShopStep::Close;
        if (auto* buy = std::get_if<VendorRequest::Buy>(&request.value))
            buy_from_vendor(town, *buy);
        return ShopStep::Stay;
    });
    return {TownOutcome::Stay{}};
}

TownOutcome buyback_input(TownState& town, TownInput input, f32 dt)
{
    run_shop(town, town.buyback, input, dt, [&](Button button) {
        const BuybackRequest request = buyback_press(*town.buyback, button);
        if (std::holds_alternative<BuybackRequest::Close>(request.value))
            return ShopStep::Close;
        if (auto* sell = std::get_if<BuybackRequest::Sell>(&request.value))
            sell_to_pell(town, *sell);
        return ShopStep::Stay;
    });
    return {TownOutcome::Stay{}};
}

TownOutcome dye_shop_input(TownState& town, TownInput input, f32 dt)
{
    run_shop(town, town.dye, input, dt, [&](Button button) {
        const DyeAction action = dye_screen_input(*town.dye, button, town.garden_colors);
        if (std::holds_alternative<DyeAction::Leave>(action.value))
            return ShopStep::Close;
        if (auto* apply = std::get_if<DyeAction::Apply>(&action.value)) {
            // Only a colour row the player changed is sent; an unchanged main or accent row is
            // sent as empty, and the variant-look flag is left empty too.
            apply_dye_outcome(town, dye_item(town, apply->item_id,
                                             apply->main_changed ? std::optional<u8>(apply->main_row) : std::nullopt,
                                             apply->accent_changed ? std::optional<u8>(apply->accent_row)
                                                                   : std::nullopt,
                                             std::nullopt));
        } else if (auto* look = std::get_if<DyeAction::VariantLook>(&action.value)) {
            // A variant-look toggle sends only the on/off flag and no colour rows.
            apply_dye_outcome(town, dye_item(town, look->item_id, std::nullopt, std::nullopt, look->on));
        }
        return ShopStep::Stay;
    });
    // The dye shop may have closed during the frame, so it is checked before the preview is
    // rebuilt.
    if (town.dye && town.dye->dirty)
        rebuild_dye_preview(town);
    return {TownOutcome::Stay{}};
}

void open_vendor_action(TownState& town, std::string_view shop_id, std::optional<u32> npc)
{
    // Both requests are sent before either wait, so both are in flight together.
    send_town_request(town, CM::RequestBag{});
    send_town_request(town, CM::RequestTradeList{});
    const auto bag = await_bag_contents(town);
    auto trade = await_reply(town, accept_only<SM::TradeListContents>(), SHOP_OPEN_WAIT);
    // With no trade list in time, the vendor opens with an empty stock; the rest of the list is
    // filtered by `shop_id`.
    std::vector<TradeItem> stock = trade ? vendor_stock_filter(shop_id, trade->items) : std::vector<TradeItem>{};
    town.vendor = open_vendor_panel(std::string(vendor_shop_title(shop_id)), std::move(stock),
                                    bag ? bag_total_of_kind(*bag, ItemKind::CruxIngot) : 0, npc);
    town.held_buttons = {};
}

void open_buyback_action(TownState& town, std::optional<u32> npc)
{
    send_town_request(town, CM::RequestBag{});
    // An unanswered bag request opens the buyback over an empty bag.
    const std::vector<Item> bag = await_bag_contents(town).value_or(std::vector<Item>{});
    town.buyback = open_buyback_panel(bag, npc);
    town.held_buttons = {};
}

void open_dye_action(TownState& town, std::optional<u32> npc)
{
    send_town_request(town, CM::RequestBag{});
    const std::vector<Item> bag = await_bag_contents(town).value_or(std::vector<Item>{});
    send_town_request(town, CM::RequestEquipped{});
    auto equipped = await_reply(town, accept_only<SM::EquippedContents>(), SHOP_OPEN_WAIT);
    // With no equipped list in time, the dye screen opens with nothing worn.
    const std::vector<Item> worn = equipped ? std::move(equipped->items) : std::vector<Item>{};
    town.dye = open_dye_screen(worn, bag, bag_total_of_kind(bag, ItemKind::CruxIngot), npc, town.puny_library, town.garden_colors);
    town.held_buttons = {};
}

void apply_town_sell_result(TownState& town, const ServerMessage::SellResult& result)
{
    if (!town.buyback)
        return;
    // The inventory is passed as a null pointer when it is closed, so only the buyback is updated.
    apply_sell_result(*town.buyback, town.inventory ? &*town.inventory : nullptr, result);
}

} // namespace morva
