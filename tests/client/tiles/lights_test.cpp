// The tile-grid overlay and the low-health border.
#include "client/tiles/lights.h"

#include "tests/client/render/render_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace morva::test {
namespace {

// A camera position and the screen column and row of the first grid line expected under it.
struct GridCase {
    float cam_x;
    float cam_y;
    int first_x;
    int first_y;
};

class GridOverlayTest : public testing::TestWithParam<GridCase> {};

// Lines every 32 pixels from the first on-screen one, written as the raw word.
TEST_P(GridOverlayTest, LinesFollowTheDoubledTiles)
{
    const GridCase& c = GetParam();
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF000000u);
    draw_grid_overlay(framebuffer, c.cam_x, c.cam_y);
    std::vector<int> columns;
    for (int x = 0; x < 640; ++x) {
        // A column counts only when a pixel near the top and one near the bottom both hold the
        // line word, so a horizontal line crossing row 3 or 477 does not add columns.
        if (pixel(framebuffer, x, 3) == GRID_LINE_WORD && pixel(framebuffer, x, 477) == GRID_LINE_WORD) {
            columns.push_back(x);
        }
    }
    std::vector<int> rows;
    for (int y = 0; y < 480; ++y) {
        if (pixel(framebuffer, 1, y) == GRID_LINE_WORD && pixel(framebuffer, 638, y) == GRID_LINE_WORD) {
            rows.push_back(y);
        }
    }
    ASSERT_FALSE(columns.empty());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(columns.front(), c.first_x);
    EXPECT_EQ(rows.front(), c.first_y);
    // Only the column spacing is checked pair by pair; rows are checked by their first and last
    // lines.
    for (std::size_t k = 1; k < columns.size(); ++k) {
        EXPECT_EQ(columns[k] - columns[k - 1], 32);
    }
    // The lines must go on to the far edges: the last one lies within 32 pixels of the right and
    // bottom.
    EXPECT_GE(columns.back(), 640 - 32);
    EXPECT_GE(rows.back(), 480 - 32);
}

// The expected starts match (160 + 16·k − 16·cam)·2 taken modulo 32. For camera x 10.5, (160 −
// 168)·2 = −16, so the first column on screen is 16; for camera y 7.25, (120 − 116)·2 = 8.
INSTANTIATE_TEST_SUITE_P(Cameras, GridOverlayTest,
                         testing::Values(GridCase{0.0f, 0.0f, 0, 16}, GridCase{10.5f, 7.25f, 16, 8},
                                         GridCase{3.0f, 2.75f, 0, 24}, GridCase{-0.25f, -1.5f, 8, 0}));

TEST(GridOverlay, CellsBetweenLinesAreUntouched)
{
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF000000u);
    draw_grid_overlay(framebuffer, 0.0f, 0.0f);
    // At camera (0, 0) the lines are at x 0, 32, … and y 16, 48, …, so (1, 1) and (31, 31) lie
    // between them and (32, 33) lies on a column.
    EXPECT_EQ(pixel(framebuffer, 1, 1), 0xFF000000u);
    EXPECT_EQ(pixel(framebuffer, 31, 31), 0xFF000000u);
    EXPECT_EQ(pixel(framebuffer, 32, 33), GRID_LINE_WORD);
}

// An intensity and the alpha byte low_health_alpha must give for it.
struct BorderCase {
    float k;
    std::uint8_t alpha;
};

class BorderAlphaTest : public testing::TestWithParam<BorderCase> {};

TEST_P(BorderAlphaTest, RisesToOneHundredSixty)
{
    EXPECT_EQ(low_health_alpha(GetParam().k), GetParam().alpha);
}

// The rows fit 320·k held between 0 and 160: 0.1 gives 32, 0.25 gives 80, and 0.5 or more gives
// 160.
INSTANTIATE_TEST_SUITE_P(Intensities, BorderAlphaTest,
                         testing::Values(BorderCase{0.25f, 80}, BorderCase{0.5f, 160}, BorderCase{3.0f, 160},
                                         BorderCase{0.0f, 0}, BorderCase{-1.0f, 0}, BorderCase{0.1f, 32}));

TEST(LowHealthBorder, BracketsSitInTheCorners)
{
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF000000u);
    draw_low_health_border(framebuffer, 0.25f);
    // The border colour is passed with an alpha byte of 0 and blended at alpha 80; pixels where a
    // corner's two arms overlap get the blend twice.
    const std::uint32_t once = reference_blend_word(0xFF000000u, 0xD20000u, 80, 0xFF);
    const std::uint32_t twice = reference_blend_word(once, 0xD20000u, 80, 0xFF);
    // Each corner has arms 44 pixels long along both edges, for example x 0 to 43 on the top edge
    // and x 596 to 639 on the right, while (6, 6) and the centre stay black.
    EXPECT_EQ(pixel(framebuffer, 43, 0), once);
    EXPECT_EQ(pixel(framebuffer, 44, 0), 0xFF000000u);
    EXPECT_EQ(pixel(framebuffer, 0, 43), once);
    EXPECT_EQ(pixel(framebuffer, 0, 44), 0xFF000000u);
    EXPECT_EQ(pixel(framebuffer, 2, 2), twice);
    EXPECT_EQ(pixel(framebuffer, 596, 4), once);
    EXPECT_EQ(pixel(framebuffer, 595, 4), 0xFF000000u);
    EXPECT_EQ(pixel(framebuffer, 639, 43), once);
    EXPECT_EQ(pixel(framebuffer, 5, 475), once);
    EXPECT_EQ(pixel(framebuffer, 0, 436), once);
    EXPECT_EQ(pixel(framebuffer, 0, 435), 0xFF000000u);
    EXPECT_EQ(pixel(framebuffer, 637, 477), twice);
    EXPECT_EQ(pixel(framebuffer, 6, 6), 0xFF000000u);
    EXPECT_EQ(pixel(framebuffer, 320, 240), 0xFF000000u);
}

} // namespace
} // namespace morva::test
