// The doubled blit and the windowed blit draw exactly what blit_scaled draws:
// the first everywhere, the second inside its window only.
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

TEST(BlitDoubled, DrawsWhatBlitScaledDrawsAtTwiceTheSize)
{
    std::mt19937 random(11);
    const std::vector<u8> image = test::random_image(random, 24 * 20);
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

} // namespace
} // namespace morva
