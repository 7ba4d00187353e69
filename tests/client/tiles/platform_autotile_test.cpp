// Platform autotiling: the worked block and the stair as golden layer tables.
#include "client/tiles/platform_autotile.h"
#include "client/tiles/tile_bake.h"
#include "client/tiles/tile_bake_grid.h"
#include "client/tiles/tile_hash.h"
#include "tests/client/tiles/tile_test_support.h"

#include <gtest/gtest.h>

namespace morva::test {
namespace {

using Rows = std::vector<std::string>;

// A 4 × 4 block of platform walls in columns 4 to 7, rows 4 to 7, in a room.
const Rows BLOCK{
    "############", "#..........#", "#..........#", "#..........#", "#...PPPP...#", "#...PPPP...#",
    "#...PPPP...#", "#...PPPP...#", "#..........#", "#..........#", "############",
};

TEST(PlatformAutotile, BlockGolden)
{
    // BLOCK is 12 cells wide, so a cell (x, y) sits at index y · 12 + x in every baked layer.
    const auto map = map_from_rows(BLOCK);
    const auto baked = bake_or_fail(map, named_tileset());
    // layer_rows writes each row as space-separated tile names, with "-" for an absent tile.
    const auto front = layer_rows(baked.platform_front, map.width);
    // The block's top row (4) gets no front tile; rows 5 to 7 take the p, c and f rows of the
    // front set, with corner tiles at columns 4 and 7.
    EXPECT_EQ(front[4], "- - - - - - - - - - - -");
    EXPECT_EQ(front[5], "- - - - pSW pMid pMid pSE - - - -");
    EXPECT_EQ(front[6], "- - - - cSW cMid cMid cSE - - - -");
    EXPECT_EQ(front[7], "- - - - fSW fMid fMid fSE - - - -");
    const auto edge = layer_rows(baked.platform_edge, map.width);
    // Edge tiles appear only at the two corners of the block's top row.
    EXPECT_EQ(edge[4], "- - - - eW - - eE - - - -");
    for (int y : {5, 6, 7})
        EXPECT_EQ(edge[y], "- - - - - - - - - - - -");
    const auto north = layer_rows(baked.platform_north_face, map.width);
    // The north face lies on row 3, the floor row just above the block, and on no other row.
    EXPECT_EQ(north[3], "- - - - nNW nMid nMid nNE - - - -");
    for (int y = 0; y < 11; ++y) {
        if (y != 3) {
            EXPECT_EQ(north[y], "- - - - - - - - - - - -");
        }
    }
    // Without roof variants every platform cell takes the roof.
    const auto roof = layer_rows(baked.platform_roof, map.width);
    for (int y : {4, 5, 6, 7})
        EXPECT_EQ(roof[y], "- - - - roof roof roof roof - - - -");
    EXPECT_EQ(roof[3], "- - - - - - - - - - - -");
    // Cell (4, 4) is a platform cell and is marked in the mask; cell (4, 3) above it is floor.
    EXPECT_EQ(baked.platform_mask[4 * 12 + 4], 1);
    EXPECT_EQ(baked.platform_mask[3 * 12 + 4], 0);
}

TEST(PlatformAutotile, RoofVariantsOnlyOnDeepCellsWithoutAnEdge)
{
    const auto map = map_from_rows(BLOCK);
    auto config = named_tileset();
    // Two variants of equal weight, so the total weight is 2 and a hash below one half picks the
    // first.
    config.platform->roof_variants = {{{25, 0}, 1.0f}, {{26, 0}, 1.0f}};
    const auto baked = bake_or_fail(map, config);
    const auto roof = layer_rows(baked.platform_roof, map.width);
    for (u32 x : {5u, 6u}) {
        // Only columns 5 and 6 of row 4 get a variant. Row 4 has depth 3 (three platform cells,
        // then floor, below it), and its corner cells 4 and 7 carry the edge tiles eW and eE.
        const std::string expected = position_hash_b(x, 4) * 2.0f < 1.0f ? "25,0" : "26,0";
        EXPECT_EQ(tile_name(baked.platform_roof[4 * 12 + x]), expected);
    }
    EXPECT_EQ(tile_name(baked.platform_roof[4 * 12 + 4]), "roof");
    EXPECT_EQ(tile_name(baked.platform_roof[4 * 12 + 7]), "roof");
    // Row 5 has depth 2, so it keeps the plain roof even between the corners.
    EXPECT_EQ(roof[5], "- - - - roof roof roof roof - - - -");

    // Weights that sum to 0 take the plain roof.
    config.platform->roof_variants = {{{25, 0}, 0.0f}};
    const auto plain = bake_or_fail(map, config);
    EXPECT_EQ(tile_name(plain.platform_roof[4 * 12 + 5]), "roof");
}

TEST(PlatformAutotile, NoPlatformObjectLeavesTheLayersEmpty)
{
    const auto map = map_from_rows(BLOCK);
    auto config = named_tileset();
    // With the platform object removed, the bake must still succeed.
    config.platform.reset();
    const auto baked = bake_or_fail(map, config);
    for (const auto* layer :
         {&baked.platform_roof, &baked.platform_edge, &baked.platform_front, &baked.platform_north_face}) {
        for (const auto& ref : *layer)
            EXPECT_FALSE(ref.present);
    }
    // The mask is still filled from the map alone.
    EXPECT_EQ(baked.platform_mask[4 * 12 + 4], 1);
}

struct StairCase {
    const char* name;
    Rows map;
    u32 deep_x; // the depth-3 cell on row 2
    u32 near_x; // its depth-2 neighbour
    std::string deep;
    std::string near;
};

// Both stair maps put a depth-3 cell at row 2 next to a depth-2 cell. In "stair west", column 2
// runs down to a wall at row 7 while column 3 stops above floor at row 5. "wall beyond" adds a
// wall just east of the depth-2 cell, after which the deep cell gets no front tile and its
// neighbour a middle one.
const StairCase STAIR_CASES[] = {
    {"stair west", {".......", ".......", "..PP...", "..PP...", "..PP...", "..P....", "..P....", "..#....", "......."},
     2, 3, "stW", "pSE"},
    {"stair east", {".......", ".......", "...PP..", "...PP..", "...PP..", "....P..", "....P..", "....#..", "......."},
     4, 3, "stE", "pSW"},
    {"wall beyond", {".......", ".......", "..PP#..", "..PP...", "..PP...", "..P....", "..P....", "..#....", "......."},
     2, 3, "-", "pMid"},
};

TEST(PlatformAutotile, StairRule)
{
    for (const auto& c : STAIR_CASES) {
        SCOPED_TRACE(c.name);
        const auto map = map_from_rows(c.map);
        const auto baked = bake_or_fail(map, named_tileset());
        // The stair maps are 7 cells wide, so row 2 starts at index 14.
        EXPECT_EQ(tile_name(baked.platform_front[2 * 7 + c.deep_x]), c.deep);
        EXPECT_EQ(tile_name(baked.platform_front[2 * 7 + c.near_x]), c.near);
    }
}

struct DepthCase {
    Rows map;
    u32 x;
    u32 y;
    u32 expected;
};

TEST(PlatformAutotile, Depth)
{
    // Depth counts the platform cells straight below a cell until floor, up to 3. A wall, a door
    // or the map's bottom edge below counts as 3 at once.
    const DepthCase cases[] = {
        {{"P", "."}, 0, 0, 0},
        {{"P", "P", "."}, 0, 0, 1},
        {{"P", "P", "P", "."}, 0, 0, 2},
        {{"P", "P", "P", "P", "."}, 0, 0, 3},
        {{"P", "P", "P", "#"}, 0, 0, 3},
        {{"P", "P", "#", "."}, 0, 0, 3},
        {{"P", "#", "."}, 0, 0, 3},
        {{"P"}, 0, 0, 3},       // bottom row
        {{"P", "P"}, 0, 0, 3},  // floor line below the map
        {{"P", "P", "P"}, 0, 0, 3},
        {{"P", "D"}, 0, 0, 3},  // a door is not floor
    };
    for (const auto& c : cases) {
        const auto map = map_from_rows(c.map);
        // platform_depth reads the map through a BakeGrid, the same grid the bake uses.
        const BakeGrid grid(map);
        EXPECT_EQ(platform_depth(grid, c.x, c.y), c.expected) << c.map.size() << " rows";
    }
}

TEST(PlatformAutotile, EdgeBottomWhereTheBlockGoesOnBelowAWall)
{
    // Row 1: floor on both sides, the block going on below between walls.
    const auto map = map_from_rows({"#####", ".PP..", "#PP#.", "#PP..", "#PP..", "....."});
    const auto baked = bake_or_fail(map, named_tileset());
    // Cells (1, 1) and (2, 1) are the block's top corners. The block carries on below them between
    // walls, so the edge takes its "b" variants.
    EXPECT_EQ(tile_name(baked.platform_edge[1 * 5 + 1]), "eWb");
    EXPECT_EQ(tile_name(baked.platform_edge[1 * 5 + 2]), "eEb");
}

} // namespace
} // namespace morva::test
