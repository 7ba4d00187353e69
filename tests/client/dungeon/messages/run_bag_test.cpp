// The run's bag messages, the inventory screen's actions in a run, the
// soul-bound delete confirmation and the drop dialog's frame.
#include "client/dungeon/messages/item_messages.h"
#include "client/dungeon/messages/groups.h"
#include "client/dungeon/panels/panel_input.h"
#include "client/panels/inventory/bag_ops.h"
#include "tests/client/dungeon/loot_run_fixture.h"
#include "tests/support/button_presses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

using SM = ServerMessage;
using test::make_item;

// A loot run whose messages go straight to the bag handler and whose button presses go to the
// inventory screen's actions.
struct BagRun : test::LootRun {
    void apply(SM message) { apply_bag_message(run, message); }
    void press(std::vector<RawInput> input) { run_inventory_actions(run, input); }
};

using test::presses;

TEST(RunBag, TheBagHoldsTenCellsPlusWhatTheContainersGive)
{
    struct Case {
        std::vector<Item> worn;
        u8 capacity;
    };
    const Item legendary_pack = make_item(1, ItemKind::Backpack, Rarity::Legendary);
    // Worked out: 10 base cells; a legendary backpack adds 20 (three give 70), a common sash plus
    // an epic pouch add 10, and a legendary sash plus a common backpack add 20. A helmet and sword
    // add nothing, and twenty legendary packs (10 + 400) stop at the u8 limit of 255.
    const std::vector<Case> cases = {
        {{}, 10},
        {{legendary_pack, legendary_pack, legendary_pack}, 70},
        {{make_item(2, ItemKind::Sash), make_item(3, ItemKind::Pouch, Rarity::Epic)}, 20},
        {{make_item(4, ItemKind::Sash, Rarity::Legendary), make_item(5, ItemKind::Backpack)}, 30},
        {{make_item(6, ItemKind::Helmet, Rarity::Legendary), make_item(7, ItemKind::Sword)}, 10},
        {std::vector<Item>(20, legendary_pack), 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sum_stack_weight(c.worn), c.capacity) << c.worn.size() << " worn";
}

// The summoning circle's offer counts the cores of every stack, summed wide
// enough that stacks near the u32 limit cannot wrap to a small count.
TEST(RunBag, TheCarriedCoresAddUpAcrossStacks)
{
    struct Case {
        std::vector<u32> stacks;
        u32 cores;
    };
    // A 0xFFFFFFFF stack plus 5 stays at the u32 maximum instead of wrapping to 4.
    const std::vector<Case> cases = {
        {{}, 0}, {{2}, 2}, {{10, 2}, 12}, {{0xFFFFFFFFu, 5}, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        // An Aether stack of 50 sits in every bag and must never be counted as cores.
        std::vector<Item> bag{make_item(1, ItemKind::Aether, Rarity::Common, 50)};
        for (u32 amount : c.stacks)
            bag.push_back(make_item(2, ItemKind::AetherCore, Rarity::Common, amount));
        EXPECT_EQ(bag_total_of_kind(bag, ItemKind::AetherCore), c.cores);
    }
}

TEST(RunBag, APickedUpStackAtZeroLeavesTheBagButOtherKindsStay)
{
    struct Case {
        ItemKind kind;
        bool stays;
    };
    // Ingots, cores, flowers and food leave the bag at zero; swords, tomes, sigils and keepsakes
    // stay with amount 0.
    const std::vector<Case> cases = {
        {ItemKind::CruxIngot, false}, {ItemKind::AetherCore, false}, {ItemKind::Flower, false},
        {ItemKind::Food, false},      {ItemKind::Sword, true},       {ItemKind::Tome, true},
        {ItemKind::Sigil, true},      {ItemKind::Keepsake, true},
    };
    for (const Case& c : cases) {
        BagRun r;
        // The helmet after the stack shows that only the picked-up stack changes.
        r.run.bag = {make_item(1, c.kind, Rarity::Common, 5), make_item(2, ItemKind::Helmet)};
        r.apply(SM::ItemPickedUp{make_item(1, c.kind, Rarity::Common, 0)});
        ASSERT_EQ(r.run.bag.size(), c.stays ? 2u : 1u) << enum_name(c.kind);
        if (c.stays) {
            EXPECT_EQ(r.run.bag[0].amount, 0u);
        }
        EXPECT_TRUE(r.cues.empty()) << "no cue for an amount of 0";
    }
}

TEST(RunBag, APickUpPlaysTheCueOfItsKindOrRarity)
{
    struct Case {
        ItemKind kind;
        Rarity rarity;
        const char* cue;
    };
    // Each case picks up 2 of a "Lantern" into an empty bag and expects exactly one cue.
    const std::vector<Case> cases = {
        {ItemKind::Tome, Rarity::Legendary, "I13"}, {ItemKind::CruxIngot, Rarity::Epic, "I6"},
        {ItemKind::CruxFragment, Rarity::Common, "I6"}, {ItemKind::Aether, Rarity::Common, "I7"},
        {ItemKind::AetherCore, Rarity::Rare, "I7"}, {ItemKind::Helmet, Rarity::Rare, "I8"},
        {ItemKind::Bow, Rarity::Epic, "I9"}, {ItemKind::Staff, Rarity::Legendary, "I10"},
        {ItemKind::Boots, Rarity::Uncommon, "I5"}, {ItemKind::Food, Rarity::Contraband, "I5"},
    };
    for (const Case& c : cases) {
        BagRun r;
        testing::internal::CaptureStderr();
        r.apply(SM::ItemPickedUp{make_item(3, c.kind, c.rarity, 2, "Lantern")});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.cues, std::vector<std::string>{c.cue}) << enum_name(c.kind);
        // The log names the item and its amount as "x2".
        EXPECT_NE(log.find("[client] picked up: Lantern x2\n"), std::string::npos);
        ASSERT_EQ(r.run.bag.size(), 1u);
    }
}

TEST(RunBag, AnEquipResultSwapsTheWornItemAndNeverDuplicatesTheDisplacedOne)
{
    BagRun r;
    const Item old_pack = make_item(5, ItemKind::Backpack);
    const Item new_pack = make_item(6, ItemKind::Backpack, Rarity::Legendary);
    r.run.equipped = {old_pack, make_item(9, ItemKind::Sword)};
    // The displaced pack is already in the bag, so the result must not add it a second time.
    r.run.bag = {old_pack, make_item(7, ItemKind::Helmet)}; // the displaced pack is already back
    r.apply(SM::EquipResult{new_pack, old_pack});
    EXPECT_EQ(r.run.bag.size(), 2u);
    ASSERT_EQ(r.run.equipped.size(), 2u);
    EXPECT_EQ(r.run.equipped[0].id, 9u);
    // The displaced item leaves the worn list and the new one is appended at its end.
    EXPECT_EQ(r.run.equipped[1].id, 6u);
    // Capacity is recomputed from the worn items: 10 + 20 for the legendary pack.
    EXPECT_EQ(r.run.bag_capacity, 30);
    EXPECT_EQ(r.cues, std::vector<std::string>{"B5"});

    // This time the displaced sword is not in the bag, so it is appended there.
    r.apply(SM::EquipResult{make_item(10, ItemKind::Bow), make_item(9, ItemKind::Sword)});
    EXPECT_EQ(r.run.bag.back().id, 9u);
    EXPECT_EQ(r.cues.back(), "B4");
}

TEST(RunBag, AnEquipResultReachesTheOpenScreen)
{
    BagRun r;
    r.run.bag = {make_item(1, ItemKind::Helmet), make_item(2, ItemKind::Pouch)};
    r.open_screen();
    // Right moves to the pouch in the second cell; A equips it.
    r.press(presses({Button::Right, Button::A})); // equip the pouch
    // The pouch leaves the bag at once, before the server answers, and is remembered as the
    // pending equip.
    EXPECT_EQ(r.run.bag.size(), 1u);
    ASSERT_TRUE(r.run.panels.inventory);
    EXPECT_EQ(r.run.panels.inventory->pending_equip_id, 2u);
    const auto sent = r.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].get_if<ClientMessage::EquipItem>()->item_id, 2u);

    r.apply(SM::EquipResult{make_item(2, ItemKind::Pouch), std::nullopt});
    const InventoryState& screen = *r.run.panels.inventory;
    EXPECT_FALSE(screen.pending_equip_id);
    // The screen's capacity follows the result: 10 + 5 for the common pouch.
    EXPECT_EQ(screen.capacity, 15);
    ASSERT_EQ(screen.bag.size(), 1u);
    EXPECT_EQ(screen.bag[0].id, 1u);
}

