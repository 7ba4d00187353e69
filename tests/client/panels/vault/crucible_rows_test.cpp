// The crucible list's item rows and yield lines, by their drawing calls.
#include "client/panels/vault/crucible_rows.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/draw_recorder.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::DrawRecorder;
using test::make_item;
using Kind = PanelDrawCall::Kind;

// Rows in this layout use the 13-pixel large style, and the expected positions below are worked
// out from these numbers.
constexpr ItemRowLayout LAYOUT{.top = 22, .text_offset = 9, .text_height = 12, .char_width = 13,
                               .style = TextStyle::ClassicLarge};

// Clears the recorder, draws one row into a fresh framebuffer and returns only that row's calls.
std::vector<test::RecordedDraw> row_calls(const ItemRowLayout& layout, u32 index, const Item& item, bool selected,
                                          std::optional<ItemRowTag> tag, DrawRecorder& recorder)
{
    Framebuffer framebuffer;
    recorder.clear();
    draw_item_row(layout, framebuffer, index, item, selected, tag);
    return recorder.calls();
}

TEST(ItemRow, TheAmountIsTheRightTextWhenNoTagIsGiven)
{
    struct Case {
        u32 amount;
        const char* text;
        i32 x;
    };
    // Amounts 0 and 1 both read x1. The right text ends at 378 in the 9-pixel Classic style, so x1
    // starts at 360, x500 at 342 and x9999 at 333.
    const Case cases[] = {{0, "x1", 378 - 18}, {1, "x1", 378 - 18}, {500, "x500", 342}, {9999, "x9999", 333}};
    DrawRecorder recorder;
    for (const Case& c : cases) {
        row_calls(LAYOUT, 1, make_item(1, ItemKind::CruxFragment, Rarity::Common, c.amount), false, std::nullopt,
                  recorder);
        const auto right = recorder.text(c.text);
        ASSERT_TRUE(right) << c.amount;
        // Row 1's amount sits at 22 + 34 · 1 + 9 + 2 = 67, because rows are 34 pixels apart.
        EXPECT_EQ(std::tie(right->x, right->y, right->colour, right->style),
                  std::make_tuple(c.x, 22 + 34 + 9 + 2, 0xFF73645Au, TextStyle::Classic));
    }
}

TEST(ItemRow, TheNameGetsTheRoomTheRightTextLeaves)
{
    const Item item = make_item(1, ItemKind::Helmet, Rarity::Rare, 1, std::string(60, 'n'));
    DrawRecorder recorder;
    const ItemRowLayout nine{.top = 0, .text_offset = 10, .text_height = 8, .char_width = 9,
                             .style = TextStyle::Classic};
    // The tag's ten characters take 90 pixels. The name starting at 40 gets 27 characters, ending
    // at 40 + 27 · 9 = 283, since a 28th would pass 284.
    row_calls(nine, 0, item, false, ItemRowTag{0xFF50C846u, "0123456789"}, recorder);
    // The name is the second of the two texts on row 10, which is top 0 plus text offset 10.
    const auto name = recorder.texts_at_y(10);
    ASSERT_EQ(name.size(), 2u);
    EXPECT_EQ(name[1].text, std::string(27, 'n'));
    EXPECT_EQ(name[1].x, 40);
    // No room left for a leader: the first dot would start past 374 − 90.
    EXPECT_TRUE(recorder.texts(".").empty());
}

TEST(ItemRow, TheLeaderRunsInStepsOfTwelveUpToTheRightText)
{
    DrawRecorder recorder;
    row_calls(LAYOUT, 0, make_item(1, ItemKind::Helmet, Rarity::Common, 5, "Cap"), true, std::nullopt, recorder);
    const auto dots = recorder.texts(".");
    ASSERT_FALSE(dots.empty());
    // The three-letter name at 13 pixels a character gives 39 + 52 = 91, and each dot is drawn 6
    // pixels left of its step.
    EXPECT_EQ(dots.front().x, 13 * 3 + 52 - 6);
    EXPECT_EQ(dots.front().y, 22 + 13);
    EXPECT_EQ(dots.front().colour, 0xFF5F483Cu);
    // The steps run 91, 103 and on; with the amount x5 being 18 wide, the last one allowed is 355,
    // the 23rd dot, since 367 passes 356.
    EXPECT_EQ(dots.back().x + 6, 13 * 3 + 52 + 12 * static_cast<i32>(dots.size() - 1));
    EXPECT_LE(dots.back().x + 6, 374 - 18);
    EXPECT_GT(dots.back().x + 6 + 12, 374 - 18);
}

