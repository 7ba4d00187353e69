// The town's named waits: one reply filter and one time-out for each request
// that expects an answer. The caller writes the request first.
#pragma once

#include "client/town/link/server_link.h"

#include <chrono>
#include <optional>
#include <vector>

namespace morva {

namespace town_await_detail {

using std::chrono::milliseconds;
using SM = ServerMessage;

// BagContents' items.
inline std::optional<std::vector<Item>> bag_items(TownState& town, milliseconds timeout)
{
    // The filter lets only a BagContents end the wait. An empty result means none came in time,
    // which callers can tell apart from an empty bag.
    auto reply = await_reply(town, accept_only<SM::BagContents>(), timeout);
    if (!reply)
        return std::nullopt;
    // Only the item list is handed back; the rest of the BagContents is dropped.
    return std::move(reply->items);
}

// The vault upgrade replies: the cue plays when the upgrade went through.
inline std::optional<TaggedUnion<SM::VaultUpgradeResult, SM::VaultUpgradeFailed>>
vault_upgrade_reply(TownState& town, milliseconds timeout)
{
    // Either reply ends the wait, and the tagged union lets the caller tell an upgrade from a
    // refusal.
    auto reply = await_reply(town, accept_either<SM::VaultUpgradeResult, SM::VaultUpgradeFailed>(), timeout);
    // Only a VaultUpgradeResult plays the cue; a VaultUpgradeFailed or no reply at all stays
    // silent.
    if (reply && reply->is<SM::VaultUpgradeResult>())
        town_cue(town, "B12");
    return reply;
}

} // namespace town_await_detail

// Defines one inline wait that accepts only the named reply, with its time-out given in
// milliseconds.
#define MORVA_TOWN_AWAIT_ONE(name, Reply, ms)                                                 \
    inline std::optional<ServerMessage::Reply> name(TownState& town)                          \
    {                                                                                         \
        return await_reply(town, accept_only<ServerMessage::Reply>(), std::chrono::milliseconds(ms)); \
    }
// Defines one inline wait that ends on either of two reply kinds and returns whichever came.
#define MORVA_TOWN_AWAIT_EITHER(name, A, B, ms)                                                      \
    inline std::optional<TaggedUnion<ServerMessage::A, ServerMessage::B>> name(TownState& town)      \
    {                                                                                                \
        return await_reply(town, accept_either<ServerMessage::A, ServerMessage::B>(),                \
                           std::chrono::milliseconds(ms));                                           \
    }
// Defines one inline wait for a BagContents that returns only its items, through bag_items.
#define MORVA_TOWN_AWAIT_BAG(name, ms)                                      \
    inline std::optional<std::vector<Item>> name(TownState& town)           \
    {                                                                       \
        return town_await_detail::bag_items(town, std::chrono::milliseconds(ms)); \
    }

// Waits that share a reply kind differ only in their time-out or in what else ends them. For
// example, await_bag_contents gives up after 500 ms and await_bag_for_inventory after 2000 ms, and
// await_vault_reply also ends on VaultError while await_vault_contents does not.
MORVA_TOWN_AWAIT_BAG(await_bag_for_trade, 1500)
MORVA_TOWN_AWAIT_EITHER(await_core_craft_reply, AetherCoreCrafted, ForgeFailed, 1500)
MORVA_TOWN_AWAIT_EITHER(await_equip_reply, EquipResult, EquipRejected, 500)
MORVA_TOWN_AWAIT_EITHER(await_auction_list_reply, AuctionListOk, AuctionFailed, 1500)
MORVA_TOWN_AWAIT_BAG(await_bag_contents, 500)
MORVA_TOWN_AWAIT_ONE(await_deliver_result, PortalDeliverResult, 800)
MORVA_TOWN_AWAIT_BAG(await_bag_for_listing, 800)
MORVA_TOWN_AWAIT_ONE(await_equipped_contents, EquippedContents, 2000)
MORVA_TOWN_AWAIT_EITHER(await_mailbox_claim_reply, MailboxClaimResult, MailboxClaimBagFull, 500)
MORVA_TOWN_AWAIT_ONE(await_bounty_claimed, BountyClaimed, 1500)
MORVA_TOWN_AWAIT_ONE(await_quick_slots, QuickSlotsContents, 500)
MORVA_TOWN_AWAIT_EITHER(await_vault_reply, VaultContents, VaultError, 500)
MORVA_TOWN_AWAIT_EITHER(await_auction_cancel_reply, AuctionCancelOk, AuctionFailed, 1500)
MORVA_TOWN_AWAIT_BAG(await_bag_for_inventory, 2000)
MORVA_TOWN_AWAIT_ONE(await_portal_entry_check, PortalEntryCheck, 500)
MORVA_TOWN_AWAIT_ONE(await_vault_contents, VaultContents, 500)
MORVA_TOWN_AWAIT_BAG(await_bag_after_talk, 1000)
MORVA_TOWN_AWAIT_EITHER(await_auction_buy_reply, AuctionBuyOk, AuctionFailed, 1500)
MORVA_TOWN_AWAIT_ONE(await_flowers_accepted, FlowersAccepted, 1500)
MORVA_TOWN_AWAIT_EITHER(await_trade_buy_reply, TradeBuyResult, TradeBuyFailed, 800)
MORVA_TOWN_AWAIT_EITHER(await_sell_reply, SellResult, SellFailed, 800)
MORVA_TOWN_AWAIT_ONE(await_crucible_opened, TownCrucibleOpened, 500)
MORVA_TOWN_AWAIT_EITHER(await_unequip_reply, UnequipResult, UnequipRejected, 500)

#undef MORVA_TOWN_AWAIT_ONE
#undef MORVA_TOWN_AWAIT_EITHER
#undef MORVA_TOWN_AWAIT_BAG

// Consumes the VaultContents that follows an upgrade; nothing of it is kept.
inline bool drain_until_vault_contents(TownState& town)
{
    // The caller learns only whether a VaultContents arrived within 500 ms.
    return await_reply(town, accept_only<ServerMessage::VaultContents>(), std::chrono::milliseconds(500)).has_value();
}

// Only the tier of a VaultContents.
inline std::optional<u8> await_vault_tier(TownState& town)
{
    // Waits up to 1000 ms; the vault lists in the reply are dropped.
    auto reply = await_reply(town, accept_only<ServerMessage::VaultContents>(), std::chrono::milliseconds(1000));
    if (!reply)
        return std::nullopt;
    return reply->vault_tier;
}

// From a conversation.
inline auto await_vault_upgrade_reply(TownState& town)
{
    // Gives the conversation's upgrade reply 1.5 s, with the same success cue as the quick
    // variant.
    return town_await_detail::vault_upgrade_reply(town, std::chrono::milliseconds(1500));
}

// From the vault's upgrade offer panel.
inline auto await_vault_upgrade_reply_quick(TownState& town)
{
    // Gives the offer panel's upgrade reply 1 s, with the same success cue as the conversation's
    // wait.
    return town_await_detail::vault_upgrade_reply(town, std::chrono::milliseconds(1000));
}

} // namespace morva
