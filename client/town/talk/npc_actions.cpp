// The townsfolk's services and the exchanges a conversation makes with the server.
#include "client/town/talk/npc_actions.h"

#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/panels/bounties/bounty_board.h"
#include "client/town/input/market_input.h"
#include "client/town/input/shop_input.h"
#include "client/town/link/awaits.h"
#include "client/town/link/server_link.h"
#include "client/town/input/list_filters.h"
#include "client/town/link/requests.h"
#include "client/town/input/vault_input.h"

#include <algorithm>
#include <array>
#include <variant>

namespace morva {

namespace {

using SM = ServerMessage;

// Indexed by colour id in garden_colour_name, twenty entries.
constexpr std::array<std::string_view, 20> GARDEN_COLOUR_NAMES{
    "Bonewhite", "Hollowblue", "Petalight",  "Bloodbloom", "Sunwilt",    "Void-violet", "Duskblack",
    "Mossgold",  "Verdance",   "Gravemist",  "Emberwane",  "Wispteal",   "Winestain",   "Frostpetal",
    "Duskrose",  "Copperfall", "Nightmoss",  "Ambergleam", "Stormgrey",  "Deepmire",
};

constexpr std::string_view FLOWERS_NO_REPLY = "The petals scattered somewhere between us. Try again in a moment.";
// This is appended whenever a DonateFlowers bounty is ready, even after the no-reply line.
constexpr std::string_view POSTING_COMPLETE_TAIL = " [POSTING COMPLETE - TALK TO ME AGAIN FOR YOUR PAY]";

bool is_bag_kind(ItemKind kind)
{
    return kind == ItemKind::Sash || kind == ItemKind::Pouch || kind == ItemKind::Backpack;
}

bool flower_posting_complete(const std::vector<BountyStatus>& bounties)
{
    return std::any_of(bounties.begin(), bounties.end(), [](const BountyStatus& bounty) {
        return std::holds_alternative<bounty_kind::DonateFlowers>(bounty.def.kind) && bounty_ready_to_hand_in(bounty);
    });
}

// Shows a line from the server side on the open conversation's mode-4 page.
void show_server_line(TownState& town, std::string line)
{
    // Nothing is shown when no conversation is open; the cursor reset leaves the page at its top
    // row.
    if (!dialogue_open(town.conversation))
        return;
    town.conversation.server_text = std::move(line);
    town.conversation.cursor = 0;
    town.conversation.mode = DialogueMode::ServerText;
}

// For example, the reason "Not enough Crux" gives "No deal. Not enough Crux.".
std::string refusal_line(std::string_view reason)
{
    return "No deal. " + std::string(reason) + ".";
}

std::string vault_upgrade_line(TownState& town)
{
    send_town_request(town, ClientMessage::PurchaseVaultUpgrade{});
    auto reply = await_vault_upgrade_reply(town);
    if (!reply)
        return "The ledger isn't responding. Try again in a moment.";
    if (const auto* done = reply->get_if<SM::VaultUpgradeResult>()) {
        // The local vault tier is updated from the result, so a later offer reads the new tier.
        town.vault_tier = done->new_tier;
        return "Done. The space is yours - try to bring back something worth storing.";
    }
    return refusal_line(reply->get_if<SM::VaultUpgradeFailed>()->reason);
}

std::string core_craft_line(TownState& town, u32 quantity)
{
    send_town_request(town, ClientMessage::CraftAetherCore{quantity});
    auto reply = await_core_craft_reply(town);
    if (!reply)
        return "The forge is quiet. Try again in a moment.";
    if (const auto* crafted = reply->get_if<SM::AetherCoreCrafted>()) {
        // One core or fewer gets the singular wording; amount 3 gives "Done - 3 cores. …".
        if (crafted->core.amount <= 1)
            return "Done. Power drawn from Aether is never truly free. Use it wisely.";
        return "Done - " + std::to_string(crafted->core.amount) +
               " cores. Power drawn from Aether is never truly free. Use them wisely.";
    }
    return refusal_line(reply->get_if<SM::ForgeFailed>()->reason);
}

} // namespace

void run_npc_action(TownState& town, std::string_view action, std::optional<u32> npc)
{
    if (action == "mira_vault") {
        // The vault never returns to the conversation that opened it.
        open_vault(town);
        return;
    }
    if (action == "pell_buyback") {
        open_buyback_action(town, npc);
    } else if (!vendor_shop_title(action).empty()) {
        open_vendor_action(town, action, npc);
    } else if (const std::optional<u8> step = forge_entry_step(action)) {
        open_forge_action(town, *step, npc);
    } else if (action == "elowen_dye") {
        open_dye_action(town, npc);
    } else if (action == "vault_upgrade") {
        vault_upgrade_action(town);
    } else {
        // Unknown ids log and return before held_buttons is cleared.
        log_line("[hub] no NPC action called '" + escape_text(action) + "'");
        return;
    }
    // A direction held when the panel opened must be pressed again.
    town.held_buttons = {};
}

bool vendor_keeps_kind(std::string_view shop_id, ItemKind kind)
{
    // For example, "grim_inn" keeps Food only, "mira_shop" keeps the three bag kinds only, and
    // "crowe_shop" keeps everything else.
    if (shop_id == "grim_inn")
        return kind == ItemKind::Food;
    if (shop_id == "mira_shop")
        return is_bag_kind(kind);
    return kind != ItemKind::Food && !is_bag_kind(kind);
}

std::vector<TradeItem> vendor_stock_filter(std::string_view shop_id, std::span<const TradeItem> trade_list)
{
    std::vector<TradeItem> stock;
    // Entries keep the trade list's order.
    for (const TradeItem& entry : trade_list)
        if (vendor_keeps_kind(shop_id, entry.item.slot))
            stock.push_back(entry);
    return stock;
}

std::string_view vendor_shop_title(std::string_view shop_id)
{
    if (shop_id == "crowe_shop")
        return "CROWE'S PRIVATE STOCK";
    if (shop_id == "grim_inn")
        return "VARNHOLT";
    if (shop_id == "mira_shop")
        return "IRONVAULT SUPPLY";
    return {};
}

std::optional<u8> forge_entry_step(std::string_view action)
{
    if (action == "aether_forge")
        return 0;
    if (action == "forge_apply")
        return 2;
    if (action == "forge_remove")
        return 4;
    // Any non-forge id gives none, which lets run_npc_action fall through to its later branches.
    return std::nullopt;
}

std::string_view garden_colour_name(u32 index)
{
    return index < GARDEN_COLOUR_NAMES.size() ? GARDEN_COLOUR_NAMES[index] : std::string_view("?");
}

std::string flower_reply_line(u32 old_total, const ServerMessage::FlowersAccepted& reply)
{
    if (!reply.unlocks.empty()) {
        // Only the first unlock is described: a bloom, then a colour, and otherwise it is read as
        // the floor reward.
        const FlowerUnlock& unlock = reply.unlocks.front();
        if (const auto* bloom = std::get_if<flower_unlock::Bloom>(&unlock))
            return "These are perfect. This one brings out a whole new look for the headgear you're wearing. (" +
                   bloom->item_name + ")";
        if (const auto* colour = std::get_if<flower_unlock::Color>(&unlock))
            return "These are lovely. This gives us a beautiful new color to work with. (" +
                   std::string(garden_colour_name(colour->color_id)) + ")";
        const auto& floor = std::get<flower_unlock::Floor>(unlock);
        return "You've given me every color I know how to make. Flowers are never wasted here, take these for "
               "your trouble. (+" +
               std::to_string(floor.ingots) + " Crux)";
    }
    // An unchanged total means nothing was taken.
    if (reply.donated_total == old_total)
        return "The garden's always hungry. Bring me flowers from the deep, any color you find.";

    // A total of 185 gives m = 85, the "almost enough" line. A total of 149 (m 49, odd) gives the
    // wilt line, 148 gives "lovely", and totals whose remainder is 50 to 84 give "coming along".
    const u32 m = reply.donated_total % 100;
    std::string line;
    if (m >= 85)
        line = "These are almost enough for something special. Wear something you love next time you visit.";
    else if (m <= 49)
        line = reply.donated_total % 2 == 1
                   ? "Thank you. They wilt in anyone's hands but mine, you know. Almost like they know they're home."
                   : "Thank you. These are lovely.";
    else
        line = "These are coming along beautifully. We're getting close, I can feel it.";

    // Flowers still carried take precedence over the garden-wide total; when both are zero, no
    // tail is added.
    if (reply.flowers_left != 0)
        line += " Still carrying more? Hand them over whenever you're ready.";
    else if (reply.garden_total != 0)
        line += " This garden has taken in " + group_digits_text(std::to_string(reply.garden_total)) +
                " blooms from every player who's passed through, and it remembers every one.";
    return line;
}

void give_flowers_to_npc(TownState& town)
{
    send_town_request(town, ClientMessage::GiveFlowers{});
    std::string line;
    if (auto reply = await_flowers_accepted(town)) {
        // The total is read before apply_flowers_accepted, so flower_reply_line compares against
        // the total from before this donation.
        const u32 old_total = town.garden_donated;
        apply_flowers_accepted(town, *reply);
        line = flower_reply_line(old_total, *reply);
    } else {
        line = FLOWERS_NO_REPLY;
    }
    // This is checked after applying the reply, so a posting this donation completed is counted.
    if (flower_posting_complete(town.bounties))
        line += POSTING_COMPLETE_TAIL;
    show_server_line(town, std::move(line));
}

u32 core_craft_limit(const std::vector<Item>& bag)
{
    // With 45 ingots, 250 Aether and 1 void stone, the limits are 2, 2 and 1, giving 1. The clamp
    // still offers 1 with no materials and never more than 99.
    const u32 ingots = bag_total_of_kind(bag, ItemKind::CruxIngot) / 20;
    const u32 aether = bag_total_of_kind(bag, ItemKind::Aether) / 100;
    const u32 stones = bag_total_of_kind(bag, ItemKind::VoidStone);
    return std::clamp(std::min({ingots, aether, stones}), u32{1}, u32{99});
}

void refresh_core_limit(TownState& town)
{
    send_town_request(town, ClientMessage::RequestBag{});
    const std::optional<std::vector<Item>> bag = await_bag_after_talk(town);
    // Without a bag, or once the conversation has closed, the quantity bounds stay as they were.
    if (!bag || !dialogue_open(town.conversation))
        return;
    NpcDialogueState& conversation = town.conversation;
    conversation.max_quantity = core_craft_limit(*bag);
    // A quantity above the new limit is lowered to it.
    conversation.quantity = std::min(conversation.quantity, conversation.max_quantity);
}

std::optional<std::string_view> vault_offer_text(u8 tier)
{
    switch (tier) {
    case 0:
        return "Expanding your main vault to 30 slots. That's 50 Crux. Ready?";
    case 1:
        return "A second vault, 15 slots, keyed to you. That's 100 Crux. Ready?";
    case 2:
        return "Expanding your second vault to 30 slots. That's 150 Crux. Ready?";
    default:
        return std::nullopt;
    }
}

void offer_vault_upgrade(TownState& town, u32 prompt_index)
{
    send_town_request(town, ClientMessage::RequestVault{});
    // Without a reply, the last known tier is used.
    if (const std::optional<u8> tier = await_vault_tier(town))
        town.vault_tier = *tier;
    if (!dialogue_open(town.conversation))
        return;
    // Tier 3 and above get the limit line on the server page instead of a Confirm page.
    const std::optional<std::string_view> offer = vault_offer_text(town.vault_tier);
    if (!offer) {
        show_server_line(town, std::string(VAULT_LIMIT_LINE));
        return;
    }
    NpcDialogueState& conversation = town.conversation;
    // The page opens with the cursor on READY (row 0) and records the prompt it came from.
    conversation.confirm_text = std::string(*offer);
    conversation.confirm_action = "vault_upgrade";
    conversation.cursor = 0;
    conversation.chosen_prompt = prompt_index;
    conversation.mode = DialogueMode::Confirm;
}

void confirm_npc_deal(TownState& town, std::string_view action, u32 quantity)
{
    if (action == "vault_upgrade") {
        show_server_line(town, vault_upgrade_line(town));
    } else if (action == "craft_core") {
        show_server_line(town, core_craft_line(town, quantity));
    } else {
        // An unknown deal only logs; the confirm page stays as it was.
        log_line("[hub] no deal called '" + escape_text(action) + "'");
    }
}

} // namespace morva
