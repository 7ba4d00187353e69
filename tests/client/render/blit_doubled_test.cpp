// The doubled blit and the windowed blit draw exactly what blit_scaled draws:
// the first everywhere, the second inside its window only; the opaque window
// of a figure leaves out only pixels that would not change.
#include "client/render/blit.h"

#include "tests/client/render/render_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace morva {
namespace {

struct Placement {
    i32 x;
    i32 y;
};

// Whole, clipped on each edge by an even and an odd count, and off the screen.
constexpr Placement PLACEMENTS[] = {{100, 50}, {-1, 7}, {-6, -3}, {627, 470}, {630, 473}, {-40, 10}, {700, 10}};

// Blits parts of a 24-pixel-wide image at every placement both ways over noise.
void expect_doubled_as_scaled(const std::vector<u8>& image, std::mt19937& random)
{
    for (const Placement& at : PLACEMENTS) {
        for (const SourceRect from : {SourceRect{0, 0, 16, 16}, SourceRect{3, 2, 7, 9}, SourceRect{8, 4, 16, 16}}) {
            Framebuffer expected;
            test::fill_noise(expected, random);
            Framebuffer drawn = expected;
            blit_scaled(expected, image, 24, from, {at.x, at.y, from.width * 2, from.height * 2});
            blit_doubled(drawn, image, 24, from, at.x, at.y);
            EXPECT_EQ(test::first_difference(expected, drawn), "") << at.x << "," << at.y;
        }
    }
}

TEST(BlitDoubled, DrawsWhatBlitScaledDrawsAtTwiceTheSize)
{
    std::mt19937 random(11);
    const std::vector<u8> image = test::random_image(random, 24 * 20);
    expect_doubled_as_scaled(image, random);
}

// Tiles are mostly wholly opaque: such rows are copied without a test per pixel.
TEST(BlitDoubled, DrawsAnOpaqueSourceAsBlitScaledDoes)
{
    std::mt19937 random(14);
    std::vector<u8> image = test::random_image(random, 24 * 20);
    for (std::size_t k = 3; k < image.size(); k += 4)
        image[k] = 0xFF;
    // One row with a clear pixel in it, among the opaque ones.
    image[(5 * 24 + 9) * 4 + 3] = 0;
    expect_doubled_as_scaled(image, random);
}

TEST(BlitDoubled, ASourceTooShortDrawsNothing)
{
    std::mt19937 random(12);
    const std::vector<u8> image = test::random_image(random, 16 * 15);
    Framebuffer expected;
    test::fill_noise(expected, random);
    Framebuffer drawn = expected;
    blit_doubled(drawn, image, 16, {0, 0, 16, 16}, 10, 10);
    EXPECT_EQ(test::count_differences(expected, drawn), 0u);
}

TEST(BlitScaledWindow, DrawsBlitScaledsPixelsInsideTheWindowOnly)
{
    std::mt19937 random(13);
    const std::vector<u8> image = test::random_image(random, 32 * 32);
    const DestRect to{-5, 20, 83, 83};
    for (const DestRect window : {DestRect{0, 0, 640, 480}, DestRect{10, 40, 30, 20}, DestRect{-100, -100, 120, 140},
                                  DestRect{500, 0, 10, 10}}) {
        Framebuffer before;
        test::fill_noise(before, random);
        Framebuffer whole = before;
        Framebuffer drawn = before;
        blit_scaled(whole, image, 32, {0, 0, 32, 32}, to);
        blit_scaled_window(drawn, image, 32, {0, 0, 32, 32}, to, window);
        for (i64 y = 0; y < SCREEN_HEIGHT; y += 1) {
            for (i64 x = 0; x < SCREEN_WIDTH; x += 1) {
                const bool inside = x >= window.x && x < i64{window.x} + window.width && y >= window.y &&
                                    y < i64{window.y} + window.height;
                const u32 want = inside ? test::pixel(whole, x, y) : test::pixel(before, x, y);
                if (test::pixel(drawn, x, y) != want) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " window " << window.x << "," << window.y;
                    return;
                }
            }
        }
    }
}

// A 32 × 32 image, clear but for a figure in columns [10, 22) and rows [6, 30),
// with a notch at its left edge and one stray pixel at (25, 12).
std::vector<u8> figure_image(std::mt19937& random)
{
    std::vector<u8> image = test::random_image(random, 32 * 32);
    for (u32 y = 0; y < 32; ++y) {
        for (u32 x = 0; x < 32; ++x) {
            const bool inside = x >= 10 && x < 22 && y >= 6 && y < 30 && !(x == 10 && y < 12);
            u8& alpha = image[(std::size_t{y} * 32 + x) * 4 + 3];
            if (!inside && !(x == 25 && y == 12))
                alpha = 0;
            else if (alpha == 0)
                alpha = 0xFF;
        }
    }
    return image;
}

