// Town service messages: vendor, crucible, vault, mailbox, trade list, auction house, forge and dye shop.
#pragma once

#include "model/record.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <optional>
#include <string>
#include <vector>

namespace morva::server_messages {

// Reply to SellToVendor: the sold stack's item id, how many were sold and the ingots received.
struct SellResult {
    u64 item_id = 0;
    u32 amount_sold = 0;
    u32 ingots_gained = 0;
    MORVA_FIELDS(SellResult, item_id, amount_sold, ingots_gained)
};

// Reply to SellToVendor when the server refuses; the reason.
struct SellFailed {
    std::string reason;
    MORVA_FIELDS(SellFailed, reason)
};

// Reply to OpenTownCrucible: the town crucible's state.
struct TownCrucibleOpened {
    DungeonCrucibleState state;
    MORVA_FIELDS(TownCrucibleOpened, state)
};

// A new state of the town crucible.
struct TownCrucibleUpdate {
    DungeonCrucibleState state;
    MORVA_FIELDS(TownCrucibleUpdate, state)
};

// Reply to WithdrawTownCrucible: the items taken out of the town crucible.
struct TownCrucibleWithdrawResult {
    std::vector<Item> items;
    MORVA_FIELDS(TownCrucibleWithdrawResult, items)
};

// Reply to RequestVault, VaultDeposit and VaultWithdraw: the main vault, the second vault and the vault tier.
struct VaultContents {
    std::vector<Item> vault1;
    std::vector<Item> vault2;
    u8 vault_tier = 0;
    MORVA_FIELDS(VaultContents, vault1, vault2, vault_tier)
};

// Reply to VaultDeposit or VaultWithdraw when the server refuses; the reason.
struct VaultError {
    std::string message;
    MORVA_FIELDS(VaultError, message)
};

// Reply to PurchaseVaultUpgrade: the vault tier after the upgrade.
struct VaultUpgradeResult {
    u8 new_tier = 0;
    MORVA_FIELDS(VaultUpgradeResult, new_tier)
};

// Reply to PurchaseVaultUpgrade when the server refuses; the reason.
struct VaultUpgradeFailed {
    std::string reason;
    MORVA_FIELDS(VaultUpgradeFailed, reason)
};

// Reply to RequestMailbox: every mailbox entry.
struct MailboxContents {
    std::vector<MailboxEntry> entries;
    MORVA_FIELDS(MailboxContents, entries)
};

// Reply to ClaimMailboxItem: the claimed entry's id and its item.
struct MailboxClaimResult {
    i64 entry_id = 0;
    Item item;
    MORVA_FIELDS(MailboxClaimResult, entry_id, item)
};

// Reply to ClaimMailboxItem when the bag has no room.
struct MailboxClaimBagFull {
    MORVA_UNIT(MailboxClaimBagFull)
};

// The number of items waiting in the mailbox.
struct MailboxNew {
    u32 count = 0;
    MORVA_FIELDS(MailboxNew, count)
};

// Reply to RequestTradeList: a vendor's stock with prices.
struct TradeListContents {
    std::vector<TradeItem> items;
    MORVA_FIELDS(TradeListContents, items)
};

// Reply to BuyTradeItem: the bought item.
struct TradeBuyResult {
    Item item;
    MORVA_FIELDS(TradeBuyResult, item)
};

// Reply to BuyTradeItem when the server refuses; the reason.
struct TradeBuyFailed {
    std::string reason;
    MORVA_FIELDS(TradeBuyFailed, reason)
};

// Reply to BrowseAuction: one page of listings, its page number and the number of pages.
struct AuctionBrowseResults {
    std::vector<AuctionListingEntry> listings;
    u32 page = 0;
    u32 total_pages = 0;
    MORVA_FIELDS(AuctionBrowseResults, listings, page, total_pages)
};

// Reply to RequestMyAuctionListings: the player's own listings.
struct MyAuctionListings {
    std::vector<AuctionListingEntry> listings;
    MORVA_FIELDS(MyAuctionListings, listings)
};

// Reply to ListAuctionItem: the item is listed.
struct AuctionListOk {
    MORVA_UNIT(AuctionListOk)
};

// Reply to BuyAuctionItem: the purchase went through.
struct AuctionBuyOk {
    MORVA_UNIT(AuctionBuyOk)
};

// Reply to CancelAuctionItem: the id of the cancelled listing.
struct AuctionCancelOk {
    i64 listing_id = 0;
    MORVA_FIELDS(AuctionCancelOk, listing_id)
};

// Reply to ListAuctionItem, BuyAuctionItem or CancelAuctionItem when the server refuses; the reason.
struct AuctionFailed {
    std::string reason;
    MORVA_FIELDS(AuctionFailed, reason)
};

// Reply to CraftAetherCore: the crafted Aether Core.
struct AetherCoreCrafted {
    Item core;
    MORVA_FIELDS(AetherCoreCrafted, core)
};

// Reply to ApplySigil: the item with the sigil set in.
struct ApplySigilResult {
    Item updated_item;
    MORVA_FIELDS(ApplySigilResult, updated_item)
};

// Reply to RemoveSigil: the item without the sigil, and the sigil given back, if any.
struct RemoveSigilResult {
    Item updated_item;
    std::optional<Item> returned_sigil;
    MORVA_FIELDS(RemoveSigilResult, updated_item, returned_sigil)
};

// A forge request (among them CraftAetherCore) was refused; the reason.
struct ForgeFailed {
    std::string reason;
    MORVA_FIELDS(ForgeFailed, reason)
};

// Reply to DyeItem: the dyed item and the ingots the player has left.
struct DyeResult {
    Item item;
    u32 ingots_left = 0;
    MORVA_FIELDS(DyeResult, item, ingots_left)
};

// Reply to DyeItem when the server refuses; the reason.
struct DyeFailed {
    std::string reason;
    MORVA_FIELDS(DyeFailed, reason)
};

} // namespace morva::server_messages
