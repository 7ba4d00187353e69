// The bake's pipeline: the floor, door, bridge, canal, overgrowth and torch
// rules, progress, refusals and determinism.
#include "client/tiles/tile_bake.h"
#include "client/tiles/tile_hash.h"
#include "tests/client/tiles/tile_test_support.h"

#include <gtest/gtest.h>

namespace morva::test {
namespace {

// Row-major index y * width + x, with y widened to size_t before the multiply; in a 3-wide map (2,
// 1) gives 1 * 3 + 2 = 5.
std::size_t at(const DungeonMap& map, u32 x, u32 y) { return std::size_t{y} * map.width + x; }

TEST(TileBake, PlainFloorWithoutFloorBaseIsColumnOneRowFive)
{
    // With a default TilesetConfig and no floor variations, every cell's floor pick is column 1
    // row 5, and a plain floor's ground is exactly that pick.
    const auto map = map_from_rows({"...", "...", "..."});
    const auto baked = bake_or_fail(map, TilesetConfig{});
    for (const auto& ref : baked.ground)
        EXPECT_EQ(ref, (TileRef{1, 1, 5}));
    for (const auto& tile : baked.underlay)
        EXPECT_EQ(tile, (TilePos{1, 5}));
}

TEST(TileBake, VariationWeightsBelowOneLeaveTheRestToTheBase)
{
    // 100 by 100 gives 10000 cells, so the share of cells kept on the base is measured over 10000
    // position hashes.
    DungeonMap map = map_from_rows(std::vector<std::string>(100, std::string(100, '.')));
    TilesetConfig config;
    config.floor_base = TilePos{7, 7};
    config.floor_variations = {{{1, 1}, 0.2f}, {{2, 2}, 0.3f}};
    const auto baked = bake_or_fail(map, config);
    std::size_t base = 0;
    for (const auto& tile : baked.underlay)
        base += tile == TilePos{7, 7};
    // Weights 0.2 and 0.3 sum to 0.5, below one, so about the remaining 0.5 of the cells should
    // keep the base.
    EXPECT_NEAR(static_cast<double>(base) / 10000.0, 0.5, 0.03);

    // These weights sum to 3.0, above one, so they are scaled to fill the whole range and no cell
    // of this grid is expected to keep the base.
    config.floor_variations = {{{1, 1}, 1.0f}, {{2, 2}, 2.0f}};
    const auto all_variants = bake_or_fail(map, config);
    for (const auto& tile : all_variants.underlay)
        EXPECT_NE(tile, (TilePos{7, 7}));
}

TEST(TileBake, UnderlayIsTheFloorPickOfEveryCell)
{
    // A mix of wall, floor, door and canal cells: the underlay takes floor_pick whatever the
    // cell's kind.
    const auto map = map_from_rows({"#.D", "~#.", "..#"});
    TilesetConfig config;
    config.floor_variations = {{{1, 1}, 0.2f}, {{2, 2}, 0.3f}, {{3, 3}, 0.1f}};
    const auto baked = bake_or_fail(map, config);
    for (u32 y = 0; y < 3; ++y) {
        for (u32 x = 0; x < 3; ++x)
            EXPECT_EQ(baked.underlay[at(map, x, y)], floor_pick(config, x, y));
    }
}

// Four bridge tiles outside named_tiles(), so tile_name prints them as "80,0" to "83,0".
TilesetConfig bridged()
{
    TilesetConfig config;
    config.floor_bridges = {TilePos{80, 0}, TilePos{81, 0}, TilePos{82, 0}, TilePos{83, 0}}; // nw ne sw se
    return config;
}

// One bridge check: the cell (x, y) of the map drawn by rows, and the tile_name expected for its
// ground, where "." is the default floor pick {1, 5}.
struct BridgeCase {
    const char* name;
    std::vector<std::string> rows;
    u32 x;
    u32 y;
    std::string expected;
};

// In these cases a bridge needs a blocked cell to the north or south together with one to the east
// or west; a blocked north with open sides keeps the floor, and when both sides are blocked the
// west one decides (nw).
const BridgeCase BRIDGE_CASES[] = {
    {"walled in on all sides", {"###", "#.#", "###"}, 1, 1, "80,0"},
    {"north and west blocked", {"###", "#..", "#.."}, 1, 1, "80,0"},
    {"north and east blocked", {"###", "..#", "..#"}, 1, 1, "81,0"},
    {"north blocked, open sides", {"###", "...", "..."}, 1, 1, "."},
    {"open north and south", {"...", "...", "..."}, 1, 1, "."},
    // The south pair is crossed: the east-blocked cell takes sw, the west-blocked se.
    {"south and east blocked", {"..#", "..#", "###"}, 1, 1, "82,0"},
    {"south and west blocked", {"#..", "#..", "###"}, 1, 1, "83,0"},
    {"south blocked, open sides", {"...", "...", "###"}, 1, 1, "."},
    // A door is not floor: it blocks like a wall.
    {"door to the west", {"###", "D..", "D.."}, 1, 1, "80,0"},
};

TEST(TileBake, FloorBridges)
{
    for (const auto& c : BRIDGE_CASES) {
        // Labels any failure in the loop with the case's name.
        SCOPED_TRACE(c.name);
        const auto map = map_from_rows(c.rows);
        const auto baked = bake_or_fail(map, bridged());
        EXPECT_EQ(tile_name(baked.ground[at(map, c.x, c.y)]), c.expected);
    }
}

// With nw unset, the walled-in cell that would take nw falls back to the floor pick, not to
// another corner's bridge.
TEST(TileBake, UnsetBridgeFallsBackToTheFloorPick)
{
    auto config = bridged();
    config.floor_bridges.nw.reset();
    const auto map = map_from_rows({"###", "#.#", "###"});
    const auto baked = bake_or_fail(map, config);
    EXPECT_EQ(tile_name(baked.ground[at(map, 1, 1)]), ".");
}

TEST(TileBake, DoorIsTileZeroZeroAndNeitherFloorNorWall)
{
    // The door at (1, 0) sits above the only floor cell (1, 1); the rest are walls.
    const auto map = map_from_rows({"#D#", "#.#", "###"});
    const auto baked = bake_or_fail(map, named_tileset());
    EXPECT_EQ(baked.ground[at(map, 1, 0)], (TileRef{1, 0, 0}));
    // Its floor_adjacent follows its neighbours as for any cell.
    EXPECT_EQ(baked.floor_adjacent[at(map, 1, 0)], 1);
    // Next to the door only, a wall has no floor neighbour.
    EXPECT_EQ(baked.floor_adjacent[at(map, 0, 0)], 0);
    // (0, 1) touches the floor (1, 1) to its east.
    EXPECT_EQ(baked.floor_adjacent[at(map, 0, 1)], 1);
    // (1, 2) touches the floor (1, 1) to its north.
    EXPECT_EQ(baked.floor_adjacent[at(map, 1, 2)], 1);
    // (0, 2) meets the floor (1, 1) only diagonally and gets 0, so diagonal neighbours do not
    // count.
    EXPECT_EQ(baked.floor_adjacent[at(map, 0, 2)], 0);
    // The wall rules only run on Wall cells: a door gets no bridge or spill.
    EXPECT_FALSE(baked.wall_bridge_top[at(map, 1, 0)].present);
}

// Thirteen canal tiles, 40 to 52 in row 0, none in named_tiles(), so each prints as its "c,r"
// text.
TilesetConfig canal_tileset()
{
    TilesetConfig config;
    auto& c = config.canal;
    c.water_tile = TilePos{40, 0};
    c.bank_n = TilePos{41, 0};
    c.bank_s = TilePos{42, 0};
    c.bank_e = TilePos{43, 0};
    c.bank_w = TilePos{44, 0};
    c.corner_ne = TilePos{45, 0};
    c.corner_nw = TilePos{46, 0};
    c.corner_se = TilePos{47, 0};
    c.corner_sw = TilePos{48, 0};
    c.inner_ne = TilePos{49, 0};
    c.inner_nw = TilePos{50, 0};
    c.inner_se = TilePos{51, 0};
    c.inner_sw = TilePos{52, 0};
    return config;
}

struct BankCase {
    const char* name;
    std::vector<std::string> rows; // the centre cell (1, 1) is tested
    std::string expected;
};

// The tile named for the side of the water the cell is on, opposite where the water lies: water
// north gives bank_s, water east gives bank_w. With water on opposite sides, west water (bank_e)
// and south water (bank_n) win. Water only on a diagonal gives the inner corners, so south-west
// water gives inner_ne.
const BankCase BANK_CASES[] = {
    {"west and south", {"...", "~..", ".~."}, "45,0"},
    {"west and north", {".~.", "~..", "..."}, "47,0"},
    {"west and east", {"...", "~.~", "..."}, "43,0"},
    {"east and south", {"...", "..~", ".~."}, "46,0"},
    {"east and north", {".~.", "..~", "..."}, "48,0"},
    {"east", {"...", "..~", "..."}, "44,0"},
    {"north and south", {".~.", "...", ".~."}, "41,0"},
    {"north", {".~.", "...", "..."}, "42,0"},
    {"south west", {"...", "...", "~.."}, "49,0"},
    {"south east", {"...", "...", "..~"}, "50,0"},
    {"north west", {"~..", "...", "..."}, "51,0"},
    {"north east", {"..~", "...", "..."}, "52,0"},
    {"none", {"...", "...", "..."}, "-"},
    // Banks go on wall and door cells too.
    {"on a wall", {"...", "~#.", "..."}, "43,0"},
    {"on a door", {"...", "~D.", "..."}, "43,0"},
};

TEST(TileBake, CanalBanks)
{
    // Every case checks the centre cell (1, 1) of its 3 by 3 map.
    for (const auto& c : BANK_CASES) {
        SCOPED_TRACE(c.name);
        const auto map = map_from_rows(c.rows);
        const auto baked = bake_or_fail(map, canal_tileset());
        EXPECT_EQ(tile_name(baked.canal_bank[at(map, 1, 1)]), c.expected);
    }
}

TEST(TileBake, CanalCellsHoldWaterAndNoBank)
{
    // Cells 0, 1 and 2 are canal; cell 3 has water to its north, west and north-west, which the
    // table above gives as corner_se (47).
    const auto map = map_from_rows({"~~", "~."});
    auto config = canal_tileset();
    auto baked = bake_or_fail(map, config);
    EXPECT_EQ(baked.canal_mask, (std::vector<u8>{1, 1, 1, 0}));
    EXPECT_EQ(tile_name(baked.water[0]), "40,0");
    EXPECT_FALSE(baked.water[3].present);
    EXPECT_FALSE(baked.canal_bank[0].present);
    EXPECT_EQ(tile_name(baked.canal_bank[3]), "47,0");

    // With water_tile and corner_se unset, the water and the bank stay empty; neither falls back
    // to another tile.
    config.canal.water_tile.reset();
    config.canal.corner_se.reset();
    baked = bake_or_fail(map, config);
    EXPECT_FALSE(baked.water[0].present);
    EXPECT_FALSE(baked.canal_bank[3].present);
}

// Core and midgrowth get tiles; the undergrowth list stays empty.
TilesetConfig overgrown_tileset()
{
    TilesetConfig config;
    config.overgrowth.core = {{60, 0}, {61, 0}, {62, 0}};
    config.overgrowth.midgrowth = {{63, 0}};
    return config;
}

TEST(TileBake, OvergrowthReplacesTheGroundOnOverlayCells)
{
    auto map = map_from_rows({"...", "...", "..."});
    // Core at (1, 1), undergrowth at (2, 2), then midgrowth at (0, 0) added; (0, 1) gets no
    // overlay.
    map.overlays = {{1, 1, OverlayKind::OvergrowthCore}, {2, 2, OverlayKind::OvergrowthUndergrowth}};
    auto config = overgrown_tileset();
    config.tile_layers["63,0"] = TileLayer::Mask;
    map.overlays.emplace_back(0, 0, OverlayKind::OvergrowthMidgrowth);
    const auto baked = bake_or_fail(map, config);

    const auto& core = config.overgrowth.core;
    // The core tile is chosen by position_hash_c of the cell itself modulo the list size, here 3.
    const TilePos expected = core[position_hash_c(1, 1) % core.size()];
    EXPECT_EQ(baked.ground_overgrown[at(map, 1, 1)],
              (TileRef{1, static_cast<u16>(expected.col), static_cast<u16>(expected.row)}));
    // No tile_layers entry for any core tile, so its fringe value is 0.
    EXPECT_EQ(baked.ground_overgrown_fringe[at(map, 1, 1)], 0);
    // Its own tile-layer lookup, not the ground's.
    EXPECT_EQ(tile_name(baked.ground_overgrown[at(map, 0, 0)]), "63,0");
    // The midgrowth tile "63,0" is listed as Mask, giving 1, while the ground's own tile {1, 5}
    // has no entry and ground_fringe stays 0.
    EXPECT_EQ(baked.ground_overgrown_fringe[at(map, 0, 0)], 1);
    EXPECT_EQ(baked.ground_fringe[at(map, 0, 0)], 0);
    // An empty undergrowth list leaves the ground as it is.
    EXPECT_EQ(baked.ground_overgrown[at(map, 2, 2)], baked.ground[at(map, 2, 2)]);
    // A cell with no overlay keeps its ground tile.
    EXPECT_EQ(baked.ground_overgrown[at(map, 0, 1)], baked.ground[at(map, 0, 1)]);
}

TEST(TileBake, OvergrowthSpillsOntoWallsHashedAtTheNeighbour)
{
    // Wall (1, 1): north (1, 0) is undergrowth (empty list), south (1, 2) is
    // midgrowth listed as mask, west (0, 1) is core: the west offer is taken.
    auto map = map_from_rows({"...", ".#.", "..."});
    // East (2, 1) is also core, yet the expected spill is the west neighbour's tile.
    map.overlays = {
        {1, 0, OverlayKind::OvergrowthUndergrowth},
        {1, 2, OverlayKind::OvergrowthMidgrowth},
        {0, 1, OverlayKind::OvergrowthCore},
        {2, 1, OverlayKind::OvergrowthCore},
    };
    auto config = overgrown_tileset();
    config.tile_layers["63,0"] = TileLayer::Mask;
    const auto baked = bake_or_fail(map, config);
    const auto& core = config.overgrowth.core;
    // The spill is hashed at the neighbour (0, 1), not the wall (1, 1), so it matches that floor
    // cell's own overgrown tile.
    const TilePos west = core[position_hash_c(0, 1) % core.size()];
    EXPECT_EQ(baked.wall_overgrowth[at(map, 1, 1)],
              (TileRef{1, static_cast<u16>(west.col), static_cast<u16>(west.row)}));
    EXPECT_EQ(baked.wall_overgrowth[at(map, 1, 1)], baked.ground_overgrown[at(map, 0, 1)]);
    // Floor cells get no spill.
    for (std::size_t i = 0; i < baked.wall_overgrowth.size(); ++i) {
        if (i != at(map, 1, 1)) {
            EXPECT_FALSE(baked.wall_overgrowth[i].present);
        }
    }
}

TEST(TileBake, SpillOnlyFromFloorNeighbours)
{
    // Core overlays on the door (1, 0) and on the wall (1, 2), with walls on every other side of
    // (1, 1).
    auto map = map_from_rows({"#D#", "###", "###"});
    map.overlays = {{1, 0, OverlayKind::OvergrowthCore}, {1, 2, OverlayKind::OvergrowthCore}};
    const auto baked = bake_or_fail(map, overgrown_tileset());
    // A door and a wall are not floor: nothing spills onto (1, 1).
    EXPECT_FALSE(baked.wall_overgrowth[at(map, 1, 1)].present);
}

TEST(TileBake, TorchVariantWrapsTheTorchList)
{
    auto map = map_from_rows({"###", "#.#"});
    // On a 3 by 2 map variant 7 takes 7 % 3 = 1, giving "71,0", and variant 2 gives "72,0"; the
    // torch at (5, 5) is off the grid.
    map.torches = {{1, 0, 7}, {0, 0, 2}, {5, 5, 1}};
    TilesetConfig config;
    config.torches = {{70, 0}, {71, 0}, {72, 0}};
    auto baked = bake_or_fail(map, config);
    EXPECT_EQ(tile_name(baked.torch[at(map, 1, 0)]), "71,0");
    EXPECT_EQ(tile_name(baked.torch[at(map, 0, 0)]), "72,0");
    EXPECT_FALSE(baked.torch[at(map, 2, 0)].present);

    // With an empty torch list the same placements produce no torch anywhere.
    config.torches.clear();
    baked = bake_or_fail(map, config);
    for (const auto& ref : baked.torch)
        EXPECT_FALSE(ref.present);
}

TEST(TileBake, GroundFringeFromTheTileLayers)
{
    // One floor row at y = 3; the wall (2, 2) above it takes cap_mid {1, 4}, and the deep wall (0,
    // 0) takes no ground.
    const auto map = map_from_rows({"#####", "#####", "#####", "#...#", "#####"});
    TilesetConfig config;
    config.tile_layers["1,4"] = TileLayer::Fringe; // cap_mid
    config.tile_layers["1,5"] = TileLayer::Mask;   // the floor base
    const auto baked = bake_or_fail(map, config);
    // cap_mid is listed as Fringe, which gives 2.
    EXPECT_EQ(baked.ground_fringe[at(map, 2, 2)], 2);
    // The floor base is listed as Mask, which gives 1.
    EXPECT_EQ(baked.ground_fringe[at(map, 2, 3)], 1);
    // An empty entry gives 0.
    EXPECT_FALSE(baked.ground[at(map, 0, 0)].present);
    EXPECT_EQ(baked.ground_fringe[at(map, 0, 0)], 0);
}

// Builds an all-floor map directly and records every progress value the bake reports.
std::vector<f32> progress_of(u32 width, u32 height)
{
    DungeonMap map;
    map.width = width;
    map.height = height;
    map.tiles.assign(std::size_t{width} * height, MapTile::Floor);
    std::vector<f32> reports;
    auto baked = bake_tile_layers(map, TilesetConfig{}, [&](f32 p) { reports.push_back(p); });
    EXPECT_TRUE(baked.has_value());
    return reports;
}

TEST(TileBake, ProgressEveryEighthRow)
{
    // Reports come before rows 0, 8, 16 … as row / height: for 20 rows that is 0/20, 8/20 = 0.4,
    // 16/20 = 0.8, with no final 1.0.
    EXPECT_EQ(progress_of(5, 20), (std::vector<f32>{0.0f, 0.4f, 0.8f}));
    // With 8 rows only row 0 reports.
    EXPECT_EQ(progress_of(3, 8), (std::vector<f32>{0.0f}));
    EXPECT_EQ(progress_of(3, 9), (std::vector<f32>{0.0f, 8.0f / 9.0f}));
    // A map of width 0 still reports for its rows; one of height 0 reports nothing.
    EXPECT_EQ(progress_of(0, 17), (std::vector<f32>{0.0f, 8.0f / 17.0f, 16.0f / 17.0f}));
    EXPECT_TRUE(progress_of(9, 0).empty());
}

TEST(TileBake, ZeroSizedMapBakesEmptyLayers)
{
    DungeonMap map;
    // A default DungeonMap is 0 by 0 with no tiles.
    auto baked = bake_tile_layers(map, named_tileset(), {});
    ASSERT_TRUE(baked.has_value());
    EXPECT_TRUE(baked->ground.empty());
    EXPECT_EQ(baked->width, 0u);
}

// The tile count is set apart from width and height so that it can disagree with them.
struct RefusalCase {
    const char* name;
    u32 width;
    u32 height;
    std::size_t tiles;
};

// 201 by 200 gives 40200 cells, above the 200 by 200 = 40000 that is accepted; widths and heights
// stop at 512. 0x10000 squared wraps to 0 in 32 bits, matching the empty tile list, so the product
// cannot be checked in u32.
const RefusalCase REFUSAL_CASES[] = {
    {"short tiles", 10, 10, 99},
    {"no tiles", 4, 4, 0},
    {"too many cells", 201, 200, 40'200},
    {"too wide", 513, 1, 513},
    {"too tall", 1, 513, 513},
    {"product overflows 32 bits", 0x10000, 0x10000, 0},
    {"largest sizes", 0xFFFFFFFF, 0xFFFFFFFF, 16},
};

TEST(TileBake, RefusesMapsItCannotBakeBeforeAllocating)
{
    for (const auto& c : REFUSAL_CASES) {
        SCOPED_TRACE(c.name);
        DungeonMap map;
        map.width = c.width;
        map.height = c.height;
        map.tiles.assign(c.tiles, MapTile::Floor);
        bool reported = false;
        // Every refusal must come before the first progress report.
        auto baked = bake_tile_layers(map, TilesetConfig{}, [&](f32) { reported = true; });
        ASSERT_FALSE(baked.has_value());
        EXPECT_FALSE(baked.error().empty());
        EXPECT_FALSE(reported);
    }
}

TEST(TileBake, AcceptsTheLargestMapsAndLongTileLists)
{
    // 200 by 200 = 40000, 512 by 78 = 39936 and 78 by 512, each at or within the limits.
    for (auto [w, h] : {std::pair<u32, u32>{200, 200}, {512, 78}, {78, 512}}) {
        DungeonMap map;
        map.width = w;
        map.height = h;
        // Five tiles more than width * height: only a short list is refused.
        map.tiles.assign(std::size_t{w} * h + 5, MapTile::Wall);
        EXPECT_TRUE(bake_tile_layers(map, TilesetConfig{}, {}).has_value()) << w << "x" << h;
    }
}

TEST(TileBake, PlacementsOutsideTheGridAreIgnored)
{
    auto map = map_from_rows({"..", ".."});
    // 2 by 2 map: x = 2 and y = 65535 are off the grid, like the canal, platform and torch below.
    map.overlays = {{2, 0, OverlayKind::OvergrowthCore}, {0, 65535, OverlayKind::OvergrowthCore}};
    map.canal = {{5, 5, CanalKind::Water}};
    map.platforms = {{2, 2}};
    map.torches = {{9, 0, 1}};
    const auto baked = bake_or_fail(map, named_tileset());
    for (u8 flag : baked.canal_mask)
        EXPECT_EQ(flag, 0);
    for (u8 flag : baked.platform_mask)
        EXPECT_EQ(flag, 0);
}

TEST(TileBake, SameMapBakesTheSameTwice)
{
    // Walls, floor, a 2 by 2 canal, a 3 by 3 platform block, one torch and one door in a 10 by 8
    // map.
    auto map = map_from_rows({
        "##########", "#..~~...##", "#..~~..T.#", "#.PPP....#", "#.PPP..D.#", "#.PPP....#", "#........#", "##########",
    });
    map.overlays = {{1, 1, OverlayKind::OvergrowthCore}, {6, 6, OverlayKind::OvergrowthMidgrowth}};
    auto config = named_tileset();
    config.canal = canal_tileset().canal;
    config.overgrowth = overgrown_tileset().overgrowth;
    config.floor_variations = {{{1, 1}, 0.2f}, {{2, 2}, 0.3f}};
    // named_tileset sets the platform, so dereferencing it is valid here.
    config.platform->roof_variants = {{{25, 0}, 1.0f}, {{26, 0}, 3.0f}};
    const auto first = bake_or_fail(map, config);
    const auto second = bake_or_fail(map, config);
    // Two bakes of the same input compare equal over every layer, so nothing in the bake depends
    // on anything but the map and the config.
    EXPECT_EQ(first, second);
    // 10 by 8 = 80, one entry per cell in each layer.
    EXPECT_EQ(first.ground.size(), 80u);
    EXPECT_EQ(first.torch.size(), 80u);
}

} // namespace
} // namespace morva::test
