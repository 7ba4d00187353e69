// The inventory screen's button reducer: grid moves, loadout moves, actions, cues and the overlay.
#include "client/panels/inventory/inventory_state.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/button_presses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

using test::helmets;
using test::make_item;
using test::presses;
using test::screen_with;

// Sends button presses to inventory_input and checks how it moves the cursors, switches the tab
// and the overlay, which InventoryAction it returns and which cues it plays. Each test builds a
// state with screen_with, sends presses or a raw release, and passes a player from CueLog, which
// records every cue name in order. Grid and loadout moves run as parameterised tables. The
// remaining tests cover A, X, Y, B and the shoulder buttons, then how open_inventory places worn
// items and the limits of bag_cell_count. The reducer changes the state in place and returns at
// most one action per call.
struct CueLog {
    std::vector<std::string> cues;
    // The lambda keeps a pointer to this log, so the log must outlive every call that uses the
    // player.
    InventoryCuePlayer player()
    {
        return [this](std::string_view cue) { cues.emplace_back(cue); };
    }
};

struct GridCase {
    const char* name;
    u32 bag_length;
    // A capacity of 0 leaves the cell count at the bag length, so there are no free cells.
    u8 capacity;
    // col and row place the cursor among the visible rows; scroll is the number of rows hidden
    // above them.
    u32 col, row, scroll;
    Button button;
    u32 want_col, want_row, want_scroll;
};

class GridMoves : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridMoves, MoveTheCursorAndAlwaysPlayTheMoveCue)
{
    const GridCase& c = GetParam();
    InventoryState state = screen_with(helmets(c.bag_length), c.capacity);
    state.grid_col = c.col;
    state.grid_row = c.row;
    state.grid_scroll = c.scroll;
    CueLog log;
    const InventoryAction action = inventory_input(state, presses({c.button}), log.player());
    // A move never returns an action, and the move cue plays once even when the cursor cannot
    // move, as on an empty bag.
    EXPECT_EQ(action, InventoryAction{});
    EXPECT_EQ(state.grid_col, c.want_col);
    EXPECT_EQ(state.grid_row, c.want_row);
    EXPECT_EQ(state.grid_scroll, c.want_scroll);
    EXPECT_EQ(log.cues, std::vector<std::string>{"A1"});
}

