// The cell-to-screen mapping and the on-screen test of the tile drawers.
#include "client/tiles/tile_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace morva {
namespace {

struct MappingCase {
    float cell_x, cell_y, cam_x, cam_y;
    ScreenPoint expected;
};

class CellScreenTest : public testing::TestWithParam<MappingCase> {};

TEST_P(CellScreenTest, MapsTheCellCorner)
{
    const MappingCase& c = GetParam();
    EXPECT_EQ(cell_screen_position(c.cell_x, c.cell_y, c.cam_x, c.cam_y), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CellScreenTest,
    testing::Values(MappingCase{0, 0, 0, 0, {320, 240}}, MappingCase{10, 7, 10, 7, {320, 240}},
                    MappingCase{10, 7, 10.5f, 7.25f, {304, 232}}, MappingCase{-10, -8, 0, 0, {0, -16}},
                    // Truncated toward zero, not floored: −0.32 becomes 0 and −32.32 becomes −32.
                    MappingCase{0, 0, 10.01f, 7.51f, {0, 0}}, MappingCase{0, 0, 11.01f, 8.51f, {-32, -32}},
                    MappingCase{3, 4, std::numeric_limits<float>::quiet_NaN(), 1e30f,
                                {0, std::numeric_limits<std::int32_t>::min()}}));

TEST(RectReachesScreen, EdgesAreExact)
{
    EXPECT_TRUE(rect_reaches_screen({-31, -31}, 32, 32));
    EXPECT_FALSE(rect_reaches_screen({-32, 0}, 32, 32));
    EXPECT_FALSE(rect_reaches_screen({0, -32}, 32, 32));
    EXPECT_TRUE(rect_reaches_screen({639, 479}, 32, 32));
    EXPECT_FALSE(rect_reaches_screen({640, 0}, 32, 32));
    EXPECT_FALSE(rect_reaches_screen({0, 480}, 32, 32));
    EXPECT_FALSE(rect_reaches_screen({10, 10}, 0, 32));
    EXPECT_TRUE(rect_reaches_screen({std::numeric_limits<std::int32_t>::min(), 0}, std::int64_t{1} << 32, 1));
}

TEST(CellWindow, NonFiniteCameraHoldsEveryCell)
{
    const CellWindow window = cell_window(std::numeric_limits<float>::quiet_NaN(), 3.0f, 2.0f);
    EXPECT_TRUE(window.contains(0, 0));
    EXPECT_TRUE(window.contains(65535, 65535));
    EXPECT_TRUE(cell_window(1.0f, std::numeric_limits<float>::infinity(), 2.0f).contains(9000, 9000));
}

// Any cell whose square, grown by the margin on every side, reaches the screen
// must lie in the window, at every camera: the coarse test may only drop cells
// the exact test would drop too.
TEST(CellWindow, NeverDropsACellThatReachesTheScreen)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> camera(-5.0f, 60.0f);
    for (int round = 0; round < 200; ++round) {
        const float cam_x = camera(random);
        const float cam_y = camera(random);
        for (const float margin : {0.0f, 2.0f, 3.3f}) {
            const CellWindow window = cell_window(cam_x, cam_y, margin);
            const auto reach = static_cast<std::int64_t>(std::ceil(margin * 32.0f));
            for (std::int64_t y = 0; y < 80; ++y) {
                for (std::int64_t x = 0; x < 80; ++x) {
                    const ScreenPoint corner =
                        cell_screen_position(static_cast<float>(x), static_cast<float>(y), cam_x, cam_y);
                    if (rect_reaches_screen(std::int64_t{corner.x} - reach, std::int64_t{corner.y} - reach,
                                            32 + 2 * reach, 32 + 2 * reach)) {
                        ASSERT_TRUE(window.contains(x, y)) << x << "," << y << " cam " << cam_x << "," << cam_y;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace morva