TEST(RunBag, EquippingAnIngotFromTheScreenDoesNothing)
{
    BagRun r;
    r.run.bag = {make_item(1, ItemKind::CruxIngot, Rarity::Common, 40)};
    r.open_screen();
    // A on an ingot neither removes it, marks an equip pending nor sends anything.
    r.press(presses({Button::A}));
    EXPECT_EQ(r.run.bag.size(), 1u);
    EXPECT_FALSE(r.run.panels.inventory->pending_equip_id);
    EXPECT_TRUE(r.sent().empty());
}

TEST(RunBag, ARejectedEquipPutsTheItemBackAndClearsThePendingOne)
{
    BagRun r;
    r.run.bag = {make_item(1, ItemKind::Helmet), make_item(2, ItemKind::Chest)};
    r.open_screen();
    r.press(presses({Button::Right, Button::A}));
    ASSERT_EQ(r.run.bag.size(), 1u);
    testing::internal::CaptureStderr();
    r.apply(SM::EquipRejected{make_item(2, ItemKind::Chest), "Too heavy"});
    // The rejection's reason is logged.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[client] EquipRejected: Too heavy\n"), std::string::npos);
    // The rejected chest returns to the bag, and the open screen's copy follows.
    EXPECT_EQ(r.run.bag.size(), 2u);
    EXPECT_FALSE(r.run.panels.inventory->pending_equip_id);
    EXPECT_FALSE(r.run.panels.inventory->pending_equip_index);
    EXPECT_EQ(r.run.panels.inventory->bag.size(), 2u);
    EXPECT_EQ(r.cues.back(), "A4");
    // A second rejection of an item already back does not add it twice.
    r.apply(SM::EquipRejected{make_item(2, ItemKind::Chest), "Too heavy"});
    EXPECT_EQ(r.run.bag.size(), 2u);
}

