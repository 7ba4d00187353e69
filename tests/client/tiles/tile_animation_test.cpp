// The animation table, the frame clock of animated tiles and the flicker-light frames.
#include "client/tiles/tile_animation.h"

#include "tests/client/tiles/tileset_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace morva::test {
namespace {

// A config with nothing but the given animation definitions, enough for build_animation_table.
TilesetConfig config_with(std::vector<AnimationDef> animations)
{
    TilesetConfig config;
    config.animations = std::move(animations);
    return config;
}

// Four frames at 8 per second: each frame lasts 0.125 s and the cycle 0.5 s.
const AnimationTable FOUR_AT_EIGHT =
    build_animation_table(config_with({{{{10, 2}, {11, 2}, {12, 2}, {13, 2}}, 8.0f}}));

struct FrameCase {
    f32 time;
    TilePos expected;
};

class AnimFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(AnimFrameTest, FourFramesAtEightPerSecond)
{
    // The table is looked up by the first frame (10, 2); the result is the frame shown at the
    // given time.
    EXPECT_EQ(anim_frame(FOUR_AT_EIGHT, {10, 2}, GetParam().time), GetParam().expected);
}

// 0.124 s still shows frame 0 and 0.125 s frame 1. 0.5 s wraps back to frame 0, and 100.25 s is
// 0.25 s into a cycle, so it shows frame 2, (12, 2).
INSTANTIATE_TEST_SUITE_P(
    Times, AnimFrameTest,
    testing::Values(FrameCase{0.0f, {10, 2}}, FrameCase{0.124f, {10, 2}}, FrameCase{0.125f, {11, 2}},
                    FrameCase{0.2f, {11, 2}}, FrameCase{0.375f, {13, 2}}, FrameCase{0.49f, {13, 2}},
                    FrameCase{0.5f, {10, 2}}, FrameCase{0.7f, {11, 2}}, FrameCase{100.25f, {12, 2}},
                    // A negative, infinite or NaN clock shows the first frame.
                    FrameCase{-0.2f, {10, 2}}, FrameCase{std::numeric_limits<f32>::infinity(), {10, 2}},
                    FrameCase{std::numeric_limits<f32>::quiet_NaN(), {10, 2}}));

TEST(AnimFrame, TileWithoutAnimationIsDrawnAsItself)
{
    // (11, 2) is a frame of the animation but not its first, so it is not a key and comes back
    // unchanged.
    EXPECT_EQ(anim_frame(FOUR_AT_EIGHT, {11, 2}, 0.3f), (TilePos{11, 2}));
    EXPECT_EQ(anim_frame(AnimationTable{}, {4, 9}, 1.0f), (TilePos{4, 9}));
}

TEST(AnimFrame, ZeroFpsHoldsTheFirstFrame)
{
    const AnimationTable table = build_animation_table(config_with({{{{1, 1}, {2, 1}}, 0.0f}}));
    EXPECT_EQ(anim_frame(table, {1, 1}, 5.7f), (TilePos{1, 1}));
}

TEST(AnimationTable, LaterDefinitionWithTheSameFirstFrameWins)
{
    // Two definitions start at (3, 3). The table holds one entry per first frame, the last
    // definition given, and (7, 0) makes the second entry.
    const AnimationTable table = build_animation_table(
        config_with({{{{3, 3}, {4, 3}}, 2.0f}, {{{7, 0}}, 1.0f}, {{{3, 3}, {5, 5}, {6, 6}}, 4.0f}}));
    ASSERT_EQ(table.entries.size(), 2u);
    const TileAnimation* animation = find_animation(table, {3, 3});
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->frames.size(), 3u);
    EXPECT_EQ(animation->fps, 4.0f);
    // At 4 frames per second, 0.25 s is frame 1 of the winning definition, (5, 5).
    EXPECT_EQ(anim_frame(table, {3, 3}, 0.25f), (TilePos{5, 5}));
}

TEST(AnimationTable, DefinitionWithoutFramesIsLeftOut)
{
    // The frameless definition adds no entry; only (2, 9) is kept.
    const AnimationTable table = build_animation_table(config_with({{{}, 8.0f}, {{{2, 9}}, 1.0f}}));
    ASSERT_EQ(table.entries.size(), 1u);
    EXPECT_NE(find_animation(table, {2, 9}), nullptr);
}

// A 32×32 flicker cut whose four 16×16 tiles are plain red, green, blue and white.
Sprite quadrant_tileset()
{
    // In a 4×3-tile image, tiles (1, 1), (2, 1), (1, 2) and (2, 2) form the 32×32 square the
    // flicker cut at (1, 1) covers.
    Sprite image = make_tileset(4, 3);
    paint_tile(image, 1, 1, 0xFFFF0000u);
    paint_tile(image, 2, 1, 0xFF00FF00u);
    paint_tile(image, 1, 2, 0xFF0000FFu);
    paint_tile(image, 2, 2, 0xFFFFFFFFu);
    return image;
}

