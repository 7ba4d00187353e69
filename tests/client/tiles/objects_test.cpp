// Animated objects on map cells and the label pill.
#include "client/tiles/objects.h"

#include "client/render/light_mask.h"
#include "tests/client/render/render_test_support.h"
#include "tests/client/tiles/tileset_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace morva::test {
namespace {

// One case for the opacity table: a glow value and the byte animated_object_alpha must return for
// it. Across the cases the byte rises by 51 for each half unit of glow from 76 at 0, stays at 255
// from a glow of 2 upward, and is 0 for a negative or NaN glow.
struct AlphaCase {
    float glow;
    std::uint8_t expected;
};

class ObjectAlphaTest : public testing::TestWithParam<AlphaCase> {};

TEST_P(ObjectAlphaTest, FollowsTheGlow)
{
    EXPECT_EQ(animated_object_alpha(GetParam().glow), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Glows, ObjectAlphaTest,
                         testing::Values(AlphaCase{0.0f, 76}, AlphaCase{0.5f, 127}, AlphaCase{1.0f, 178},
                                         AlphaCase{2.0f, 255}, AlphaCase{10.0f, 255}, AlphaCase{-1.0f, 0},
                                         AlphaCase{std::numeric_limits<float>::quiet_NaN(), 0}));

// A 64×64 sprite of one opaque colour.
Sprite plain_sprite(std::uint32_t word, std::uint32_t side = 64)
{
    Sprite sprite;
    sprite.width = side;
    sprite.height = side;
    // Four bytes per pixel, row after row, so a side of 64 needs 64 · 64 · 4 = 16384 bytes.
    sprite.pixels.resize(std::size_t{side} * side * 4);
    for (std::size_t k = 0; k < std::size_t{side} * side; ++k) {
        // Each pixel's four bytes are written from the one colour word by store_pixel, so loading
        // them back with pixel or load_pixel yields the same word.
        store_pixel(sprite.pixels.data() + k * 4, word);
    }
    return sprite;
}

struct SourceCase {
    const char* name;
    bool with_default;
    bool with_frames;
    float glow;
    float clock;
    // A flag choosing whether the fallback sprite is handed in at all; without it the call gets
    // nullptr.
    std::uint32_t expected; // 0: nothing drawn
};

class ObjectSourceTest : public testing::TestWithParam<SourceCase> {};

// Frames are red, green and blue; the default sprite white, over black. A glow of
// 2 or more draws at opacity 255, a glow of 0 at 76.
TEST_P(ObjectSourceTest, ChoosesTheFrameOrTheDefault)
{
    // The cell and the camera are both at (10, 7), so with a size of 64 the object's top-left
    // corner lands at (320, 240), the pixel checked below.
    const SourceCase& c = GetParam();
    const std::vector<Sprite> frames = {plain_sprite(0xFFFF0000u), plain_sprite(0xFF00FF00u),
                                        plain_sprite(0xFF0000FFu)};
    const Sprite fallback = plain_sprite(0xFFFFFFFFu);
    Framebuffer framebuffer;
    // An empty span stands for "no frames" and a null pointer for "no default sprite"; 64 is the
    // drawn size and std::nullopt means no mask.
    draw_animated_object(framebuffer, 10, 7, c.with_frames ? std::span<const Sprite>(frames) : std::span<const Sprite>{},
                         10.0f, 7.0f, c.clock, c.glow, c.with_default ? &fallback : nullptr, 64, std::nullopt);
    EXPECT_EQ(pixel(framebuffer, 320, 240), c.expected) << c.name;
}

// Reading the cases together: with a default sprite, a glow of 0 draws the default (white at 76
// over black gives 0x4C per channel), while a glow of 3 draws the current frame at 255. Without
// frames, the default alone is drawn at 255. Without a default, frames are drawn even at glow 0,
// where blue at 76 gives 0xFF00004C. With neither, the framebuffer keeps its zeroed pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectSourceTest,
    testing::Values(SourceCase{"frames only", false, true, 2.0f, 4.7f, 0xFF00FF00u},
                    SourceCase{"frames only, no glow", false, true, 0.0f, 2.0f, 0xFF00004Cu},
                    SourceCase{"default at rest", true, true, 0.0f, 1.0f, 0xFF4C4C4Cu},
                    SourceCase{"default glowing", true, true, 3.0f, 1.0f, 0xFF00FF00u},
                    SourceCase{"default glowing without frames", true, false, 3.0f, 1.0f, 0xFFFFFFFFu},
                    SourceCase{"nothing at all", false, false, 3.0f, 1.0f, 0u}));

TEST(AnimatedObject, IsScaledToTheSizeAtTheCellCorner)
{
    // make_tileset(4, 4) is four tiles of 16 pixels each way, a 64×64 picture, so each screen
    // pixel at size 32 maps to every second source pixel.
    const std::vector<Sprite> frames = {make_tileset(4, 4)};
    Framebuffer framebuffer;
    // Cell (3, 2) with the camera at (1, 1): corner (384, 272); 64 pixels at 32 show every second pixel.
    draw_animated_object(framebuffer, 3, 2, frames, 1.0f, 1.0f, 0.0f, 2.0f, nullptr, 32, std::nullopt);
    EXPECT_EQ(pixel(framebuffer, 384, 272), tileset_pixel(0, 0, 0, 0));
    EXPECT_EQ(pixel(framebuffer, 385, 273), tileset_pixel(0, 0, 2, 2));
    EXPECT_EQ(pixel(framebuffer, 415, 303), tileset_pixel(3, 3, 14, 14));
    // Offset 32 in either direction is just past the 32-pixel square, so those pixels stay 0.
    EXPECT_EQ(pixel(framebuffer, 416, 272), 0u);
    EXPECT_EQ(pixel(framebuffer, 384, 304), 0u);
}

TEST(AnimatedObject, BlendsWithTheGlowOpacity)
{
    const std::vector<Sprite> frames = {plain_sprite(0xFFC86432u)};
    Framebuffer framebuffer;
    // The object is drawn over a non-zero background so that the check depends on the blend, not
    // on a plain copy.
    clear(framebuffer, 0xFF102030u);
    draw_animated_object(framebuffer, 0, 0, frames, 0.0f, 0.0f, 0.0f, 0.0f, nullptr, 64, std::nullopt);
    // Glow 0 gives opacity 76, as in the alpha table; (330, 250) lies 10 pixels inside the square
    // whose corner is (320, 240).
    EXPECT_EQ(pixel(framebuffer, 330, 250), reference_blend_word(0xFF102030u, 0xFFC86432u, 76, 0xFF));
}

// A picture smaller than 64×64 shows what it has at the same scale, never the
// pixels of its next row.
TEST(AnimatedObject, SourceSquareIsClippedToThePicture)
{
    // A 2×2 tileset is only 32×32, half the 64-pixel source square. At size 128 it fills 64 screen
    // pixels and the rest of the square must stay empty.
    const std::vector<Sprite> frames = {make_tileset(2, 2)};
    Framebuffer framebuffer;
    draw_animated_object(framebuffer, 0, 0, frames, 0.0f, 0.0f, 0.0f, 2.0f, nullptr, 128, std::nullopt);
    // Screen offset 63 maps to source pixel 31, the last column of tile 1, at pixel 15.
    EXPECT_EQ(pixel(framebuffer, 320 + 63, 240), tileset_pixel(1, 0, 15, 0));
    // Offset 64 maps to source column 32, beyond the picture's width, so nothing is drawn there.
    EXPECT_EQ(pixel(framebuffer, 320 + 64, 240), 0u);
    EXPECT_EQ(pixel(framebuffer, 320, 240 + 64), 0u);
}

TEST(AnimatedObject, MaskWeighsEveryPixel)
{
    const std::vector<Sprite> frames = {plain_sprite(0xFFFFFFFFu)};
    // A 64-sided mask, made with the same make_light_mask the renderer uses; its middle is fully
    // lit and its corner dark.
    const std::vector<std::uint8_t> mask = make_light_mask(64, 0.5f);
    Framebuffer framebuffer;
    draw_animated_object(framebuffer, 0, 0, frames, 0.0f, 0.0f, 0.0f, 2.0f, nullptr, 64, ObjectMask{mask, 64});
    // Offset (32, 32) from the corner at (320, 240) is the mask's centre, where a white sprite
    // stays white.
    EXPECT_EQ(pixel(framebuffer, 352, 272), 0xFFFFFFFFu); // the mask's middle
    EXPECT_EQ(pixel(framebuffer, 320, 240), 0u);          // its corner
    Framebuffer untouched;
    // The mask's side of 64 does not match the drawn size of 32; the check requires the
    // framebuffer to match a fresh one, so nothing is drawn in that case.
    draw_animated_object(untouched, 0, 0, frames, 0.0f, 0.0f, 0.0f, 2.0f, nullptr, 32, ObjectMask{mask, 64});
    EXPECT_EQ(count_differences(untouched, Framebuffer{}), 0u);
}

TEST(LabelPill, RowsFollowTheTwoRadii)
{
    Framebuffer framebuffer;
    // "AB": f = 18, xl = 200 − 17 + 8 = 191, xr = 200 − 17 + 25 = 208.
    draw_label_pill(framebuffer, 200, 100, "AB", 0xFF112233u);
    // The outer pill's top row (i = −22) has half-width 0, its middle row (i = −13) 9.
    EXPECT_EQ(pixel(framebuffer, 191, 78), 0xFF112233u);
    EXPECT_EQ(pixel(framebuffer, 208, 78), 0xFF112233u);
    EXPECT_EQ(pixel(framebuffer, 190, 78), 0u);
    EXPECT_EQ(pixel(framebuffer, 209, 78), 0u);
    // Row 87 is i = −13, so the outer pill spans xl − 9 = 182 to xr + 9 = 217.
    EXPECT_EQ(pixel(framebuffer, 182, 87), 0xFF112233u);
    EXPECT_EQ(pixel(framebuffer, 181, 87), 0u);
    EXPECT_EQ(pixel(framebuffer, 217, 87), 0xFF112233u);
    EXPECT_EQ(pixel(framebuffer, 218, 87), 0u);
    // Rows 77 and 97 sit just above and below the outer pill's rows.
    EXPECT_EQ(pixel(framebuffer, 200, 77), 0u);
    EXPECT_EQ(pixel(framebuffer, 200, 97), 0u);
    // The inner pill: rows −21 to −5, radius 8, stored with its own alpha byte.
    EXPECT_EQ(pixel(framebuffer, 183, 87), 0xEB373C6Eu);
    // Row 79 (i = −21) is the inner pill's top row, starting at xl; one pixel to its left only the
    // outer colour shows.
    EXPECT_EQ(pixel(framebuffer, 191, 79), 0xEB373C6Eu);
    EXPECT_EQ(pixel(framebuffer, 190, 79), 0xFF112233u);
    // Row 95 (i = −5) is the inner pill's last row; row 96 below it shows only the outer colour.
    EXPECT_EQ(pixel(framebuffer, 191, 95), 0xEB373C6Eu);
    EXPECT_EQ(pixel(framebuffer, 191, 96), 0xFF112233u);
    // The text's top-left cell at (xl, y − 16): "A" has set pixels in its first row.
    std::size_t text_pixels = 0;
    // The scan covers eight rows from y − 16 = 84 and the f = 18 columns from xl = 191, counting
    // pixels in the text colour.
    for (int y = 84; y < 92; ++y) {
        for (int x = 191; x < 209; ++x) {
            text_pixels += pixel(framebuffer, x, y) == 0xFFF0E1E6u;
        }
    }
    EXPECT_GT(text_pixels, 10u);
}

TEST(LabelPill, ClipsAtTheScreenEdges)
{
    Framebuffer framebuffer;
    // These pills hang off the left and top edges, then the right and bottom edges. The third has
    // an x of INT32_MIN, so any offset arithmetic on it must not wrap into the screen.
    draw_label_pill(framebuffer, 2, 5, "A LONG NAME", 0xFF112233u);
    draw_label_pill(framebuffer, 636, 479, "A LONG NAME", 0xFF112233u);
    draw_label_pill(framebuffer, std::numeric_limits<std::int32_t>::min(), 0, "X", 0xFF112233u);
    // The screen's corner pixels still take the inner colour, so the clipped parts are drawn
    // rather than dropped.
    EXPECT_EQ(pixel(framebuffer, 0, 0), 0xEB373C6Eu);
    EXPECT_EQ(pixel(framebuffer, 639, 473), 0xEB373C6Eu);
}

} // namespace
} // namespace morva::test
