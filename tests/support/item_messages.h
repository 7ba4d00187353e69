// Test-only: one server message of every kind that carries items, each built
// around one given item wherever the message holds an item, so a test can
// check what happens to every item however deep a message keeps it; and items
// with more sigil entries than sockets, with what is kept of them.
#pragma once

#include "client/core/server_text.h"
#include "model/server_message.h"

#include <string>
#include <vector>

namespace morva::test {

struct ItemMessageCase {
    std::string name;
    ServerMessage message;
};

// An item as the server sends it, and as the client keeps it.
struct SocketCase {
    std::string name;
    Item sent;
    Item kept;
};

inline Item item_with_sockets(u8 augment_slots, std::vector<std::optional<SigilEntry>> sigils)
{
    Item item;
    item.id = 9;
    item.name = "Socketed";
    item.slot = ItemKind::Helmet;
    item.augment_slots = augment_slots;
    item.sigils = std::move(sigils);
    return item;
}

// Entries past the sockets go, whatever they hold; entries within them stay
// in order, and an item within its sockets stays whole.
inline std::vector<SocketCase> socket_cases()
{
    const SigilEntry ward{AffixStat::Ward, 4, Rarity::Rare};
    const SigilEntry agility{AffixStat::Agility, -2, Rarity::Epic};
    std::vector<std::optional<SigilEntry>> many(10'000);
    many[0] = ward;
    many[2] = agility;
    std::vector<std::optional<SigilEntry>> full(255, ward);
    // An item keeps an entry for each of its first ITEM_SOCKETS_MAX sockets.
    const std::vector<std::optional<SigilEntry>> kept_of_full(ITEM_SOCKETS_MAX, ward);
    return {
        {"10,000 entries for 2 sockets", item_with_sockets(2, many), item_with_sockets(2, {ward, std::nullopt})},
        {"entries without sockets", item_with_sockets(0, {ward, agility}), item_with_sockets(0, {})},
        {"one entry past 255 sockets", item_with_sockets(255, [&] {
             auto one_more = full;
             one_more.push_back(agility);
             return one_more;
         }()),
         item_with_sockets(255, kept_of_full)},
        {"fewer entries than sockets", item_with_sockets(3, {ward}), item_with_sockets(3, {ward})},
        {"an entry for every one of 255 sockets", item_with_sockets(255, full), item_with_sockets(255, kept_of_full)},
        {"an entry for every one of as many sockets as are kept",
         item_with_sockets(ITEM_SOCKETS_MAX, std::vector<std::optional<SigilEntry>>(ITEM_SOCKETS_MAX, agility)),
         item_with_sockets(ITEM_SOCKETS_MAX, std::vector<std::optional<SigilEntry>>(ITEM_SOCKETS_MAX, agility))},
    };
}

inline std::vector<ItemMessageCase> messages_carrying(const Item& item)
{
    using SM = ServerMessage;
    const std::vector<Item> two{item, item};
    DungeonCrucibleState crucible;
    crucible.current = DungeonSmeltingItem{item, 1, 2};
    crucible.queue = two;
    crucible.output = two;
    SM::AuctionBrowseResults auctions;
    auctions.listings = {AuctionListingEntry{1, "seller", item, Currency::Ingots, 5, 9}};
    return {
        // The run's.
        {"LootDropped", SM::LootDropped{item, 3, 4}},
        {"ItemPickedUp", SM::ItemPickedUp{item}},
        {"ChestLoot", SM::ChestLoot{6, 6, two, false}},
        {"CorpseLoot", SM::CorpseLoot{3, 4, "mira", two}},
        {"EquipResult", SM::EquipResult{item, item}},
        {"EquipRejected", SM::EquipRejected{item, "no"}},
        {"EquippedContents", SM::EquippedContents{two, 12}},
        {"QuickSlotsContents", SM::QuickSlotsContents{{item, std::nullopt, item}}},
        {"LootShareGrant", SM::LootShareGrant{"wren", item}},
        {"DungeonCrucibleOpened", SM::DungeonCrucibleOpened{crucible}},
        {"DungeonCrucibleWithdrawResult", SM::DungeonCrucibleWithdrawResult{two}},
        // The town's.
        {"BagContents", SM::BagContents{two}},
        {"UnequipResult", SM::UnequipResult{item}},
        {"SpawnChestOpened", SM::SpawnChestOpened{two}},
        {"VaultContents", SM::VaultContents{two, two, 1}},
        {"MailboxContents", SM::MailboxContents{{MailboxEntry{1, item, "sender", "hello", 9}}}},
        {"MailboxClaimResult", SM::MailboxClaimResult{1, item}},
        {"TradeListContents", SM::TradeListContents{{TradeItem{item, 5}}}},
        {"TradeBuyResult", SM::TradeBuyResult{item}},
        {"AuctionBrowseResults", auctions},
        {"TradeUpdated", SM::TradeUpdated{1, two, two, false, false}},
        {"TradeComplete", SM::TradeComplete{two, false}},
        {"TownCrucibleOpened", SM::TownCrucibleOpened{crucible}},
        {"RemoveSigilResult", SM::RemoveSigilResult{item, item}},
        {"DyeResult", SM::DyeResult{item, 3}},
    };
}

} // namespace morva::test
