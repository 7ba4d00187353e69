// Bag operations: stacking, add, remove, take, the run's sync, equip results and the cursor fixes.
#include "client/panels/inventory/bag_ops.h"
#include "tests/client/panels/inventory_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <random>
#include <tuple>
#include <vector>

namespace morva {
namespace {

using test::helmets;
using test::make_item;
using test::screen_with;

// Flattens a bag into its entries' amounts in bag order, so one vector comparison checks both how
// many stacks there are and how full each one is.
std::vector<u32> amounts(const std::vector<Item>& bag)
{
    std::vector<u32> out;
    for (const Item& item : bag)
        out.push_back(item.amount);
    return out;
}

// Per the expectations, an ingot stack holds at most 500. The 250 incoming tops the existing 400
// up to 500, and the leftover 150 becomes a new entry that carries the incoming id 2, not the id
// of the stack it topped up.
TEST(BagInsertStacking, TopsUpAnIngotStackAndAppendsTheRest)
{
    std::vector<Item> bag = {make_item(1, ItemKind::CruxIngot, Rarity::Common, 400)};
    bag_insert_stacking(bag, make_item(2, ItemKind::CruxIngot, Rarity::Common, 250));
    EXPECT_EQ(amounts(bag), (std::vector<u32>{500, 150}));
    EXPECT_EQ(bag[1].id, 2u);
}

// Seven potions into an empty bag become 3, 3, 1. A potion stack's limit is 3, and each new entry
// is filled before the next one starts.
TEST(BagInsertStacking, SplitsPotionsIntoStacksOfThree)
{
    std::vector<Item> bag;
    bag_insert_stacking(bag, make_item(8, ItemKind::HealthPotion, Rarity::Common, 7));
    EXPECT_EQ(amounts(bag), (std::vector<u32>{3, 3, 1}));
}

// The stack key includes rarity and, for food, the food kind. A Common and an Uncommon potion, or
// a stew and a chicken leg, each stay as separate entries of 1.
TEST(BagInsertStacking, NeverMergesAcrossRarityOrFoodKind)
{
    std::vector<Item> bag = {make_item(1, ItemKind::HealthPotion, Rarity::Common, 1)};
    bag_insert_stacking(bag, make_item(2, ItemKind::HealthPotion, Rarity::Uncommon, 1));
    Item stew = make_item(3, ItemKind::Food, Rarity::Common, 1);
    stew.food_kind = FoodKind::HeartyStew;
    Item leg = make_item(4, ItemKind::Food, Rarity::Common, 1);
    leg.food_kind = FoodKind::ChickenLeg;
    bag.push_back(stew);
    bag_insert_stacking(bag, leg);
    EXPECT_EQ(amounts(bag), (std::vector<u32>{1, 1, 1, 1}));
}

// For these kinds an amount of 2 appends two entries of 1 beside the existing one. Sharing an id
// with an entry already in the bag does not merge them. An amount of 0 appends nothing at all.
TEST(BagInsertStacking, SigilsMementosAndGearAlwaysAppendOnePerEntry)
{
    for (ItemKind kind : {ItemKind::Sigil, ItemKind::Keepsake, ItemKind::Boots}) {
        std::vector<Item> bag = {make_item(1, kind)};
        bag_insert_stacking(bag, make_item(1, kind, Rarity::Common, 2));
        EXPECT_EQ(amounts(bag), (std::vector<u32>{1, 1, 1})) << enum_name(kind);
    }
    std::vector<Item> bag;
    bag_insert_stacking(bag, make_item(1, ItemKind::Aether, Rarity::Common, 0));
    EXPECT_TRUE(bag.empty());
}

// An amount near the u32 limit from the server would append one copy per
// stack of the limit: billions of entries. Every caller gets the same cap.
TEST(BagInsertStacking, AHugeAmountAppendsAtMostTheCapOfNewEntries)
{
    // want_size and want_last are the bag's size and its last entry's amount after the insert.
    // logged says whether stderr should contain the "capped at" note.
    struct Case {
        ItemKind kind;
        std::vector<Item> bag;
        u32 amount;
        std::size_t want_size;
        u32 want_last;
        bool logged;
    };
    const u32 most = std::numeric_limits<u32>::max();
    const std::vector<Case> cases{
        {ItemKind::VoidStone, {}, most, BAG_INSERT_NEW_ENTRIES, 10, true},
        {ItemKind::Boots, {}, most, BAG_INSERT_NEW_ENTRIES, 1, true},
        {ItemKind::Sigil, {make_item(1, ItemKind::Sigil)}, most, 1 + BAG_INSERT_NEW_ENTRIES, 1, true},
        // Existing stacks are topped up first; the cap counts only new entries.
        {ItemKind::CruxIngot, {make_item(1, ItemKind::CruxIngot, Rarity::Common, 100)}, most,
         1 + BAG_INSERT_NEW_ENTRIES, 500, true},
        // Exactly the cap's worth is no loss and no log line.
        {ItemKind::HealthPotion, {}, 3 * BAG_INSERT_NEW_ENTRIES, BAG_INSERT_NEW_ENTRIES, 3, false},
    };
    for (const Case& c : cases) {
        std::vector<Item> bag = c.bag;
        // Capture starts before the insert so that its log line is collected. GetCapturedStderr
        // then ends the capture for the next case.
        testing::internal::CaptureStderr();
        bag_insert_stacking(bag, make_item(9, c.kind, Rarity::Common, c.amount));
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(bag.size(), c.want_size) << enum_name(c.kind);
        EXPECT_EQ(bag.back().amount, c.want_last) << enum_name(c.kind);
        // Every entry appended from one insert keeps the incoming item's id, here 9, whatever cap
        // applies.
        EXPECT_EQ(bag.back().id, 9u) << enum_name(c.kind);
        EXPECT_EQ(log.find("capped at") != std::string::npos, c.logged) << enum_name(c.kind) << log;
    }
}

// Seven potions with id 8 make three namesake entries of 3, 3, 1. Adding another id 8 leaves the
// size at 3, because an id already in the bag is not added again. The optional index picks which
// namesake to act on: remove at 2 drops the 1, and take 1 at index 1 turns 3 into 2. Without an
// index, take 3 hits the first entry and empties it, leaving {2}. Taking 5 from 2 empties the bag,
// and removing an absent id changes nothing.
TEST(BagAddRemoveTake, ActOnTheEntryTheCallerNamesAmongNamesakes)
{
    InventoryState state = screen_with({}, 10);
    bag_insert_stacking(state.bag, make_item(8, ItemKind::HealthPotion, Rarity::Common, 7)); // 3, 3, 1, all id 8
    bag_add_item(state, make_item(8, ItemKind::HealthPotion));
    EXPECT_EQ(state.bag.size(), 3u);

    bag_remove_item(state, 8, 2u);
    EXPECT_EQ(amounts(state.bag), (std::vector<u32>{3, 3}));
    bag_take_amount(state, 8, 1, 1u);
    EXPECT_EQ(amounts(state.bag), (std::vector<u32>{3, 2}));
    bag_take_amount(state, 8, 3);
    EXPECT_EQ(amounts(state.bag), (std::vector<u32>{2}));
    bag_take_amount(state, 8, 5);
    EXPECT_TRUE(state.bag.empty());
    bag_remove_item(state, 8);
    EXPECT_TRUE(state.bag.empty());
}

// Item 1 is missing from the run's bag but is the pending equip, so sync keeps it at index 0. Item
// 2 takes the run's data (name "Fresh"), item 3 is appended, and the worn staff lands in
// equipped[5].
TEST(BagSync, KeepsThePendingEquipAndHidesQuickSlotItems)
{
    InventoryState state = screen_with({make_item(1, ItemKind::Helmet), make_item(2, ItemKind::HealthPotion)}, 10);
    state.pending_equip_id = 1;
    Item renamed = make_item(2, ItemKind::HealthPotion, Rarity::Common, 3, "Fresh");
    const std::vector<Item> run_bag = {renamed, make_item(3, ItemKind::Boots)};
    const std::vector<Item> worn = {make_item(9, ItemKind::Staff)};

    bag_sync_items(state, run_bag, worn, {});
    ASSERT_EQ(state.bag.size(), 3u);
    EXPECT_EQ(state.bag[0].id, 1u);
    EXPECT_EQ(state.bag[1].name, "Fresh");
    EXPECT_EQ(state.bag[2].id, 3u);
    EXPECT_EQ(state.equipped[5]->id, 9u);

    // Ids listed as hidden are dropped from the screen's bag. Running the sync twice with the same
    // inputs gives the same result as running it once.
    const std::vector<u64> hidden = {2};
    bag_sync_items(state, run_bag, worn, hidden);
    bag_sync_items(state, run_bag, worn, hidden);
    ASSERT_EQ(state.bag.size(), 2u);
    EXPECT_EQ(state.bag[1].id, 3u);
}

// Entries that share an id are paired with the run's entries by position. Erasing the run's middle
// stack therefore leaves 3, 1 rather than picking by amount.
TEST(BagSync, MatchesEntriesThatShareAnIdByTheirOrder)
{
    InventoryState state = screen_with({}, 10);
    std::vector<Item> run_bag;
    bag_insert_stacking(run_bag, make_item(8, ItemKind::StaminaPotion, Rarity::Common, 7));
    bag_sync_items(state, run_bag, {}, {});
    EXPECT_EQ(amounts(state.bag), (std::vector<u32>{3, 3, 1}));
    run_bag.erase(run_bag.begin() + 1);
    bag_sync_items(state, run_bag, {}, {});
    EXPECT_EQ(amounts(state.bag), (std::vector<u32>{3, 1}));
}

// The displaced item 50 takes the bag entry at the pending index, and the equipped item 2 goes
// into equipped[0]. The pending index is cleared, and the cursor moves to column 1, where item 50
// now sits.
TEST(ApplyEquipResult, SwapsTheDisplacedItemIntoTheEquippedOnesPlace)
{
    InventoryState state = screen_with(helmets(3), 10);
    state.pending_equip_index = 1;
    apply_equip_result(state, make_item(2, ItemKind::Helmet), make_item(50, ItemKind::Helmet));
    EXPECT_EQ(state.bag[1].id, 50u);
    EXPECT_EQ(state.equipped[0]->id, 2u);
    EXPECT_FALSE(state.pending_equip_index.has_value());
    EXPECT_EQ(state.grid_col, 1u);
}

// A pending index of 9 in a two-entry bag has no entry to swap into. The displaced item is
// appended at index 2, and the cursor follows it there.
TEST(ApplyEquipResult, AppendsTheDisplacedItemWhenThePendingIndexIsPastTheEnd)
{
    InventoryState state = screen_with(helmets(2), 10);
    state.pending_equip_index = 9;
    apply_equip_result(state, make_item(77, ItemKind::Chest), make_item(50, ItemKind::Chest));
    ASSERT_EQ(state.bag.size(), 3u);
    EXPECT_EQ(state.bag[2].id, 50u);
    EXPECT_EQ(state.grid_col, 2u);
}

// Shield has no entry in EQUIP_SLOTS, so the result is only logged and the bag is left alone. The
// pending index stays 0, while the pending id is still cleared.
TEST(ApplyEquipResult, IgnoresAKindWithoutASlot)
{
    InventoryState state = screen_with(helmets(2), 10);
    state.pending_equip_index = 0;
    state.pending_equip_id = 1;
    testing::internal::CaptureStderr();
    apply_equip_result(state, make_item(1, ItemKind::Shield), make_item(50, ItemKind::Shield));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[inv] apply_equip_result: slot Shield not in EQUIP_SLOTS"), std::string::npos);
    EXPECT_EQ(state.bag.size(), 2u);
    EXPECT_EQ(state.bag[0].id, 1u);
    EXPECT_EQ(state.pending_equip_index, 0u);
    EXPECT_FALSE(state.pending_equip_id.has_value());
}

// With two items left, column 2 is past the end, so the cursor moves to column 1, the new last
// item. An empty bag resets column, row and scroll to 0.
TEST(CursorFixes, ClampMovesToTheNewLastItemAndResetsOnAnEmptyBag)
{
    InventoryState state = screen_with(helmets(3), 10);
    state.grid_col = 2;
    state.bag.pop_back();
    bag_clamp_cursor(state);
    EXPECT_EQ(std::tie(state.grid_col, state.grid_row, state.grid_scroll), std::make_tuple(1u, 0u, 0u));
    state.bag.clear();
    bag_clamp_cursor(state);
    EXPECT_EQ(std::tie(state.grid_col, state.grid_row, state.grid_scroll), std::make_tuple(0u, 0u, 0u));
}

// The expectations fit five columns and six visible rows. Index 47 is 9 × 5 + 2, so row 9 is shown
// as scroll 4 plus visible row 5, at column 2. Index 3 needs no scroll. Index 500 is clamped to
// the last item, 59.
TEST(CursorFixes, SetScrollsTheTargetRowIntoView)
{
    InventoryState state = screen_with(helmets(60), 10);
    bag_set_cursor(state, 47);
    EXPECT_EQ(std::tie(state.grid_col, state.grid_row, state.grid_scroll), std::make_tuple(2u, 5u, 4u));
    bag_set_cursor(state, 3);
    EXPECT_EQ(std::tie(state.grid_col, state.grid_row, state.grid_scroll), std::make_tuple(3u, 0u, 0u));
    bag_set_cursor(state, 500);
    EXPECT_EQ(selected_bag_index(state), 59u);
}

// Random inserts, takes and removals never create or lose units of a stack
// key other than those taken, never pass a kind's limit, and the clamped
// cursor always lands inside the bag.
TEST(BagProperty, AmountsAreConservedPerStackKeyAndTheCursorStaysInside)
{
    // The fixed seed makes every run draw the same sequence, so a failure can be reproduced.
    std::mt19937 random(12345);
    const std::vector<ItemKind> kinds = {ItemKind::CruxIngot, ItemKind::HealthPotion, ItemKind::Food,
                                         ItemKind::Sigil, ItemKind::Helmet, ItemKind::Aether};
    using Key = std::tuple<ItemKind, Rarity, std::optional<FoodKind>>;
    for (int round = 0; round < 50; ++round) {
        InventoryState state = screen_with({}, 20);
        std::map<Key, u64> expected;
        for (int step = 0; step < 60; ++step) {
            const int choice = static_cast<int>(random() % 4);
            if (choice <= 1 || state.bag.empty()) {
                const ItemKind kind = kinds[random() % kinds.size()];
                // Kinds that merge get amounts up to 699, which can overflow a stack and force
                // splits. Other kinds get 0 to 3.
                const u32 most = stack_limit_of(kind).merged ? 700 : 4;
                // Ids are drawn from only 0–5 so that namesake entries are common. This exercises
                // the index-based take and remove.
                Item item = make_item(random() % 6, kind, static_cast<Rarity>(random() % 2),
                                      static_cast<u32>(random() % most));
                if (item.slot == ItemKind::Food)
                    item.food_kind = static_cast<FoodKind>(random() % 2);
                // expected keeps the total units per stack key, the same key the inserts stack on.
                expected[{item.slot, item.rarity, item.food_kind}] += item.amount;
                bag_insert_stacking(state.bag, item);
            } else {
                const u32 index = static_cast<u32>(random() % state.bag.size());
                const Item entry = state.bag[index];
                const u32 take = static_cast<u32>(random() % 4);
                const Key key{entry.slot, entry.rarity, entry.food_kind};
                if (choice == 2) {
                    // A take larger than the entry removes at most what it holds. Taking 3 from an
                    // entry of 2 removes 2.
                    expected[key] -= take < entry.amount ? take : entry.amount;
                    bag_take_amount(state, entry.id, take, index);
                } else {
                    expected[key] -= entry.amount;
                    bag_remove_item(state, entry.id, index);
                }
            }
            // The cursor is thrown to random spots, including ones past the bag's end. Only the
            // clamp decides where it lands.
            state.grid_scroll = static_cast<u32>(random() % 30);
            state.grid_row = static_cast<u32>(random() % 6);
            state.grid_col = static_cast<u32>(random() % 5);
            bag_clamp_cursor(state);
            if (!state.bag.empty()) {
                ASSERT_LT(selected_bag_index(state), state.bag.size());
            }
            ASSERT_LT(state.grid_row, 6u);
        }
        std::map<Key, u64> found;
        for (const Item& item : state.bag) {
            ASSERT_GT(item.amount, 0u);
            // Every surviving entry is non-empty and within its kind's stack limit.
            ASSERT_LE(item.amount, stack_limit_of(item.slot).limit);
            found[{item.slot, item.rarity, item.food_kind}] += item.amount;
        }
        // Keys whose total returned to zero, or that only ever saw zero-amount inserts, never
        // appear in found, so they are erased before comparing.
        std::erase_if(expected, [](const auto& entry) { return entry.second == 0; });
        EXPECT_EQ(found, expected);
    }
}

// Every bag list a screen keeps from the server's messages holds at most
// BAG_ENTRIES_MAX entries, whatever appends to it: an honest bag never holds
// more than its 255 cells.
TEST(BagBound, IsTheMostABagTheServerSendsKeepsAndMoreThanAnHonestBagHolds)
{
    // The bag bound equals the bound on the items list of the BagContents server message, so a bag
    // received in full is never cut.
    EXPECT_EQ(BAG_ENTRIES_MAX, server_list_bound("BagContents", "items"));
    EXPECT_GT(BAG_ENTRIES_MAX, 255u);
}

TEST(BagBound, AddingLeavesAnItemOutOfAFullBagAndNamesWhy)
{
    struct Case {
        u32 held;
        u64 id;
        BagAdd outcome;
        std::size_t size_after;
    };
    // 255 held plus one reaches 256, and at 256 a new item is refused as Full. An id already in
    // the bag (3) gives AlreadyThere whether the bag is full or not, and the bag does not grow in
    // either case.
    const Case cases[] = {
        {0, 900, BagAdd::Added, 1},
        {255, 900, BagAdd::Added, 256},
        {256, 900, BagAdd::Full, 256},
        {256, 3, BagAdd::AlreadyThere, 256},
        {10, 3, BagAdd::AlreadyThere, 10},
    };
    for (const Case& c : cases) {
        InventoryState state = screen_with(helmets(c.held), 255);
        EXPECT_EQ(bag_add_item(state, make_item(c.id, ItemKind::AetherCore)), c.outcome) << c.held << " " << c.id;
        EXPECT_EQ(state.bag.size(), c.size_after);
    }
}

TEST(BagBound, ABoundedInsertionTopsUpStacksAndLeavesOutTheCopiesPastTheBound)
{
    struct Case {
        u32 held;         // helmets in the bag before
        u32 ingots_held;  // an ingot stack after them, when not 0
        Item incoming;
        BagInsertOutcome outcome;
        u32 ingots_after; // the ingot stack's amount after
    };
    // Each expected outcome is {appended, left_out, units_dropped}. Ingot case: topping 100 up to
    // 500 uses 400 units. The remaining 600 would make two new entries (500, 100), both left out
    // of the full bag, and no units are dropped. Last case: 56 appended plus 200 left out make
    // 256, and the units beyond that many entries count as dropped.
    const Case cases[] = {
        {0, 0, make_item(9, ItemKind::HealthPotion, Rarity::Common, 7), {3, 0, 0}, 0},
        {254, 0, make_item(9, ItemKind::HealthPotion, Rarity::Common, 7), {2, 1, 0}, 0},
        {256, 0, make_item(9, ItemKind::Helmet, Rarity::Common, 1), {0, 1, 0}, 0},
        {255, 100, make_item(9, ItemKind::CruxIngot, Rarity::Common, 1000), {0, 2, 0}, 500},
        {0, 0, make_item(9, ItemKind::Sigil, Rarity::Common, 0xFFFF'FFFF), {BAG_INSERT_NEW_ENTRIES, 0,
                                                                            0xFFFF'FFFF - BAG_INSERT_NEW_ENTRIES}, 0},
        {200, 0, make_item(9, ItemKind::Sigil, Rarity::Common, 0xFFFF'FFFF), {56, 200, 0xFFFF'FFFF - 256}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Item> bag = helmets(c.held);
        if (c.ingots_held > 0)
            bag.push_back(make_item(1000, ItemKind::CruxIngot, Rarity::Common, c.ingots_held));
        const BagInsertOutcome outcome = bag_insert_stacking_within_bound(bag, c.incoming);
        EXPECT_EQ(outcome.appended, c.outcome.appended) << c.held;
        EXPECT_EQ(outcome.left_out, c.outcome.left_out) << c.held;
        EXPECT_EQ(outcome.units_dropped, c.outcome.units_dropped) << c.held;
        EXPECT_LE(bag.size(), BAG_ENTRIES_MAX);
        if (c.ingots_held > 0) {
            // The ingot stack sits right after the helmets, so its index equals held.
            EXPECT_EQ(bag[c.held].amount, c.ingots_after);
        }
    }
}

TEST(BagBound, AnEquipResultLeavesOutADisplacedItemAFullBagHasNoEntryFor)
{
    // The equipped item's entry takes the displaced one even in a full bag.
    InventoryState swapped = screen_with(helmets(256), 255);
    // The displaced helmet 900 replaces the entry at index 4. The bag stays at 256 entries, and
    // the call reports true.
    swapped.pending_equip_index = 4;
    EXPECT_TRUE(apply_equip_result(swapped, make_item(5, ItemKind::Helmet), make_item(900, ItemKind::Helmet)));
    EXPECT_EQ(swapped.bag[4].id, 900u);
    EXPECT_EQ(swapped.bag.size(), 256u);

    // One whose entry is gone is inserted, unless the bag is full.
    InventoryState full = screen_with(helmets(256), 255);
    // Chest 901 has no bag entry to swap, so displaced 902 would need a new entry, which a full
    // bag refuses. The call returns false, but equipped[1] still takes 901.
    EXPECT_FALSE(apply_equip_result(full, make_item(901, ItemKind::Chest), make_item(902, ItemKind::Chest)));
    EXPECT_EQ(full.bag.size(), 256u);
    EXPECT_EQ(full.equipped[1]->id, 901u) << "the equip itself is applied";
    InventoryState room = screen_with(helmets(255), 255);
    EXPECT_TRUE(apply_equip_result(room, make_item(901, ItemKind::Chest), make_item(902, ItemKind::Chest)));
    EXPECT_EQ(room.bag.size(), 256u);
}

} // namespace
} // namespace morva
