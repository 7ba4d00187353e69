// The cell-to-screen mapping and the on-screen test of the tile drawers.
#include "client/tiles/tile_screen.h"

#include <gtest/gtest.h>

#include <limits>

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

} // namespace
} // namespace morva