TEST(RunBag, QuickSlotsFillTheOpenScreensSlots)
{
    BagRun r;
    r.open_screen();
    // Only the middle slot holds an item; the others stay empty.
    QuickSlotItems slots{std::nullopt, make_item(4, ItemKind::HealthPotion), std::nullopt};
    r.apply(SM::QuickSlotsContents{slots});
    // The run keeps the slot's item id, and the open screen gets the item itself.
    EXPECT_EQ(r.run.quick_slot_ids[1], 4u);
    EXPECT_FALSE(r.run.quick_slot_ids[0]);
    ASSERT_TRUE(r.run.panels.inventory->quick[1]);
    EXPECT_EQ(r.run.panels.inventory->quick[1]->id, 4u);
}

TEST(RunBag, GroundLootComesAndGoesByIdAndIsCapped)
{
    BagRun r;
    testing::internal::CaptureStderr();
    // The log gives the item's name and its cell.
    r.apply(SM::LootDropped{make_item(1, ItemKind::Helmet, Rarity::Common, 1, "Cap"), 3, 4});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[client] loot dropped: Cap at (3,4)\n"), std::string::npos);
    r.apply(SM::LootDropped{make_item(2, ItemKind::Helmet), 3, 5});
    // The same id dropped again at another cell; after one LootRemoved for id 1, no entry for it
    // is left.
    r.apply(SM::LootDropped{make_item(1, ItemKind::Helmet), 6, 6});
    r.apply(SM::LootRemoved{1});
    ASSERT_EQ(r.run.world.ground_loot.size(), 1u);
    EXPECT_EQ(r.run.world.ground_loot[0].item.id, 2u);

    // Five more than the cap, dropped straight through apply_loot_dropped.
    for (u64 id = 10; id < 10 + MAX_GROUND_LOOT + 5; ++id)
        apply_loot_dropped(r.run, {make_item(id, ItemKind::Boots), 1, 1});
    EXPECT_EQ(r.run.world.ground_loot.size(), MAX_GROUND_LOOT);
    // The count stays at the cap and the newest drop is kept at the back.
    EXPECT_EQ(r.run.world.ground_loot.back().item.id, 10 + MAX_GROUND_LOOT + 4);
}

