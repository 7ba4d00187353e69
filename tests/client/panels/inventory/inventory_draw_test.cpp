// The inventory screen's layout by its drawing calls, and golden pictures of each tab and of the overlay.
#include "client/panels/inventory/inventory_draw.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

using Kind = PanelDrawCall::Kind;
using test::DrawRecorder;
using test::helmets;
using test::make_item;
using test::screen_with;

// Drives draw_inventory_screen with fixture states and checks the recorded drawing calls (fills,
// texts, icons, dims) for the bag grid, the detail pane, the loadout tab and the inspect overlay.
// It then compares picture hashes for four fixed screens. The draw helper clears the recorder
// before each draw, so a test that draws twice reads only the second frame. pane_lines narrows a
// frame to the detail pane's text as (text, y) pairs, and has_line looks one of them up. The
// golden tests build their state from golden_state, draw into a fresh framebuffer, save it as a
// picture and compare a hash of its back buffer.
std::vector<test::RecordedDraw> draw(const InventoryState& state, DrawRecorder& recorder)
{
    Framebuffer framebuffer;
    recorder.clear();
    draw_inventory_screen(state, framebuffer);
    return recorder.calls();
}

// The grid tests expect one gear icon per bag item, so 12 items in a bag of 10 still give 12
// icons.
std::size_t count_gear_icons(const DrawRecorder& recorder) { return recorder.of_kind(Kind::GearIcon).size(); }

TEST(InventoryTabLayout, SevenItemsOfTenShowSevenItemCellsAndThreeFreeOutlines)
{
    DrawRecorder recorder;
    draw(screen_with(helmets(7), 10), recorder);
    EXPECT_EQ(count_gear_icons(recorder), 7u);
    // Cells go five to a row at x = 8 + 70 × column, with row 1 at y 94 and row 2 at y 164. Seven
    // items fill cells 0–6, so the free cells 7, 8 and 9 are row 1, columns 2–4, whose outlines
    // start at x 148, 218 and 288. Cell 10 (row 2, column 0) lies past the capacity of 10 and gets
    // no outline.
    for (i32 column : {2, 3, 4})
        EXPECT_TRUE(recorder.has_fill(8 + 70 * column, 94, 64, 1, 0xFF41302Au)) << column;
    EXPECT_FALSE(recorder.has_fill(8, 164, 64, 1, 0xFF41302Au));
    // The count is drawn twice, once at the top at (324, 4) and once at the bottom left at (8,
    // 444), in different colours.
    const auto counts = recorder.texts("7/10");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(std::tie(counts[0].x, counts[0].y, counts[0].colour), std::make_tuple(324, 4, 0xFFA0968Cu));
    EXPECT_EQ(std::tie(counts[1].x, counts[1].y, counts[1].colour), std::make_tuple(8, 444, 0xFF4B5A3Cu));
    EXPECT_FALSE(recorder.text("SCROLL DOWN"));
}

TEST(InventoryTabLayout, AnOverfullBagCountsInRedAndSaysScrollDown)
{
    DrawRecorder recorder;
    draw(screen_with(helmets(12), 10), recorder);
    EXPECT_EQ(count_gear_icons(recorder), 12u);
    const auto count = recorder.texts("12/10");
    ASSERT_EQ(count.size(), 2u);
    // The five-character "12/10" starts at x 315, 9 pixels left of where the four-character "7/10"
    // starts. Both copies change colour when the bag holds more than its capacity.
    EXPECT_EQ(std::tie(count[0].x, count[0].colour), std::make_tuple(315, 0xFFEB4646u));
    EXPECT_EQ(count[1].colour, 0xFF5050DCu);
    const auto scroll = recorder.text("SCROLL DOWN");
    ASSERT_TRUE(scroll);
    // The notice shares the top count's x of 315, one small line lower at y 14.
    EXPECT_EQ(std::tie(scroll->x, scroll->y, scroll->style), std::make_tuple(315, 14, TextStyle::PixelSmall));
}

