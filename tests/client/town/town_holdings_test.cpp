// The town's table of holdings against a fresh town and the townsfolk marked
// at their most, its budget as a guarantee, the count bounds of the bag lists
// that replies append to, and the budget's refusals, through the town's own
// pump.
#include "client/town/town_holdings.h"

#include "client/core/server_text.h"
#include "client/net/framing.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/town/input/inventory_input.h"
#include "client/town/town_state.h"
#include "model/held_bytes.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/client/town/town_holdings_fixture.h"
#include "tests/support/filled_messages.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;
using SM = ServerMessage;

SM::HubSnapshot honest_snapshot(u32 players)
{
    SM::HubSnapshot snapshot;
    for (u32 i = 0; i < players; ++i) {
        HubPlayerState player;
        player.player_id = 700 + i;
        player.x = 100.0f;
        player.y = 100.0f;
        player.name = "honest";
        snapshot.players.push_back(player);
    }
    snapshot.players_in_hub = players;
    return snapshot;
}

// A town that has not heard from the server holds nothing of it but the
// single buckets of its empty maps; with as many bounties ready to hand in as
// BountyState keeps, each poster's name at its cut, and a tutorial step that
// sends the player to two townsfolk, the townsfolk marked over their heads
// fill their row and stay within it, as does every other store.
TEST(TownHoldingsTable, AFreshTownHoldsNothingAndTheMarkedTownsfolkAtTheirMostStayWithinTheirRow)
{
    std::printf("[holdings] the town's table: %zu bytes in %zu stores; one message adds at most %llu; budget %zu\n",
                holdings_bytes_at_most(town_holding_bounds()), town_holding_bounds().size(),
                static_cast<unsigned long long>(town_message_cost_at_most()), TOWN_HOLDINGS_BUDGET);
    TownState town;
    EXPECT_TRUE(test::within_the_table(town));
    EXPECT_LT(town_held_bytes(town), 128u);

    // Short names first, so the list's buffer and every name grow in place.
    for (std::size_t length : {std::size_t{4}, SERVER_NAME_MAX_BYTES / 2 + 1, SERVER_NAME_MAX_BYTES}) {
        town.bounties.clear();
        for (u32 i = 0; i < server_list_bound("BountyState", "bounties"); ++i) {
            BountyStatus ready;
            ready.def.poster = std::string(length - 1, 'p') + static_cast<char>('a' + i);
            ready.def.count = 3;
            ready.progress = 3;
            ready.accepted = true;
            town.bounties.push_back(ready);
        }
        town.tutorial_step = 3;
        update_town_frame(town, {}, 0.05f);
        EXPECT_TRUE(test::within_the_table(town)) << "posters of " << length << " bytes";
    }
    const std::vector<HoldingMeasure> measures = measure_town_holdings(town);
    const auto marked = std::find_if(measures.begin(), measures.end(),
                                     [](const HoldingMeasure& m) { return m.name == "townfolk.marked_ids"; });
    ASSERT_NE(marked, measures.end());
    EXPECT_EQ(marked->entries, server_list_bound("BountyState", "bounties") + TUTORIAL_STEP_NPCS_AT_MOST);
    EXPECT_GE(marked->bytes, server_list_bound("BountyState", "bounties") * SERVER_NAME_MAX_BYTES);
}

// What the budget is chosen against: every kind of message filled to its
// bounds (and past them, then cut as it is taken in) costs at most what the
// table's arithmetic allows one message, whatever the town has open.
TEST(TownHoldingsTable, EveryKindAtItsBoundsCostsNoMoreThanTheMostOneMessageAdds)
{
    TownState town;
    town.inventory = open_inventory({}, {}, 10, test::make_character());
    town.forge = ForgePanel{};
    town.crucible = CruciblePanel{};
    u64 largest = 0;
    for (u32 kind = 0; kind < SERVER_MESSAGE_VARIANT_COUNT; ++kind) {
        ServerMessage message = test::filled_server_message(kind, {.entries_past_bound = 3, .bytes_past_cap = 9});
        cap_server_message(message);
        const u64 cost = town_message_cost(town, message);
        EXPECT_LE(cost, town_message_cost_at_most()) << message.name();
        largest = std::max(largest, cost);
    }
    std::printf("[holdings] the costliest message at its bounds adds %llu bytes\n",
                static_cast<unsigned long long>(largest));
}

// --- The bag lists' count bound ----------------------------------------------

struct BagFlood {
    std::string name;
    std::function<void(TownState&)> open;
    std::function<ServerMessage(u64 id)> message;
    std::function<std::size_t(const TownState&)> entries;
    std::string line;
};