TEST(RunBag, BagFullShowsItsNoticeForTwoSeconds)
{
    BagRun r;
    r.apply(SM::BagFull{});
    // The full-bag notice runs for 2 s with its own cue.
    EXPECT_EQ(r.run.hud.bag_full_timer, 2.0f);
    EXPECT_EQ(r.cues, std::vector<std::string>{"I11"});
}

TEST(RunBag, ALootShareGrantNamesTheGainAndTheGiver)
{
    BagRun r;
    r.run.bag = {make_item(8, ItemKind::Aether, Rarity::Common, 100)};
    // The grant carries the new stack total, not the gain.
    r.apply(SM::LootShareGrant{"Bea-ö", make_item(8, ItemKind::Aether, Rarity::Common, 120)});
    // The gain is 120 − 100 = 20; the giver's name is upper-cased with the non-ASCII letter left
    // as it is.
    EXPECT_EQ(r.run.hud.notice.text, "+20 AETHER (FROM BEA-ö)");
    EXPECT_EQ(r.run.hud.notice.timer, 2.5f);
    // The bag's stack takes the granted total.
    EXPECT_EQ(r.run.bag[0].amount, 120u);

    struct Case {
        u32 gained;
        ItemKind kind;
        const char* text;
    };
    // Each stackable kind has its own label, and a gain of 0 is still shown.
    const std::vector<Case> labels = {
        {5, ItemKind::CruxIngot, "+5 INGOTS (FROM NAME)"},
        {0, ItemKind::CruxFragment, "+0 FRAGS (FROM NAME)"},
        {3, ItemKind::AetherCore, "+3 CURRENCY (FROM NAME)"},
    };
    for (const Case& c : labels)
        EXPECT_EQ(loot_share_notice(c.gained, c.kind, "name"), c.text);

    // A smaller stack than before counts as no gain; a new item gains its amount.
    r.apply(SM::LootShareGrant{"cal", make_item(8, ItemKind::Aether, Rarity::Common, 90)});
    // The stack shrinks from 120 to 90, which the notice shows as +0.
    EXPECT_EQ(r.run.hud.notice.text, "+0 AETHER (FROM CAL)");
    r.apply(SM::LootShareGrant{"cal", make_item(9, ItemKind::CruxIngot, Rarity::Common, 7)});
    // An id not in the bag counts its whole amount as the gain and joins the bag.
    EXPECT_EQ(r.run.hud.notice.text, "+7 INGOTS (FROM CAL)");
    EXPECT_EQ(r.run.bag.size(), 2u);
}