TEST(InventoryTabLayout, StackAmountsAreCappedAtNineHundredNinetyNine)
{
    DrawRecorder recorder;
    // The first stack holds 1500 and the second holds 1.
    draw(screen_with({make_item(1, ItemKind::CruxFragment, Rarity::Common, 1500),
                      make_item(2, ItemKind::CruxFragment, Rarity::Common, 1)},
                     10),
         recorder);
    // 1500 shows as "999" at (10, 79) in the first cell. The stack of 1 gets no number, so no "1"
    // text appears at all.
    const auto number = recorder.text("999");
    ASSERT_TRUE(number);
    EXPECT_EQ(std::tie(number->x, number->y), std::make_tuple(10, 79));
    EXPECT_FALSE(recorder.text("1"));
}

TEST(InventoryTabLayout, ScrollMarksShowWhereMoreRowsAre)
{
    DrawRecorder recorder;
    // Capacity 0 makes the cell count equal the bag length, 31, which is seven rows of five. Six
    // rows are visible at once.
    InventoryState state = screen_with(helmets(31), 0);
    draw(state, recorder);
    // At scroll 0 row 6 is hidden, so only the lower mark at y 442 is drawn.
    EXPECT_TRUE(recorder.has_fill(354, 442, 9, 1, 0xFFBEA08Cu));
    EXPECT_FALSE(recorder.has_fill(354, 20, 9, 1, 0xFFBEA08Cu));
    // Scrolling by one hides row 0 and reveals the last row, so the marks swap: the upper mark at
    // y 20 appears and the lower one goes.
    state.grid_scroll = 1;
    draw(state, recorder);
    EXPECT_FALSE(recorder.has_fill(354, 442, 9, 1, 0xFFBEA08Cu));
    EXPECT_TRUE(recorder.has_fill(354, 20, 9, 1, 0xFFBEA08Cu));
}

TEST(InventoryTabLayout, StatsSumAffixesAndSigilsAndShowNegativeTotalsAsZero)
{
    InventoryState state = screen_with({}, 10);
    Item helmet = make_item(1, ItemKind::Helmet);
    // The -30 attack affix is the only input that can pull a total below zero, and the row at y
    // 406 is expected to show that total as "+0".
    helmet.affixes = {{AffixStat::AttackFlat, -30}, {AffixStat::MaxHealth, 15}, {AffixStat::Agility, 5}};
    // The filled sigil's +4 defence is summed like an affix, and the empty sigil slot adds
    // nothing.
    helmet.sigils = {SigilEntry{AffixStat::PhysDefense, 4, Rarity::Rare}, std::nullopt};
    state.equipped[0] = helmet;
    DrawRecorder recorder;
    draw(state, recorder);
    // Each stat row is read as the last text drawn at its y (366, 386, 406 and 426), which are 20
    // pixels apart.
    EXPECT_EQ(recorder.texts_at_y(366).back().text, "135");
    EXPECT_EQ(recorder.texts_at_y(386).back().text, "110");
    EXPECT_EQ(recorder.texts_at_y(406).back().text, "+0");
    EXPECT_EQ(recorder.texts_at_y(426).back().text, "+4");
    EXPECT_EQ(recorder.texts_at_y(426).back().x, 632 - 26);
    EXPECT_TRUE(recorder.text("-- EMPTY --"));
}

// The detail pane's lines as (text, y) for the selected item.
std::vector<std::pair<std::string, i32>> pane_lines(const Item& item, u8 character_class = 0)
{
    InventoryState state = screen_with({item}, 10);
    state.character_class = character_class;
    DrawRecorder recorder;
    draw(state, recorder);
    std::vector<std::pair<std::string, i32>> lines;
    // The bounds x ≥ 370 and y < 300 drop the grid, which lies left of 370, and the stat rows,
    // which are at y 366 and below.
    for (const auto& call : recorder.of_kind(Kind::Text))
        if (call.x >= 370 && call.y < 300)
            lines.emplace_back(call.text, call.y);
    return lines;
}

bool has_line(const std::vector<std::pair<std::string, i32>>& lines, const std::string& text, i32 y)
{
    // Both the text and the y must match, so a line drawn at the wrong height fails the check.
    return std::find(lines.begin(), lines.end(), std::pair<std::string, i32>{text, y}) != lines.end();
}

