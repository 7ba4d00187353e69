// The vault and crucible screens' rules (capacities, cursor clamps, the
// picker's presses, the yield) as tables, their layouts by drawing calls, and
// golden pictures of each screen.
#include "client/town/input/vault_panels.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <limits>

namespace morva {
namespace {

using test::DrawRecorder;
using test::make_item;
using Kind = PanelDrawCall::Kind;

// Uncommon helmets named "Helm" with consecutive ids starting at first_id, used to fill lists to a
// given length.
std::vector<Item> helmets(u32 count, u64 first_id = 1)
{
    std::vector<Item> items;
    for (u32 i = 0; i < count; ++i)
        items.push_back(make_item(first_id + i, ItemKind::Helmet, Rarity::Uncommon, 1, "Helm"));
    return items;
}

// The panel shows vault 1 on the withdraw side, so the cursor counts over vault1's items.
VaultPanel withdraw_panel(std::vector<Item> vault1, u8 tier = 0)
{
    VaultPanel vault;
    vault.vault1 = std::move(vault1);
    vault.tier = tier;
    vault.side = VaultSide::Withdraw;
    return vault;
}

TEST(VaultCapacity, ByTier)
{
    struct Case {
        u8 tier;
        u32 first, second;
        bool two;
    };
    // Tier 0 gives one vault of 15; tier 1 one of 30; tier 2 adds a second vault of 15; tier 3
    // makes both 30. Tier 255 shows that tiers above 3 keep the top values.
    const Case cases[] = {{0, 15, 0, false}, {1, 30, 0, false}, {2, 30, 15, true}, {3, 30, 30, true},
                          {255, 30, 30, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(vault1_capacity(c.tier), c.first) << int(c.tier);
        EXPECT_EQ(vault2_capacity(c.tier), c.second) << int(c.tier);
        EXPECT_EQ(has_second_vault(c.tier), c.two) << int(c.tier);
    }
}

TEST(VaultCursor, ClampKeepsTheCursorInTheListAndItsRowInTheWindow)
{
    struct Case {
        u32 items, cursor, scroll;
        u32 want_cursor, want_scroll;
    };
    // These cases fit five slots per row and six visible rows, with row = cursor / 5 and scroll
    // counted in rows. For example, cursor 59 is row 11, so scroll becomes 11 - 5 = 6, while
    // cursor 33 is row 6 and needs scroll 1.
    const Case cases[] = {
        {40, 33, 0, 33, 1}, // row 6 is below the window
        {40, 29, 0, 29, 0}, // row 5 is the last visible row
        {3, 10, 2, 2, 0},   // a shrinking list brings the cursor back to its last item
        {0, 7, 3, 0, 0},    // an empty list
        {40, 3, 4, 3, 0},   // the row above the window
        {60, 59, 0, 59, 6},
    };
    for (const Case& c : cases) {
        VaultPanel vault = withdraw_panel(helmets(c.items));
        vault.cursor = c.cursor;
        vault.scroll = c.scroll;
        clamp_vault_cursor(vault);
        EXPECT_EQ(vault.cursor, c.want_cursor) << c.items << " " << c.cursor;
        EXPECT_EQ(vault.scroll, c.want_scroll) << c.items << " " << c.cursor;
    }
}

TEST(VaultCursor, NewContentsReplaceBothVaultsAndReclamp)
{
    VaultPanel vault = withdraw_panel(helmets(10));
    vault.cursor = 9;
    // Both vaults are replaced and the cursor is clamped against the shown vault 1, now 4 long, so
    // 9 becomes 3.
    apply_vault_contents(vault, helmets(4), helmets(2, 50));
    EXPECT_EQ(vault.vault1.size(), 4u);
    EXPECT_EQ(vault.vault2.size(), 2u);
    EXPECT_EQ(vault.cursor, 3u);
}

TEST(CrucibleCursor, ClampOnlyPullsTheScrollUp)
{
    struct Case {
        VaultSide side;
        u32 bag, queued, output;
        bool smelting;
        u32 cursor, scroll;
        u32 want_cursor, want_scroll;
    };
    // On the deposit side the list is the bag. On the withdraw side it is smelting + queue +
    // output, e.g. 1 + 3 + 2 = 6 rows puts cursor 9 on 5. With 20 rows, cursor 15 already fits in
    // the twelve-row window from 4, so neither moves.
    const Case cases[] = {
        {VaultSide::Deposit, 5, 0, 0, false, 9, 9, 4, 4},
        {VaultSide::Deposit, 0, 3, 0, true, 2, 1, 0, 0},
        {VaultSide::Withdraw, 0, 3, 2, true, 9, 0, 5, 0},
        {VaultSide::Withdraw, 20, 0, 0, false, 3, 2, 0, 0},
        {VaultSide::Withdraw, 0, 14, 5, true, 15, 4, 15, 4},
    };
    for (const Case& c : cases) {
        CruciblePanel crucible;
        crucible.side = c.side;
        crucible.bag = helmets(c.bag);
        crucible.state.queue = helmets(c.queued, 100);
        crucible.state.output = helmets(c.output, 200);
        if (c.smelting)
            crucible.state.current = DungeonSmeltingItem{make_item(300, ItemKind::Sword), 1.0f, 10.0f};
        crucible.cursor = c.cursor;
        crucible.scroll = c.scroll;
        clamp_list_cursor(crucible);
        EXPECT_EQ(crucible.cursor, c.want_cursor);
        EXPECT_EQ(crucible.scroll, c.want_scroll);
    }
}

TEST(CrucibleCursor, WithdrawRowsAreTheSmeltingItemThenTheQueueThenTheOutput)
{
    CruciblePanel crucible;
    crucible.state.current = DungeonSmeltingItem{make_item(1, ItemKind::Sword), 0.0f, 5.0f};
    crucible.state.queue = helmets(2, 10);
    crucible.state.output = helmets(1, 20);
    // One smelting row, two queued and one output give four rows. Index 2 is the second queued
    // helmet, id 11, and index 4 is past the end.
    EXPECT_EQ(crucible_withdraw_count(crucible), 4u);
    EXPECT_EQ(crucible_withdraw_entry(crucible, 0)->row, CrucibleRow::Smelting);
    EXPECT_EQ(crucible_withdraw_entry(crucible, 2)->item->id, 11u);
    EXPECT_EQ(crucible_withdraw_entry(crucible, 3)->row, CrucibleRow::Output);
    EXPECT_FALSE(crucible_withdraw_entry(crucible, 4));
}


TEST(VaultPicker, StepsAreCappedAtTheMaximumAndNeverBelowOne)
{
    struct Case {
        u32 quantity, maximum;
        Button button;
        u32 want;
    };
    // Up and Down step by 5, and Right and Left by 1, clamped to [1, maximum]. So 3 stepped down
    // stays at 1 rather than wrapping, and u32 max - 2 stepped up stops at u32 max.
    const Case cases[] = {
        {3, 100, Button::Down, 1},   {98, 100, Button::Up, 100}, {95, 100, Button::Up, 100},
        {1, 3, Button::Up, 3},       {10, 100, Button::Up, 15},  {10, 100, Button::Down, 5},
        {100, 100, Button::Right, 100}, {7, 100, Button::Right, 8}, {1, 100, Button::Left, 1},
        {6, 100, Button::Left, 5},   {6, 6, Button::Down, 1},    {1, std::numeric_limits<u32>::max(), Button::Up, 6},
        {std::numeric_limits<u32>::max() - 2, std::numeric_limits<u32>::max(), Button::Up,
         std::numeric_limits<u32>::max()},
    };
    for (const Case& c : cases) {
        VaultPanel vault;
        vault.picker = VaultPicker{1, VaultSide::Deposit, c.maximum, c.quantity};
        // A step changes only the quantity: nothing is sent and the picker stays open.
        EXPECT_EQ(vault_press(vault, c.button).kind, VaultPress::Kind::None);
        ASSERT_TRUE(vault.picker);
        EXPECT_EQ(vault.picker->quantity, c.want) << c.quantity << " " << c.maximum;
    }
}

TEST(VaultPicker, AConfirmsTheChosenQuantityXTheMaximumBCancels)
{
    struct Case {
        VaultSide side;
        Button button;
        VaultPress::Kind kind;
        u32 amount;
    };
    // A confirms the chosen 7, X the maximum 40, and B cancels with nothing to send.
    const Case cases[] = {
        {VaultSide::Deposit, Button::A, VaultPress::Kind::Deposit, 7},
        {VaultSide::Deposit, Button::X, VaultPress::Kind::Deposit, 40},
        {VaultSide::Withdraw, Button::A, VaultPress::Kind::Withdraw, 7},
        {VaultSide::Withdraw, Button::X, VaultPress::Kind::Withdraw, 40},
        {VaultSide::Withdraw, Button::B, VaultPress::Kind::None, 0},
    };
    for (const Case& c : cases) {
        VaultPanel vault;
        vault.picker = VaultPicker{77, c.side, 40, 7};
        const VaultPress press = vault_press(vault, c.button);
        EXPECT_EQ(press.kind, c.kind);
        EXPECT_EQ(press.amount, c.amount);
        EXPECT_EQ(press.from_picker, c.kind != VaultPress::Kind::None);
        if (c.kind != VaultPress::Kind::None) {
            EXPECT_EQ(press.item_id, 77u);
        }
        // Every one of these buttons closes the picker, whether or not it sends.
        EXPECT_FALSE(vault.picker);
    }
}

TEST(VaultPicker, YOpensOnlyOnAStackOfTwoOrMore)
{
    struct Case {
        Item item;
        bool opens;
    };
    // Only stackable kinds with an amount of 2 or more open the picker. Helmets, sigils and
    // keepsakes stay closed even at an amount of 5, and an ingot stack of 1 does not open it.
    const Case cases[] = {
        {test::named_stack(1, ItemKind::CruxIngot, 2), true},   {test::named_stack(2, ItemKind::CruxIngot, 1), false},
        {test::named_stack(3, ItemKind::Flower, 9), true},      {test::named_stack(4, ItemKind::AetherCore, 3), true},
        {test::named_stack(5, ItemKind::Helmet, 5), false},     {test::named_stack(6, ItemKind::Sigil, 5), false},
        {test::named_stack(7, ItemKind::Keepsake, 5), false},   {test::named_stack(8, ItemKind::VoidStone, 2), true},
    };
    for (const Case& c : cases) {
        VaultPanel vault;
        vault.bag = {c.item};
        vault_press(vault, Button::Y);
        EXPECT_EQ(vault.picker.has_value(), c.opens) << c.item.id;
        if (c.opens) {
            // The picker opens on the deposit side at quantity 1, with the stack's whole amount as
            // its maximum.
            EXPECT_EQ(*vault.picker, (VaultPicker{c.item.id, VaultSide::Deposit, c.item.amount, 1}));
        }
    }
}

TEST(VaultPresses, SecondVaultSwitchesOnlyFromTierTwo)
{
    for (u8 tier : {0, 1, 2, 3}) {
        for (Button button : {Button::L2, Button::R2}) {
            VaultPanel vault = withdraw_panel(helmets(12), tier);
            vault.cursor = 7;
            vault.scroll = 1;
            EXPECT_EQ(vault_press(vault, button).kind, VaultPress::Kind::None);
            // Only from tier 2 do L2 and R2 switch to vault 2, resetting cursor and scroll. Below
            // that both keep their values.
            const bool switches = tier >= 2;
            EXPECT_EQ(vault.vault_number, switches ? 2 : 1) << int(tier);
            EXPECT_EQ(vault.cursor, switches ? 0u : 7u) << int(tier);
            EXPECT_EQ(vault.scroll, switches ? 0u : 1u) << int(tier);
        }
    }
    VaultPanel back = withdraw_panel({}, 3);
    back.vault_number = 2;
    // From vault 2 the same buttons switch back to vault 1.
    vault_press(back, Button::R2);
    EXPECT_EQ(back.vault_number, 1);
}

TEST(VaultPresses, CursorMovesStayWithinTheShownList)
{
    struct Case {
        u32 items, cursor;
        Button button;
        u32 want;
    };
    // In a twelve-item grid five wide, Up and Down move by 5 only when that slot exists: 5 goes up
    // to 0, 6 down to 11, 4 and 7 stay. Left and Right stop at the ends.
    const Case cases[] = {
        {12, 4, Button::Up, 4},   {12, 5, Button::Up, 0},    {12, 6, Button::Down, 11}, {12, 7, Button::Down, 7},
        {12, 0, Button::Left, 0}, {12, 11, Button::Right, 11}, {12, 3, Button::Right, 4}, {0, 0, Button::Down, 0},
    };
    for (const Case& c : cases) {
        VaultPanel vault = withdraw_panel(helmets(c.items));
        vault.cursor = c.cursor;
        vault_press(vault, c.button);
        EXPECT_EQ(vault.cursor, c.want) << c.cursor;
    }
}

TEST(VaultPresses, SidesAStackAndClosing)
{
    VaultPanel vault;
    vault.bag = {test::named_stack(5, ItemKind::CruxIngot, 300)};
    vault.cursor = 0;
    const VaultPress deposit = vault_press(vault, Button::A);
    EXPECT_EQ(deposit.kind, VaultPress::Kind::Deposit);
    // Without a picker, A deposits the whole stack of 300 and marks it as not from the picker.
    EXPECT_EQ(std::tie(deposit.item_id, deposit.amount, deposit.from_picker), std::make_tuple(u64{5}, u32{300}, false));
    // Switching to withdraw asks for a vault refresh. Switching back to deposit with R1 asks for
    // nothing.
    EXPECT_EQ(vault_press(vault, Button::L1).kind, VaultPress::Kind::RefreshVault);
    EXPECT_EQ(vault.side, VaultSide::Withdraw);
    EXPECT_EQ(vault_press(vault, Button::A).kind, VaultPress::Kind::None); // an empty vault
    EXPECT_EQ(vault_press(vault, Button::R1).kind, VaultPress::Kind::None);
    EXPECT_EQ(vault.side, VaultSide::Deposit);
    EXPECT_EQ(vault_press(vault, Button::B).kind, VaultPress::Kind::Close);
}

TEST(CrucibleYield, FragmentsAndAetherAfterTheTaxRoundedUp)
{
    Item helmet = make_item(1, ItemKind::Helmet, Rarity::Epic);
    helmet.crux_fragment_value = 10;
    helmet.augment_slots = 2;
    Item odd = make_item(2, ItemKind::Boots, Rarity::Rare);
    odd.crux_fragment_value = 7;
    odd.augment_slots = 1;
    struct Case {
        Item item;
        CrucibleYield want;
    };
    // Items are checked by kind and rarity, with ingots yielding nothing. The two u32-maximum
    // stacks check results that still fit in u32 without wrapping.
    const Case cases[] = {
        {test::named_stack(3, ItemKind::CruxFragment, 25), {1, 3, 0}},
        {helmet, {2, 0, 15}},
        {odd, {1, 1, 3}},
        {make_item(4, ItemKind::Sigil, Rarity::Legendary), {0, 3, 18}},
        {make_item(5, ItemKind::Tome, Rarity::Common), {0, 1, 1}},
        {test::named_stack(6, ItemKind::VoidStone, 3), {0, 0, 90}},
        {test::named_stack(7, ItemKind::CruxIngot, 50), {0, 0, 0}},
        {make_item(8, ItemKind::Keepsake, Rarity::Contraband), {0, 1, 0}},
        {test::named_stack(9, ItemKind::CruxFragment, std::numeric_limits<u32>::max()), {214748364, 8, 0}},
        {test::named_stack(10, ItemKind::VoidStone, std::numeric_limits<u32>::max()), {0, 0, 2147483648u}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crucible_yield(c.item), c.want) << c.item.id;
}

TEST(ItemDetails, NamesBreakAtTheLastBlankWithinTheColumn)
{
    // The blank at position 15 is the last one within 22 columns, so the name splits there and the
    // blank is dropped.
    const ItemNameLines a = break_item_name("Abcdefghijklmno Pqrstuvwxyz12345", 22);
    EXPECT_EQ(a.first, "Abcdefghijklmno");
    EXPECT_EQ(a.second, "Pqrstuvwxyz12345");
    const std::string unbroken(30, 'x');
    // With no blank, the name is cut hard at 22, leaving 8 for the second line.
    const ItemNameLines b = break_item_name(unbroken, 22);
    EXPECT_EQ(b.first, std::string(22, 'x'));
    EXPECT_EQ(b.second, std::string(8, 'x'));
    const ItemNameLines c = break_item_name("Short name", 22);
    EXPECT_EQ(c.first, "Short name");
    EXPECT_TRUE(c.second.empty());
    // Tab, form feed, carriage return, newline and spaces after the break are all skipped before
    // the second line starts.
    const ItemNameLines d = break_item_name("Abcdefghijklmnopqrstu \t\f\r\n   tail", 22);
    EXPECT_EQ(d.second, "tail");
    const std::string long_tail = std::string(21, 'a') + " " + std::string(40, 'b');
    // The second line is itself cut to the column width.
    EXPECT_EQ(break_item_name(long_tail, 20).second.size(), 20u);
}

TEST(ItemDetails, ClassLinesByKindAndSet)
{
    Item ironclad = make_item(1, ItemKind::Helmet);
    ironclad.set_name = GearSet::Ironclad;
    Item sigil = make_item(2, ItemKind::Sigil);
    sigil.set_name = GearSet::Voidsilk;
    Item contraband = make_item(3, ItemKind::Sword, Rarity::Contraband);
    struct Case {
        Item item;
        std::optional<CharacterClass> want;
    };
    // A class line comes from the kind (a bow) or from the set (Ironclad, or Voidsilk on a sigil).
    // A contraband item gets none, and neither do plain gear or food.
    const Case cases[] = {
        {make_item(4, ItemKind::Shield), std::nullopt},
        {make_item(5, ItemKind::Bow), CharacterClass::Ranger},
        {ironclad, CharacterClass::Warrior},
        {sigil, CharacterClass::Arcanist},
        {contraband, std::nullopt},
        {make_item(6, ItemKind::Helmet), std::nullopt},
        {test::named_stack(7, ItemKind::Food, 1), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(class_usage_label(c.item), c.want) << c.item.id;

    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_item_details(framebuffer, ironclad, CharacterClass::Warrior, DetailLayout::Vault);
    auto line = recorder.text("Warrior Only");
    ASSERT_TRUE(line);
    // The class line sits at (370, 118), so "no affixes" moves down one 15-pixel row to 133.
    // Without a class line it stays at 118.
    EXPECT_EQ(std::tie(line->x, line->y, line->colour), std::make_tuple(370, 118, 0xFF78C850u));
    EXPECT_TRUE(recorder.text("no affixes"));
    EXPECT_EQ(recorder.text("no affixes")->y, 133);
    recorder.clear();
    draw_item_details(framebuffer, ironclad, CharacterClass::Ranger, DetailLayout::Vault);
    // The same line takes a different colour when the viewer's class does not match.
    EXPECT_EQ(recorder.text("Warrior Only")->colour, 0xFFC85050u);
    recorder.clear();
    draw_item_details(framebuffer, make_item(4, ItemKind::Shield), CharacterClass::Warrior, DetailLayout::Vault);
    EXPECT_EQ(recorder.text("no affixes")->y, 118);
}

TEST(ItemDetails, VaultAffixRowsCarryTheirSocketBonuses)
{
    Item sword = make_item(1, ItemKind::Sword, Rarity::Rare, 1, "Blade");
    sword.affixes = {{AffixStat::AttackFlat, 12}, {AffixStat::Agility, -3}};
    sword.augment_slots = 2;
    sword.sigils = {SigilEntry{AffixStat::AttackFlat, 4, Rarity::Rare}, SigilEntry{AffixStat::AttackFlat, 2, Rarity::Rare}};
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_item_details(framebuffer, sword, CharacterClass::Warrior, DetailLayout::Vault);
    const auto physical = recorder.text("Physical");
    ASSERT_TRUE(physical);
    // With the class line taking 118, the "Physical" header is at 133 and the first affix row one
    // row lower at 148.
    EXPECT_EQ(physical->y, 133);
    const auto row = recorder.text("ATK +12");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->y, 148);
    const auto bonus = recorder.text("+4");
    ASSERT_TRUE(bonus);
    // Both sigils boost AttackFlat, so both bonuses follow the ATK row. The first starts at 370 +
    // 91 + 3 = 464, and the second 26 + 2 = 28 pixels further on.
    EXPECT_EQ(std::tie(bonus->x, bonus->colour), std::make_tuple(370 + 13 * 7 + 3, 0xFFDC6E00u));
    EXPECT_EQ(recorder.text("+2")->x, 370 + 13 * 7 + 3 + 26 + 2);
    // A negative affix is written with its minus sign.
    EXPECT_TRUE(recorder.text("AGI -3"));
}

// Layouts.

std::size_t outlines_of(const DrawRecorder& recorder, Colour colour)
{
    // Counts the top edges of slot outlines: one-pixel-high, 64-wide fills of the given colour on
    // rows starting at y 24 and spaced 70 apart.
    std::size_t count = 0;
    for (const auto& call : recorder.of_kind(Kind::Fill))
        if (call.colour == colour && call.w == 64 && call.h == 1 && (call.y - 24) % 70 == 0)
            ++count;
    return count;
}

TEST(VaultLayout, ThreeItemsOfFifteenShowTwelveEmptySlots)
{
    VaultPanel vault = withdraw_panel(helmets(3));
    vault.cursor = 0;
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_vault_panel(framebuffer, vault);
    // Tier 0 has 15 slots, so three items with icons leave 12 slots drawn as empty outlines.
    EXPECT_EQ(recorder.of_kind(Kind::GearIcon).size(), 3u);
    EXPECT_EQ(outlines_of(recorder, 0xFF41302Au), 12u);
    const auto count = recorder.text("3/15");
    ASSERT_TRUE(count);
    EXPECT_EQ(std::tie(count->x, count->y, count->colour), std::make_tuple(8, 444, 0xFF4B5A3Cu));
    EXPECT_TRUE(recorder.text("VAULT"));
    // With an item under the cursor, the help line includes A: WITHDRAW.
    EXPECT_TRUE(recorder.text("A: WITHDRAW  L1/R1: SWITCH TAB  B: CLOSE"));
}

TEST(VaultLayout, AFullVaultCountsInRedAndTheCursorOnAnEmptySlotIsLighter)
{
    VaultPanel full = withdraw_panel(helmets(30), 1);
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_vault_panel(framebuffer, full);
    // Tier 1's capacity is 30, so 30/30 is drawn in the full colour.
    EXPECT_EQ(recorder.text("30/30")->colour, 0xFF5050DCu);

    VaultPanel sparse = withdraw_panel(helmets(2));
    sparse.cursor = 4; // past the list: the screen draws it as it is given
    recorder.clear();
    draw_vault_panel(framebuffer, sparse);
    // Slot 4 of the first row starts at x 8 + 70 * 4 = 288, and its outline is drawn in a
    // different colour under the cursor.
    EXPECT_TRUE(recorder.has_fill(8 + 70 * 4, 24, 64, 1, 0xFF6E554Bu));
    EXPECT_TRUE(recorder.text("-- EMPTY --"));
    // On an empty slot, the help line leaves out the A action.
    EXPECT_TRUE(recorder.text("L1/R1: SWITCH TAB  B: CLOSE"));
}

TEST(VaultLayout, AStackOfFifteenHundredShowsNineHundredNinetyNine)
{
    VaultPanel vault;
    vault.bag = {test::named_stack(1, ItemKind::CruxFragment, 1500), test::named_stack(2, ItemKind::Food, 1)};
    vault.bag_capacity = 20;
    vault.tier = 2;
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_vault_panel(framebuffer, vault);
    const auto number = recorder.text("999");
    ASSERT_TRUE(number);
    // A stack of 1500 shows at most 999. An amount of 1 draws no number at all, as the missing "1"
    // shows.
    EXPECT_EQ(std::tie(number->x, number->y, number->style), std::make_tuple(10, 79, TextStyle::PixelSmall));
    EXPECT_FALSE(recorder.text("1"));
    // The deposit side at tier 2 lists Y for the picker and L2/R2 for the second vault.
    EXPECT_TRUE(recorder.text("A: DEPOSIT ALL  Y: AMT  L1/R1: TAB  L2/R2: VAULT  B: CLOSE"));
    EXPECT_TRUE(recorder.text("VAULT 1"));
    // The count is of bag entries, 2, not of their amounts.
    EXPECT_TRUE(recorder.text("2/20"));
}

TEST(VaultLayout, ThePickerStaysHiddenWhileItsItemIsGone)
{
    VaultPanel vault;
    vault.bag = {test::named_stack(1, ItemKind::CruxIngot, 40)};
    vault.bag_capacity = 10;
    vault.picker = VaultPicker{1, VaultSide::Deposit, 40, 12};
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_vault_panel(framebuffer, vault);
    EXPECT_TRUE(recorder.text("< 12 >"));
    EXPECT_TRUE(recorder.text("How many to deposit?"));
    // Pointing the picker at an id not in the bag hides its box, and nothing is dimmed either.
    vault.picker->item_id = 2;
    recorder.clear();
    draw_vault_panel(framebuffer, vault);
    EXPECT_FALSE(recorder.text("< 12 >"));
    EXPECT_TRUE(recorder.of_kind(Kind::Dim).empty());
}

TEST(VaultLayout, TheUpgradeBoxByTier)
{
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_vault_upgrade_offer(framebuffer, {1, std::nullopt});
    EXPECT_TRUE(recorder.text("Unlock Vault 2"));
    // The slot count line is drawn at 135 + 56 = 191.
    EXPECT_EQ(recorder.text("15 slots")->y, 135 + 56);
    EXPECT_TRUE(recorder.text("Cost: 100 Crux Ingots"));
    recorder.clear();
    draw_vault_upgrade_offer(framebuffer, {3, std::string("ignored")});
    EXPECT_TRUE(recorder.text("VAULT FULLY UPGRADED"));
    EXPECT_FALSE(recorder.text("Cost: 100 Crux Ingots"));
    // At tier 3 neither the cost nor the confirm line is drawn.
    EXPECT_FALSE(recorder.text("A: CONFIRM    B: CANCEL"));
    recorder.clear();
    draw_vault_upgrade_offer(framebuffer, {0, std::string(50, 'r')});
    // A 50-character status is drawn as a single 40-character text.
    EXPECT_TRUE(recorder.text(std::string(40, 'r')));
}

TEST(CrucibleLayout, SlotsLeftAndQueueFull)
{
    CruciblePanel crucible;
    crucible.state.queue = helmets(14, 10);
    crucible.state.current = DungeonSmeltingItem{make_item(1, ItemKind::Sword), 0.0f, 5.0f};
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_crucible_panel(framebuffer, crucible);
    // Fourteen queued plus the smelting sword make 15, so the header reads QUEUE FULL at (243, 2).
    const auto full = recorder.text("QUEUE FULL");
    ASSERT_TRUE(full);
    EXPECT_EQ(std::tie(full->x, full->y), std::make_tuple(243, 2));
    // The bag is empty and the crucible inactive, giving the empty-list text and OFF.
    EXPECT_TRUE(recorder.text("NO SMELTABLE ITEMS"));
    EXPECT_TRUE(recorder.text("OFF"));

    crucible.state.current.reset();
    recorder.clear();
    draw_crucible_panel(framebuffer, crucible);
    // Without the smelting item 14 are held, leaving 1 slot, with its number at 243 and the label
    // at 255.
    EXPECT_EQ(recorder.text("1")->x, 243);
    EXPECT_EQ(recorder.text("SLOTS LEFT")->x, 255);
}

TEST(CrucibleLayout, WithdrawTagsAndTheProgressBar)
{
    CruciblePanel crucible;
    crucible.side = VaultSide::Withdraw;
    crucible.state.active = true;
    crucible.state.current = DungeonSmeltingItem{make_item(1, ItemKind::Sword, Rarity::Rare, 1, "Blade"), 30.0f, 125.0f};
    crucible.state.queue = helmets(1, 10);
    crucible.state.output = {test::named_stack(20, ItemKind::CruxFragment, 0), test::named_stack(21, ItemKind::CruxFragment, 1234)};
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_crucible_panel(framebuffer, crucible);
    EXPECT_TRUE(recorder.text("QUEUED"));
    EXPECT_TRUE(recorder.text("x1 DONE"));
    // An output amount of 0 is drawn as x1 and 1234 as x999.
    EXPECT_TRUE(recorder.text("x999 DONE"));
    EXPECT_TRUE(recorder.text("x1")); // the smelting row's amount while it runs
    EXPECT_TRUE(recorder.has_fill(4, 22 + 28, 376, 3, 0xFF231916u));
    // The bar is 376 wide, and 30 of 125 seconds gives 376 * 30 / 125 = 90.24, drawn 90 wide.
    EXPECT_TRUE(recorder.has_fill(4, 22 + 28, 90, 3, 0xFFDCAA00u));
    // 125 - 30 = 95 seconds left, written 1m35s.
    EXPECT_TRUE(recorder.text("1m35s"));
    EXPECT_TRUE(recorder.text("ON"));
    EXPECT_TRUE(recorder.text("ITEM / PROGRESS"));

    crucible.state.active = false;
    recorder.clear();
    draw_crucible_panel(framebuffer, crucible);
    EXPECT_TRUE(recorder.text("PAUSE"));
    EXPECT_TRUE(recorder.text("PAUSED"));
    // Paused, the same 90-wide fill is drawn in another colour and both pause labels appear.
    EXPECT_TRUE(recorder.has_fill(4, 22 + 28, 90, 3, 0xFF3A2D2Du));
}

TEST(CrucibleLayout, TimeLeftTexts)
{
    struct Case {
        f32 elapsed, total;
        const char* text;
    };
    // Time left is total minus elapsed, in whole seconds rounded down (59.9 shows 59s). Negative
    // time shows 0s, minutes are not carried into hours (3605 is 60m05s), and NaN gives 0s.
    const Case cases[] = {{0.0f, 59.9f, "59s"}, {0.0f, 60.0f, "1m00s"}, {10.0f, 5.0f, "0s"},
                          {0.0f, 3605.0f, "60m05s"}, {0.0f, std::numeric_limits<f32>::quiet_NaN(), "0s"}};
    for (const Case& c : cases)
        EXPECT_EQ(crucible_time_left(c.elapsed, c.total), c.text);
}

TEST(CrucibleLayout, ALongListHasAScrollBar)
{
    CruciblePanel crucible;
    crucible.bag = helmets(24);
    crucible.scroll = 6;
    crucible.cursor = 8;
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_crucible_panel(framebuffer, crucible);
    // The scroll track is drawn one pixel wide at x 384 over the list's 408 pixels.
    EXPECT_TRUE(recorder.has_fill(384, 22, 1, 408, 0xFF2A201Cu));
    // 24 items with 12 visible give a thumb of 12 * 408 / 24 = 204 pixels, starting 6 * 408 / 24 =
    // 102 below the track's top for scroll 6.
    EXPECT_TRUE(recorder.has_fill(384, 22 + 6 * 408 / 24, 1, 4896 / 24, 0xFF735F50u));
    EXPECT_EQ(recorder.of_kind(Kind::Text).size() > 0, true);
}

// Golden pictures.

u64 golden_hash(const Framebuffer& framebuffer, const std::string& name)
{
    // Saves the picture under the given name and returns a hash of the back buffer. Any pixel
    // change changes the hash each golden test expects.
    test::save_screen(framebuffer, name);
    return test::picture_hash(framebuffer.back);
}

std::vector<Item> golden_items()
{
    std::vector<Item> items;
    Item sword = make_item(1, ItemKind::Sword, Rarity::Epic, 1, "Ember-forged Longsword of Ash");
    sword.affixes = {{AffixStat::AttackFlat, 12}, {AffixStat::Agility, 3}};
    sword.augment_slots = 3;
    sword.sigils = {SigilEntry{AffixStat::AttackFlat, 6, Rarity::Epic}, std::nullopt};
    sword.crux_fragment_value = 12;
    items.push_back(sword);
    items.push_back(test::named_stack(2, ItemKind::CruxIngot, 420));
    items.push_back(test::named_stack(3, ItemKind::HealthPotion, 3));
    Item helm = make_item(4, ItemKind::Helmet, Rarity::Rare, 1, "Ironclad Visor");
    helm.set_name = GearSet::Ironclad;
    helm.affixes = {{AffixStat::PhysDefense, 8}};
    items.push_back(helm);
    items.push_back(make_item(5, ItemKind::Sigil, Rarity::Legendary, 1, "Soul Seal"));
    items.push_back(test::named_stack(6, ItemKind::CruxFragment, 1500));
    items.push_back(make_item(7, ItemKind::Backpack, Rarity::Uncommon, 1, "Traveller's Pack"));
    Item flower = test::named_stack(8, ItemKind::Flower, 12);
    flower.icon_col = 3;
    items.push_back(flower);
    items.push_back(make_item(9, ItemKind::Boots, Rarity::Contraband, 1, "Smuggler Boots"));
    return items;
}

TEST(VaultGolden, DepositSideWithASwordUnderTheCursor)
{
    VaultPanel vault;
    vault.bag = golden_items();
    // Nine items in a capacity of 15, at tier 2, with the VAULT FULL notice still showing.
    vault.bag_capacity = 15;
    vault.tier = 2;
    vault.notice = TownNotice{"VAULT FULL", 2.0f};
    Framebuffer framebuffer;
    draw_vault_panel(framebuffer, vault);
    EXPECT_EQ(golden_hash(framebuffer, "vault_deposit.png"), 17506211914358449400ull);
}

TEST(VaultGolden, WithdrawSideWithThePicker)
{
    VaultPanel vault = withdraw_panel(golden_items(), 0);
    // Twenty-two gloves after the golden items, with rarities cycling through i % 6.
    for (u32 i = 0; i < 22; ++i)
        vault.vault1.push_back(make_item(100 + i, ItemKind::Gloves, static_cast<Rarity>(i % 6), 1, "Gloves"));
    vault.cursor = 5;
    vault.scroll = 1;
    vault.tier = 3;
    // The picker is on stack 6, the 1500 fragments, at quantity 35, and the vault list is scrolled
    // down one row.
    vault.picker = VaultPicker{6, VaultSide::Withdraw, 1500, 35};
    Framebuffer framebuffer;
    draw_vault_panel(framebuffer, vault);
    EXPECT_EQ(golden_hash(framebuffer, "vault_withdraw_picker.png"), 7471845220796564384ull);
}

TEST(VaultGolden, UpgradeOfferOverTheTown)
{
    Framebuffer framebuffer;
    // The back buffer is filled with 0x40 first, so the offer is drawn over a non-empty backdrop.
    std::fill(framebuffer.back.begin(), framebuffer.back.end(), u8{0x40});
    draw_vault_upgrade_offer(framebuffer, {1, std::string("Not enough Crux Ingots")});
    EXPECT_EQ(golden_hash(framebuffer, "vault_upgrade_offer.png"), 17174789384925170793ull);
}

TEST(CrucibleGolden, DepositSide)
{
    CruciblePanel crucible;
    // The golden items are filtered through smeltable_items before being listed, and the Ranger
    // class decides how the class lines are coloured.
    crucible.bag = smeltable_items(golden_items());
    crucible.cursor = 0;
    crucible.state.queue = helmets(3, 50);
    crucible.state.active = true;
    crucible.player_class = CharacterClass::Ranger;
    crucible.notice = TownNotice{"QUEUE FULL (15 MAX)", 2.0f};
    Framebuffer framebuffer;
    draw_crucible_panel(framebuffer, crucible);
    EXPECT_EQ(golden_hash(framebuffer, "crucible_deposit.png"), 2785818289176615987ull);
}

TEST(CrucibleGolden, WithdrawSideWithTheSmeltingItemUnderTheCursor)
{
    CruciblePanel crucible;
    crucible.side = VaultSide::Withdraw;
    crucible.state.active = true;
    std::vector<Item> items = golden_items();
    // The sword is 42.5 of 125 seconds into smelting, with the helm and sigil queued behind it,
    // and an ingot stack in the output next to fragments.
    crucible.state.current = DungeonSmeltingItem{items[0], 42.5f, 125.0f};
    crucible.state.queue = {items[3], items[4]};
    crucible.state.output = {test::named_stack(30, ItemKind::CruxFragment, 7), test::named_stack(31, ItemKind::CruxIngot, 2)};
    Framebuffer framebuffer;
    draw_crucible_panel(framebuffer, crucible);
    EXPECT_EQ(golden_hash(framebuffer, "crucible_withdraw.png"), 8459624330052912944ull);
}

} // namespace
} // namespace morva
