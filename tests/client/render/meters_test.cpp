// Sweeps, perimeter meters, the choice box, the light mask and the decimal formatter.
#include "client/render/choice_menu.h"
#include "client/render/format_decimal.h"
#include "client/render/light_mask.h"
#include "client/render/perimeter_meter.h"
#include "client/render/sweeps.h"
#include "tests/client/render/render_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace morva::test {
namespace {

// The two colours meter_art can tell apart: METER_INK prints as '#', OTHER as 'o', and every other
// word, including the zero of a fresh Framebuffer, prints as '.'.
constexpr Colour METER_INK = 0xFF00FF00;
constexpr Colour OTHER = 0xFF0000FF;

// Renders a w×h window at (x, y) as text, one line per row ending in a newline, so a whole region
// can be compared with a single string literal.
std::string meter_art(const Framebuffer& framebuffer, int x, int y, int w, int h)
{
    std::string out;
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            const std::uint32_t value = pixel(framebuffer, column, row);
            out += value == METER_INK ? '#' : value == OTHER ? 'o' : '.';
        }
        out += '\n';
    }
    return out;
}

TEST(FillSweep, QuarterPaintsTwelveToThreeOClock)
{
    Framebuffer framebuffer;
    // The sweep starts straight up and runs clockwise; the box at (20, 20) sized 10 has its centre
    // at (25, 25), so a quarter turn covers the top-right quadrant.
    fill_sweep(framebuffer, 20, 20, 10, 10, 0.25f, METER_INK);
    for (int y = 20; y < 30; ++y) {
        for (int x = 20; x < 30; ++x) {
            // Pixel centres sit at x + 0.5, so column 25 (centre 25.5) is right of the centre and
            // row 24 (centre 24.5) is above it; exactly those pixels are lit.
            EXPECT_EQ(pixel(framebuffer, x, y) == METER_INK, x >= 25 && y < 25) << x << "," << y;
        }
    }
}

TEST(FillSweep, FractionsAtAndPastTheEnds)
{
    Framebuffer half;
    fill_sweep(half, 0, 0, 4, 4, 0.5f, METER_INK);
    // With the centre at x = 2, a half turn lights columns 2 and 3 (centres 2.5 and 3.5) on every
    // row; column 4 lies outside the 4-wide box and stays clear.
    EXPECT_EQ(meter_art(half, 0, 0, 5, 4), "..##.\n"
                                     "..##.\n"
                                     "..##.\n"
                                     "..##.\n");
    // Not held to 1: anything from a whole turn up paints every pixel.
    for (float fraction : {1.0f, 3.0f}) {
        // A fresh buffer for each fraction, so the 3.0 result is not hidden by what 1.0 painted.
        Framebuffer whole;
        fill_sweep(whole, 0, 0, 4, 4, fraction, METER_INK);
        EXPECT_EQ(meter_art(whole, 0, 0, 5, 4), "####.\n"
                                          "####.\n"
                                          "####.\n"
                                          "####.\n");
    }
    // Zero, negative and NaN fractions all go into one buffer, so a single stray pixel from any of
    // them fails the comparison with an untouched Framebuffer.
    Framebuffer none;
    fill_sweep(none, 0, 0, 4, 4, 0.0f, METER_INK);
    fill_sweep(none, 0, 0, 4, 4, -1.0f, METER_INK);
    fill_sweep(none, 0, 0, 4, 4, std::nanf(""), METER_INK);
    EXPECT_EQ(count_differences(none, Framebuffer{}), 0u);
}

TEST(FillSweep, TranslucentColourBlendsAndKeepsAlpha)
{
    Framebuffer framebuffer;
    // The background's alpha byte is 0x20, so the expected word comes from reference_blend_word
    // given both alphas, not from a plain overwrite.
    clear(framebuffer, 0x20406080);
    // The box at (−2, −2) sized 4 reaches only screen pixels 0 and 1 on each axis; the rest is
    // clipped away.
    fill_sweep(framebuffer, -2, -2, 4, 4, 1.0f, 0x80FFFFFF);
    EXPECT_EQ(pixel(framebuffer, 0, 0), reference_blend_word(0x20406080, 0x80FFFFFF, 0x80, 0x20));
    // Column 2 is past the box's right edge, so it keeps the cleared word.
    EXPECT_EQ(pixel(framebuffer, 2, 0), 0x20406080u);
}