TEST(DetailPane, SplitsLongNamesAtTheLastBlankWithinTwentyTwoCharacters)
{
    // In "Helm of the Longest Winter" the last blank within the first 22 characters is at index
    // 19, after "Longest". The cut falls there and "Winter" moves to the next line, 18 pixels
    // lower.
    const auto spaced = pane_lines(make_item(1, ItemKind::Helmet, Rarity::Rare, 1, "Helm of the Longest Winter"));
    EXPECT_TRUE(has_line(spaced, "Helm of the Longest", 18));
    EXPECT_TRUE(has_line(spaced, "Winter", 36));
    // With no blank at all, the 25-character name is cut hard after 22 characters, leaving "wxy".
    const auto solid = pane_lines(make_item(1, ItemKind::Helmet, Rarity::Rare, 1, "Abcdefghijklmnopqrstuvwxy"));
    EXPECT_TRUE(has_line(solid, "Abcdefghijklmnopqrstuv", 18));
    EXPECT_TRUE(has_line(solid, "wxy", 36));
}

TEST(DetailPane, APotionStartsItsLinesAt104AndItsTextAt162)
{
    // A potion has no class or damage line, so the affix line starts at 104 and the socket line
    // follows 18 pixels lower at 122.
    const auto lines = pane_lines(make_item(1, ItemKind::HealthPotion));
    EXPECT_TRUE(has_line(lines, "HEALTH POTION", 62));
    EXPECT_TRUE(has_line(lines, "COMMON", 82));
    EXPECT_TRUE(has_line(lines, "no affixes", 104));
    EXPECT_TRUE(has_line(lines, "no sockets", 122));
    EXPECT_TRUE(has_line(lines, "Quick use: restores 30 HP.", 162));
    EXPECT_TRUE(has_line(lines, "2s cooldown.", 172));
}

TEST(DetailPane, ClassAndDamageLinesEachTakeALineOnlyWhenDrawn)
{
    Item bow = make_item(1, ItemKind::Bow, Rarity::Rare);
    // For class 0 the bow shows the Ranger line, and each following line steps down 15 pixels:
    // class at 104, damage at 119, affixes at 134.
    const auto warrior = pane_lines(bow, 0);
    EXPECT_TRUE(has_line(warrior, "Ranger Only", 104));
    EXPECT_TRUE(has_line(warrior, "Physical", 119));
    EXPECT_TRUE(has_line(warrior, "no affixes", 134));

    // A contraband weapon gets no class line, so its damage line takes 104 and the affixes move up
    // to 119.
    Item contraband = make_item(1, ItemKind::Sword, Rarity::Contraband);
    contraband.damage_type = DamageType::Arcane;
    const auto lines = pane_lines(contraband, 0);
    EXPECT_TRUE(has_line(lines, "Arcane", 104));
    EXPECT_TRUE(has_line(lines, "no affixes", 119));

    // A contraband helmet has neither a class nor a damage line, and its set name adds nothing
    // above the affixes, which stay at 104.
    Item helmet = make_item(1, ItemKind::Helmet, Rarity::Contraband);
    helmet.set_name = GearSet::Ironclad;
    EXPECT_TRUE(has_line(pane_lines(helmet), "no affixes", 104));
}

TEST(DetailPane, TheClassLineIsGreenForTheCharactersOwnClass)
{
    // The same bow and the same text are drawn under two character classes; only the colour of
    // "Ranger Only" may differ.
    for (const auto& [character_class, colour] : {std::pair<u8, Colour>{0, 0xFFC85050u}, {1, 0xFF78C850u}}) {
        InventoryState state = screen_with({make_item(1, ItemKind::Bow)}, 10);
        state.character_class = character_class;
        DrawRecorder recorder;
        draw(state, recorder);
        ASSERT_TRUE(recorder.text("Ranger Only"));
        EXPECT_EQ(recorder.text("Ranger Only")->colour, colour);
    }
}

