/*
 * Tests draw_loot_panel and draw_circle_offering_panel in two ways: by recording the text and fill
 * calls they make through test::DrawRecorder, and by comparing whole framebuffers against stored
 * golden pictures. Each case builds a LootPanel with chest(), which sizes the marks to the items
 * and puts the cursor on the first action, then changes fields before drawing. Expected positions
 * follow the panel's layout on a 640x480 screen: 14-px item rows starting 29 px below the panel
 * top, an optional 14-px bag-full band, and 9-px glyphs for centred hints. The last tests check
 * that bag_total_of_kind sums one item kind and saturates.
 */
#include "client/dungeon/panels/loot_panel.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/panels/inventory/item_texts.h"
#include "tests/client/dungeon/overlay_fixture.h"
#include "tests/client/panels/panel_golden.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/draw_recorder.h"

#include <gtest/gtest.h>

#include <string>

namespace morva {
namespace {

constexpr i32 X0 = 140; // (640 - 360) / 2
// The colours expected for the panel background, the highlight bar and the three states of an
// action label.
constexpr Colour BACKGROUND = 0xFF0E0A0A;
constexpr Colour HIGHLIGHT = 0xFF3C2416;
constexpr Colour ACTION_DISABLED = 0xFF4B4137;
constexpr Colour ACTION_SELECTED = 0xFFC8E6F0;
constexpr Colour ACTION = 0xFFA0968C;

// Builds an unmarked panel whose cursor sits at index items.size(), the first action (LOOT ALL)
// after the item rows. Both marked and cursor read items.size() before the vector is moved into
// the panel, because the argument is left moved-from afterwards.
LootPanel chest(std::vector<Item> items)
{
    LootPanel panel;
    panel.marked.assign(items.size(), false);
    panel.cursor = static_cast<u32>(items.size());
    panel.items = std::move(items);
    return panel;
}

TEST(LootPanelDraw, HeightFollowsItemsAndTheBagFullBand)
{
    struct Case {
        u32 items;
        bool bag_full;
        i32 height;
    };
    // Height is 109 px, plus 14 per item, plus 14 for the BAG FULL band: three items with a full
    // bag give 109 + 42 + 14 = 165.
    const Case cases[] = {{0, false, 109}, {0, true, 123}, {3, false, 151}, {3, true, 165}};
    for (const Case& c : cases) {
        const Item rope = test::overlay_item("Rope", ItemKind::Sash, Rarity::Common, 1);
        LootPanel panel = chest(std::vector<Item>(c.items, rope));
        panel.bag_full = c.bag_full;
        test::DrawRecorder recorder;
        Framebuffer fb;
        draw_loot_panel(fb, panel);
        // With 480 rows and three items without the band this is (480 - 151) / 2 = 164, and
        // integer division drops the odd pixel.
        const i32 y0 = (SCREEN_HEIGHT - c.height) / 2;
        EXPECT_TRUE(recorder.has_fill(X0, y0, 360, c.height, BACKGROUND)) << c.items << " " << c.bag_full;
        EXPECT_EQ(recorder.texts("BAG FULL").size(), c.bag_full ? 1u : 0u);
        const auto hint = recorder.text("A:CONFIRM  B:CLOSE");
        ASSERT_TRUE(hint.has_value()) << "the cursor opens on LOOT ALL";
        EXPECT_EQ(hint->y, y0 + c.height - 18);
        // The hint is centred as 18 characters of 9 px: (640 - 162) / 2 = 239.
        EXPECT_EQ(hint->x, (640 - 162) / 2);
        // With no items the actions follow the rules directly; cursor 0 is LOOT ALL then.
        const auto loot_all = recorder.text("LOOT ALL");
        ASSERT_TRUE(loot_all.has_value());
        // LOOT ALL sits 12 px below the last item row: three items without the band give 164 + 29
        // + 42 + 12 = 247.
        EXPECT_EQ(loot_all->y, y0 + (c.bag_full ? 14 : 0) + 29 + 14 * i32(c.items) + 12);
        EXPECT_EQ(loot_all->colour, ACTION_SELECTED);
    }
}

TEST(LootPanelDraw, LongNamesAreCutAndAmountsRightAligned)
{
    LootPanel panel = chest({test::overlay_item(std::string(40, 'N'), ItemKind::Sword, Rarity::Epic, 0),
                             test::overlay_item("Crux Ingot", ItemKind::CruxIngot, Rarity::Common, 1000)});
    test::DrawRecorder recorder;
    Framebuffer fb;
    draw_loot_panel(fb, panel);
    // Two items make the panel 109 + 28 = 137 px tall, so y0 = 171.
    const i32 y0 = (480 - (14 * 2 + 109)) / 2;
    const auto name = recorder.text(std::string(27, 'N'));
    ASSERT_TRUE(name.has_value()) << "cut to 27 characters";
    EXPECT_EQ(name->x, X0 + 52);
    EXPECT_EQ(name->y, y0 + 29 + 3);
    // The name's colour must match item_text_colour for that item.
    EXPECT_EQ(name->colour, item_text_colour(panel.items[0]));

    const auto one = recorder.text("x1");
    ASSERT_TRUE(one.has_value()) << "amount 0 shows as x1";
    // Amounts are right-aligned at 9 px per character: "x1" is 18 px wide and "x1000" 45 px, so
    // both end at X0 + 350.
    EXPECT_EQ(one->x, X0 + 350 - 18);
    const auto thousand = recorder.text("x1000");
    ASSERT_TRUE(thousand.has_value());
    EXPECT_EQ(thousand->x, X0 + 350 - 45);
    EXPECT_EQ(thousand->y, y0 + 29 + 14 + 3);

    // Only dots on the cut name's row are collected, so leaders on other rows don't count.
    std::vector<i32> dots;
    for (const test::RecordedDraw& call : recorder.texts("."))
        if (call.y == name->y)
            dots.push_back(call.x);
    ASSERT_FALSE(dots.empty());
    // The first dot starts 4 px after the cut name ends, which is X0 + 52 + 27 * 9 = X0 + 295.
    EXPECT_EQ(dots.front(), X0 + 56 + 9 * 27);
    // The last 6-px dot ends no later than X0 + 328, 4 px left of the x1 amount, and one more dot
    // 12 px further on would cross that limit, so the leader fills the gap.
    EXPECT_LE(dots.back() + 6, X0 + 346 - 18);
    EXPECT_GT(dots.back() + 12 + 6, X0 + 346 - 18);
}

TEST(LootPanelDraw, CorpseTitleUpperCasesOnlyAsciiLetters)
{
    LootPanel panel = chest({});
    panel.corpse_name = "mira";
    test::DrawRecorder recorder;
    Framebuffer fb;
    draw_loot_panel(fb, panel);
    const auto title = recorder.text("MIRA'S REMAINS");
    ASSERT_TRUE(title.has_value());
    // The title is centred at 13 px per character: 14 characters give (640 - 182) / 2 = 229.
    EXPECT_EQ(title->x, (640 - 13 * 14) / 2);
    EXPECT_EQ(title->colour, 0xFFC85A5Au);
    // With no items the panel is 109 px tall, and its left edge carries a 2-px strip.
    EXPECT_TRUE(recorder.has_fill(X0, (480 - 109) / 2, 2, 109, 0xFF8C1E1E)) << "the corpse's frame";
}

TEST(LootPanelDraw, LootSelectedIsGreyWithNothingMarked)
{
    struct Case {
        bool mark;
        u32 cursor;
        Colour colour;
        bool highlighted;
    };
    // With three items, cursor 3 is LOOT ALL and 4 is LOOT SELECTED. With nothing marked, LOOT
    // SELECTED takes the disabled colour and no bar, even under the cursor. Once something is
    // marked, it takes the selected colour and bar under the cursor and the plain action colour
    // elsewhere.
    const Case cases[] = {
        {false, 4, ACTION_DISABLED, false},
        {false, 3, ACTION_DISABLED, false},
        {true, 4, ACTION_SELECTED, true},
        {true, 3, ACTION, false},
    };
    for (const Case& c : cases) {
        LootPanel panel = chest({test::overlay_item("A", ItemKind::Food, Rarity::Common, 1),
                                 test::overlay_item("B", ItemKind::Food, Rarity::Common, 2),
                                 test::overlay_item("C", ItemKind::Food, Rarity::Common, 3)});
        panel.marked[1] = c.mark;
        panel.cursor = c.cursor;
        test::DrawRecorder recorder;
        Framebuffer fb;
        draw_loot_panel(fb, panel);
        const auto label = recorder.text("LOOT SELECTED");
        ASSERT_TRUE(label.has_value());
        EXPECT_EQ(label->colour, c.colour) << c.mark << " " << c.cursor;
        // The bar is 352 px wide, 4 px in from each side, and starts 3 px above the label.
        EXPECT_EQ(recorder.has_fill(X0 + 4, label->y - 3, 352, 13, HIGHLIGHT), c.highlighted)
            << c.mark << " " << c.cursor;
        const auto cursor = recorder.text(">");
        ASSERT_TRUE(cursor.has_value()) << "the cursor always shows";
        // The '>' marker moves 14 px per row, so at cursor 3 it is one row above LOOT SELECTED.
        EXPECT_EQ(cursor->y, label->y - 14 * i32(4 - c.cursor));
    }
}

TEST(LootPanelDraw, MarksAndTheItemRowHint)
{
    LootPanel panel = chest({test::overlay_item("A", ItemKind::Food, Rarity::Common, 1),
                             test::overlay_item("B", ItemKind::Food, Rarity::Common, 1)});
    panel.marked[1] = true;
    // The cursor is on item row 0, so the hint offers marking instead of confirming.
    panel.cursor = 0;
    test::DrawRecorder recorder;
    Framebuffer fb;
    draw_loot_panel(fb, panel);
    // Each mark box sits 3 px below its row's top, with row 0 at y0 + 29 and row 1 at y0 + 43.
    const i32 y0 = (480 - 137) / 2;
    const auto empty = recorder.text("[ ]");
    const auto marked = recorder.text("[x]");
    ASSERT_TRUE(empty && marked);
    EXPECT_EQ(empty->y, y0 + 32);
    EXPECT_EQ(empty->colour, 0xFF826E64u);
    EXPECT_EQ(marked->y, y0 + 46);
    EXPECT_EQ(marked->colour, 0xFF78C850u);
    EXPECT_TRUE(recorder.has_fill(X0 + 4, y0 + 29, 352, 13, HIGHLIGHT));
    const auto hint = recorder.text("A:MARK ITEM  B:CLOSE");
    ASSERT_TRUE(hint.has_value());
    // The hint has 20 characters of 9 px: (640 - 180) / 2 = 230.
    EXPECT_EQ(hint->x, (640 - 180) / 2);
}

// A server may list more items than fit; the panel shows a window that follows
// the cursor and never leaves the screen.
TEST(LootPanelDraw, AnyLengthOfListStaysOnTheScreen)
{
    struct Case {
        u32 cursor;
        bool bag_full;
        u32 first_shown;
    };
    // The window holds 26 rows without the band and 25 with it, so both panels are 109 + 14 * 26 =
    // 123 + 14 * 25 = 473 px. Cursor 25 still fits from row 0 and cursor 26 scrolls by one. A
    // cursor on an action (60, 61) shows the last rows, 34..59 or 35..59.
    const Case cases[] = {
        {60, false, 34}, {0, false, 0}, {25, false, 0}, {26, false, 1}, {59, true, 35}, {61, true, 35},
    };
    for (const Case& c : cases) {
        std::vector<Item> items;
        for (u32 i = 0; i < 60; ++i)
            items.push_back(test::overlay_item("Item " + std::to_string(i), ItemKind::Sword, Rarity::Rare, 1));
        LootPanel panel = chest(std::move(items));
        panel.cursor = c.cursor;
        panel.bag_full = c.bag_full;
        EXPECT_EQ(loot_panel_first_row(panel), c.first_shown) << c.cursor;
        test::DrawRecorder recorder;
        Framebuffer fb;
        draw_loot_panel(fb, panel);
        for (const test::RecordedDraw& call : recorder.calls()) {
            EXPECT_GE(call.y, 0) << call.text;
            // Text calls count as 8 px tall, while fills use their own height.
            const i32 bottom = call.y + (call.kind == PanelDrawCall::Kind::Text ? 8 : call.h);
            EXPECT_LE(bottom, SCREEN_HEIGHT) << call.text;
        }
        EXPECT_EQ(recorder.texts("Item " + std::to_string(c.first_shown)).size(), 1u);
        if (c.first_shown > 0) {
            EXPECT_TRUE(recorder.texts("Item " + std::to_string(c.first_shown - 1)).empty()) << "scrolled past";
        }
        // Cursors of 60 and above are actions, not item rows, so no row is required for them.
        if (c.cursor < 60) {
            EXPECT_EQ(recorder.texts("Item " + std::to_string(c.cursor)).size(), 1u) << "the cursor's row shows";
        }
    }
}

// Each golden test paints the same backdrop, draws the panel and matches the framebuffer against
// the named stored picture and its hash.
TEST(LootPanelGolden, ChestWithMarks)
{
    Framebuffer fb;
    test::paint_backdrop(fb);
    // This case has a long Legendary name, an amount of 0 (drawn as x1), and marks on rows 1 and 3
    // with the cursor on row 1.
    LootPanel panel = chest({test::overlay_item("Warden's Iron Helm of the Long Night", ItemKind::Helmet,
                                                Rarity::Legendary, 1),
                             test::overlay_item("Crux Ingot", ItemKind::CruxIngot, Rarity::Common, 12),
                             test::overlay_item("Hearty Stew", ItemKind::Food, Rarity::Common, 0),
                             test::overlay_item("Aether Core", ItemKind::AetherCore, Rarity::Epic, 1000)});
    panel.marked[1] = true;
    panel.marked[3] = true;
    panel.cursor = 1;
    draw_loot_panel(fb, panel);
    test::expect_golden(fb, "loot_panel_chest", 0xf4aca9375e86bdf5ull);
}

TEST(LootPanelGolden, EmptyChestWithFullBag)
{
    Framebuffer fb;
    test::paint_backdrop(fb);
    LootPanel panel = chest({});
    panel.bag_full = true;
    draw_loot_panel(fb, panel);
    test::expect_golden(fb, "loot_panel_bag_full", 0x81c814483c618cc0ull);
}

TEST(LootPanelGolden, MirasRemainsEmpty)
{
    Framebuffer fb;
    test::paint_backdrop(fb);
    LootPanel panel = chest({});
    panel.corpse_name = "mira";
    panel.cursor = 1; // LOOT SELECTED with nothing to mark
    draw_loot_panel(fb, panel);
    test::expect_golden(fb, "loot_panel_mira", 0x6d42e56860c0d1b6ull);
}

TEST(LootPanelGolden, CorpseWithAnItem)
{
    Framebuffer fb;
    test::paint_backdrop(fb);
    LootPanel panel = chest({test::overlay_item("Ashen Bow", ItemKind::Bow, Rarity::Rare, 1)});
    panel.corpse_name = "mira";
    panel.cursor = 2; // LOOT SELECTED with nothing marked
    draw_loot_panel(fb, panel);
    test::expect_golden(fb, "loot_panel_mira_bow", 0xc766a1a121181a5eull);
}

TEST(LootPanelGolden, LongListScrolledToTheCursor)
{
    Framebuffer fb;
    test::paint_backdrop(fb);
    std::vector<Item> items;
    for (u32 i = 0; i < 60; ++i)
        items.push_back(test::overlay_item("Crux Fragment " + std::to_string(i), ItemKind::CruxFragment,
                                           Rarity::Common, i * 7));
    // Cursor 40 among 60 items forces the window to scroll, and the amounts run 0, 7, 14 up to
    // 413.
    LootPanel panel = chest(std::move(items));
    panel.marked[40] = true;
    panel.cursor = 40;
    draw_loot_panel(fb, panel);
    test::expect_golden(fb, "loot_panel_long", 0x9c1e07a86e26dcacull);
}

TEST(CircleOfferingDraw, OptionsGreyBelowTheirCost)
{
    constexpr Colour GREY = 0xFF554646;
    constexpr Colour SUB_GREY = 0xFF483C3C;
    constexpr Colour CHOSEN = 0xFFFFA5DB;
    constexpr Colour NOT_CHOSEN = 0xFFB496A0;
    constexpr Colour SUB = 0xFFAA8C96;
    struct Case {
        u32 cores;
        u8 choice;
        Colour one, one_sub, three, three_sub;
    };
    // 0 cores grey both offers, 2 cores grey only the three-core one, and 12 cores grey neither.
    // Among payable offers, the chosen one takes the chosen colour and the other the not-chosen
    // colour, and grey overrides the choice.
    const Case cases[] = {
        {0, 0, GREY, SUB_GREY, GREY, SUB_GREY},
        {0, 1, GREY, SUB_GREY, GREY, SUB_GREY},
        {2, 0, CHOSEN, SUB, GREY, SUB_GREY},
        {2, 1, NOT_CHOSEN, SUB, GREY, SUB_GREY},
        {12, 1, NOT_CHOSEN, SUB, CHOSEN, SUB},
        {12, 0, CHOSEN, SUB, NOT_CHOSEN, SUB},
    };
    // The offering panel is drawn at a fixed top-left corner.
    const i32 x0 = 110;
    const i32 y0 = 142;
    for (const Case& c : cases) {
        test::DrawRecorder recorder;
        Framebuffer fb;
        draw_circle_offering_panel(fb, c.choice, c.cores);
        // The chosen line is prefixed with "> " and the other with two spaces, so both keep the
        // same width.
        const std::string one = std::string(c.choice == 0 ? "> " : "  ") + "OFFER 1 CORE";
        const std::string three = std::string(c.choice == 1 ? "> " : "  ") + "OFFER 3 CORES";
        const auto one_line = recorder.text(one);
        const auto three_line = recorder.text(three);
        const auto one_sub = recorder.text("CALL THE DUNGEON'S DRAGON");
        const auto three_sub = recorder.text("CALL THE PRIMORDIAL DRAKON");
        ASSERT_TRUE(one_line && three_line && one_sub && three_sub) << c.cores;
        EXPECT_EQ(one_line->colour, c.one) << c.cores << " " << int(c.choice);
        EXPECT_EQ(one_sub->colour, c.one_sub) << c.cores;
        EXPECT_EQ(three_line->colour, c.three) << c.cores << " " << int(c.choice);
        EXPECT_EQ(three_sub->colour, c.three_sub) << c.cores;
        EXPECT_EQ(one_line->y, y0 + 56);
        EXPECT_EQ(three_line->y, y0 + 90);
        EXPECT_EQ(one_sub->x, x0 + 42);
        EXPECT_EQ(three_sub->y, y0 + 104);
        // The highlight bar marks the choice even when it cannot be paid.
        EXPECT_EQ(recorder.has_fill(x0 + 8, y0 + 53, 404, 28, 0xFF4A2634), c.choice == 0);
        EXPECT_EQ(recorder.has_fill(x0 + 8, y0 + 87, 404, 28, 0xFF4A2634), c.choice == 1);
    }
}

TEST(CircleOfferingDraw, CountHasNoSingular)
{
    test::DrawRecorder recorder;
    Framebuffer fb;
    draw_circle_offering_panel(fb, 0, 1);
    // The count text is plural even for one core.
    const auto count = recorder.text("CARRYING 1 AETHER CORES");
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(count->x, 110 + 16);
    EXPECT_EQ(count->y, 142 + 32);
}

TEST(CircleOfferingDraw, CoresAreSummedWithoutWrapping)
{
    std::vector<Item> bag{test::overlay_item("Aether Core", ItemKind::AetherCore, Rarity::Epic, 2),
                          test::overlay_item("Crux Ingot", ItemKind::CruxIngot, Rarity::Common, 50),
                          test::overlay_item("Aether Core", ItemKind::AetherCore, Rarity::Epic, 3)};
    // Only the AetherCore entries are added (2 + 3 = 5), the 50 ingots are ignored, and an empty
    // bag gives 0.
    EXPECT_EQ(bag_total_of_kind(bag, ItemKind::AetherCore), 5u);
    EXPECT_EQ(bag_total_of_kind({}, ItemKind::AetherCore), 0u);
    // Two maximal amounts would wrap in 32 bits, but the sum stays at the top value instead.
    bag[0].amount = 0xFFFFFFFF;
    bag[2].amount = 0xFFFFFFFF;
    EXPECT_EQ(bag_total_of_kind(bag, ItemKind::AetherCore), 0xFFFFFFFFu) << "held at the top rather than wrapped to a small count";
}

TEST(CircleOfferingGolden, ThreeCoresOfferChosen)
{
    Framebuffer fb;
    test::paint_backdrop(fb);
    // Choice 1 with 2 cores highlights the three-core offer, which cannot be paid.
    draw_circle_offering_panel(fb, 1, 2);
    test::expect_golden(fb, "circle_offering_panel", 0x227de3cc29e0043dull);
}

} // namespace
} // namespace morva
