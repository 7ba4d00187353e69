// Wall autotiling: the worked maps as golden layer tables, checked by hand once.
#include "client/tiles/tile_bake.h"
#include "tests/client/tiles/tile_test_support.h"

#include <gtest/gtest.h>

namespace morva::test {
namespace {

using Rows = std::vector<std::string>;

// A 5×3 floor at rows 3..5 and columns 2..6, with three wall rows above it, three below, and two
// wall columns on each side.
const Rows ROOM_9X9{
    "#########", "#########", "#########", "##.....##", "##.....##",
    "##.....##", "#########", "#########", "#########",
};

// Two rooms with a two-column wall between them.
const Rows TWIN_ROOMS_10X8{
    "##########", "##########", "##########", "##########",
    "#...##...#", "#...##...#", "#...##...#", "##########",
};

// A room reaching the map's east edge.
const Rows EAST_ROOM_8X9{
    "########", "########", "########", "###.....", "###.....",
    "###.....", "###.....", "########", "########",
};

// Each layer is written as rows of space-separated tile names. '.' cells line up with the map's
// floor, and '-' marks a cell where that layer holds no tile.
struct WallCase {
    const char* name;
    Rows map;
    bool named_walls; // false: no walls object and no void
    Rows ground;
    Rows bridge_lower;
    Rows bridge_top;
};

// In the named cases the faces climb upward from the room: cap, then cf1, then cf2, with cf3 in
// the top layer. Below the room they run f1, f2, f3. Cells left over become void. The bridge lower
// layer runs brLl down the wall column and ends in brLe on the last floor row.
const WallCase WALL_CASES[] = {
    {"room_9x9",
     ROOM_9X9,
     true,
     {
         "void void cf2M cf2M cf2M cf2M cf2M void void",
         "void cf2R cf1M cf1M cf1M cf1M cf1M cf2L void",
         "void cf1R capL capM capM capM capR cf1L void",
         "void capL . . . . . capR void",
         "void sideL . . . . . sideR void",
         "void f1L . . . . . f1R void",
         "void f2L f1L f1M f1M f1M f1R f2R void",
         "void f3L f2M f2M f2M f2M f2M f3R void",
         "void void f3M f3M f3M f3M f3M void void",
     },
     // Two wall columns beside a room hold a bridge in the outer one, as in east_room_8x9.
     {
         "- - - - - - - - -",
         "brLl - - - - - - - brRl",
         "brLl - - - - - - - brRl",
         "brLl - - - - - - - brRl",
         "brLl - - - - - - - brRl",
         "brLe - - - - - - - brRe",
         "- - - - - - - - -",
         "- - - - - - - - -",
         "- - - - - - - - -",
     },
     {
         "brL cf3L - - - - - cf3R brR",
         "- - - - - - - - -",
         "- - - - - - - - -",
         "- - - - - - - - -",
         "- - - - - - - - -",
         "- - - - - - - - -",
         "- - - - - - - - -",
         "- - - - - - - - -",
         "- - - - - - - - -",
     }},
    {"room_9x9_default_walls",
     ROOM_9X9,
     false,
     {
         "- - - - - - - - -",
         "- - - - - - - - -",
         "- - capL capM capM capM capR - -",
         "- capL . . . . . capR -",
         "- sideL . . . . . sideR -",
         "- f1L . . . . . f1R -",
         "- f2L f1L f1M f1M f1M f1R f2R -",
         "- f3L f2M f2M f2M f2M f2M f3R -",
         "- - f3M f3M f3M f3M f3M - -",
     },
     Rows(9, "- - - - - - - - -"),
     Rows(9, "- - - - - - - - -")},
    {"twin_rooms_10x8",
     TWIN_ROOMS_10X8,
     true,
     {
         "void void void void void void void void void void",
         "void cf2M cf2M cf2M void void cf2M cf2M cf2M void",
         "cf2R cf1M cf1M cf1M cf2L cf2R cf1M cf1M cf1M cf2L",
         "cf1R capL capM capR cf1L cf1R capL capM capR cf1L",
         "capL . . . capR capL . . . capR",
         "sideL . . . sideR sideL . . . sideR",
         "f1L . . . f1R f1L . . . f1R",
         "f2L f1L f1M f1R f2R f2L f1L f1M f1R f2R",
     },
     {
         "- - - - - - - - - -",
         "- - - - - - - - - -",
         "- - - - brLl brRl - - - -",
         "- - - - brLl brRl - - - -",
         "- - - - brLl brRl - - - -",
         "- - - - brLl brRl - - - -",
         "- - - - brLe brRe - - - -",
         "- - - - - - - - - -",
     },
     {
         "- cf3M cf3M cf3M brR brL cf3M cf3M cf3M -",
         "cf3L - - - brL brR - - - cf3R",
         "- - - - - - - - - -",
         "- - - - - - - - - -",
         "- - - - - - - - - -",
         "- - - - - - - - - -",
         "- - - - - - - - - -",
         "- - - - - - - - - -",
     }},
    {"east_room_8x9",
     EAST_ROOM_8X9,
     true,
     {
         "void void void cf2M cf2M cf2M cf2M cf2M",
         "void void cf2R cf1M cf1M cf1M cf1M cf1M",
         "void void cf1R capL capM capM capM capR",
         "void void capL . . . . .",
         "void void sideL . . . . .",
         "void void sideL . . . . .",
         "void void f1L . . . . .",
         "void void f2L f1L f1M f1M f1M f1R",
         "void void f3L f2M f2M f2M f2M f2M",
     },
     {
         "- - - - - - - -",
         "- brLl - - - - - -",
         "- brLl - - - - - -",
         "- brLl - - - - - -",
         "- brLl - - - - - -",
         "- brLl - - - - - -",
         "- brLe - - - - - -",
         "- - - - - - - -",
         "- - - - - - - -",
     },
     {
         "- brL cf3L - - - - -",
         "- - - - - - - -",
         "- - - - - - - -",
         "- - - - - - - -",
         "- - - - - - - -",
         "- - - - - - - -",
         "- - - - - - - -",
         "- - - - - - - -",
         "- - - - - - - -",
     }},
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const WallCase& c, std::ostream* out) { *out << c.name; }

class WallGolden : public ::testing::TestWithParam<WallCase> {};

// Each case starts from the named tileset. The default-walls case resets the walls to an empty
// WallTiles and removes the void tile. Its table shows cap, side and f tiles still placed, while
// the cf corners, the bridges and the void all become '-'.
TEST_P(WallGolden, BakesTheGoldenLayers)
{
    const auto& c = GetParam();
    auto config = named_tileset();
    if (!c.named_walls) {
        config.walls = WallTiles{};
        config.void_tile.reset();
    }
    const auto map = map_from_rows(c.map);
    const auto baked = bake_or_fail(map, config);
    // Each layer is split into rows of the map's width, so a mismatch shows the whole row it sits
    // in.
    EXPECT_EQ(layer_rows(baked.ground, map.width), c.ground);
    EXPECT_EQ(layer_rows(baked.wall_bridge_lower, map.width), c.bridge_lower);
    EXPECT_EQ(layer_rows(baked.wall_bridge_top, map.width), c.bridge_top);
}

// The case name becomes the test's suffix, such as Maps/WallGolden.BakesTheGoldenLayers/room_9x9.
INSTANTIATE_TEST_SUITE_P(Maps, WallGolden, ::testing::ValuesIn(WALL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Each cap-face field is used only when set: without the first-row cap faces,
// the corner cells fall through to void.
TEST(WallAutotile, UnsetCapFaceFallsThrough)
{
    auto config = named_tileset();
    config.walls.cap_face1_left.reset();
    config.walls.cap_face1_right.reset();
    const auto map = map_from_rows(ROOM_9X9);
    const auto baked = bake_or_fail(map, config);
    // Index is row·9 + column. Cells (row 2, col 1) and (row 2, col 7) held cf1R and cf1L in the
    // golden table.
    EXPECT_EQ(tile_name(baked.ground[2 * 9 + 1]), "void");
    EXPECT_EQ(tile_name(baked.ground[2 * 9 + 7]), "void");
    // The thin-wall row above keeps the second-row faces.
    EXPECT_EQ(tile_name(baked.ground[1 * 9 + 1]), "cf2R");
}

} // namespace
} // namespace morva::test