TEST(DetailPane, SigilValuesFollowTheirAffixAndUnmatchedSigilsGetTheirOwnLine)
{
    Item sword = make_item(1, ItemKind::Sword, Rarity::Epic);
    sword.affixes = {{AffixStat::AttackFlat, 10}};
    sword.augment_slots = 2;
    // One sigil matches the attack affix and the other matches no affix, so both ways of placing a
    // sigil are shown.
    sword.sigils = {SigilEntry{AffixStat::AttackFlat, 4, Rarity::Rare}, SigilEntry{AffixStat::PhysDefense, 3, Rarity::Rare}};
    sword.soul_bound = true;
    InventoryState state = screen_with({sword}, 10);
    DrawRecorder recorder;
    draw(state, recorder);
    const auto affix = recorder.text("ATK +10");
    ASSERT_TRUE(affix);
    // Two lines sit above the affixes here, as with the bow, so the first affix lands at 134.
    EXPECT_EQ(affix->y, 134);
    const auto sigil = recorder.text("+4");
    ASSERT_TRUE(sigil);
    // A matching sigil's value goes on its affix's line at x = 373 + 13 × 7 = 464, in a colour of
    // its own.
    EXPECT_EQ(std::tie(sigil->x, sigil->y, sigil->colour), std::make_tuple(373 + 13 * 7, 134, 0xFFDC6E00u));
    const auto own = recorder.text("DEF +3");
    ASSERT_TRUE(own);
    // The unmatched defence sigil takes the next line, 15 pixels lower at 149.
    EXPECT_EQ(std::tie(own->y, own->colour), std::make_tuple(149, 0xFF4682C8u));
    EXPECT_TRUE(recorder.text("SOCKETS:"));
    // Sockets follow at 170, and the soul-bound line is 16 pixels below them at 186.
    EXPECT_EQ(recorder.text("SOCKETS:")->y, 170);
    EXPECT_EQ(recorder.text("SOUL BOUND")->y, 186);
}

TEST(DetailPane, SoulBoundSitsNoHigherThan144)
{
    Item charm = make_item(1, ItemKind::Keepsake);
    charm.soul_bound = true;
    InventoryState state = screen_with({charm}, 10);
    DrawRecorder recorder;
    draw(state, recorder);
    ASSERT_TRUE(recorder.text("SOUL BOUND"));
    // The keepsake's pane has almost nothing above it, yet SOUL BOUND is drawn at 144, the highest
    // it may sit.
    EXPECT_EQ(recorder.text("SOUL BOUND")->y, 144);
}

TEST(LoadoutTabLayout, AnEmptySelectedWeaponSlotShowsASwordShapeAndItsName)
{
    InventoryState state = screen_with({}, 10);
    state.tab = InventoryTab::Loadout;
    // Cursor 5 is the slot that swords and bows go to (see the OpenInventory test). While it is
    // empty, it shows the sword's kind icon and name.
    state.loadout_cursor = 5;
    DrawRecorder recorder;
    draw(state, recorder);
    const auto name = recorder.text("SWORD");
    ASSERT_TRUE(name);
    EXPECT_EQ(std::tie(name->x, name->y, name->colour), std::make_tuple(287, 410, 0xFF3E322Du));
    bool sword_shape = false;
    for (const auto& icon : recorder.of_kind(Kind::KindIcon))
        sword_shape = sword_shape || (icon.x == 204 && icon.y == 160 && icon.item_kind == ItemKind::Sword);
    EXPECT_TRUE(sword_shape);
    // With the selected slot empty, the hint line offers only the tab switch and close.
    EXPECT_TRUE(recorder.text("L1/R1:TAB  B:CLOSE"));
    EXPECT_EQ(recorder.text("BACKPACK")->x, 560);
    // text() gives no result when a string appears more than once, so a repeated string is counted
    // with texts().
    EXPECT_EQ(recorder.text("EXPANSION"), std::nullopt); // drawn three times
    EXPECT_EQ(recorder.texts("EXPANSION").size(), 3u);
}

TEST(LoadoutTabLayout, QuickSlotCountsStopAtTheStackLimitAndNine)
{
    InventoryState state = screen_with({}, 10);
    state.tab = InventoryTab::Loadout;
    // Quick slot 1 holds 3 potions and quick slot 2 holds 12 food. Both read "x3", so the food's
    // 12 is cut down to 3.
    state.quick[1] = make_item(1, ItemKind::HealthPotion, Rarity::Common, 3);
    state.quick[2] = make_item(2, ItemKind::Food, Rarity::Common, 12);
    DrawRecorder recorder;
    draw(state, recorder);
    const auto counts = recorder.texts("x3");
    ASSERT_EQ(counts.size(), 2u);
    // Quick slots sit 104 pixels apart (tops at 272 and 376), and each count is drawn at x 57, 54
    // pixels below its slot's top.
    EXPECT_EQ(std::tie(counts[0].x, counts[0].y), std::make_tuple(57, 272 + 54));
    EXPECT_EQ(counts[1].y, 376 + 54);
    // Only quick slot 0 is empty, so "EMPTY" appears once.
    EXPECT_EQ(recorder.texts("EMPTY").size(), 1u);
}