Item flood_item(u64 id, ItemKind kind)
{
    Item item = test::make_item(id, kind, Rarity::Common, 1, "Flood");
    item.description = std::string(SERVER_TEXT_MAX_BYTES, 'd');
    return item;
}

std::vector<BagFlood> bag_floods()
{
    const auto open_inventory_screen = [](TownState& town) {
        town.inventory = open_inventory({}, {}, 255, test::make_character());
    };
    const auto inventory_entries = [](const TownState& town) { return town.inventory->bag.size(); };
    return {
        {"cores into the inventory", open_inventory_screen,
         [](u64 id) { return SM{SM::AetherCoreCrafted{flood_item(id, ItemKind::AetherCore)}}; }, inventory_entries,
         "[hub] the inventory's bag holds its most entries (256): 1 from a server message AetherCoreCrafted left "
         "out; the next bag the server sends shows them"},
        {"returned sigils into the inventory", open_inventory_screen,
         [](u64 id) {
             return SM{SM::RemoveSigilResult{flood_item(1, ItemKind::Sword), flood_item(id, ItemKind::Sigil)}};
         },
         inventory_entries, "[hub] the inventory's bag holds its most entries (256): 1 from a server message "
                            "RemoveSigilResult left out"},
        {"displaced items into the inventory", open_inventory_screen,
         [](u64 id) {
             return SM{SM::EquipResult{flood_item(1, ItemKind::Chest), flood_item(id, ItemKind::Chest)}};
         },
         inventory_entries,
         "[hub] the inventory's bag holds its most entries (256): 1 from a server message EquipResult left out"},
        {"cores into the forge", [](TownState& town) { town.forge = open_forge_panel(ForgeStepKind::Menu, {}, {}, {}); },
         [](u64 id) { return SM{SM::AetherCoreCrafted{flood_item(id, ItemKind::AetherCore)}}; },
         [](const TownState& town) { return town.forge->bag.size(); },
         "[hub] the forge's bag holds its most entries (256): 1 from a server message AetherCoreCrafted left out"},
        {"withdrawals into the crucible", [](TownState& town) { town.crucible = CruciblePanel{}; },
         [](u64 id) {
             return SM{SM::TownCrucibleWithdrawResult{
                 {flood_item(id, ItemKind::Helmet), flood_item(id + 1'000'000, ItemKind::Boots)}}};
         },
         [](const TownState& town) { return town.crucible->bag.size(); },
         "[hub] the crucible's bag list holds its most entries (256): 2 from a server message "
         "TownCrucibleWithdrawResult left out"},
    };
}

// Three hundred replies of distinct items, each through the pump: the list
// stops at its bound, the first left out is said at once and the rest are
// counted into the next line a second later, and the snapshot sent after them
// is applied.
TEST(TownBagBounds, AFloodOfDistinctItemsLeavesEachBagListAtItsBoundWithALineASecond)
{
    for (const BagFlood& flood : bag_floods()) {
        SCOPED_TRACE(flood.name);
        test::PairedTown paired;
        TownState& town = *paired.town;
        flood.open(town);
        std::vector<ServerMessage> messages;
        for (u64 i = 0; i < 300; ++i)
            messages.push_back(flood.message(5000 + i));
        messages.push_back(honest_snapshot(3));
        testing::internal::CaptureStderr();
        paired.send(messages);
        ASSERT_TRUE(paired.pump_everything());
        EXPECT_EQ(flood.entries(town), BAG_ENTRIES_MAX);
        EXPECT_EQ(town.hub_players.size(), 3u) << "the snapshot after the flood is applied";
        EXPECT_TRUE(test::within_the_table(town));
        // A second later, one more: its line counts what the first held back.
        paired.clock.advance(1s);
        paired.send({flood.message(9000)});
        ASSERT_TRUE(paired.pump_everything());
        const std::vector<std::string> lines =
            test::log_lines_containing(testing::internal::GetCapturedStderr(), "holds its most entries");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(lines[0].starts_with(flood.line)) << lines[0];
        EXPECT_NE(lines[1].find(" more since the last line)"), std::string::npos) << lines[1];
        EXPECT_EQ(town.holdings.budget.refused(), 0u);
    }
}