// The rule written out: every clipped pixel's arc tangent against the limit.
void reference_sweep(Framebuffer& framebuffer, int x, int y, int w, int h, float fraction, Colour colour)
{
    // Written as !(fraction > 0) so that NaN, for which every comparison is false, returns along
    // with zero and negatives.
    if (!(fraction > 0.0f)) {
        return;
    }
    // The centre is kept in floats: an odd width such as 5 at x = 0 puts it at 2.5, on a pixel
    // centre's column.
    const float centre_x = static_cast<float>(x) + static_cast<float>(w) / 2.0f;
    const float centre_y = static_cast<float>(y) + static_cast<float>(h) / 2.0f;
    // The loops clip the box to the 640×480 surface, so boxes partly or wholly off-screen paint
    // only what lies on it.
    for (int py = std::max(y, 0); py < std::min(y + h, 480); ++py) {
        for (int px = std::max(x, 0); px < std::min(x + w, 640); ++px) {
            // Passing the x offset first and the negated y offset second measures the angle
            // clockwise from straight up on a y-down screen: above the centre gives 0, right gives
            // π/2, below π, left −π/2.
            float angle = std::atan2(static_cast<float>(px) + 0.5f - centre_x,
                                     -(static_cast<float>(py) + 0.5f - centre_y));
            // Shifting negative angles by a full turn puts left-hand pixels near 3π/2, so angles
            // rise steadily round the clock face.
            if (angle < 0.0f) {
                angle += 6.28318530718f;
            }
            // A pixel is lit when its angle is below the fraction of a full turn; 0.25 lights only
            // angles under π/2, the top-right quadrant.
            if (angle < fraction * 6.28318530718f) {
                set_pixel(framebuffer, px, py, colour);
            }
        }
    }
}

TEST(FillSweep, MatchesTheArcTangentOfEveryPixel)
{
    // A fixed seed makes every round repeat on each run, so a failing round can be rerun by its
    // number.
    std::mt19937 random(31);
    Framebuffer expected;
    Framebuffer framebuffer;
    for (int round = 0; round < 300; ++round) {
        // x runs from −30 to 669 and y from −30 to 509, and sizes from 0 to 89, so many boxes are
        // empty or clipped at an edge.
        const int x = static_cast<int>(random() % 700) - 30;
        const int y = static_cast<int>(random() % 540) - 30;
        const int w = static_cast<int>(random() % 90);
        const int h = static_cast<int>(random() % 90);
        // Fractions on and around the eighths of a turn as well as anywhere.
        float fraction = static_cast<float>(random() % 1000) / 800.0f;
        if (round % 3 == 0) {
            // A third of the rounds use k/8 for k = 0..8, nudged by −1e-4, 0 or +1e-4, so the
            // limit falls on or just beside the axes and diagonals where pixel angles tie.
            fraction = static_cast<float>(random() % 9) / 8.0f + (static_cast<float>(random() % 3) - 1.0f) * 1.0e-4f;
        }
        // Both buffers carry over between rounds and receive the same calls, so they stay equal as
        // long as fill_sweep matches the reference.
        reference_sweep(expected, x, y, w, h, fraction, METER_INK);
        fill_sweep(framebuffer, x, y, w, h, fraction, METER_INK);
        ASSERT_EQ(first_difference(expected, framebuffer), "")
            << "round " << round << " rect " << x << "," << y << " " << w << "x" << h << " fraction " << fraction;
    }
}

TEST(FillSweepBlended, PaintsOnlyTheBorderBand)
{
    Framebuffer framebuffer;
    // Only a band of width 2 along the box's edges is painted: band pixels inside the quarter turn
    // get the first colour and the rest of the band the second, while the 4×4 interior is left
    // alone.
    fill_sweep_blended(framebuffer, 10, 10, 8, 8, 0.25f, 2, METER_INK, OTHER);
    EXPECT_EQ(meter_art(framebuffer, 10, 10, 8, 8), "oooo####\n"
                                              "oooo####\n"
                                              "oo....##\n"
                                              "oo....##\n"
                                              "oo....oo\n"
                                              "oo....oo\n"
                                              "oooooooo\n"
                                              "oooooooo\n");
}

TEST(FillSweepBlended, FractionIsHeldToZeroToOne)
{
    Framebuffer over;
    // A fraction of 7 behaves as a whole turn, so the entire one-pixel band takes the first
    // colour.
    fill_sweep_blended(over, 0, 0, 4, 4, 7.0f, 1, METER_INK, OTHER);
    EXPECT_EQ(meter_art(over, 0, 0, 4, 4), "####\n"
                                     "#..#\n"
                                     "#..#\n"
                                     "####\n");
    // A negative or NaN fraction behaves as zero: the entire band takes the second colour.
    for (float fraction : {-2.0f, std::nanf("")}) {
        Framebuffer under;
        fill_sweep_blended(under, 0, 0, 4, 4, fraction, 1, METER_INK, OTHER);
        EXPECT_EQ(meter_art(under, 0, 0, 4, 4), "oooo\n"
                                          "o..o\n"
                                          "o..o\n"
                                          "oooo\n");
    }
}