// Rows hold five cells. With 13 cells, row 2 has only columns 0–2, so Down from column 4 of row 1
// lands on column 2, and Right from cell 12 at (2, 2) stays put. Twelve items with capacity 20
// give 20 cells in rows 0–3, so Down on row 3 stays put. Forty cells make eight rows with six
// visible: Down on row 5 raises scroll instead of row, and Up on row 0 with scroll 2 lowers scroll
// to 1. The cursor may also enter a free cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridMoves,
    ::testing::Values(
        GridCase{"EmptyBagDown", 0, 0, 0, 0, 0, Button::Down, 0, 0, 0},
        GridCase{"EmptyBagRight", 0, 0, 0, 0, 0, Button::Right, 0, 0, 0},
        GridCase{"EmptyBagUp", 0, 0, 0, 0, 0, Button::Up, 0, 0, 0},
        GridCase{"EmptyBagLeft", 0, 0, 0, 0, 0, Button::Left, 0, 0, 0},
        GridCase{"DownClampsToShortNextRow", 13, 0, 4, 1, 0, Button::Down, 2, 2, 0},
        GridCase{"DownFromLastRowOfTwenty", 12, 20, 0, 3, 0, Button::Down, 0, 3, 0},
        GridCase{"DownFromVisibleRowFiveScrolls", 40, 0, 1, 5, 0, Button::Down, 1, 5, 1},
        GridCase{"UpFromRowZeroScrollsBack", 40, 0, 1, 0, 2, Button::Up, 1, 0, 1},
        GridCase{"UpAtTopStays", 40, 0, 1, 0, 0, Button::Up, 1, 0, 0},
        GridCase{"RightStopsAtLastCell", 13, 0, 2, 2, 0, Button::Right, 2, 2, 0},
        GridCase{"RightStopsAtColumnFour", 13, 0, 4, 0, 0, Button::Right, 4, 0, 0},
        GridCase{"RightIntoFreeCell", 1, 10, 0, 0, 0, Button::Right, 1, 0, 0},
        GridCase{"LeftAtColumnZeroStays", 5, 0, 0, 0, 0, Button::Left, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct LoadoutCase {
    u32 from;
    Button button;
    u32 to;
    bool cue;
};

class LoadoutMoves : public ::testing::TestWithParam<LoadoutCase> {};

TEST_P(LoadoutMoves, FollowTheNavigationTable)
{
    const LoadoutCase& c = GetParam();
    InventoryState state = screen_with({}, 0);
    state.tab = InventoryTab::Loadout;
    state.loadout_cursor = c.from;
    CueLog log;
    inventory_input(state, presses({c.button}), log.player());
    EXPECT_EQ(state.loadout_cursor, c.to);
    // In every listed case the cue plays exactly when the cursor changes, so unlike in the grid a
    // blocked move makes no sound.
    EXPECT_EQ(log.cues, c.cue ? std::vector<std::string>{"A1"} : std::vector<std::string>{});
}

// Moves do not follow slot numbers: Right from 12 reaches 2, Left from 2 reaches 11, and Left from
// 0 reaches 5.
INSTANTIATE_TEST_SUITE_P(Cases, LoadoutMoves,
                         ::testing::Values(LoadoutCase{7, Button::Right, 7, false},
                                           LoadoutCase{12, Button::Right, 2, true},
                                           LoadoutCase{0, Button::Left, 5, true},
                                           LoadoutCase{0, Button::Up, 0, false},
                                           LoadoutCase{2, Button::Left, 11, true},
                                           LoadoutCase{4, Button::Right, 8, true},
                                           LoadoutCase{11, Button::Down, 12, true}));

TEST(InventoryInput, AOnQuickUseKindsAsksForAQuickSlotAndOnAnythingElseToEquip)
{
    InventoryState state = screen_with({make_item(5, ItemKind::HealthPotion, Rarity::Common, 2),
                                        make_item(6, ItemKind::Shield)},
                                       10);
    CueLog log;
    // A on the potion in cell 0 asks for item 5 to go to a quick slot and plays "B7".
    EXPECT_EQ(inventory_input(state, presses({Button::A}), log.player()),
              (InventoryAction{InventoryAction::SetQuickSlot{5, 0}}));
    EXPECT_EQ(log.cues, std::vector<std::string>{"B7"});

    // Column 1 selects the shield. Equip carries its id 6 and plays no cue, and grid index 1 is
    // kept in pending_equip_index.
    state.grid_col = 1;
    log.cues.clear();
    EXPECT_EQ(inventory_input(state, presses({Button::A}), log.player()), (InventoryAction{InventoryAction::Equip{6}}));
    EXPECT_TRUE(log.cues.empty());
    EXPECT_EQ(state.pending_equip_index, 1u);
}

TEST(InventoryInput, TheFirstPressThatYieldsAnActionEndsTheFrame)
{
    InventoryState state = screen_with({make_item(9, ItemKind::Helmet)}, 10);
    CueLog log;
    // X drops the helmet and ends the frame, so the A after it is never read and no equip is left
    // pending.
    const InventoryAction action = inventory_input(state, presses({Button::X, Button::A}), log.player());
    ASSERT_TRUE(std::holds_alternative<InventoryAction::Drop>(action.value));
    EXPECT_EQ(std::get<InventoryAction::Drop>(action.value).item.id, 9u);
    EXPECT_EQ(log.cues, std::vector<std::string>{"I12"});
    EXPECT_FALSE(state.pending_equip_index.has_value());
}

TEST(InventoryInput, AAndXOnAFreeCellDoNothing)
{
    InventoryState state = screen_with({}, 0);
    CueLog log;
    // With no items and capacity 0 there is nothing under the cursor, so A, X and Y have nothing
    // to act on.
    EXPECT_EQ(inventory_input(state, presses({Button::A, Button::X, Button::Y}), log.player()), InventoryAction{});
    EXPECT_TRUE(log.cues.empty());
}

TEST(InventoryInput, ReleasesAreIgnored)
{
    InventoryState state = screen_with({}, 0);
    // A lone release of B, which as a press would close the screen, yields no action.
    const std::vector<RawInput> input = {RawInput::released(Button::B)};
    EXPECT_EQ(inventory_input(state, input, {}), InventoryAction{});
}

TEST(InventoryInput, WhileTheOverlayIsOpenOnlyBActsAndItClosesOnlyTheOverlay)
{
    InventoryState state = screen_with({}, 0);
    state.tab = InventoryTab::Loadout;
    state.equipped[0] = make_item(3, ItemKind::Helmet);
    CueLog log;
    // Y on a filled loadout slot opens the overlay on that item with the cue "A10".
    inventory_input(state, presses({Button::Y}), log.player());
    ASSERT_TRUE(state.inspect.has_value());
    EXPECT_EQ(log.cues, std::vector<std::string>{"A10"});

    log.cues.clear();
    // While the overlay is open, the tab, action, move and inspect buttons are all ignored and
    // play no cue.
    EXPECT_EQ(inventory_input(state, presses({Button::L1, Button::A, Button::Down, Button::Y}), log.player()),
              InventoryAction{});
    EXPECT_TRUE(log.cues.empty());
    EXPECT_EQ(state.tab, InventoryTab::Loadout);
    EXPECT_EQ(state.loadout_cursor, 0u);

    // The first B closes only the overlay, silently; the second B closes the screen with "A3".
    EXPECT_EQ(inventory_input(state, presses({Button::B}), log.player()), InventoryAction{});
    EXPECT_FALSE(state.inspect.has_value());
    EXPECT_TRUE(log.cues.empty());
    EXPECT_EQ(inventory_input(state, presses({Button::B}), log.player()), (InventoryAction{InventoryAction::Close{}}));
    EXPECT_EQ(log.cues, std::vector<std::string>{"A3"});
}

TEST(InventoryInput, LoadoutAUnequipsClearsQuickSlotsAndRespectsNoUnequip)
{
    InventoryState state = screen_with({}, 0);
    state.tab = InventoryTab::Loadout;
    state.equipped[0] = make_item(3, ItemKind::Helmet);
    state.quick[1] = make_item(4, ItemKind::HealthPotion);
    CueLog log;
    // A on the worn helmet returns Unequip with its id 3 and plays "B6".
    EXPECT_EQ(inventory_input(state, presses({Button::A}), log.player()), (InventoryAction{InventoryAction::Unequip{3}}));
    EXPECT_EQ(log.cues, std::vector<std::string>{"B6"});

    state.no_unequip = true;
    log.cues.clear();
    // With no_unequip, A on a gear slot does nothing and plays nothing.
    EXPECT_EQ(inventory_input(state, presses({Button::A}), log.player()), InventoryAction{});
    EXPECT_TRUE(log.cues.empty());

    // Cursor 11 is quick slot 1, and clearing it still works under no_unequip.
    state.loadout_cursor = 11;
    EXPECT_EQ(inventory_input(state, presses({Button::A}), log.player()),
              (InventoryAction{InventoryAction::ClearQuickSlot{1}}));
    state.loadout_cursor = 12;
    // Quick slot 2 is empty, so neither A nor Y does anything and no overlay opens.
    EXPECT_EQ(inventory_input(state, presses({Button::A, Button::Y}), log.player()), InventoryAction{});
    EXPECT_FALSE(state.inspect.has_value());
}

TEST(InventoryInput, ShouldersToggleTheTab)
{
    InventoryState state = screen_with({}, 0);
    CueLog log;
    inventory_input(state, presses({Button::R1}), log.player());
    EXPECT_EQ(state.tab, InventoryTab::Loadout);
    inventory_input(state, presses({Button::L1}), log.player());
    EXPECT_EQ(state.tab, InventoryTab::Inventory);
    // Each tab switch plays "A5".
    EXPECT_EQ(log.cues, (std::vector<std::string>{"A5", "A5"}));
}

TEST(OpenInventory, PutsWornItemsInTheirSlotsAndDropsSlotlessOnes)
{
    const std::vector<Item> worn = {make_item(1, ItemKind::Sword), make_item(2, ItemKind::Bow),
                                    make_item(3, ItemKind::Shield), make_item(4, ItemKind::Backpack)};
    const InventoryState state = open_inventory(helmets(2), worn, 12, test::make_character());
    ASSERT_TRUE(state.equipped[5].has_value());
    EXPECT_EQ(state.equipped[5]->id, 2u);
    EXPECT_EQ(state.equipped[9]->id, 4u);
    EXPECT_EQ(std::count_if(state.equipped.begin(), state.equipped.end(), [](const auto& s) { return s.has_value(); }),
              2);
    // Worn items do not enter the bag, which holds only the two helmets.
    EXPECT_EQ(state.bag.size(), 2u);
    EXPECT_EQ(state.capacity, 12);
    EXPECT_EQ(state.name, "Kestrel");
}

TEST(InventoryGrid, CellCountIsTheLargerOfLengthAndCapacityAtMostAHundred)
{
    // The cell count is max(length, capacity), capped at 100: 12 items with capacity 20 give 20,
    // 13 with 0 give 13, and 120 with 255 give 100.
    EXPECT_EQ(bag_cell_count(screen_with(helmets(12), 20)), 20u);
    EXPECT_EQ(bag_cell_count(screen_with(helmets(13), 0)), 13u);
    EXPECT_EQ(bag_cell_count(screen_with(helmets(120), 255)), 100u);
}

} // namespace
} // namespace morva