// UnequipResult says an item left its slot for the bag: an item the screen
// does not show as worn moves nothing and adds nothing, however many come.
TEST(TownBagBounds, AnUnequipOfAnItemNoSlotHoldsAddsNothingAndIsSaidOnceASecond)
{
    test::PairedTown paired;
    TownState& town = *paired.town;
    town.inventory = open_inventory({}, {}, 255, test::make_character());
    town.inventory->equipped[7] = test::make_item(40, ItemKind::Sash);
    std::vector<ServerMessage> messages;
    for (u64 i = 0; i < 100; ++i)
        messages.push_back(SM::UnequipResult{flood_item(6000 + i, ItemKind::Sash)});
    messages.push_back(SM::UnequipResult{test::make_item(40, ItemKind::Sash)});
    testing::internal::CaptureStderr();
    paired.send(messages);
    ASSERT_TRUE(paired.pump_everything());
    const std::vector<std::string> lines =
        test::log_lines_containing(testing::internal::GetCapturedStderr(), "UnequipResult names item");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[hub] a server message UnequipResult names item 6000, which no equipment slot holds; "
                        "nothing moved");
    ASSERT_EQ(town.inventory->bag.size(), 1u) << "only the worn sash moved";
    EXPECT_EQ(town.inventory->bag[0].id, 40u);
    EXPECT_FALSE(town.inventory->equipped[7]);
}

// --- The budget as the backstop ------------------------------------------------

// A store that held more than its bound (as if a bound were missing): every
// message that would add to it is refused with a line a second, the town
// reads on, and once the store is gone the next honest message is applied.
TEST(TownBudget, AMessagePastTheBudgetIsRefusedWithACountedLineAndTheNextHonestOneIsApplied)
{
    test::PairedTown paired;
    TownState& town = *paired.town;
    town.inventory = open_inventory({}, {}, 255, test::make_character());
    for (u64 i = 0; i <= TOWN_HOLDINGS_BUDGET / (1 << 20); ++i) {
        Item item = test::make_item(i + 1, ItemKind::Helmet);
        item.description = std::string(1 << 20, 'x');
        town.inventory->bag.push_back(std::move(item));
    }
    ASSERT_GT(town_held_bytes(town), TOWN_HOLDINGS_BUDGET);
    testing::internal::CaptureStderr();
    paired.send({honest_snapshot(2), SM::BountyState{{BountyStatus{}}, 1, 2}, SM::Pong{1}});
    ASSERT_TRUE(paired.pump_everything());
    EXPECT_TRUE(town.hub_players.empty());
    EXPECT_TRUE(town.bounties.empty());
    EXPECT_EQ(town.holdings.budget.refused(), 3u);
    std::vector<std::string> lines =
        test::log_lines_containing(testing::internal::GetCapturedStderr(), "[client] a server message");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[client] a server message HubSnapshot not applied: the town keeps " +
                                     std::to_string(town_held_bytes(town)) + " bytes from the server and it "
                                                                             "would add "))
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with(", past the town's " + std::to_string(TOWN_HOLDINGS_BUDGET))) << lines[0];

    // The screen closes; the next pump counts afresh and applies what comes.
    town.inventory.reset();
    paired.clock.advance(1s);
    testing::internal::CaptureStderr();
    paired.send({honest_snapshot(2)});
    ASSERT_TRUE(paired.pump_everything());
    EXPECT_EQ(town.hub_players.size(), 2u);
    EXPECT_TRUE(test::log_lines_containing(testing::internal::GetCapturedStderr(), "not applied").empty());
}

// A wait admits the reply it asked for like any other message: one past the
// budget is not handed to it, the wait goes on, and the reply after it is.
TEST(TownBudget, AWaitIsHandedOnlyTheRepliesTheBudgetAdmits)
{
    test::PairedTown paired;
    TownState& town = *paired.town;
    town.mailbox = MailboxPanel{};
    for (u64 i = 0; i <= TOWN_HOLDINGS_BUDGET / (1 << 20); ++i) {
        MailboxEntry entry;
        entry.id = static_cast<i64>(i);
        entry.message = std::string(1 << 20, 'm');
        town.mailbox->entries.push_back(std::move(entry));
    }
    SM::BagContents bag;
    bag.items.push_back(test::make_item(77, ItemKind::Helmet));
    testing::internal::CaptureStderr();
    paired.send({bag, SM::Pong{2}});
    const auto refused = await_reply(town, accept_only<SM::BagContents>(), 300ms);
    paired.finish_writing();
    EXPECT_FALSE(refused) << "the bag past the budget is not handed to the wait";
    EXPECT_FALSE(test::log_lines_containing(testing::internal::GetCapturedStderr(), "BagContents not applied").empty());

    town.mailbox.reset();
    paired.send({bag});
    const auto admitted = await_reply(town, accept_only<SM::BagContents>(), 2s);
    ASSERT_TRUE(admitted);
    EXPECT_EQ(admitted->items.at(0).id, 77u);
}

} // namespace
} // namespace morva