TEST(RunBag, ASoulBoundDropGoesOutOnlyAfterA)
{
    BagRun r;
    Item keepsake = make_item(3, ItemKind::Keepsake, Rarity::Epic, 1, "Locket");
    keepsake.soul_bound = true;
    r.run.bag = {keepsake};
    r.open_screen();
    // X on a soul-bound item opens a confirmation instead of dropping it.
    r.press(presses({Button::X}));
    ASSERT_TRUE(r.run.panels.delete_confirm);
    EXPECT_EQ(r.run.panels.inventory->bag.size(), 1u);
    EXPECT_TRUE(r.sent().empty());

    // Up and X leave the confirmation open.
    delete_confirm_input(r.run, presses({Button::Up, Button::X}));
    EXPECT_TRUE(r.run.panels.delete_confirm);
    // B closes it and keeps the item.
    delete_confirm_input(r.run, presses({Button::B}));
    EXPECT_FALSE(r.run.panels.delete_confirm);
    EXPECT_EQ(r.run.bag.size(), 1u);
    EXPECT_TRUE(r.sent().empty());

    r.press(presses({Button::X}));
    // The run's position is set before confirming, and the DropItem sent is compared field by
    // field.
    r.run.x = 80.0f;
    r.run.y = 64.0f;
    testing::internal::CaptureStderr();
    // Only A confirms: the item is deleted, logged and sent as a drop.
    delete_confirm_input(r.run, presses({Button::A}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "[client] permanently deleting soul-bound item 'Locket' id=3\n"),
              std::string::npos);
    EXPECT_FALSE(r.run.panels.delete_confirm);
    EXPECT_TRUE(r.run.bag.empty());
    EXPECT_TRUE(r.run.panels.inventory->bag.empty());
    const auto sent = r.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get_if<ClientMessage::DropItem>(), (ClientMessage::DropItem{3, 1, 6, 5}));
}

TEST(RunBag, ASinglePotionDropsAtOnceAndAPairAsksHowMany)
{
    BagRun r;
    r.run.bag = {make_item(1, ItemKind::HealthPotion, Rarity::Common, 1),
                 make_item(2, ItemKind::StaminaPotion, Rarity::Common, 2)};
    r.open_screen();
    testing::internal::CaptureStderr();
    // A stack of one drops at once: removed from the bag, remembered as pending and sent.
    r.press(presses({Button::X}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[client] dropping item_id=1 'Thing' amount=1\n"),
              std::string::npos);
    ASSERT_EQ(r.run.bag.size(), 1u);
    ASSERT_EQ(r.run.pending_drops.size(), 1u);
    EXPECT_EQ(r.run.pending_drops[0].id, 1u);
    const auto sent = r.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get_if<ClientMessage::DropItem>(), (ClientMessage::DropItem{1, 1, 1, 1}));

    // A stack of two opens the drop dialog at amount 1 and sends nothing yet.
    r.press(presses({Button::X})); // the pair, now first in the bag
    ASSERT_TRUE(r.run.panels.drop_dialog);
    EXPECT_EQ(r.run.panels.drop_dialog->amount, 1u);
    EXPECT_EQ(r.run.panels.drop_dialog->item.id, 2u);
    EXPECT_TRUE(r.sent().empty());
}

TEST(RunBag, DropFailedPutsTheAmountBack)
{
    BagRun r;
    r.run.bag = {make_item(1, ItemKind::CruxIngot, Rarity::Common, 30)};
    // Remembers 12 dropped from the stack of 30; the bag is then set to 18 as an optimistic drop
    // would leave it.
    remember_drop(r.run, r.run.bag[0], 12);
    r.run.bag[0].amount = 18;
    r.apply(SM::DropFailed{1});
    // The failure adds the 12 back: 18 + 12 = 30, and the pending drop is gone.
    EXPECT_EQ(r.run.bag[0].amount, 30u);
    EXPECT_TRUE(r.run.pending_drops.empty());

    // Without the stack in the bag the pending item comes back with the amount dropped.
    remember_drop(r.run, make_item(5, ItemKind::Helmet, Rarity::Common, 1), 1);
    r.open_screen();
    // With id 5 not in the bag, the pending item itself returns to the bag and to the open screen.
    r.apply(SM::DropFailed{5});
    ASSERT_EQ(r.run.bag.size(), 2u);
    EXPECT_EQ(r.run.bag[1].id, 5u);
    EXPECT_EQ(r.run.panels.inventory->bag.back().id, 5u);
    // Nothing pending: only the log line.
    r.apply(SM::DropFailed{5});
    EXPECT_EQ(r.run.bag.size(), 2u);
}

