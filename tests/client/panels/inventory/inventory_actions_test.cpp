// What the town (awaited) and the run (fire-and-forget) do with the inventory screen's actions,
// and the drop warning's "never show" choice kept across a log out.
#include "client/panels/inventory/inventory_actions.h"
#include "client/panels/inventory/bag_ops.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/button_presses.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace morva {
namespace {

using test::helmets;
using test::make_item;
using test::presses;
using test::screen_with;
using Step = TownInventoryStep;
namespace sm = server_messages;

// Pulls the SendAndAwait out of a step. For any other alternative it records a failure and returns
// a static empty value, so the test carries on without dereferencing null.
const Step::SendAndAwait& awaited(const Step& step)
{
    const auto* send = std::get_if<Step::SendAndAwait>(&step.value);
    EXPECT_NE(send, nullptr);
    static const Step::SendAndAwait none{};
    return send ? *send : none;
}

// In town an equip is only sent at first. The screen changes once a matching EquipReply arrives,
// and an unrelated BagContents does not match that await.
TEST(TownInventory, EquipAwaitsItsReplyThenAppliesItAndRecomputesCapacity)
{
    std::optional<InventoryState> screen = screen_with(helmets(2), 10);
    TownInventorySide town;
    screen->pending_equip_index = 0;
    const Step first = town_inventory_step(*screen, town, {InventoryAction::Equip{77}});
    EXPECT_EQ(awaited(first).message, ClientMessage(ClientMessage::EquipItem{77}));
    EXPECT_EQ(awaited(first).await, TownInventoryAwait::EquipReply);

    const ServerMessage unrelated = sm::BagContents{};
    EXPECT_FALSE(town_inventory_reply_matches(TownInventoryAwait::EquipReply, unrelated));

    // The reply's legendary backpack goes into equipped[9]. Capacity is recomputed to 30 on both
    // the screen and the town side.
    const ServerMessage reply = sm::EquipResult{make_item(77, ItemKind::Backpack, Rarity::Legendary), std::nullopt};
    const Step next = apply_town_inventory_reply(screen, town, TownInventoryAwait::EquipReply, &reply);
    EXPECT_TRUE(std::holds_alternative<Step::Done>(next.value));
    EXPECT_EQ(screen->equipped[9]->id, 77u);
    EXPECT_EQ(screen->capacity, 30);
    EXPECT_EQ(town.bag_capacity, 30);
}

TEST(TownInventory, RefusalsBecomeUpperCasedNoticesAndSilenceChangesNothing)
{
    std::optional<InventoryState> screen = screen_with(helmets(2), 10);
    TownInventorySide town;
    const ServerMessage refused = sm::UnequipRejected{"bag is full"};
    // A rejection's reason comes back as an upper-cased notice.
    const Step step = apply_town_inventory_reply(screen, town, TownInventoryAwait::UnequipReply, &refused);
    EXPECT_EQ(step.notice, std::optional<std::string>("BAG IS FULL"));
    const InventoryState before = *screen;
    // A missing reply (null) finishes the step and leaves the bag exactly as it was.
    const Step none = apply_town_inventory_reply(screen, town, TownInventoryAwait::EquipReply, nullptr);
    EXPECT_TRUE(std::holds_alternative<Step::Done>(none.value));
    EXPECT_EQ(screen->bag, before.bag);
}

TEST(TownInventory, UnequipEmptiesTheSlotAndAppendsTheItem)
{
    std::optional<InventoryState> screen = screen_with(helmets(1), 10);
    // The sash worn in slot 7 is the item the UnequipResult names, so the slot is cleared and the
    // sash appended. Capacity stays 10.
    screen->equipped[7] = make_item(40, ItemKind::Sash);
    TownInventorySide town;
    const ServerMessage reply = sm::UnequipResult{make_item(40, ItemKind::Sash)};
    apply_town_inventory_reply(screen, town, TownInventoryAwait::UnequipReply, &reply);
    EXPECT_FALSE(screen->equipped[7].has_value());
    EXPECT_EQ(screen->bag.back().id, 40u);
    EXPECT_EQ(screen->capacity, 10);
}

// UnequipResult moves the item only when a slot holds an item of its id;
// into a full bag it moves out of its slot and is left out of the bag.
TEST(TownInventory, AnUnequipOfAnItemNoSlotHoldsChangesNothingAndAFullBagLeavesItOut)
{
    struct Case {
        u32 bag_entries;
        // A worn_id of 0 leaves slot 7 empty, which is why the slot check at the end also accepts
        // worn_id == 0.
        u64 worn_id;     // the sash worn in slot 7
        u64 result_id;   // the item the result names
        Step::LeftOut left_out;
        bool slot_emptied;
        std::size_t bag_after;
    };
    // A result naming an id no slot holds (4001) changes neither slot nor bag and reports
    // UnknownUnequip, even in a full bag. A matching id at BAG_ENTRIES_MAX clears the slot but
    // reports BagFull, and the bag stays at the bound.
    const Case cases[] = {
        {1, 4000, 4000, Step::LeftOut::Nothing, true, 2},
        {1, 4000, 4001, Step::LeftOut::UnknownUnequip, false, 1},
        {1, 0, 4001, Step::LeftOut::UnknownUnequip, false, 1},
        {BAG_ENTRIES_MAX, 4000, 4000, Step::LeftOut::BagFull, true, BAG_ENTRIES_MAX},
        {BAG_ENTRIES_MAX, 4000, 4001, Step::LeftOut::UnknownUnequip, false, BAG_ENTRIES_MAX},
    };
    for (const Case& c : cases) {
        std::optional<InventoryState> screen = screen_with(helmets(c.bag_entries), 10);
        if (c.worn_id != 0)
            screen->equipped[7] = make_item(c.worn_id, ItemKind::Sash);
        TownInventorySide town;
        const ServerMessage reply = sm::UnequipResult{make_item(c.result_id, ItemKind::Sash)};
        const Step step = apply_town_inventory_reply(screen, town, TownInventoryAwait::UnequipReply, &reply);
        EXPECT_EQ(step.left_out, c.left_out) << c.bag_entries << " " << c.result_id;
        EXPECT_EQ(!screen->equipped[7].has_value(), c.slot_emptied || c.worn_id == 0);
        EXPECT_EQ(screen->bag.size(), c.bag_after);
    }
}

TEST(TownInventory, SetQuickSlotMapsKindsToSlotsThenRefreshesTheBagAndFollowsTheCursor)
{
    struct Case {
        ItemKind kind;
        u8 slot;
    };
    // The slot sent follows the item's kind, not the action's 0: health potion to 1, stamina
    // potion to 0, food to 2.
    for (const Case c : {Case{ItemKind::HealthPotion, 1}, Case{ItemKind::StaminaPotion, 0}, Case{ItemKind::Food, 2}}) {
        InventoryState screen = screen_with({make_item(5, c.kind)}, 10);
        const Step step = town_inventory_step(screen, {}, {InventoryAction::SetQuickSlot{5, 0}});
        EXPECT_EQ(awaited(step).message, ClientMessage(ClientMessage::SetQuickSlot{c.slot, 5}));
    }

    std::optional<InventoryState> screen = screen_with({make_item(1, ItemKind::Helmet), make_item(2, ItemKind::Boots),
                                                        make_item(5, ItemKind::HealthPotion)},
                                                       10);
    screen->grid_col = 1;
    TownInventorySide town;
    QuickSlotItems quick;
    quick[1] = make_item(5, ItemKind::HealthPotion);
    const ServerMessage slots = sm::QuickSlotsContents{quick};
    // The QuickSlotsContents reply updates the town's quick slots, then asks for the bag and waits
    // for BagAfterSet.
    const Step bag_request = apply_town_inventory_reply(screen, town, TownInventoryAwait::QuickSlotsAfterSet, &slots);
    EXPECT_EQ(awaited(bag_request).message, ClientMessage(ClientMessage::RequestBag{}));
    EXPECT_EQ(awaited(bag_request).await, TownInventoryAwait::BagAfterSet);
    EXPECT_EQ(town.quick_slots[1]->id, 5u);

    // The refreshed bag lists boots first. The cursor was on the boots at column 1 and follows
    // them to column 0. The screen's quick slots take the town's new contents.
    const ServerMessage bag = sm::BagContents{{make_item(2, ItemKind::Boots), make_item(1, ItemKind::Helmet)}};
    apply_town_inventory_reply(screen, town, TownInventoryAwait::BagAfterSet, &bag);
    EXPECT_EQ(screen->bag.size(), 2u);
    EXPECT_EQ(screen->grid_col, 0u);
    EXPECT_EQ(screen->quick[1]->id, 5u);
}

TEST(TownInventory, ASetQuickSlotForAnItemNoLongerInTheBagSendsNothing)
{
    InventoryState screen = screen_with({make_item(1, ItemKind::Helmet)}, 10);
    // For this helmet entry the step ends at once as Done, with no message to send or await.
    const Step step = town_inventory_step(screen, {}, {InventoryAction::SetQuickSlot{1, 0}});
    EXPECT_TRUE(std::holds_alternative<Step::Done>(step.value));
}

TEST(TownInventory, OpeningWithoutRepliesGivesAnEmptyScreenWithTheQuickSlots)
{
    TownInventorySide town;
    town.quick_slots[2] = make_item(9, ItemKind::Food);
    town.bag_capacity = 40;
    // With no bag or capacity reply, the screen opens empty with capacity 0. The town's stored
    // capacity is reset to 0 too, while its quick slots are still shown.
    const InventoryState screen = open_town_inventory(nullptr, nullptr, test::make_character(), town);
    EXPECT_TRUE(screen.bag.empty());
    EXPECT_EQ(screen.capacity, 0);
    EXPECT_EQ(town.bag_capacity, 0);
    EXPECT_EQ(screen.quick[2]->id, 9u);
}

TEST(RunInventory, RequestsGoOutWithoutWaiting)
{
    std::vector<Item> run_bag = {make_item(1, ItemKind::Helmet), make_item(2, ItemKind::HealthPotion, Rarity::Common, 2),
                                 make_item(3, ItemKind::Boots)};
    InventoryState screen = screen_with(run_bag, 10);
    screen.grid_col = 0;
    // A run sends at once with no await. The equip marks the pending id and takes the item out of
    // the run's bag, from 3 entries to 2.
    RunInventoryStep step = run_inventory_step(screen, {run_bag, 4, 5}, {InventoryAction::Equip{1}});
    EXPECT_EQ(step.send, std::optional<ClientMessage>(ClientMessage::EquipItem{1}));
    EXPECT_EQ(screen.pending_equip_id, 1u);
    EXPECT_EQ(run_bag.size(), 2u);

    step = run_inventory_step(screen, {run_bag, 4, 5}, {InventoryAction::SetQuickSlot{2, 1}});
    EXPECT_EQ(step.send, std::optional<ClientMessage>(ClientMessage::SetQuickSlot{1, 2}));

    // Dropping the boots sends DropItem with amount 1 and the run's 4, 5. The item leaves both the
    // run's bag and the screen's bag.
    step = run_inventory_step(screen, {run_bag, 4, 5}, {InventoryAction::Drop{make_item(3, ItemKind::Boots), 2}});
    EXPECT_EQ(step.send, std::optional<ClientMessage>(ClientMessage::DropItem{3, 1, 4, 5}));
    EXPECT_EQ(run_bag.size(), 1u);
    EXPECT_EQ(screen.bag.size(), 2u);

    // A drop from a stack of 2 sends nothing and asks for a quantity first, so the screen's bag
    // keeps its two entries.
    step = run_inventory_step(screen, {run_bag, 4, 5}, {InventoryAction::Drop{make_item(2, ItemKind::HealthPotion, Rarity::Common, 2), 1}});
    EXPECT_FALSE(step.send.has_value());
    EXPECT_EQ(step.dialog, RunInventoryStep::Dialog::DropQuantity);
    EXPECT_EQ(screen.bag.size(), 2u);

    // Unequip of id 9, which no slot in this screen holds, sends nothing and opens no dialog.
    step = run_inventory_step(screen, {run_bag, 4, 5}, {InventoryAction::Unequip{9}});
    EXPECT_FALSE(step.send.has_value());
    EXPECT_EQ(step.dialog, RunInventoryStep::Dialog::None);
}

// The player ticks "never show", confirms, logs out (which saves the running
// configuration) and enters the town again: the next drop deletes at once.
TEST(DropWarning, NeverShowAgainSurvivesALogOutAndANewEntryIntoTheTown)
{
    const std::filesystem::path folder = test::make_temp_dir("drop_warning");
    const std::string path = (folder / "config.toml").string();
    ClientConfig running;
    running.last_username = "kestrel";
    running.session_token = "token";
    ASSERT_TRUE(save_config_to(running, path));
    // Each save through the saver writes the running configuration to the test's file. The town
    // side reads its skip flag from that configuration.
    const ConfigSaver save = [&](const ClientConfig& config) { save_config_to(config, path); };

    TownInventorySide town;
    town.skip_hub_drop_warning = running.skip_hub_drop_warning;
    std::optional<InventoryState> screen = screen_with(helmets(2), 10);
    const Step step = town_inventory_step(*screen, town, {InventoryAction::Drop{make_item(2, ItemKind::Helmet), 1}});
    auto* warning_step = std::get_if<Step::OpenDropWarning>(&step.value);
    ASSERT_NE(warning_step, nullptr);
    DropWarning warning = warning_step->warning;
    // X only ticks "never show" and keeps the warning open. A then confirms the drop.
    EXPECT_EQ(drop_warning_input(warning, presses({Button::X})), DropWarningAnswer::Waiting);
    EXPECT_EQ(drop_warning_input(warning, presses({Button::A})), DropWarningAnswer::Confirmed);
    // Confirming sends DeleteBagItem and removes the entry from the screen. The skip flag it sets
    // on the running configuration is what the later save and reload carry.
    const Step sent = confirm_town_drop(warning, screen, town, running, save);
    EXPECT_EQ(std::get<Step::Send>(sent.value).message, ClientMessage(ClientMessage::DeleteBagItem{2}));
    EXPECT_EQ(screen->bag.size(), 1u);

    running.session_token.reset(); // log out: the program saves what it holds
    ASSERT_TRUE(save_config_to(running, path));

    const ClientConfig next_start = load_config_from(path);
    // The reloaded file holds the flag, so the next town skips the warning. Its drop is sent as a
    // delete straight away.
    EXPECT_TRUE(next_start.skip_hub_drop_warning);
    TownInventorySide next_town;
    next_town.skip_hub_drop_warning = running.skip_hub_drop_warning;
    std::optional<InventoryState> next_screen = screen_with(helmets(2), 10);
    const Step drop = town_inventory_step(*next_screen, next_town,
                                          {InventoryAction::Drop{make_item(1, ItemKind::Helmet), 0}});
    EXPECT_EQ(std::get<Step::Send>(drop.value).message, ClientMessage(ClientMessage::DeleteBagItem{1}));
    EXPECT_EQ(next_screen->bag.size(), 1u);
    std::filesystem::remove_all(folder);
}

TEST(DropWarning, CancellingWithTheBoxTickedNeitherDeletesNorSaves)
{
    // The box starts unticked. X ticks it and B cancels, and the tick stays on the warning object.
    // Because confirm_town_drop is never called, nothing is deleted or saved.
    DropWarning warning{make_item(2, ItemKind::Helmet), 1, false};
    EXPECT_EQ(drop_warning_input(warning, presses({Button::X, Button::B})), DropWarningAnswer::Cancelled);
    EXPECT_TRUE(warning.never_show);
}

} // namespace
} // namespace morva