TEST(OpaqueWindow, CoversExactlyTheDestinationPixelsShowingAVisiblePixel)
{
    std::mt19937 random(15);
    const std::vector<u8> image = figure_image(random);
    // 32 → 83: source column c shows from destination column ⌈c·83/32⌉.
    const auto window = opaque_window(image, 32, {0, 0, 32, 32}, {-5, 20, 83, 83});
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->x, -5 + 26);
    EXPECT_EQ(window->y, 20 + 16);
    EXPECT_EQ(window->width, 68u - 26u);
    EXPECT_EQ(window->height, 78u - 16u);
}

TEST(OpaqueWindow, TheWindowedFigureIsTheWholeBlitsPicture)
{
    std::mt19937 random(16);
    const std::vector<u8> image = figure_image(random);
    for (const DestRect to : {DestRect{-5, 20, 83, 83}, DestRect{600, 440, 83, 83}, DestRect{100, 100, 32, 32},
                              DestRect{-40, -30, 64, 96}}) {
        Framebuffer expected;
        test::fill_noise(expected, random);
        Framebuffer drawn = expected;
        blit_scaled(expected, image, 32, {0, 0, 32, 32}, to);
        const auto window = opaque_window(image, 32, {0, 0, 32, 32}, to);
        ASSERT_TRUE(window.has_value());
        blit_scaled_window(drawn, image, 32, {0, 0, 32, 32}, to, *window);
        EXPECT_EQ(test::first_difference(expected, drawn), "") << to.x << "," << to.y;
    }
}

TEST(OpaqueWindow, NoneForAClearCellOrOneReachingPastTheImage)
{
    std::mt19937 random(17);
    std::vector<u8> image = figure_image(random);
    EXPECT_FALSE(opaque_window(image, 32, {0, 0, 8, 32}, {0, 0, 16, 64}).has_value());
    EXPECT_FALSE(opaque_window(image, 32, {16, 16, 17, 16}, {0, 0, 16, 16}).has_value());
    EXPECT_FALSE(opaque_window(image, 32, {0, 20, 32, 13}, {0, 0, 32, 32}).has_value());
    EXPECT_FALSE(opaque_window(image, 32, {0, 0, 32, 32}, {0, 0, 0, 32}).has_value());
}

// The figure image above with its colours taken from a few words, each pixel
// keeping its own alpha: a picture an indexed sprite holds exactly.
Sprite figure_of_few_colours(std::mt19937& random)
{
    std::vector<u8> image = figure_image(random);
    std::uniform_int_distribution<u32> word(0, 0xFFFFFF);
    std::vector<u32> colours(40);
    for (u32& colour : colours)
        colour = word(random);
    for (std::size_t k = 0; k < image.size() / 4; ++k) {
        const u32 colour = colours[k % colours.size()];
        image[k * 4] = static_cast<u8>(colour);
        image[k * 4 + 1] = static_cast<u8>(colour >> 8);
        image[k * 4 + 2] = static_cast<u8>(colour >> 16);
    }
    return Sprite{32, 32, std::move(image)};
}

TEST(IndexedWindow, AnIndexedFigureDrawsWhatItsSpriteDraws)
{
    std::mt19937 random(18);
    const Sprite sprite = figure_of_few_colours(random);
    const IndexedSprite indexed = index_sprite(sprite);
    ASSERT_FALSE(indexed.is_wide());
    for (const DestRect to : {DestRect{-5, 20, 83, 83}, DestRect{600, 440, 83, 83}, DestRect{100, 100, 32, 32},
                              DestRect{-40, -30, 64, 96}}) {
        for (const SourceRect from : {SourceRect{0, 0, 32, 32}, SourceRect{8, 4, 16, 28}}) {
            Framebuffer expected;
            test::fill_noise(expected, random);
            Framebuffer drawn = expected;
            const auto window = opaque_window(sprite.pixels, 32, from, to);
            ASSERT_EQ(opaque_window(indexed, from, to).has_value(), window.has_value());
            if (!window)
                continue;
            const DestRect indexed_window = *opaque_window(indexed, from, to);
            EXPECT_EQ(indexed_window.x, window->x);
            EXPECT_EQ(indexed_window.y, window->y);
            EXPECT_EQ(indexed_window.width, window->width);
            EXPECT_EQ(indexed_window.height, window->height);
            blit_scaled_window(expected, sprite.pixels, 32, from, to, *window);
            blit_scaled_window(drawn, indexed, from, to, indexed_window);
            EXPECT_EQ(test::first_difference(expected, drawn), "") << to.x << "," << to.y;
        }
    }
    // A cell reaching past the picture draws nothing, as with the sprite.
    EXPECT_FALSE(opaque_window(indexed, {16, 16, 17, 16}, {0, 0, 16, 16}).has_value());
    Framebuffer before;
    test::fill_noise(before, random);
    Framebuffer drawn = before;
    blit_scaled_window(drawn, indexed, {0, 20, 32, 13}, {0, 0, 32, 32}, {0, 0, 640, 480});
    EXPECT_EQ(test::count_differences(before, drawn), 0u);
}

} // namespace
} // namespace morva
