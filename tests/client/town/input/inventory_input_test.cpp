// The town's inventory screen: Select opens it, its actions are carried out
// with their waits, late replies reach it through the pump, and the drop
// warning's "never show" choice goes into the program's own configuration.
#include "client/town/input/inventory_input.h"

#include "client/town/town_frame.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/button_presses.h"

#include <gtest/gtest.h>

#include <vector>

namespace morva {
namespace {

using CM = ClientMessage;
using SM = ServerMessage;
using test::make_item;

using test::presses;

// A town with the screen open over two helmets.
TownState town_with_screen()
{
    // Bag of helmets 1 and 2, no equipped items, and a capacity of 10. Tests that unequip later
    // expect the town's capacity to become this 10.
    TownState town;
    std::vector<Item> bag = {make_item(1, ItemKind::Helmet), make_item(2, ItemKind::Helmet)};
    town.inventory = open_inventory(std::move(bag), {}, 10, CharacterSummary{});
    return town;
}

// With no server to answer, Select still opens the screen. The bag is empty, the capacity is 0,
// and the quick slots are copied from the town.
TEST(TownInventory, SelectWithoutRepliesOpensAnEmptyScreenWithTheTownsQuickSlots)
{
    TownState town;
    town.quick_slots[1] = make_item(5, ItemKind::HealthPotion);
    town.bag_capacity = 20;
    update_town_frame(town, presses({Button::Select}), 0.05f);
    ASSERT_TRUE(town.inventory);
    EXPECT_TRUE(town.inventory->bag.empty());
    EXPECT_EQ(town.inventory->capacity, 0);
    ASSERT_TRUE(town.inventory->quick[1]);
    EXPECT_EQ(town.inventory->quick[1]->id, 5u);
    EXPECT_EQ(town.bag_capacity, 20) << "no reply keeps the last known capacity";
}

TEST(TownInventory, SelectFetchesTheBagAndTheWornItems)
{
    SM::EquippedContents worn;
    worn.items = {make_item(9, ItemKind::Backpack)};
    worn.bag_capacity = 20;
    // The script must be met in this order: bag request, bag reply, equipped request, equipped
    // reply. A request sent out of order would leave the server unfinished.
    test::ScriptedServer server({test::expect<CM::RequestBag>(),
                                 test::send(SM::BagContents{{make_item(1, ItemKind::Helmet)}}),
                                 test::expect<CM::RequestEquipped>(), test::send(worn)});
    TownState town = test::town_connected_to(server);
    open_inventory_screen(town);
    ASSERT_TRUE(server.finished());
    ASSERT_TRUE(town.inventory);
    ASSERT_EQ(town.inventory->bag.size(), 1u);
    // The worn reply's capacity of 20 goes into both the screen and the town.
    EXPECT_EQ(town.inventory->capacity, 20);
    EXPECT_EQ(town.bag_capacity, 20);
    ASSERT_TRUE(town.inventory->equipped[9]);
}

TEST(TownInventory, BClosesTheScreenAndClearsTheHeldButtons)
{
    TownState town = town_with_screen();
    town.held_buttons.left = true;
    update_town_frame(town, presses({Button::B}), 0.05f);
    EXPECT_FALSE(town.inventory);
    // Closing resets every held button, so a direction held while the screen was open does not
    // carry on afterwards.
    EXPECT_EQ(town.held_buttons, HeldButtons{});
}

TEST(TownInventory, AnEquipIsAwaitedAndApplied)
{
    SM::EquipResult result;
    result.equipped = make_item(1, ItemKind::Helmet);
    test::ScriptedServer server({test::expect<CM::EquipItem>(), test::send(result)});
    TownState town = test::town_connected_to(server);
    std::vector<Item> bag = {make_item(1, ItemKind::Helmet), make_item(2, ItemKind::Helmet)};
    town.inventory = open_inventory(std::move(bag), {}, 10, CharacterSummary{});
    // A acts on the first bag entry, helmet 1. The EquipResult moves it into equipped slot 0,
    // which leaves one item in the bag.
    inventory_screen_input(town, presses({Button::A}), 0.05f);
    ASSERT_TRUE(server.finished());
    ASSERT_TRUE(town.inventory->equipped[0]);
    EXPECT_EQ(town.inventory->equipped[0]->id, 1u);
    EXPECT_EQ(town.inventory->bag.size(), 1u);
}

TEST(TownInventory, ARefusalBecomesTheTownsNotice)
{
    test::ScriptedServer server(
        {test::expect<CM::EquipItem>(), test::send(SM::EquipRejected{make_item(1, ItemKind::Helmet), "Too weak"})});
    TownState town = test::town_connected_to(server);
    std::vector<Item> bag = {make_item(1, ItemKind::Helmet)};
    town.inventory = open_inventory(std::move(bag), {}, 10, CharacterSummary{});
    inventory_screen_input(town, presses({Button::A}), 0.05f);
    ASSERT_TRUE(server.finished());
    ASSERT_TRUE(town.town_notice);
    // The refusal reason is upper-cased into a town notice lasting 2.5 seconds.
    EXPECT_EQ(town.town_notice->text, "TOO WEAK");
    EXPECT_EQ(town.town_notice->seconds, 2.5f);
}

TEST(TownInventory, ALateUnequipReachesOnlyAnOpenScreen)
{
    TownState closed;
    closed.bag_capacity = 30;
    // With no screen open, the late reply changes nothing, and the capacity stays 30.
    apply_late_inventory_reply(closed, SM{SM::UnequipResult{make_item(4, ItemKind::Backpack)}});
    EXPECT_EQ(closed.bag_capacity, 30);

    TownState town = town_with_screen();
    town.inventory->equipped[9] = make_item(4, ItemKind::Backpack);
    town.bag_capacity = 20;
    // The backpack leaves slot 9 and joins the bag, making three items. The town's capacity drops
    // from 20 to the screen's 10.
    apply_late_inventory_reply(town, SM{SM::UnequipResult{make_item(4, ItemKind::Backpack)}});
    EXPECT_FALSE(town.inventory->equipped[9]);
    EXPECT_EQ(town.inventory->bag.size(), 3u);
    EXPECT_EQ(town.bag_capacity, 10);
}

TEST(TownDropWarning, XOnAnItemOpensTheWarningAndTheWarningOutranksTheScreen)
{
    TownState town = town_with_screen();
    // X targets the first bag item, id 1. The warning holds it outside the bag, and input now goes
    // to the warning layer.
    update_town_frame(town, presses({Button::X}), 0.05f);
    ASSERT_TRUE(town.drop_warning);
    EXPECT_EQ(town.drop_warning->item.id, 1u);
    EXPECT_EQ(town.inventory->bag.size(), 2u) << "the item waits outside every list";
    EXPECT_EQ(town_press_layer(town, {}), TownLayer::DropWarning);
}

TEST(TownDropWarning, TickedAndConfirmedTheChoiceGoesIntoTheRunningConfiguration)
{
    TownState town = town_with_screen();
    ClientConfig config;
    config.last_username = "ash";
    std::vector<ClientConfig> saved;
    town.config = &config;
    town.save_config = [&](const ClientConfig& c) { saved.push_back(c); };
    update_town_frame(town, presses({Button::X}), 0.05f);
    // The first frame opens the warning. The second frame presses X to tick "never show" and A to
    // confirm, both in the same frame.
    update_town_frame(town, presses({Button::X, Button::A}), 0.05f);
    EXPECT_FALSE(town.drop_warning);
    EXPECT_EQ(town.inventory->bag.size(), 1u);
    EXPECT_TRUE(town.skip_hub_drop_warning);
    EXPECT_TRUE(config.skip_hub_drop_warning);
    // One save of the whole configuration, so unrelated fields such as last_username are kept.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].skip_hub_drop_warning);
    EXPECT_EQ(saved[0].last_username, "ash");

    // A new town built from the same configuration deletes at once.
    TownState next = build_town_state(UniqueFd{}, CharacterSummary{}, "/nonexistent",
                                      config.skip_hub_drop_warning, {});
    std::vector<Item> bag = {make_item(1, ItemKind::Helmet)};
    next.inventory = open_inventory(std::move(bag), {}, 10, CharacterSummary{});
    update_town_frame(next, presses({Button::X}), 0.05f);
    EXPECT_FALSE(next.drop_warning);
    EXPECT_TRUE(next.inventory->bag.empty());
}

TEST(TownDropWarning, TickedAndCancelledNothingIsDeletedOrSaved)
{
    TownState town = town_with_screen();
    ClientConfig config;
    u32 saves = 0;
    town.config = &config;
    town.save_config = [&](const ClientConfig&) { ++saves; };
    update_town_frame(town, presses({Button::X}), 0.05f);
    // B cancels, so the tick is discarded together with the drop.
    update_town_frame(town, presses({Button::X, Button::B}), 0.05f);
    EXPECT_FALSE(town.drop_warning);
    EXPECT_EQ(town.inventory->bag.size(), 2u);
    EXPECT_FALSE(town.skip_hub_drop_warning);
    EXPECT_FALSE(config.skip_hub_drop_warning);
    EXPECT_EQ(saves, 0u);
}

TEST(TownDropWarning, AConfirmedDropIsSentToTheServer)
{
    // The script expects one HubMove from each of the two frames, and the delete only after the
    // second frame's A.
    test::ScriptedServer server({test::expect<CM::HubMove>(), test::expect<CM::HubMove>(),
                                 test::expect<CM::DeleteBagItem>()});
    TownState town = test::town_connected_to(server);
    std::vector<Item> bag = {make_item(7, ItemKind::Helmet)};
    town.inventory = open_inventory(std::move(bag), {}, 10, CharacterSummary{});
    update_town_frame(town, presses({Button::X}), 0.05f);
    update_town_frame(town, presses({Button::A}), 0.05f);
    ASSERT_TRUE(server.finished());
    // The last message sent names item 7, the one that was confirmed.
    EXPECT_EQ(server.received().back(), CM(CM::DeleteBagItem{7}));
}

} // namespace
} // namespace morva
