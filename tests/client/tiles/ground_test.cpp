// The ground pre-render: the image, its fills and margins, the animated-cell
// list, and the 1:1 tile compositing.
#include "client/tiles/ground.h"

#include "tests/client/tiles/ground_test_scene.h"

#include <gtest/gtest.h>

namespace morva::test {
namespace {

// Runs prerender_layers on the scene's inputs. On an error it records a non-fatal failure carrying
// the error text and returns an empty GroundImage, so the test goes on and fails on its own
// checks.
GroundImage prerender_or_fail(const GroundScene& scene)
{
    auto ground = prerender_layers(scene.inputs());
    if (!ground) {
        ADD_FAILURE() << ground.error();
        return {};
    }
    return std::move(*ground);
}

// The block of cell (x, y) in the image, its top-left pixel.
std::uint32_t cell_pixel(const GroundImage& ground, u32 x, u32 y, u32 u = 0, u32 v = 0)
{
    // Each cell is a 16-pixel block after a margin of 160 columns and 120 rows, so pixel (0, 0) of
    // cell (1, 1) is image pixel (176, 136).
    return image_pixel(ground.image, x * 16 + 160 + u, y * 16 + 120 + v);
}

TEST(Ground, EmptyMapIsTheMarginAlone)
{
    // With no cells the image is only its margins: 320 × 240 pixels, twice 160 by twice 120, with
    // 4 bytes each.
    GroundScene scene(DungeonMap{}, named_tileset());
    const auto ground = prerender_or_fail(scene);
    EXPECT_EQ(ground.image.width, 320u);
    EXPECT_EQ(ground.image.height, 240u);
    ASSERT_EQ(ground.image.pixels.size(), 320u * 240u * 4u);
    // Sampling every seventh row and fifth column covers the image sparsely, and each sample must
    // be the void fill.
    for (u32 y = 0; y < 240; y += 7) {
        for (u32 x = 0; x < 320; x += 5)
            ASSERT_EQ(image_pixel(ground.image, x, y), VOID_FILL);
    }
    EXPECT_TRUE(ground.animated.empty());
}

TEST(Ground, CellsSitInsideTheMargin)
{
    GroundScene scene(map_from_rows({"###", "#.#", "###"}), named_tileset());
    const auto ground = prerender_or_fail(scene);
    // A 3 × 3 map adds 48 pixels each way to the margins.
    EXPECT_EQ(ground.image.width, 3u * 16 + 320);
    EXPECT_EQ(ground.image.height, 3u * 16 + 240);
    // The floor cell shows the floor base tile pixel for pixel.
    for (u32 v = 0; v < 16; ++v) {
        for (u32 u = 0; u < 16; ++u)
            ASSERT_EQ(cell_pixel(ground, 1, 1, u, v), tileset_pixel(1, 5, u, v));
    }
    // Column 159 is the last margin column before the cells; (208, 167) is the first column past
    // the 48-pixel map on its last row, in the right margin.
    EXPECT_EQ(image_pixel(ground.image, 159, 120), VOID_FILL);
    EXPECT_EQ(image_pixel(ground.image, 160 + 48, 120 + 47), VOID_FILL);
}

TEST(Ground, CanalCellsAreFilledAndListedWhenTheyHaveWater)
{
    auto map = map_from_rows({"~~.", "..."});
    auto config = named_tileset();
    // The two "~" cells are canals; giving the canal a water tile makes them animated.
    config.canal.water_tile = TilePos{6, 0};
    GroundScene with_water(map, config);
    const auto ground = prerender_or_fail(with_water);
    // Samples at opposite corners of the blocks show the whole canal cell is filled.
    EXPECT_EQ(cell_pixel(ground, 0, 0, 3, 3), CANAL_FILL);
    EXPECT_EQ(cell_pixel(ground, 1, 0, 15, 15), CANAL_FILL);
    // The canal cells are listed in the order the row is scanned, x 0 then x 1.
    EXPECT_EQ(ground.animated, (std::vector<AnimatedCell>{{0, 0}, {1, 0}}));

    // Without a water tile the canal is still filled, but no cell is listed as animated.
    config.canal.water_tile.reset();
    GroundScene dry(map, config);
    const auto dry_ground = prerender_or_fail(dry);
    EXPECT_EQ(cell_pixel(dry_ground, 0, 0, 8, 8), CANAL_FILL);
    EXPECT_TRUE(dry_ground.animated.empty());
}

TEST(Ground, TorchesAreListedOnceAndLeftOutOfTheImage)
{
    auto map = map_from_rows({"#####", "#T#T#", "#...#", "#####"});
    GroundScene scene(map, named_tileset());
    const auto ground = prerender_or_fail(scene);
    // The two "T" cells at (1, 1) and (3, 1) each appear exactly once in the animated list.
    EXPECT_EQ(ground.animated, (std::vector<AnimatedCell>{{1, 1}, {3, 1}}));
    for (u32 v = 0; v < 16; ++v) {
        for (u32 u = 0; u < 16; ++u) {
            // Every pixel of the torch cell must still come from some tileset tile, but never from
            // the torch tile (30, 0).
            auto tile = decode_tile(cell_pixel(ground, 1, 1, u, v));
            ASSERT_TRUE(tile.has_value());
            EXPECT_NE(*tile, (TilePos{30, 0})) << "the torch tile was painted";
        }
    }
}

TEST(Ground, AnimatedTilesShowTheirFirstFrame)
{
    auto config = named_tileset();
    // Frames (1, 5), (2, 5) and (3, 5) form one animation, and (1, 5) is the floor base tile.
    config.animations = {{{{1, 5}, {2, 5}, {3, 5}}, 8.0f}};
    GroundScene scene(map_from_rows({"...", "..."}), config);
    const auto ground = prerender_or_fail(scene);
    // The floor cell shows frame one, and an animated tile on the ground alone does not put its
    // cell in the animated list.
    EXPECT_EQ(decode_tile(cell_pixel(ground, 1, 1)), (TilePos{1, 5}));
    EXPECT_TRUE(ground.animated.empty());
}

TEST(Ground, PlatformBanksOfTheMaskAndFringeLayersArePainted)
{
    // A platform cell beside a canal: its bank_e is painted into the image only
    // when the bank tile is listed as mask or fringe (the per-frame passes never
    // draw banks on platform cells).
    auto map = map_from_rows({"~P.", "..."});
    auto config = named_tileset();
    config.canal.bank_e = TilePos{7, 0};
    config.platform->face_sw.reset(); // leave only the roof on the platform cell
    for (auto [layer, painted] : {std::pair{TileLayer::Ground, false}, {TileLayer::Mask, true},
                                  {TileLayer::Fringe, true}}) {
        // The key "7,0" names the bank tile by column and row; with Ground the cell keeps the roof
        // tile (20, 0), while with Mask or Fringe the bank is painted over it.
        config.tile_layers["7,0"] = layer;
        GroundScene scene(map, config);
        const auto ground = prerender_or_fail(scene);
        EXPECT_EQ(decode_tile(cell_pixel(ground, 1, 0)), (painted ? TilePos{7, 0} : TilePos{20, 0}))
            << tile_layer_name(layer);
    }
}

// One compositing case: the word painted over a whole source tile, the destination word before the
// blit, and the word expected after it.
struct CompositeCase {
    const char* name;
    std::uint32_t source;
    std::uint32_t before;
    std::uint32_t after;
};

TEST(Ground, BlitTileToLayerComposites)
{
    // For "blends": alpha 0x80 is 128, red (0·127 + 255·128)/255 = 128 = 0x80, blue (255·127)/255
    // = 127 = 0x7F. For the last case: (255·191)/255 = 191 = 0xBF per byte, and alpha 0 becomes
    // 0xFF.
    const CompositeCase cases[] = {
        {"transparent skips", 0x00FFFFFF, 0x11223344, 0x11223344},
        {"opaque copies", 0xFF102030, 0x11223344, 0xFF102030},
        // (dst·(255 − a) + src·a) / 255 per byte, alpha made opaque.
        {"blends", 0x80FF0000, 0x100000FF, 0xFF80007F},
        {"blends keeps nothing of the old alpha", 0x40000000, 0x00FFFFFF, 0xFFBFBFBF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh one-tile tileset and a 16 × 16 image filled with the before word,
        // so no case sees another's result.
        Sprite tileset = make_tileset(1, 1);
        paint_tile(tileset, 0, 0, c.source);
        Sprite image{16, 16, std::vector<u8>(16 * 16 * 4)};
        for (std::size_t p = 0; p < image.pixels.size(); p += 4)
            store_pixel(image.pixels.data() + p, c.before);
        // Checking the opposite corners shows the blit covered the whole 16 × 16 block.
        blit_tile_to_layer(image, view_of(tileset), TilePos{0, 0}, 0, 0);
        EXPECT_EQ(image_pixel(image, 0, 0), c.after);
        EXPECT_EQ(image_pixel(image, 15, 15), c.after);
    }
}

TEST(Ground, TilesetPixelsOutsideTheImageAreTransparent)
{
    // A tileset one and a half tiles wide and 24 rows tall: tile (1, 1) is
    // partly outside, tile (5, 5) wholly.
    Sprite tileset{24, 24, std::vector<u8>(24 * 24 * 4)};
    for (std::size_t p = 0; p < tileset.pixels.size(); p += 4)
        store_pixel(tileset.pixels.data() + p, 0xFF00FF00);
    Sprite image{40, 40, std::vector<u8>(40 * 40 * 4)};
    // Tile (1, 1) covers source pixels 16 to 31 on each axis, but only 16 to 23 exist, so only an
    // 8 × 8 corner lands and image pixels from 8 on keep 0.
    blit_tile_to_layer(image, view_of(tileset), TilePos{1, 1}, 0, 0);
    EXPECT_EQ(image_pixel(image, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(image_pixel(image, 7, 7), 0xFF00FF00u);
    EXPECT_EQ(image_pixel(image, 8, 0), 0u);
    EXPECT_EQ(image_pixel(image, 0, 8), 0u);
    // Tile (5, 5) starts at source pixel 80, past the 24-pixel tileset, so nothing is written.
    blit_tile_to_layer(image, view_of(tileset), TilePos{5, 5}, 20, 20);
    EXPECT_EQ(image_pixel(image, 20, 20), 0u);
    // A block reaching past the image's edge writes only what lies inside it.
    blit_tile_to_layer(image, view_of(tileset), TilePos{0, 0}, 30, 30);
    EXPECT_EQ(image_pixel(image, 39, 39), 0xFF00FF00u);
}

TEST(Ground, RefusesLayersBakedForAnotherMap)
{
    GroundScene scene(map_from_rows({"...", "..."}), named_tileset());
    DungeonMap other = map_from_rows({"....", "...."});
    // These inputs pair a 4 × 2 map with layers baked for the scene's 3 × 2 map, and
    // prerender_layers must return an error.
    const DungeonCellInputs in{other, scene.layers, view_of(scene.tileset), scene.tile_layers, std::nullopt,
                               scene.animations};
    EXPECT_FALSE(prerender_layers(in).has_value());
}

} // namespace
} // namespace morva::test