TEST(RunBag, ASecondDropDoesNotLoseTheFirstWhenTheFirstFails)
{
    BagRun r;
    r.run.bag = {make_item(1, ItemKind::Helmet), make_item(2, ItemKind::Boots)};
    r.open_screen();
    // Each X drops the first cell: the helmet, then the boots.
    r.press(presses({Button::X}));
    r.press(presses({Button::X}));
    EXPECT_TRUE(r.run.bag.empty());
    ASSERT_EQ(r.run.pending_drops.size(), 2u);
    // Failing id 1 restores only the helmet; the boots' drop stays pending.
    r.apply(SM::DropFailed{1});
    ASSERT_EQ(r.run.bag.size(), 1u);
    EXPECT_EQ(r.run.bag[0].id, 1u);
    ASSERT_EQ(r.run.pending_drops.size(), 1u);
    EXPECT_EQ(r.run.pending_drops[0].id, 2u);
    r.apply(SM::DropFailed{2});
    EXPECT_EQ(r.run.bag.size(), 2u);
}

TEST(RunBag, OnlyTheLatestDropsAreRemembered)
{
    BagRun r;
    // Three more drops than the cap are remembered.
    for (u64 id = 1; id <= MAX_PENDING_DROPS + 3; ++id)
        remember_drop(r.run, make_item(id, ItemKind::Boots), 1);
    EXPECT_EQ(r.run.pending_drops.size(), MAX_PENDING_DROPS);
    // The three oldest (ids 1 to 3) are forgotten, so the oldest kept is id 4.
    EXPECT_EQ(r.run.pending_drops.front().id, 4u);
}

TEST(RunBag, TheCloseActionDropsTheScreenAndQuickSlotActionsGoOut)
{
    BagRun r;
    r.run.bag = {make_item(4, ItemKind::Food, Rarity::Common, 2)};
    r.open_screen();
    // A on food sends a SetQuickSlot for item 4 rather than an equip.
    r.press(presses({Button::A})); // food asks for its quick slot
    auto sent = r.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get_if<ClientMessage::SetQuickSlot>(), (ClientMessage::SetQuickSlot{2, 4}));
    // B closes the inventory screen.
    r.press(presses({Button::B}));
    EXPECT_FALSE(r.run.panels.inventory);
}

// The frame of the drop dialog ends after the dialog: the messages wait.
TEST(RunBag, TheDropDialogsFrameEndsAfterTheDialog)
{
    // A whole dungeon frame runs here, with the fixture's channel and a connection the test reads.
    test::RunFixture fixture;
    auto link = test::tcp_pair();
    auto run = fixture.build(test::tiny_map(), RunEntryKind::Match, std::move(link.first));
    run->loading = false;
    run->bag = {make_item(2, ItemKind::Aether, Rarity::Common, 50)};
    run->panels.inventory = open_inventory(run->bag, {}, 10, test::make_character());
    // The dialog opens on the 50 Aether at amount 1.
    run->panels.drop_dialog = DropDialog{run->bag[0], 1};
    ASSERT_TRUE(fixture.messages->send(SM::BagFull{}));
    const auto input = presses({Button::Up, Button::Right, Button::A});
    // The three presses end with the dialog dropping 7 of the 50, leaving 43 in the run and on the
    // screen.
    EXPECT_TRUE(run_dungeon_frame(*run, fixture.assets, fixture.framebuffer, 0.05f, 30, input, {}).continues());
    EXPECT_FALSE(run->panels.drop_dialog);
    EXPECT_EQ(run->bag[0].amount, 43u);
    EXPECT_EQ(run->panels.inventory->bag[0].amount, 43u);
    ASSERT_EQ(run->pending_drops.size(), 1u);
    EXPECT_EQ(run->pending_drops[0].amount, 7u);
    EXPECT_EQ(run->hud.bag_full_timer, 0.0f); // the message still waits
    const auto sent = test::read_sent_messages(*run, link.second.get());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].get_if<ClientMessage::DropItem>()->amount, 7u);

    // The next frame has no dialog: the messages are read.
    EXPECT_TRUE(run_dungeon_frame(*run, fixture.assets, fixture.framebuffer, 0.05f, 30, {}, {}).continues());
    // The following frame has no dialog, so the queued BagFull is applied and its timer starts.
    EXPECT_GT(run->hud.bag_full_timer, 0.0f);
}

} // namespace
} // namespace morva
