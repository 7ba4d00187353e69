// Floating damage and heal numbers: the fade, the position and the colours.
#include "client/tiles/floating_text.h"

#include "tests/client/render/render_test_support.h"
#include "tests/client/tiles/tileset_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace morva::test {
namespace {

// One row of the fade table: an age in seconds and the exact alpha byte that floating_text_alpha
// must return for it.
struct AgeCase {
    float age;
    std::uint8_t alpha;
};

class FloatingAlphaTest : public testing::TestWithParam<AgeCase> {};

TEST_P(FloatingAlphaTest, FadesOverOnePointFourSeconds)
{
    EXPECT_EQ(floating_text_alpha(GetParam().age), GetParam().alpha);
}

// The rows pin the whole fade: full 255 at age 0 and for negative ages, 127 at 0.7 s (half of 255
// is 127.5, and the expected byte is not rounded up), 0 from 1.4 s on, and 0 for NaN.
INSTANTIATE_TEST_SUITE_P(Ages, FloatingAlphaTest,
                         testing::Values(AgeCase{0.0f, 255}, AgeCase{0.7f, 127}, AgeCase{1.4f, 0}, AgeCase{2.0f, 0},
                                         AgeCase{-1.0f, 255}, AgeCase{std::numeric_limits<float>::quiet_NaN(), 0}));

// The bounding box of pixels that are no longer the background.
struct Box {
    // The box starts inverted, with x0 and y0 past the far edges and x1 and y1 below zero, so an
    // unchanged screen leaves x1 < x0, and each changed pixel can only tighten it through min and
    // max.
    int x0 = 640, y0 = 480, x1 = -1, y1 = -1;
};

// Scans every pixel of the 640 × 480 screen and widens the box around each word that differs from
// background.
Box changed_box(const Framebuffer& framebuffer, std::uint32_t background)
{
    Box box;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (pixel(framebuffer, x, y) != background) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
        }
    }
    return box;
}

TEST(DrawDamageNumbers, DamageIsRedAtItsWorldPosition)
{
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF000000u);
    // World (200, 150) with the camera at (10, 7): ((160 + 200 − 160)·2, (120 + 150 − 112)·2) = (400, 316).
    const std::vector<FloatingText> texts = {{.x = 200.0f, .y = 150.0f, .value = 47, .age = 0.0f, .heal = false}};
    // Camera (10, 7) is 160 and 112 world pixels, which moves world (200, 150) to screen (400,
    // 316).
    draw_damage_numbers(framebuffer, texts, 10.0f, 7.0f);
    const Box box = changed_box(framebuffer, 0xFF000000u);
    // The glyphs may start up to two pixels in from the anchor, stay within 14 rows below it, and
    // fit in three 12-pixel character cells.
    EXPECT_GE(box.x0, 400);
    EXPECT_LE(box.x0, 402);
    EXPECT_GE(box.y0, 316);
    EXPECT_LE(box.y1, 316 + 14);
    EXPECT_LE(box.x1, 400 + 3 * 12);
    // The middle row of the box at its left edge must be the damage red; only the colour bytes are
    // compared.
    EXPECT_EQ(pixel(framebuffer, box.x0, (box.y0 + box.y1) / 2) & 0x00FFFFFFu, 0xDC2828u);
}

// The heal colour carries an alpha byte of 0; the number must show anyway.
TEST(DrawDamageNumbers, HealIsGreenDespiteItsZeroAlphaByte)
{
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF000000u);
    const std::vector<FloatingText> texts = {{.x = 200.0f, .y = 150.0f, .value = 5, .age = 0.0f, .heal = true}};
    draw_damage_numbers(framebuffer, texts, 10.0f, 7.0f);
    // At least 21 pixels of the 24 × 15 block at the text's screen position must be the green with
    // a full alpha byte, so drawing has to make the heal colour opaque.
    EXPECT_GT(count_word(framebuffer, 0xFF3CB41Eu, 400, 316, 24, 15), 20u);
}

TEST(DrawDamageNumbers, FadesWithAge)
{
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF000000u);
    // The second text is older than the 1.4 s fade, so it must leave no mark; the first draws at
    // alpha 127.
    const std::vector<FloatingText> texts = {{.x = 200.0f, .y = 150.0f, .value = 1, .age = 0.7f, .heal = false},
                                             {.x = 0.0f, .y = 0.0f, .value = 8, .age = 1.5f, .heal = false}};
    draw_damage_numbers(framebuffer, texts, 10.0f, 7.0f);
    // The single allowed colour is the red blended over black at alpha 127 by the reference blend.
    const std::uint32_t faded = reference_blend_word(0xFF000000u, 0xFFDC2828u, 127, 0xFF);
    std::size_t matching = 0;
    std::size_t other = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::uint32_t word = pixel(framebuffer, x, y);
            matching += word == faded;
            // Any pixel that is neither black nor the faded red counts against the test, whether
            // it comes from the expired text or from a blend that differs.
            other += word != faded && word != 0xFF000000u;
        }
    }
    EXPECT_GT(matching, 10u);
    EXPECT_EQ(other, 0u);
}

TEST(DrawDamageNumbers, LargestValueFitsAndFarPositionsClip)
{
    Framebuffer framebuffer;
    // The first entry is the largest u32, ten digits long; the second lies far off screen and the
    // third has a NaN x, and neither may stop the first from drawing.
    const std::vector<FloatingText> texts = {{.x = 0.0f, .y = 0.0f, .value = std::numeric_limits<u32>::max(), .heal = false},
                                             {.x = 1e30f, .y = -1e30f, .value = 3, .age = 0.0f, .heal = true},
                                             {.x = std::numeric_limits<float>::quiet_NaN(),
                                              .y = 0.0f,
                                              .value = 3,
                                              .age = 0.0f,
                                              .heal = false}};
    draw_damage_numbers(framebuffer, texts, 0.0f, 0.0f);
    const Box box = changed_box(framebuffer, 0u);
    // With the camera at the origin, world x 0 lands on screen x 320, and ten 12-pixel digits
    // reach at least 440.
    EXPECT_GE(box.x1, 320 + 10 * 12);
}

} // namespace
} // namespace morva::test
