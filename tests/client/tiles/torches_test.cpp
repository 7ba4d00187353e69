// Torch flames: the lit test, the shared flicker clock, the brightening blend and a golden torch.
#include "client/tiles/torches.h"

#include "client/tiles/tile_animation.h"
#include "tests/client/render/render_test_support.h"
#include "tests/client/tiles/tileset_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morva::test {
namespace {

// One row of the lit table: the per-variant flags, the variant asked about and the expected
// answer. The cases fit flags[variant % size]. With {true, false, true}, variant 4 gives 4 % 3 =
// 1, which is unlit, and variant 5 gives 2, which is lit. An empty list lights every variant, even
// 200.
struct LitCase {
    std::vector<bool> flags;
    std::uint8_t variant;
    bool lit;
};

class TorchLitTest : public testing::TestWithParam<LitCase> {};

TEST_P(TorchLitTest, FollowsTheFlags)
{
    EXPECT_EQ(torch_variant_lit(GetParam().flags, GetParam().variant), GetParam().lit);
}

INSTANTIATE_TEST_SUITE_P(Flags, TorchLitTest,
                         testing::Values(LitCase{{}, 0, true}, LitCase{{}, 200, true}, LitCase{{false}, 0, false},
                                         LitCase{{false}, 9, false}, LitCase{{true}, 9, true},
                                         LitCase{{true, false, true}, 4, false}, LitCase{{true, false, true}, 5, true},
                                         LitCase{{false, false, true}, 255, false}));

// The cell hash multiplies the column and the row by two different constants and XORs them. It
// then scales the low 16 bits of the result onto 0..2π for w. Cell (0, 0) therefore hashes to
// zero.
TEST(FlickerPhase, HashesTheCell)
{
    const FlickerPhase phase = flicker_phase(3, 5);
    EXPECT_EQ(phase.v, (3u * 0x9E3779B1u) ^ (5u * 1234567891u));
    EXPECT_FLOAT_EQ(phase.w, static_cast<float>(phase.v % 65536u) / 65535.0f * 6.2831855f);
    EXPECT_EQ(flicker_phase(0, 0).v, 0u);
}

TEST(FlickerFrameIndex, SweepsTheFramesAndStaysInRange)
{
    // A zero phase leaves the sine's argument as time alone, so the expected frames below can be
    // worked out by hand.
    const FlickerPhase still{0, 0.0f};
    // sin(t·2π·0.6) is 0 at t = 0 (frame 3 of 8), 1 at t = 5/12 (frame 7), −1 at t = 5/4 (frame 0).
    EXPECT_EQ(flicker_frame_index(still, 0.0f, 8), 3u);
    EXPECT_EQ(flicker_frame_index(still, 5.0f / 12.0f, 8), 7u);
    EXPECT_EQ(flicker_frame_index(still, 1.25f, 8), 0u);
    // A single frame can only ever be frame 0.
    EXPECT_EQ(flicker_frame_index(still, 0.3f, 1), 0u);
    // A frame count of zero still answers 0 instead of failing on the division or the range.
    EXPECT_EQ(flicker_frame_index(still, 0.3f, 0), 0u);
    // A NaN time falls back to frame 0 rather than to an index outside the frames.
    EXPECT_EQ(flicker_frame_index(still, std::numeric_limits<float>::quiet_NaN(), 8), 0u);
    // Samples a non-zero phase every 0.01 s over five seconds, so every reachable index is checked
    // against the eight frames.
    for (float t = 0.0f; t < 5.0f; t += 0.01f) {
        ASSERT_LT(flicker_frame_index(flicker_phase(7, 9), t, 8), 8u);
    }
}

// Samples every 0.013 s for three seconds. Brightness must stay inside 0.17..0.7 for any phase.
TEST(FlickerBrightness, StaysInItsBand)
{
    for (float t = 0.0f; t < 3.0f; t += 0.013f) {
        const float b = flicker_brightness(flicker_phase(11, 4), t);
        ASSERT_GE(b, 0.17f);
        ASSERT_LE(b, 0.7f);
    }
}

// Eight frames of w×h, every pixel of colour `word`.
std::vector<Sprite> plain_frames(std::uint32_t w, std::uint32_t h, std::uint32_t word)
{
    Sprite frame;
    frame.width = w;
    frame.height = h;
    frame.pixels.resize(std::size_t{w} * h * 4);
    for (std::size_t k = 0; k < std::size_t{w} * h; ++k) {
        store_pixel(frame.pixels.data() + k * 4, word);
    }
    // The frame is built once and copied eight times, matching the frame count the flicker index
    // is tested with.
    return std::vector<Sprite>(8, frame);
}

TEST(DrawTorches, CentresTheFlameOnTheTorchTile)
{
    const std::vector<Sprite> frames = plain_frames(10, 6, 0xFFFFFFFFu);
    const std::vector<MapKindCell> torches = {{12, 9, 0}};
    Framebuffer framebuffer;
    clear(framebuffer, 0x7F000000u);
    // Camera (10, 7): the tile's corner is (384, 304), its centre (400, 320).
    draw_torches(framebuffer, torches, frames, 10.0f, 7.0f, 0.5f, 0.0f, {});
    // The expected blend is rebuilt the way the drawer is expected to build it:
    // brightness·256·alpha is truncated, then shifted right by 8. For example, a brightness near
    // 0.5 gives q ≈ 32640 and an amount of 127.
    const float b = flicker_brightness(flicker_phase(12, 9), 0.5f);
    const auto q = static_cast<std::int64_t>(b * 256.0f * 255.0f);
    // q must pass 255, or the pixel would not be drawn at all and the test would prove nothing.
    ASSERT_GT(q, 255);
    const auto amount = static_cast<std::uint32_t>(q >> 8);
    const std::uint32_t lit = reference_blend_word(0x7F000000u, 0xFFFFFFFFu, amount, 0x7F);
    // The 10×6 flame is centred on (400, 320), so it spans x 395..404 and y 317..322. These two
    // pixels are its opposite corners.
    EXPECT_EQ(pixel(framebuffer, 395, 317), lit);
    EXPECT_EQ(pixel(framebuffer, 404, 322), lit);
    // Each of the four pixels just outside the rectangle keeps the clear colour, so the flame is
    // no larger than the frame.
    EXPECT_EQ(pixel(framebuffer, 394, 317), 0x7F000000u);
    EXPECT_EQ(pixel(framebuffer, 405, 322), 0x7F000000u);
    EXPECT_EQ(pixel(framebuffer, 395, 316), 0x7F000000u);
    EXPECT_EQ(pixel(framebuffer, 395, 323), 0x7F000000u);
}

TEST(DrawTorches, WorldOffsetMovesBothAxes)
{
    const std::vector<Sprite> frames = plain_frames(2, 2, 0xFFFFFFFFu);
    const std::vector<MapKindCell> torches = {{12, 9, 0}};
    Framebuffer framebuffer;
    draw_torches(framebuffer, torches, frames, 10.0f, 7.0f, 0.5f, 3.0f, {});
    // With no offset, a 2×2 flame covers (399, 319). With offset 3 that pixel stays dark and (405,
    // 325) is lit, so both x and y have moved.
    EXPECT_NE(pixel(framebuffer, 405, 325), 0u);
    EXPECT_EQ(pixel(framebuffer, 399, 319), 0u);
}

// Only pixels whose brightness·256·alpha passes 255 show: with a brightness below
// 0.7, an alpha of 1 never does.
TEST(DrawTorches, FaintPixelsLeaveTheScreen)
{
    const std::vector<Sprite> frames = plain_frames(10, 6, 0x01FFFFFFu);
    const std::vector<MapKindCell> torches = {{12, 9, 0}};
    Framebuffer framebuffer;
    draw_torches(framebuffer, torches, frames, 10.0f, 7.0f, 0.5f, 0.0f, {});
    // Comparing with a fresh framebuffer checks every pixel at once.
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
}

TEST(DrawTorches, UnlitVariantsAndEmptyListsDrawNothing)
{
    const std::vector<Sprite> frames = plain_frames(10, 6, 0xFFFFFFFFu);
    const std::vector<MapKindCell> torches = {{12, 9, 0}, {13, 9, 2}, {14, 9, 4}};
    Framebuffer framebuffer;
    // Flags {false, true} leave all of 0, 2 and 4 unlit, since each is even. An empty frame list
    // and an empty torch list must also draw nothing.
    draw_torches(framebuffer, torches, frames, 10.0f, 7.0f, 0.5f, 0.0f, {false, true});
    draw_torches(framebuffer, torches, {}, 10.0f, 7.0f, 0.5f, 0.0f, {});
    draw_torches(framebuffer, {}, frames, 10.0f, 7.0f, 0.5f, 0.0f, {});
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
    // The same torches with the default, empty flags do draw, so the empty result above came from
    // the flags.
    draw_torches(framebuffer, torches, frames, 10.0f, 7.0f, 0.5f, 0.0f, {});
    EXPECT_NE(count_differences(framebuffer, Framebuffer{}), 0u);
}

// Torches far off every edge leave the screen as it was, and one at the edge is
// clipped rather than skipped.
TEST(DrawTorches, OffScreenTorchesAreCulledAndEdgesClipped)
{
    const std::vector<Sprite> frames = plain_frames(80, 80, 0xFFFFFFFFu);
    std::vector<MapKindCell> far;
    // Fifty torches far right of the camera on its own row, and fifty on row 40 far below. None of
    // their 80×80 flames can reach the screen.
    for (std::uint16_t k = 0; k < 50; ++k) {
        far.emplace_back(static_cast<std::uint16_t>(100 + k), 7, 0);
        far.emplace_back(static_cast<std::uint16_t>(k % 10), 40, 0);
    }
    Framebuffer framebuffer;
    draw_torches(framebuffer, far, frames, 10.0f, 7.0f, 0.5f, 0.0f, {});
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
    const std::vector<MapKindCell> edge = {{0, 7, 0}}; // centre at x = 16: the flame spans −24..55
    draw_torches(framebuffer, edge, frames, 10.0f, 7.0f, 0.5f, 0.0f, {});
    // The flame's left part, −24..−1, is clipped away. Its right edge still ends exactly at 55.
    EXPECT_NE(pixel(framebuffer, 0, 256), 0u);
    EXPECT_NE(pixel(framebuffer, 55, 256), 0u);
    EXPECT_EQ(pixel(framebuffer, 56, 256), 0u);
}

// A flame built from a tileset flicker cut, on a dark wall, at three moments.
TEST(DrawTorches, GoldenTorch)
{
    // Paints a 32×32 flame across tiles (1,1)..(2,2). Alpha falls off inside an ellipse centred at
    // (15.5, 19) with radii 9 and 13, and green rises by 5 each row, so every pixel differs.
    Sprite tileset = make_tileset(4, 4);
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            const float dx = (static_cast<float>(x) - 15.5f) / 9.0f;
            const float dy = (static_cast<float>(y) - 19.0f) / 13.0f;
            const float d = dx * dx + dy * dy;
            const std::uint32_t alpha = d < 1.0f ? static_cast<std::uint32_t>((1.0f - d) * 255.0f) : 0u;
            const std::uint32_t green = 0x40 + static_cast<std::uint32_t>(y * 5);
            store_pixel(tileset.pixels.data() + (std::size_t{y + 16} * tileset.width + x + 16) * 4,
                        alpha << 24 | 0xFF0000u | green << 8 | 0x20u);
        }
    }
    const std::vector<Sprite> frames = build_flicker_frames(view_of(tileset), {1, 1}, 0.0f);
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF28202Au);
    // Three torches of variants 0, 1 and 2 at t = 0.25 s. Then two more on the same framebuffer at
    // t = 1.1 s, so two flicker moments share one picture.
    const std::vector<MapKindCell> torches = {{7, 7, 0}, {10, 7, 1}, {13, 7, 2}};
    draw_torches(framebuffer, torches, frames, 10.0f, 7.0f, 0.25f, 0.0f, {});
    const std::vector<MapKindCell> later = {{8, 9, 0}, {12, 9, 0}};
    draw_torches(framebuffer, later, frames, 10.0f, 7.0f, 1.1f, 0.0f, {});
    save_screen(framebuffer, "tiles_torches.png");
    // The hash covers the whole back buffer. Any change to flicker timing, blending, clipping or
    // placement changes it.
    EXPECT_EQ(picture_hash(framebuffer.back), 11333031555170188561ull);
}

} // namespace
} // namespace morva::test
