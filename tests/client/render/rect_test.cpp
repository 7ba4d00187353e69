// Rectangle fills, darkening and blending: clip edges, exact bytes, untouched surroundings.
#include "client/render/rect.h"
#include "tests/client/render/render_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace morva::test {
namespace {

struct RectCase {
    std::int32_t x, y, w, h;
    // The expected clipped area, half-open; empty when x0 == x1.
    std::int32_t x0, y0, x1, y1;
};

const RectCase RECT_CASES[] = {
    {-10, 5, 20, 3, 0, 5, 10, 8},           // columns 0..9
    {630, 470, 50, 50, 630, 470, 640, 480}, // clipped at the far corner
    {0, 0, 640, 480, 0, 0, 640, 480},       // the whole surface
    {5, 5, 0, 10, 0, 0, 0, 0},              // zero width
    {5, 5, -4, 10, 0, 0, 0, 0},             // negative width
    {640, 0, 10, 10, 0, 0, 0, 0},           // starts past the right edge
    {0, 480, 10, 10, 0, 0, 0, 0},           // starts past the bottom
    {-20, -20, 20, 20, 0, 0, 0, 0},         // ends exactly at the top-left corner
    {2147483600, 0, 2147483647, 4, 0, 0, 0, 0},           // x + w past the i32 range
    {-2147483647, 10, 2147483647, 2, 0, 0, 0, 0},          // ends at x = 0
    {-2147483647 - 1, 10, 2147483647, 2, 0, 0, 0, 0},      // ends at x = −1
    {-5, -2147483647 - 1, 10, 2147483647, 0, 0, 0, 0},     // ends at y = −1
};

bool inside(const RectCase& c, std::int64_t x, std::int64_t y)
{
    return x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
}

TEST(FillRect, ClipsToTheSurfaceAndLeavesEverythingElse)
{
    std::mt19937 random(7);
    for (const RectCase& c : RECT_CASES) {
        Framebuffer framebuffer;
        fill_noise(framebuffer, random);
        Framebuffer expected;
        expected.back = framebuffer.back;
        for (std::int64_t y = 0; y < 480; ++y) {
            for (std::int64_t x = 0; x < 640; ++x) {
                if (inside(c, x, y)) {
                    set_pixel(expected, x, y, 0x12345678u);
                }
            }
        }
        fill_rect(framebuffer, c.x, c.y, c.w, c.h, 0x12345678);
        EXPECT_EQ(first_difference(expected, framebuffer), "")
            << "rect " << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST(FillRect, StoresTheAlphaByteAsGiven)
{
    Framebuffer framebuffer;
    fill_rect(framebuffer, 0, 0, 1, 1, 0x00FF8040);
    EXPECT_EQ(framebuffer.back[0], 0x40);
    EXPECT_EQ(framebuffer.back[1], 0x80);
    EXPECT_EQ(framebuffer.back[2], 0xFF);
    EXPECT_EQ(framebuffer.back[3], 0x00);
}

struct DimCase {
    std::int32_t divisor;
    std::uint8_t in;
    std::uint8_t out;
};

TEST(DimRect, DividesEachColourByteAndKeepsAlpha)
{
    const DimCase cases[] = {
        {1, 0xFF, 0xFF},  {0, 0xFF, 0xFF},   {-8, 0xFF, 0xFF}, {2, 0xFF, 0x7F},         {4, 0xFF, 0x3F},
        {3, 0xFF, 0x55},  {3, 0x02, 0x00},   {5, 0xC8, 0x28},  {128, 0xFF, 0x01},       {256, 0xFF, 0x00},
        {1 << 30, 0xFF, 0x00}, {255, 0xFF, 0x01}, {7, 0x6F, 0x0F}, {2147483647, 0xFF, 0x00},
    };
    for (const DimCase& c : cases) {
        for (std::uint8_t alpha : {std::uint8_t{0x00}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            Framebuffer framebuffer;
            const std::uint32_t word = (std::uint32_t{alpha} << 24) | (std::uint32_t{c.in} << 16) |
                                       (std::uint32_t{c.in} << 8) | c.in;
            clear(framebuffer, word);
            dim_rect(framebuffer, 10, 10, 4, 4, c.divisor);
            const std::uint32_t expected = (std::uint32_t{alpha} << 24) | (std::uint32_t{c.out} << 16) |
                                           (std::uint32_t{c.out} << 8) | c.out;
            EXPECT_EQ(pixel(framebuffer, 11, 11), expected) << "divisor " << c.divisor << " byte " << int(c.in);
            EXPECT_EQ(pixel(framebuffer, 9, 11), word);
            EXPECT_EQ(pixel(framebuffer, 14, 11), word);
        }
    }
}

TEST(DimRect, EveryByteValueMatchesTheQuotient)
{
    // Each colour byte holds a different value so that a shift that lets bits slide
    // between bytes, or a table that mixes channels, shows up.
    Framebuffer framebuffer;
    // Every divisor from 2 to 300 and every byte value.
    for (std::int32_t divisor = 2; divisor <= 300; ++divisor) {
        for (std::uint32_t value = 0; value < 256; ++value) {
            set_pixel(framebuffer, value, 0, 0xA5000000u | (value << 16) | ((255 - value) << 8) | (value ^ 0x5A));
        }
        // An odd width, so that the last pixel of the row is divided on its own; the
        // pixel left of the rectangle stays.
        dim_rect(framebuffer, 1, 0, 255, 1, divisor);
        ASSERT_EQ(pixel(framebuffer, 0, 0), 0xA500FF5Au) << "left of the rectangle";
        for (std::uint32_t value = 1; value < 256; ++value) {
            const std::uint32_t d = static_cast<std::uint32_t>(divisor);
            const std::uint32_t expected =
                0xA5000000u | ((value / d) << 16) | (((255 - value) / d) << 8) | ((value ^ 0x5A) / d);
            ASSERT_EQ(pixel(framebuffer, value, 0), expected) << "divisor " << divisor << " value " << value;
        }
    }
}

TEST(BlendRect, AppliesTheBlendRuleAndKeepsAlpha)
{
    // Odd and even widths and starts, so both the two-pixel words and the
    // last single pixel of a row are checked, and the extreme weights.
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        Framebuffer framebuffer;
        fill_noise(framebuffer, random);
        Framebuffer expected;
        expected.back = framebuffer.back;
        const Colour colour = static_cast<Colour>(random());
        const auto alpha = static_cast<std::uint8_t>(round < 2 ? 254 + round : random() % 256);
        const std::int32_t x = static_cast<std::int32_t>(random() % 700) - 30;
        const std::int32_t y = static_cast<std::int32_t>(random() % 540) - 30;
        const std::int32_t w = static_cast<std::int32_t>(random() % 90) - 5;
        const std::int32_t h = static_cast<std::int32_t>(random() % 90) - 5;
        for (std::int64_t py = std::max(y, 0); py < std::min(y + h, 480); ++py) {
            for (std::int64_t px = std::max(x, 0); px < std::min(x + w, 640); ++px) {
                const std::uint32_t old = pixel(expected, px, py);
                set_pixel(expected, px, py, reference_blend_word(old, colour, alpha, old >> 24));
            }
        }
        blend_rect(framebuffer, x, y, w, h, colour, alpha);
        EXPECT_EQ(first_difference(expected, framebuffer), "");
    }
}

TEST(BlendRect, AlphaZeroAndFullAreExact)
{
    Framebuffer framebuffer;
    clear(framebuffer, 0x40102030);
    blend_rect(framebuffer, 0, 0, 2, 1, 0xFFFFFFFF, 0);
    EXPECT_EQ(pixel(framebuffer, 0, 0), 0x40102030u);
    blend_rect(framebuffer, 0, 0, 2, 1, 0x00A0B0C0, 255);
    EXPECT_EQ(pixel(framebuffer, 1, 0), 0x40A0B0C0u);
}

TEST(Primitives, AShrunkBackBufferIsLeftAlone)
{
    Framebuffer framebuffer;
    framebuffer.back.resize(100);
    fill_rect(framebuffer, 0, 0, 640, 480, 0xFFFFFFFF);
    dim_rect(framebuffer, 0, 0, 640, 480, 3);
    blend_rect(framebuffer, 0, 0, 640, 480, 0xFFFFFFFF, 128);
    for (std::uint8_t value : framebuffer.back) {
        ASSERT_EQ(value, 0);
    }
}

} // namespace
} // namespace morva::test