TEST(PerimeterProgress, QuarterFromTheMiddleOfTheTop)
{
    Framebuffer framebuffer;
    // The perimeter here is 2·(44 + 44) = 176 positions counted clockwise from the top-left
    // corner; offset 22 is the middle of the top edge, and a quarter is 44 positions: 22 along the
    // top, then 22 down the right edge.
    draw_perimeter_progress(framebuffer, 100, 100, 44, 44, 0.25f, 2, 22, METER_INK);
    Framebuffer expected;
    // The top run covers columns 122..143, two rows thick.
    for (int x = 122; x < 144; ++x) {
        for (int y = 100; y < 102; ++y) {
            set_pixel(expected, x, y, METER_INK);
        }
    }
    // The right run covers rows 100..121, two columns thick on the box's last two columns.
    for (int y = 100; y < 122; ++y) {
        for (int x = 142; x < 144; ++x) {
            set_pixel(expected, x, y, METER_INK);
        }
    }
    EXPECT_EQ(first_difference(expected, framebuffer), "");
}

TEST(PerimeterProgress, FullFromTheMiddleDrawsTheWholeOutline)
{
    Framebuffer framebuffer;
    // A 6×4 box has a perimeter of 20; a whole turn draws every outline pixel, and column 6 and
    // row 4 stay clear.
    draw_perimeter_progress(framebuffer, 0, 0, 6, 4, 1.0f, 1, 3, METER_INK);
    EXPECT_EQ(meter_art(framebuffer, 0, 0, 7, 5), "######.\n"
                                            "#....#.\n"
                                            "#....#.\n"
                                            "######.\n"
                                            ".......\n");
    // More than a whole turn is held to one turn; a negative offset wraps.
    Framebuffer again;
    // −17 wraps to 3 on a perimeter of 20, and 5.0 is held to one turn, so this call must repeat
    // the first picture exactly.
    draw_perimeter_progress(again, 0, 0, 6, 4, 5.0f, 1, -17, METER_INK);
    EXPECT_EQ(first_difference(framebuffer, again), "");
}

TEST(PerimeterSegment, BottomRunsRightToLeftAndLeftBottomToTop)
{
    Framebuffer framebuffer;
    // On a 20×10 box: bottom positions 30..50, left 50..70.
    draw_perimeter_segment(framebuffer, 0, 0, 20, 10, 30, 35, 1, METER_INK);
    // [50, 53) starts at the bottom-left and runs upwards: rows 9, 8 and 7 of column 0.
    draw_perimeter_segment(framebuffer, 0, 0, 20, 10, 50, 53, 1, OTHER);
    EXPECT_EQ(meter_art(framebuffer, 0, 6, 21, 4), ".....................\n"
                                             "o....................\n"
                                             "o....................\n"
                                             "o..............#####.\n");
}

TEST(PerimeterProgress, WrapsPastTheTopLeftCorner)
{
    Framebuffer framebuffer;
    // 10×5 box, perimeter 30: from 27 for 6 positions is [27, 30) on the left edge
    // (its top three rows, the edge running upwards) and [0, 3) on the top edge.
    draw_perimeter_progress(framebuffer, 0, 0, 10, 5, 0.2f, 1, 27, METER_INK);
    // Positions 27..29 are rows 2, 1, 0 of column 0 and positions 0..2 are columns 0..2 of row 0;
    // the corner pixel belongs to both.
    EXPECT_EQ(meter_art(framebuffer, 0, 0, 11, 6), "###........\n"
                                             "#..........\n"
                                             "#..........\n"
                                             "...........\n"
                                             "...........\n"
                                             "...........\n");
}

