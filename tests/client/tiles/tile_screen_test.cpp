// The cell-to-screen mapping and the on-screen test of the tile drawers.
#include "client/tiles/tile_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

struct ReachCase {
    const char* name;
    CellReach reach;
};

class ReachWindowTest : public testing::TestWithParam<ReachCase> {};

// The cameras the window is tried at: every 32nd of a cell over a few cells,
// where the window's edges meet the screen's on whole pixels, and random ones.
std::vector<std::pair<float, float>> reach_cameras()
{
    std::vector<std::pair<float, float>> cameras;
    for (int step = 0; step < 160; ++step) {
        cameras.emplace_back(20.0f + static_cast<float>(step) / 32.0f, 30.0f + static_cast<float>(step % 37) / 32.0f);
    }
    std::mt19937 random(19);
    std::uniform_real_distribution<float> camera(0.0f, 500.0f);
    for (int round = 0; round < 400; ++round) {
        cameras.emplace_back(camera(random), camera(random));
    }
    return cameras;
}

// A cell belongs to the window exactly when its corner, worked out without
// rounding, lies strictly between −32 − right and 640 + left (and likewise down
// the screen): no cell the drawers could draw is left out, and none is held
// that a drawer of that reach must leave off the screen. The window never spans
// more columns and rows than its bound, and some camera fills the bound.
TEST_P(ReachWindowTest, HoldsExactlyTheCellsThatCanReachTheScreen)
{
    const CellReach reach = GetParam().reach;
    std::size_t widest = 0;
    std::size_t tallest = 0;
    for (const auto& [cam_x, cam_y] : reach_cameras()) {
        const CellWindow window = reach_window(cam_x, cam_y, reach);
        widest = std::max<std::size_t>(widest, static_cast<std::size_t>(window.x1 - window.x0 + 1));
        tallest = std::max<std::size_t>(tallest, static_cast<std::size_t>(window.y1 - window.y0 + 1));
        const auto first_x = static_cast<std::int64_t>(cam_x) - 40;
        const auto first_y = static_cast<std::int64_t>(cam_y) - 40;
        for (std::int64_t x = first_x; x < first_x + 80; ++x) {
            const double corner = 32.0 * static_cast<double>(x) - 32.0 * static_cast<double>(cam_x) + 320.0;
            const bool inside = corner > -32.0 - reach.right && corner < 640.0 + reach.left;
            ASSERT_EQ(window.contains(x, window.y0), inside) << "column " << x << " cam " << cam_x;
        }
        for (std::int64_t y = first_y; y < first_y + 80; ++y) {
            const double corner = 32.0 * static_cast<double>(y) - 32.0 * static_cast<double>(cam_y) + 240.0;
            const bool inside = corner > -32.0 - reach.down && corner < 480.0 + reach.up;
            ASSERT_EQ(window.contains(window.x0, y), inside) << "row " << y << " cam " << cam_y;
        }
    }
    EXPECT_EQ(widest, reach_window_columns_at_most(reach));
    EXPECT_EQ(tallest, reach_window_rows_at_most(reach));
}

// The drawers truncate the corner toward zero: a cell whose square, grown by
// the reach on each side from its truncated corner, has a pixel on the screen
// always lies in the window.
TEST_P(ReachWindowTest, NeverDropsACellWhoseTruncatedCornerReachesTheScreen)
{
    const CellReach reach = GetParam().reach;
    for (const auto& [cam_x, cam_y] : reach_cameras()) {
        const CellWindow window = reach_window(cam_x, cam_y, reach);
        const auto first_x = static_cast<std::int64_t>(cam_x) - 40;
        const auto first_y = static_cast<std::int64_t>(cam_y) - 40;
        for (std::int64_t y = std::max<std::int64_t>(0, first_y); y < first_y + 80; ++y) {
            for (std::int64_t x = std::max<std::int64_t>(0, first_x); x < first_x + 80; ++x) {
                const ScreenPoint corner =
                    cell_screen_position(static_cast<float>(x), static_cast<float>(y), cam_x, cam_y);
                if (rect_reaches_screen(std::int64_t{corner.x} - reach.left, std::int64_t{corner.y} - reach.up,
                                        32 + std::int64_t{reach.left} + reach.right,
                                        32 + std::int64_t{reach.up} + reach.down)) {
                    ASSERT_TRUE(window.contains(x, y)) << x << "," << y << " cam " << cam_x << "," << cam_y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Reaches, ReachWindowTest,
                         testing::Values(ReachCase{"Square", {0, 0, 0, 0}}, ReachCase{"Chest", {2, 32, 2, 0}},
                                         ReachCase{"Breakable", {6, 3, 6, 0}},
                                         ReachCase{"Crucible", {32, 32, 128, 128}},
                                         ReachCase{"ACellShort", {-30, 0, -30, -32}}),
                         [](const testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

TEST(ReachWindow, NonFiniteCameraHoldsEveryCell)
{
    const CellWindow window = reach_window(std::numeric_limits<float>::quiet_NaN(), 3.0f, CellReach{2, 32, 2, 0});
    EXPECT_TRUE(window.contains(0, 0));
    EXPECT_TRUE(window.contains(65535, 65535));
    EXPECT_TRUE(reach_window(1.0f, -std::numeric_limits<float>::infinity(), CellReach{}).contains(9000, 9000));
}

} // namespace
} // namespace morva
