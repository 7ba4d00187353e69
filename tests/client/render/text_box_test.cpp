// Text in a box: cutting with the mark, line breaking and wrapped lines, by
// the pixels they leave inside and outside the box.
#include "client/render/text_box.h"
#include "tests/client/render/render_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace morva::test {
namespace {

constexpr Colour BOX_INK = 0xFF20E0A0;

// Whether any pixel outside the rectangle holds the ink, and how many inside do.
struct BoxInkCount {
    int inside = 0;
    int outside = 0;
};

BoxInkCount count_box_ink(const Framebuffer& framebuffer, int left, int top, int width, int height)
{
    BoxInkCount count;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (pixel(framebuffer, x, y) != BOX_INK)
                continue;
            const bool in = x >= left && x < left + width && y >= top && y < top + height;
            ++(in ? count.inside : count.outside);
        }
    }
    return count;
}

TEST(FitText, KeepsWhatFitsAndMarksTheCut)
{
    struct Case {
        std::string text;
        TextStyle style;
        i32 width;
        std::string kept;
        bool cut;
    };
    const Case cases[] = {
        {"VAULT FULL", TextStyle::Classic, 90, "VAULT FULL", false},   // exactly its width
        {"VAULT FULL", TextStyle::Classic, 89, "VAULT F", true},       // 7 cells after the mark
        {"VAULT FULL", TextStyle::Classic, 72, "VAULT", true},         // 6, the blank before the mark dropped
        {"ABCDEFGHIJ", TextStyle::ClassicLarge, 100, "ABCDE", true},   // (100 - 26) / 13 = 5
        {"ABCDEFGHIJ", TextStyle::PixelSmall, 59, "ABCDEFG", true},    // (59 - 12) / 6 = 7
        {"ABCDEFGHIJ", TextStyle::PixelLarge, 36, "", true},           // room for the mark alone
        {"ABCDEFGHIJ", TextStyle::PixelLarge, 35, "", false},          // not even for the mark
        {"", TextStyle::Classic, 0, "", false},
        {"A", TextStyle::Classic, -5, "", false},
    };
    for (const Case& c : cases) {
        const FittedText fitted = fit_text(c.text, c.style, c.width);
        EXPECT_EQ(fitted.kept, c.kept) << c.text << " in " << c.width;
        EXPECT_EQ(fitted.cut, c.cut) << c.text << " in " << c.width;
        EXPECT_LE(fitted_text_width(fitted, c.style), std::max(c.width, 0)) << c.text << " in " << c.width;
    }
}

TEST(AlignedTextX, LeftCentredAndRight)
{
    // Centred halves toward zero, as (W - 13n) / 2 does on the whole screen.
    EXPECT_EQ(aligned_text_x({0, SCREEN_WIDTH}, 13, TextAlign::Centre), (SCREEN_WIDTH - 13) / 2);
    EXPECT_EQ(aligned_text_x({130, 380}, 91, TextAlign::Centre), 130 + (380 - 91) / 2);
    EXPECT_EQ(aligned_text_x({130, 380}, 91, TextAlign::Left), 130);
    EXPECT_EQ(aligned_text_x({130, 380}, 91, TextAlign::Right), 130 + 380 - 91);
}

// The longest server text drawn into a narrow span in every style and
// alignment stays inside it, and a text that fits is drawn whole where the
// alignment puts it.
TEST(DrawTextInSpan, NoGlyphLeavesTheSpan)
{
    const std::string longest(1024, 'W');
    for (TextStyle style : {TextStyle::PixelSmall, TextStyle::Classic, TextStyle::PixelMedium,
                            TextStyle::ClassicLarge, TextStyle::PixelLarge}) {
        for (TextAlign align : {TextAlign::Left, TextAlign::Centre, TextAlign::Right}) {
            auto framebuffer = std::make_unique<Framebuffer>();
            draw_text_in_span(*framebuffer, {100, 201}, 40, longest, style, BOX_INK, align);
            const BoxInkCount ink = count_box_ink(*framebuffer, 100, 40, 201, text_height(style));
            EXPECT_EQ(ink.outside, 0) << int(style) << " " << int(align);
            EXPECT_GT(ink.inside, 0) << int(style) << " " << int(align);
        }
    }
    auto framebuffer = std::make_unique<Framebuffer>();
    const TextExtent extent =
        draw_text_in_span(*framebuffer, {100, 201}, 40, "OK", TextStyle::Classic, BOX_INK, TextAlign::Right);
    EXPECT_EQ(extent.left, 100 + 201 - 18);
    EXPECT_EQ(extent.width, 18);
}