TEST(PerimeterProgress, NoOutlineOrNoFractionDrawsNothing)
{
    Framebuffer framebuffer;
    // Zero, negative or mixed sizes and a zero or NaN fraction all draw into one buffer, which
    // must stay untouched.
    draw_perimeter_progress(framebuffer, 10, 10, 0, 0, 1.0f, 2, 5, METER_INK);
    draw_perimeter_progress(framebuffer, 10, 10, 5, -5, 1.0f, 2, 5, METER_INK);
    draw_perimeter_progress(framebuffer, 10, 10, -20, 5, 1.0f, 2, 5, METER_INK);
    draw_perimeter_progress(framebuffer, 10, 10, 20, 20, 0.0f, 2, 5, METER_INK);
    draw_perimeter_progress(framebuffer, 10, 10, 20, 20, std::nanf(""), 2, 5, METER_INK);
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
    // Sizes at the ends of the range stay inside the surface.
    draw_perimeter_progress(framebuffer, -2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, 1.0f,
                            2147483647, -2147483647 - 1, METER_INK);
    // No assertion follows these two calls: the test passes only if extreme coordinates, thickness
    // and positions return without writing outside the surface.
    draw_perimeter_segment(framebuffer, 2147483647, 2147483647, 2147483647, 2147483647, -2147483647 - 1,
                           2147483647, 2147483647, METER_INK);
}

TEST(ChoiceMenu, ThreeOptionsPlaceTheBoxAndRows)
{
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF808080);
    const std::string_view options[] = {"RESUME", "QUIT", "A LONG LONG OPTION TEXT"};
    // Option 1, "QUIT", is the selected one.
    draw_choice_menu(framebuffer, 1, options, 3);
    // Box 200×104 at (220, 188): border, then darkened interior.
    EXPECT_EQ(pixel(framebuffer, 219, 188), 0xFF808080u);
    EXPECT_EQ(pixel(framebuffer, 220, 188), 0xFFB48C28u);
    EXPECT_EQ(pixel(framebuffer, 221, 189), 0xFFB48C28u);
    // The border is two pixels thick: (220, 188) and (221, 189) are border, (222, 190) is the
    // first interior pixel.
    EXPECT_EQ(pixel(framebuffer, 222, 190), 0xFF202020u);
    // The box spans columns 220..419 and rows 188..291: the corner is border, one pixel past it on
    // either side is background.
    EXPECT_EQ(pixel(framebuffer, 419, 291), 0xFFB48C28u);
    EXPECT_EQ(pixel(framebuffer, 420, 291), 0xFF808080u);
    EXPECT_EQ(pixel(framebuffer, 300, 292), 0xFF808080u);
    EXPECT_EQ(pixel(framebuffer, 300, 290), 0xFFB48C28u);
    // The selected option's bar: rows 226..243, columns 224..415.
    EXPECT_EQ(pixel(framebuffer, 224, 226), 0xFF3C3C14u);
    EXPECT_EQ(pixel(framebuffer, 415, 243), 0xFF3C3C14u);
    EXPECT_EQ(pixel(framebuffer, 416, 243), 0xFF202020u);
    EXPECT_EQ(pixel(framebuffer, 224, 244), 0xFF202020u);
    // Row 200 lies in the unselected first option's row, which gets no bar.
    EXPECT_EQ(pixel(framebuffer, 224, 200), 0xFF202020u);
    // "QUIT" at x = 220 + (200 − 48) / 2 = 296, y = 228: 'Q' row 0 is 0E, so its
    // first lit block starts two pixels in.
    EXPECT_EQ(pixel(framebuffer, 298, 228), 0xFFC8C828u);
    // The pixel just left of the first lit block shows the bar colour, so glyphs are drawn over
    // the bar.
    EXPECT_EQ(pixel(framebuffer, 297, 228), 0xFF3C3C14u);
    // "RESUME" at 220 + (200 − 72) / 2 = 284, y = 202: 'R' row 0 is 1E.
    EXPECT_EQ(pixel(framebuffer, 284, 202), 0xFFB4B4B4u);
    // 23 bytes are 276 wide: (200 − 276) halved rounding down is −38, so x = 182;
    // 'A' row 1 is 11, lit at its first column.
    EXPECT_EQ(pixel(framebuffer, 182, 256), 0xFFB4B4B4u);
    // Text wider than the box is not clipped to it: it starts at 182, left of the border, over the
    // background, and column 181 stays grey.
    EXPECT_EQ(pixel(framebuffer, 181, 256), 0xFF808080u);
}

TEST(ChoiceMenu, CountPastTheListIsHeldAndHugeCountsStayInside)
{
    const std::string_view options[] = {"ONE", "TWO"};
    Framebuffer held;
    // A count of 50 on a two-entry list must give the same picture as the true count.
    draw_choice_menu(held, 0, options, 50);
    Framebuffer exact;
    draw_choice_menu(exact, 0, options, 2);
    EXPECT_EQ(first_difference(exact, held), "");

    std::vector<std::string_view> many(100000, "ROW");
    Framebuffer framebuffer;
    clear(framebuffer, 0xFFFFFFFF);
    // With 100000 rows the box's height exceeds the screen; its left border column must fill rows
    // 0 through 479 without writing off the surface.
    draw_choice_menu(framebuffer, 99999, many, many.size());
    // The box is far taller than the screen: every row of the box column is inside it.
    EXPECT_EQ(pixel(framebuffer, 220, 0), 0xFFB48C28u);
    EXPECT_EQ(pixel(framebuffer, 220, 479), 0xFFB48C28u);
    EXPECT_EQ(pixel(framebuffer, 219, 479), 0xFFFFFFFFu);
}