TEST(LoadoutTabLayout, HintsFollowTheSlotAndNoUnequip)
{
    InventoryState state = screen_with({}, 10);
    state.tab = InventoryTab::Loadout;
    state.equipped[0] = make_item(1, ItemKind::Helmet, Rarity::Legendary, 1, "Crown");
    state.quick[0] = make_item(2, ItemKind::StaminaPotion);
    DrawRecorder recorder;
    draw(state, recorder);
    EXPECT_TRUE(recorder.text("L1/R1:TAB  A:UNEQUIP  Y:INSPECT  B:CLOSE"));
    const auto caption = recorder.text("Crown");
    ASSERT_TRUE(caption);
    // The caption is centred on a 640-wide screen: a 60-pixel-wide "Crown" starts at (640 - 60) /
    // 2 = 290.
    EXPECT_EQ(std::tie(caption->x, caption->y), std::make_tuple((640 - 60) / 2, 404));
    EXPECT_EQ(recorder.text("LEGENDARY")->colour, 0xFF7F5A0Au);
    // no_unequip removes the A:UNEQUIP hint on a gear slot.
    state.no_unequip = true;
    draw(state, recorder);
    EXPECT_TRUE(recorder.text("L1/R1:TAB  Y:INSPECT  B:CLOSE"));
    // Cursor 10 is quick slot 0, which holds the stamina potion. no_unequip does not apply to
    // quick slots, so A:UNEQUIP returns.
    state.loadout_cursor = 10;
    draw(state, recorder);
    EXPECT_TRUE(recorder.text("L1/R1:TAB  A:UNEQUIP  Y:INSPECT  B:CLOSE"));
}

TEST(InspectOverlay, ListsAffixesSigilsAndSocketsAndStopsTextAboveTheLimit)
{
    // A 30-character name, five sockets with two sigils and a 2000-character description push the
    // overlay to its limits.
    Item sword = make_item(1, ItemKind::Sword, Rarity::Epic, 1, "A sword named for thirty chars");
    sword.affixes = {{AffixStat::AttackFlat, 10}};
    sword.augment_slots = 5;
    sword.sigils = {SigilEntry{AffixStat::AttackFlat, 4, Rarity::Epic}, SigilEntry{AffixStat::PhysDefense, -3, Rarity::Rare}};
    sword.description = std::string(2000, 'w');
    InventoryState state = screen_with({}, 10);
    state.inspect = sword;
    DrawRecorder recorder;
    draw(state, recorder);
    // px is the overlay's left edge; the sigil's expected x below is measured from it.
    const i32 px = 50;
    ASSERT_TRUE(recorder.text("A sword named for thirty chars"));
    EXPECT_EQ(recorder.text("A sword named for thirty chars")->y, 104);
    // The name is at 104 and the first affix is 70 pixels lower, at 174.
    EXPECT_EQ(recorder.text("+10 ATK")->y, 174);
    const auto sigil = recorder.text("+4");
    ASSERT_TRUE(sigil);
    // As in the pane, a matching sigil value sits 13 characters of 7 pixels into its affix line:
    // 50 + 20 + 91 = 161.
    EXPECT_EQ(std::tie(sigil->x, sigil->style), std::make_tuple(px + 20 + 13 * 7, TextStyle::Classic));
    // The -3 defence sigil matches no affix, so it gets its own line marked "(sigil)".
    EXPECT_TRUE(recorder.text("-3 DEF (sigil)"));
    EXPECT_TRUE(recorder.text("Deathmark  ATK +4"));
    EXPECT_TRUE(recorder.text("Ironmark  DEF -3"));
    // The sword has five sockets, but only three are listed: two filled and one "empty".
    EXPECT_EQ(recorder.texts("empty").size(), 1u);
    // Every drawn line of the long description must end by y 426 (480 - 54).
    for (const auto& call : recorder.of_kind(Kind::Text)) {
        if (call.text.starts_with("www")) {
            EXPECT_LE(call.y + 8, 480 - 54);
        }
    }
    EXPECT_TRUE(recorder.text("B: CLOSE"));
    // The overlay draws exactly one dimming call.
    EXPECT_EQ(recorder.of_kind(Kind::Dim).size(), 1u);
}