std::uint32_t frame_pixel(const Sprite& frame, std::uint32_t x, std::uint32_t y)
{
    // Row-major with four bytes per pixel, matching how Sprite pixels are stored.
    return load_pixel(frame.pixels.data() + (std::size_t{y} * frame.width + x) * 4);
}

TEST(FlickerFrames, SizesFollowTheSweepWithAFloatDivision)
{
    const Sprite image = quadrant_tileset();
    // Rotation 0 gives the eight frames their fixed sweep of −15° to +15°.
    const std::vector<Sprite> frames = build_flicker_frames(view_of(image), {1, 1}, 0.0f);
    ASSERT_EQ(frames.size(), 8u);
    // −15°, −10.7°, −6.4°, −2.1°, +2.1°, +6.4°, +10.7°, +15°: ceil(64·(|c| + |s|)) + 1.
    const std::uint32_t expected[8] = {80, 76, 72, 68, 68, 72, 76, 80};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(frames[i].width, expected[i]) << "frame " << i;
        EXPECT_EQ(frames[i].height, expected[i]) << "frame " << i;
        EXPECT_EQ(frames[i].pixels.size(), std::size_t{expected[i]} * expected[i] * 4);
    }
}

// No angle turns a frame past FLICKER_FRAME_SIDE_AT_MOST, which the crucible's
// reach is worked out from; 45 degrees reaches it.
TEST(FlickerFrames, NoAngleTurnsAFramePastTheLargestSide)
{
    // Every byte is 0xFF, so the source is an opaque square of the full source size.
    const std::vector<std::uint8_t> source(std::size_t{FLICKER_SOURCE_SIZE} * FLICKER_SOURCE_SIZE * 4, 0xFF);
    std::uint32_t largest = 0;
    // 1440 steps of a quarter degree sample every angle from 0° to 359.75°.
    for (int step = 0; step < 1440; ++step) {
        const Sprite frame = rotate_flicker_source(source, static_cast<float>(step) * 0.25f);
        ASSERT_LE(frame.width, FLICKER_FRAME_SIDE_AT_MOST) << step;
        ASSERT_LE(frame.height, FLICKER_FRAME_SIDE_AT_MOST) << step;
        largest = std::max(largest, frame.width);
    }
    EXPECT_EQ(largest, FLICKER_FRAME_SIDE_AT_MOST);
    EXPECT_EQ(rotate_flicker_source(source, 45.0f).width, FLICKER_FRAME_SIDE_AT_MOST);
}

struct SpotCase {
    std::size_t frame;
    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t expected;
};

class FlickerSpotTest : public testing::TestWithParam<SpotCase> {};

// With rotation 0, frame 0 is turned −15° and frame 7 +15° (clockwise): 80×80 each.
// Straight above the centre the clockwise frame shows the top-left (red) quadrant
// and the anticlockwise one the top-right (green); the corners lie off the source.
TEST_P(FlickerSpotTest, QuadrantsTurnTheRightWay)
{
    const Sprite image = quadrant_tileset();
    const std::vector<Sprite> frames = build_flicker_frames(view_of(image), {1, 1}, 0.0f);
    const SpotCase& c = GetParam();
    EXPECT_EQ(frame_pixel(frames[c.frame], c.x, c.y), c.expected) << "frame " << c.frame << " at " << c.x << ","
                                                                   << c.y;
}

// 40 is the centre column and row of an 80-pixel frame. (40, 16) and (40, 64) lie above and below
// the centre, and (16, 40) and (64, 40) to its left and right. The four corner spots fall outside
// the turned square and stay transparent.
INSTANTIATE_TEST_SUITE_P(Spots, FlickerSpotTest,
                         testing::Values(SpotCase{7, 40, 16, 0xFFFF0000u}, SpotCase{0, 40, 16, 0xFF00FF00u},
                                         SpotCase{7, 40, 64, 0xFFFFFFFFu}, SpotCase{0, 40, 64, 0xFF0000FFu},
                                         SpotCase{7, 16, 40, 0xFF0000FFu}, SpotCase{7, 64, 40, 0xFF00FF00u},
                                         SpotCase{0, 0, 0, 0u}, SpotCase{7, 79, 79, 0u}, SpotCase{7, 79, 0, 0u},
                                         SpotCase{0, 0, 79, 0u}));

