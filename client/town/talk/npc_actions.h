// What the townsfolk's services do: the actions that open a shop, the buyback,
// the vault, the dye shop, the Aether Forge or the vault-upgrade offer, and the
// exchanges a conversation makes without leaving it (flowers for the gardener,
// the core-crafting limit, the vault-upgrade offer, READY. on a deal).
#pragma once

#include "client/town/town_state.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/records/town_records.h"
#include "model/server_message.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// Performs one NPC action id ("mira_vault", "elowen_dye", "crowe_shop",
// "grim_inn", "mira_shop", "pell_buyback", "aether_forge", "forge_apply",
// "forge_remove", "vault_upgrade"); any other id does nothing. `npc` is the
// conversation it came from, which the shops and the forge return to.
void run_npc_action(TownState& town, std::string_view action, std::optional<u32> npc);

// Whether a shop sells items of this kind: "grim_inn" food only, "mira_shop" the
// three bags only, every other shop everything but those four kinds.
bool vendor_keeps_kind(std::string_view shop_id, ItemKind kind);

// The shop's stock out of the server's trade list, in the server's order.
std::vector<TradeItem> vendor_stock_filter(std::string_view shop_id, std::span<const TradeItem> trade_list);

// The shop's title; empty for an id that is not a shop.
std::string_view vendor_shop_title(std::string_view shop_id);

// The forge's entry step of a forge action id.
std::optional<u8> forge_entry_step(std::string_view action);

// "give_flowers": GiveFlowers, the gardener's answer in mode 4.
void give_flowers_to_npc(TownState& town);

// The gardener's answer to FlowersAccepted, given the donation total before it.
std::string flower_reply_line(u32 old_total, const ServerMessage::FlowersAccepted& reply);

// The name of an everbloom colour; "?" past the twenty.
std::string_view garden_colour_name(u32 index);

// "craft_core": asks for the bag and bounds the quantity by what it can pay for.
void refresh_core_limit(TownState& town);

// Cores the bag pays for (20 ingots, 100 Aether and one void stone each), from 1 to 99.
u32 core_craft_limit(const std::vector<Item>& bag);

// "vault_upgrade" in a conversation: asks the tier and puts the offer for it.
void offer_vault_upgrade(TownState& town, u32 prompt_index);

// The offer for a vault tier, or none from tier 3 on.
std::optional<std::string_view> vault_offer_text(u8 tier);

inline constexpr std::string_view VAULT_LIMIT_LINE =
    "That's the limit - two full vaults. That's more room than most players ever live to fill. Prove me wrong.";

// READY. on a confirm page: "vault_upgrade" or "craft_core" with the quantity.
void confirm_npc_deal(TownState& town, std::string_view action, u32 quantity);

} // namespace morva