// Golden pictures: a bag with a few kinds, the loadout and the overlay.
InventoryState golden_state()
{
    std::vector<Item> bag;
    // This sword has affixes, sigils, three sockets and a set, so the pane and the overlay have
    // every section to draw.
    Item sword = make_item(11, ItemKind::Sword, Rarity::Epic, 1, "Ember-forged Longsword of Ash");
    sword.affixes = {{AffixStat::AttackFlat, 12}, {AffixStat::Agility, 3}};
    sword.augment_slots = 3;
    sword.sigils = {SigilEntry{AffixStat::AttackFlat, 6, Rarity::Epic}, SigilEntry{AffixStat::Ward, 2, Rarity::Rare}};
    sword.set_name = GearSet::Ironclad;
    bag.push_back(sword);
    bag.push_back(make_item(12, ItemKind::HealthPotion, Rarity::Common, 3, "Health Potion"));
    bag.push_back(make_item(13, ItemKind::CruxIngot, Rarity::Common, 420, "Crux Ingot"));
    bag.push_back(make_item(14, ItemKind::Backpack, Rarity::Rare, 1, "Traveller's Pack"));
    Item tome = make_item(15, ItemKind::Tome, Rarity::Legendary, 1, "Clouded Crystal Ball");
    // Charges of {2, 5} give the tome a use text.
    tome.charges = std::pair<u32, u32>{2, 5};
    bag.push_back(tome);
    bag.push_back(make_item(16, ItemKind::Boots, Rarity::Contraband, 1, "Smuggler Boots"));
    std::vector<Item> worn = {make_item(21, ItemKind::Helmet, Rarity::Rare, 1, "Iron Helm"),
                              make_item(22, ItemKind::Sash, Rarity::Common, 1, "Plain Sash")};
    // A capacity of 15 with six items leaves nine free cells in the golden inventory tab.
    InventoryState state = open_inventory(bag, worn, 15, test::make_character("kestrel"));
    // Quick slot 1 is filled after opening; its item shares id 12 with the bag's potion.
    state.quick[1] = make_item(12, ItemKind::HealthPotion, Rarity::Common, 3);
    return state;
}

// Writes the frame to the named picture and returns a hash of framebuffer.back; the golden tests
// compare only that hash.
u64 golden(const InventoryState& state, const std::string& name)
{
    Framebuffer framebuffer;
    draw_inventory_screen(state, framebuffer);
    test::save_screen(framebuffer, name);
    return test::picture_hash(framebuffer.back);
}

TEST(InventoryGolden, InventoryTab)
{
    EXPECT_EQ(golden(golden_state(), "inventory_tab.png"), 16763551472277630748ull);
}

TEST(InventoryGolden, LoadoutTab)
{
    InventoryState state = golden_state();
    state.tab = InventoryTab::Loadout;
    // Cursor 11 selects quick slot 1, which holds the potion.
    state.loadout_cursor = 11;
    EXPECT_EQ(golden(state, "inventory_loadout_tab.png"), 6024103214130220685ull);
}

TEST(InventoryGolden, InspectOverlay)
{
    InventoryState state = golden_state();
    state.tab = InventoryTab::Loadout;
    // The overlay shows the bag's first item, the sword, over the loadout tab.
    state.inspect = state.bag[0];
    EXPECT_EQ(golden(state, "inventory_inspect_overlay.png"), 290393437450317912ull);
}

// A CONTRABAND weapon (no class line, a damage line) pins where the pane's lines start.
TEST(InventoryGolden, PaneWithoutAClassLine)
{
    Item sword = make_item(31, ItemKind::Sword, Rarity::Contraband, 1, "Smuggled Cleaver");
    sword.affixes = {{AffixStat::AttackFlat, 9}};
    EXPECT_EQ(golden(screen_with({sword}, 10), "inventory_pane_no_class_line.png"), 10431513892100756579ull);
}

} // namespace
} // namespace morva