// A rotation of 15° makes frame 0 upright: 65×65, the doubled cut 1:1 with a
// transparent last row and column.
TEST(FlickerFrames, UprightFrameIsTheDoubledCut)
{
    const Sprite image = make_tileset(4, 3);
    // Frame 0 sits 15° before the rotation, so a rotation of 15° leaves it at 0°.
    const std::vector<Sprite> frames = build_flicker_frames(view_of(image), {1, 0}, 15.0f);
    const Sprite& frame = frames[0];
    ASSERT_EQ(frame.width, 65u);
    ASSERT_EQ(frame.height, 65u);
    for (std::uint32_t y = 0; y < 65; ++y) {
        for (std::uint32_t x = 0; x < 65; ++x) {
            const std::uint32_t expected =
                (x < 64 && y < 64) ? tileset_pixel(1 + x / 32, y / 32, (x / 2) % 16, (y / 2) % 16) : 0u;
            ASSERT_EQ(frame_pixel(frame, x, y), expected) << x << "," << y;
        }
    }
}

// The cut at column 3 of a four-tile-wide image reaches 16 pixels past the right
// edge and at row 2 of a three-row image 16 pixels below it: those stay transparent
// and never show the next row's pixels.
TEST(FlickerFrames, CutOutsideTheImageIsTransparent)
{
    const Sprite image = make_tileset(4, 3);
    // From (3, 2), only tile (3, 2) lies inside the image. It fills frame pixels 0 to 31 each way,
    // and everything beyond them must be 0.
    const std::vector<Sprite> frames = build_flicker_frames(view_of(image), {3, 2}, 15.0f);
    const Sprite& frame = frames[0];
    EXPECT_EQ(frame_pixel(frame, 0, 0), tileset_pixel(3, 2, 0, 0));
    EXPECT_EQ(frame_pixel(frame, 31, 31), tileset_pixel(3, 2, 15, 15));
    EXPECT_EQ(frame_pixel(frame, 32, 0), 0u);
    EXPECT_EQ(frame_pixel(frame, 0, 32), 0u);
    EXPECT_EQ(frame_pixel(frame, 63, 63), 0u);
    // A column far past the image must give all-transparent frames in every one of the eight.
    const std::vector<Sprite> far = build_flicker_frames(view_of(image), {4000000000u, 7}, 0.0f);
    for (const Sprite& f : far) {
        for (std::size_t k = 0; k < f.pixels.size(); ++k) {
            ASSERT_EQ(f.pixels[k], 0u);
        }
    }
}

TEST(FlickerFrames, NanRotationGivesTinyTransparentFrames)
{
    const Sprite image = make_tileset(4, 3);
    const std::vector<Sprite> frames =
        build_flicker_frames(view_of(image), {1, 1}, std::numeric_limits<f32>::quiet_NaN());
    ASSERT_EQ(frames.size(), 8u);
    for (const Sprite& frame : frames) {
        EXPECT_EQ(frame.width, 1u);
        EXPECT_EQ(frame.height, 1u);
        EXPECT_EQ(frame_pixel(frame, 0, 0), 0u);
    }
}

// Artefact: the eight frames side by side for a person to look at, with a golden
// hash of their pixels.
TEST(FlickerFrames, ContactSheetGolden)
{
    const Sprite image = quadrant_tileset();
    const std::vector<Sprite> frames = build_flicker_frames(view_of(image), {1, 1}, 0.0f);
    // Each cell is 84 pixels, the largest frame of 80 plus a 2-pixel margin on each side, and the
    // sheet is eight cells in a row on a grey background.
    constexpr std::uint32_t CELL = 84;
    std::vector<std::uint8_t> sheet(std::size_t{CELL} * 8 * CELL * 4, 0x30);
    // Collects the raw pixels of all frames in order, for the golden hash.
    std::vector<std::uint8_t> all;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        all.insert(all.end(), frames[i].pixels.begin(), frames[i].pixels.end());
        for (std::uint32_t y = 0; y < frames[i].height; ++y) {
            for (std::uint32_t x = 0; x < frames[i].width; ++x) {
                const std::uint32_t word = frame_pixel(frames[i], x, y);
                // Only pixels with a non-zero alpha byte are copied, so the background shows
                // through transparent parts.
                if ((word >> 24) != 0) {
                    store_pixel(sheet.data() + (std::size_t{y + 2} * CELL * 8 + i * CELL + x + 2) * 4, word);
                }
            }
        }
    }
    write_bgra_png_opaque(output_path("tiles_flicker_frames.png"), sheet.data(), CELL * 8, CELL);
    // The hash is taken over the frames' own pixels, not the sheet, so the background and margins
    // do not affect it.
    EXPECT_EQ(picture_hash(all), 8750787176957299635ull);
}

} // namespace
} // namespace morva::test