TEST(LightMask, FourByFourWithHalfInnerRadius)
{
    // The outer radius is half the size, 2, and the inner radius is 0.5 of that, 1.
    const std::vector<std::uint8_t> mask = make_light_mask(4, 0.5f);
    ASSERT_EQ(mask.size(), 16u);
    // The four middle pixels lie at √0.5 ≈ 0.71 from the centre, inside radius 1, so they are
    // fully lit.
    for (int index : {5, 6, 9, 10}) {
        EXPECT_EQ(mask[index], 255) << index;
    }
    // The corners lie at √4.5 ≈ 2.12, beyond radius 2, so they are dark.
    for (int index : {0, 3, 12, 15}) {
        EXPECT_EQ(mask[index], 0) << index;
    }
    // Edge pixels at distance √2.5 ≈ 1.58 ramp between radius 1 and 2: (1 − 0.58)·255.
    const float level = (1.0f - (std::sqrt(2.5f) - 1.0f) / 1.0f) * 255.0f;
    // The ramp is linear between the radii and the cast truncates, so the expected byte is
    // computed the same way.
    EXPECT_EQ(mask[1], static_cast<std::uint8_t>(level));
}

TEST(LightMask, TownMaskFallsOffFromTheCentre)
{
    // Outer radius 128 and inner 0.82 · 128 = 104.96, so the ramp spans 23.04 pixels.
    const std::vector<std::uint8_t> mask = make_light_mask(256, 0.82f);
    ASSERT_EQ(mask.size(), 256u * 256u);
    EXPECT_EQ(mask[128 * 256 + 128], 255);
    EXPECT_EQ(mask[0], 0);
    // Along the middle row the values never rise going outwards, and mirror.
    for (int i = 128; i < 255; ++i) {
        EXPECT_GE(mask[128 * 256 + i], mask[128 * 256 + i + 1]) << i;
        // Pixel i's centre lies |i + 0.5 − 128| from the centre and pixel 255 − i's lies |127.5 −
        // i|, the same distance, so the values must be equal.
        EXPECT_EQ(mask[128 * 256 + i], mask[128 * 256 + 255 - i]) << i;
    }
    EXPECT_EQ(mask[128 * 256 + 200], 255); // distance 72.5 within 104.96
    // Distance 127.5 is just inside the ramp's end at 128: a little light is left.
    EXPECT_GT(mask[128 * 256 + 255], 0);
    // (1 − (127.5 − 104.96) / 23.04) · 255 is about 5.5, which truncates to 5.
    EXPECT_LT(mask[128 * 256 + 255], 10);
}

TEST(LightMask, EmptyAndOversizedMasksAreEmpty)
{
    EXPECT_TRUE(make_light_mask(0, 0.5f).empty());
    EXPECT_TRUE(make_light_mask(MAX_LIGHT_MASK_SIZE + 1, 0.5f).empty());
    EXPECT_TRUE(make_light_mask(0xFFFFFFFFu, 0.5f).empty());
    // A NaN inner radius still gives a full 3×3 mask; its values are not checked.
    const std::vector<std::uint8_t> odd = make_light_mask(3, std::nanf(""));
    ASSERT_EQ(odd.size(), 9u);
}

TEST(FormatDecimal, DigitsAtTheBufferTail)
{
    DecimalBuffer buffer;
    // Each result is a view into buffer, so each one is checked before the next call overwrites
    // the digits.
    const std::string_view zero = format_decimal(0, buffer);
    EXPECT_EQ(zero, "0");
    // Digits end at index 9: a single digit starts there and the ten-digit maximum starts at index
    // 0.
    EXPECT_EQ(zero.data(), buffer.data() + 9);
    const std::string_view largest = format_decimal(4294967295u, buffer);
    EXPECT_EQ(largest, "4294967295");
    EXPECT_EQ(largest.data(), buffer.data());
    EXPECT_EQ(format_decimal(1234, buffer), "1234");
    EXPECT_EQ(format_decimal(1000000000, buffer), "1000000000");
    EXPECT_EQ(format_decimal(9, buffer), "9");
    EXPECT_EQ(format_decimal(10, buffer), "10");
}

} // namespace
} // namespace morva::test