TEST(ItemRow, TheNameIsHalvedWhenNotSelected)
{
    DrawRecorder recorder;
    const Item item = make_item(1, ItemKind::Sword, Rarity::Legendary, 1, "Dawnblade");
    row_calls(LAYOUT, 0, item, false, std::nullopt, recorder);
    ASSERT_TRUE(recorder.text("Dawnblade"));
    // This is Legendary's colour with each channel halved (FF to 7F, B4 to 5A, 14 to 0A), and an
    // unselected row draws no fills at all.
    EXPECT_EQ(recorder.text("Dawnblade")->colour, 0xFF7F5A0Au);
    EXPECT_TRUE(recorder.of_kind(Kind::Fill).empty());
    row_calls(LAYOUT, 0, item, true, std::nullopt, recorder);
    EXPECT_EQ(recorder.text("Dawnblade")->colour, 0xFFFFB414u);
    // A selected row gets a 382 × 34 background, a 4-pixel bar at its left and a one-pixel line on
    // its last row, 22 + 33.
    EXPECT_TRUE(recorder.has_fill(2, 22, 382, 34, 0xFF193746u));
    EXPECT_TRUE(recorder.has_fill(2, 22, 4, 34, 0xFFFFC85Au));
    EXPECT_TRUE(recorder.has_fill(2, 22 + 33, 382, 1, 0xFF966E3Cu));
}

TEST(ItemRow, ACharacterWidthOfZeroDrawsNoRow)
{
    DrawRecorder recorder;
    ItemRowLayout broken = LAYOUT;
    broken.char_width = 0;
    // A zero or negative character width draws nothing at all, not even the selection fills.
    EXPECT_TRUE(row_calls(broken, 0, make_item(1, ItemKind::Helmet), true, std::nullopt, recorder).empty());
    broken.char_width = -4;
    EXPECT_TRUE(row_calls(broken, 0, make_item(1, ItemKind::Helmet), true, std::nullopt, recorder).empty());
}

TEST(LabelledNumber, ZeroDrawsNothingAndKeepsTheRow)
{
    Framebuffer framebuffer;
    DrawRecorder recorder;
    // The first drawn line lands at 115 and the next at 130, so the zero between them takes no
    // row.
    NumberLineCursor cursor{framebuffer, 392, 100, 15, 0, TextStyle::ClassicLarge};
    draw_labelled_number(cursor, 4, "ingots", 0xFFDCAA00u);
    draw_labelled_number(cursor, 0, "frags", 0xFFA08C50u);
    draw_labelled_number(cursor, 12, "aether", 0xFFD23CA0u);
    EXPECT_EQ(cursor.row, 2u);
    const auto texts = recorder.of_kind(Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(std::tie(texts[0].text, texts[0].x, texts[0].y), std::make_tuple(std::string("4 ingots"), 392, 115));
    EXPECT_EQ(std::tie(texts[1].text, texts[1].y, texts[1].colour),
              std::make_tuple(std::string("12 aether"), 130, 0xFFD23CA0u));
}

TEST(LabelledNumber, ALineIsNeverLongerThanTwentyCharacters)
{
    Framebuffer framebuffer;
    DrawRecorder recorder;
    NumberLineCursor cursor{framebuffer, 0, 0, 10, 0, TextStyle::Classic};
    draw_labelled_number(cursor, 999999, "a very long label indeed", 0xFFFFFFFFu);
    const auto texts = recorder.of_kind(Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    // The number, a space and the label are cut to 20 characters in all: 6 + 1 + 13.
    EXPECT_EQ(texts[0].text, "999999 a very long l");
}

} // namespace
} // namespace morva