TEST(BreakLine, AtTheLastSpaceThatFits)
{
    struct Case {
        std::string text;
        std::size_t width;
        std::string line;
        std::string rest;
    };
    const Case cases[] = {
        {"A: WITHDRAW   X: WITHDRAW ALL   B: CANCEL", 34, "A: WITHDRAW   X: WITHDRAW ALL", "B: CANCEL"},
        {"short", 34, "short", ""},
        {"  padded  ", 34, "padded", ""},
        {"ABCDEFGHIJ KL", 4, "ABCD", "EFGHIJ KL"}, // a word wider than the line is cut
        {"ABC DEFG", 3, "ABC", "DEFG"},           // the space right after a full line breaks it
        {"ABC DEFG", 7, "ABC", "DEFG"},
        {"ONE TWO  THREE FOUR", 16, "ONE TWO", "THREE FOUR"}, // the wider gap wins
        {"ONE TWO THREE FOUR", 16, "ONE TWO THREE", "FOUR"},
    };
    for (const Case& c : cases) {
        const LineBreak next = break_line(c.text, c.width);
        EXPECT_EQ(next.line, c.line) << c.text;
        EXPECT_EQ(next.rest, c.rest) << c.text;
    }
    EXPECT_EQ(wrapped_line_count("A: WITHDRAW   X: WITHDRAW ALL   B: CANCEL", TextStyle::Classic, 308), 2);
    EXPECT_EQ(wrapped_line_count("   ", TextStyle::Classic, 308), 0);
}

// The narrowest width that keeps the line count: even lines, in whole cells,
// never wider than the room given, a text's own width when it fits on one.
TEST(BalancedWrapWidth, EvenLinesInTheFewestThatFit)
{
    struct Case {
        std::string text;
        i32 max_width;
        i32 width;
    };
    const Case cases[] = {
        // 53 characters in 608 pixels need two lines; 28 cells hold them as
        // "COME BACK WHEN YOU'VE PROVEN" and "YOU CAN COME BACK - GRIM".
        {"COME BACK WHEN YOU'VE PROVEN YOU CAN COME BACK - GRIM", 608, 28 * 12},
        {"SERVER SHUTTING DOWN", 608, 20 * 12},
        {"  SERVER SHUTTING DOWN  ", 608, 20 * 12},
        {"SERVER SHUTTING DOWN IN 45s", 240, 15 * 12}, // "SERVER SHUTTING" and "DOWN IN 45s"
        {"AAAA BBBB CCCC", 60, 4 * 12},               // a word a line either way
        {"", 608, 0},
    };
    for (const Case& c : cases) {
        const i32 width = balanced_wrap_width(c.text, TextStyle::PixelMedium, c.max_width);
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_LE(width, c.max_width) << c.text;
        EXPECT_EQ(wrapped_line_count(c.text, TextStyle::PixelMedium, width),
                  wrapped_line_count(c.text, TextStyle::PixelMedium, c.max_width))
            << c.text;
    }
}

// Lines stack `pitch` apart while they fit; the last one that fits carries the
// rest cut with the mark, and nothing is drawn outside the box.
TEST(DrawWrappedTextInBox, StacksLinesAndCutsTheLastThatFits)
{
    auto framebuffer = std::make_unique<Framebuffer>();
    const ScreenRect box{50, 100, 300, 50};
    const std::string text(400, 'M');
    // Rows at 100, 115 and 130 fit (130 + 12 <= 150); a fourth at 145 would not.
    EXPECT_EQ(draw_wrapped_text_in_box(*framebuffer, box, 15, text, TextStyle::ClassicLarge, BOX_INK), 3);
    const BoxInkCount ink = count_box_ink(*framebuffer, box.x, box.y, box.w, box.h);
    EXPECT_EQ(ink.outside, 0);
    EXPECT_GT(ink.inside, 0);

    auto two = std::make_unique<Framebuffer>();
    EXPECT_EQ(draw_wrapped_text_in_box(*two, {166, 359, 308, 19}, 11, "A: WITHDRAW   X: WITHDRAW ALL   B: CANCEL",
                                       TextStyle::Classic, BOX_INK, TextAlign::Centre),
              2);
    EXPECT_EQ(count_box_ink(*two, 166, 359, 308, 19).outside, 0);
}

} // namespace
} // namespace morva::test
