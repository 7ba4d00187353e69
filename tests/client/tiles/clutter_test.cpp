// Clutter: footprints, the pass of listed and unlisted tiles, animation and culling.
#include "client/tiles/clutter.h"

#include "client/tiles/tile_screen.h"

#include "tests/client/render/render_test_support.h"
#include "tests/client/tiles/tileset_fixture.h"

#include <gtest/gtest.h>

namespace morva::test {
namespace {

// An empty animation table, so each tile is drawn as the tile it is listed as.
const AnimationTable STILL_CLUTTER;

TilesetConfig clutter_config()
{
    TilesetConfig config;
    // Four entries, chosen by a record's third field: entry 0 lists three tiles for a 2×1
    // footprint, so one has no cell. Entry 1 lists three tiles for 2×2, so one cell stays bare.
    // The tile_layers keys are "column,row" strings that put entry 2's tiles on the fringe and
    // ground layers. Entry 3's single tile is listed nowhere.
    config.clutter = {
        {ClutterSize::TwoByOne, {{0, 0}, {1, 0}, {2, 0}}, 1.0f, false},
        {ClutterSize::TwoByTwo, {{0, 1}, {1, 1}, {2, 1}}, 1.0f, false},
        {ClutterSize::OneByTwo, {{3, 0}, {3, 1}}, 1.0f, false},
        {ClutterSize::OneByOne, {{3, 2}}, 1.0f, false},
    };
    config.tile_layers = {{"3,0", TileLayer::Fringe}, {"3,1", TileLayer::Ground}};
    return config;
}

// The tile a cell shows, read at its top-left pixel; the camera at (10, 7) puts cell (10, 7) at (320, 240).
std::uint32_t cell_word(const Framebuffer& framebuffer, int x, int y)
{
    return pixel(framebuffer, 320 + 32 * (x - 10), 240 + 32 * (y - 7));
}

// Draws a single pass with the camera at (10, 7) and time zero, over a generated 4×3 tileset.
Framebuffer draw_pass(const std::vector<MapKindCell>& records, std::uint8_t pass, const TilesetConfig& config)
{
    const Sprite tileset = make_tileset(4, 3);
    Framebuffer framebuffer;
    draw_clutter(framebuffer, records, config, 10.0f, 7.0f, 0.0f, view_of(tileset), STILL_CLUTTER, pass);
    return framebuffer;
}

TEST(DrawClutter, TwoByOneDrawsTwoTilesAndIgnoresTheThird)
{
    // Record {10, 7, 0} puts entry 0's top-left at cell (10, 7). Tile k goes to column k % 2, row
    // k / 2 of the footprint, so tiles 0 and 1 fill (10, 7) and (11, 7). Tile (2, 0) would need
    // row 1, which a 2×1 footprint lacks.
    const Framebuffer framebuffer = draw_pass({{10, 7, 0}}, 1, clutter_config());
    EXPECT_EQ(cell_word(framebuffer, 10, 7), tileset_pixel(0, 0, 0, 0));
    EXPECT_EQ(cell_word(framebuffer, 11, 7), tileset_pixel(1, 0, 0, 0));
    EXPECT_EQ(cell_word(framebuffer, 12, 7), 0u);
    EXPECT_EQ(cell_word(framebuffer, 10, 8), 0u);
}

TEST(DrawClutter, TwoByTwoWithThreeTilesLeavesTheLastCellEmpty)
{
    // With two columns, tile 2 lands at column 0, row 1, which is cell (10, 8). No fourth tile
    // exists, so (11, 8) stays zero.
    const Framebuffer framebuffer = draw_pass({{10, 7, 1}}, 1, clutter_config());
    EXPECT_EQ(cell_word(framebuffer, 10, 7), tileset_pixel(0, 1, 0, 0));
    EXPECT_EQ(cell_word(framebuffer, 11, 7), tileset_pixel(1, 1, 0, 0));
    EXPECT_EQ(cell_word(framebuffer, 10, 8), tileset_pixel(2, 1, 0, 0));
    EXPECT_EQ(cell_word(framebuffer, 11, 8), 0u);
}

// One row per pass: which of the three probed cells should hold a tile when only that pass is
// drawn.
struct PassCase {
    std::uint8_t pass;
    bool fringe_top;    // tile (3,0) listed as fringe
    bool ground_bottom; // tile (3,1) listed as ground
    bool unlisted;      // tile (3,2), not listed
};

class ClutterPassTest : public testing::TestWithParam<PassCase> {};

TEST_P(ClutterPassTest, TilesAppearOnlyInTheirPass)
{
    const PassCase& c = GetParam();
    // Entry 2 (1×2) at (10, 7) has its fringe tile on top and its ground tile below, at (10, 8).
    // Entry 3 (1×1) sits apart at (12, 7).
    const Framebuffer framebuffer = draw_pass({{10, 7, 2}, {12, 7, 3}}, c.pass, clutter_config());
    EXPECT_EQ(cell_word(framebuffer, 10, 7) != 0, c.fringe_top);
    EXPECT_EQ(cell_word(framebuffer, 10, 8) != 0, c.ground_bottom);
    EXPECT_EQ(cell_word(framebuffer, 12, 7) != 0, c.unlisted);
}

// Ground tiles appear in pass 0, unlisted tiles in pass 1 and fringe tiles in pass 2. Pass 3 shows
// none of them.
INSTANTIATE_TEST_SUITE_P(Passes, ClutterPassTest,
                         testing::Values(PassCase{0, false, true, false}, PassCase{1, false, false, true},
                                         PassCase{2, true, false, false}, PassCase{3, false, false, false}));

TEST(ClutterTilePass, UnlistedIsTheMaskPass)
{
    TilesetConfig config;
    // With no tile_layers at all, a tile falls to pass 1.
    EXPECT_EQ(clutter_tile_pass(config, {7, 7}), 1);
    // The second key uses the largest 32-bit coordinates, so matching must hold for full unsigned
    // values.
    config.tile_layers = {{"7,7", TileLayer::Ground}, {"4294967295,4294967295", TileLayer::Fringe}};
    EXPECT_EQ(clutter_tile_pass(config, {7, 7}), 0);
    EXPECT_EQ(clutter_tile_pass(config, {7, 8}), 1);
    EXPECT_EQ(clutter_tile_pass(config, {4294967295u, 4294967295u}), 2);
}

TEST(DrawClutter, IndexBeyondTheListAndEmptyListsDrawNothing)
{
    // Indices 4 and 255 lie past the four entries, and a default config has no entries. In both
    // cases the frame must stay identical to a blank one.
    EXPECT_EQ(count_differences(draw_pass({{10, 7, 4}, {10, 7, 255}}, 1, clutter_config()), Framebuffer{}), 0u);
    EXPECT_EQ(count_differences(draw_pass({{10, 7, 0}}, 1, TilesetConfig{}), Framebuffer{}), 0u);
}

TEST(DrawClutter, TilesAreAnimated)
{
    TilesetConfig config = clutter_config();
    // One animation cycling three tiles at rate 4.0. At time 0.6 the expected frame is the third:
    // 0.6 × 4 = 2.4, which truncates to index 2, tile (1, 2).
    config.animations = {{{{3, 2}, {2, 2}, {1, 2}}, 4.0f}};
    const AnimationTable animations = build_animation_table(config);
    const Sprite tileset = make_tileset(4, 3);
    const std::vector<MapKindCell> records = {{10, 7, 3}};
    Framebuffer framebuffer;
    draw_clutter(framebuffer, records, config, 10.0f, 7.0f, 0.6f, view_of(tileset), animations, 1);
    EXPECT_EQ(cell_word(framebuffer, 10, 7), tileset_pixel(1, 2, 0, 0));
}

// The drawer culls records whose footprint lies off the screen; the output must
// equal drawing every tile of every record with no culling at all, at whole and
// fractional cameras where the truncation of each tile's corner differs.
TEST(DrawClutter, CullingKeepsTheOutput)
{
    const TilesetConfig config = clutter_config();
    const Sprite tileset = make_tileset(4, 3);
    std::vector<MapKindCell> records;
    for (std::uint16_t y = 0; y < 24; ++y) {
        for (std::uint16_t x = 0; x < 44; ++x) {
            // A 44×24 grid reaches well past the screen, with entries mixed by (x·7 + y) % 4.
            // Every record therefore has a footprint either on, across or off the edge.
            records.emplace_back(x, y, static_cast<std::uint8_t>((x * 7 + y) % 4));
        }
    }
    // The camera's y is kept three cells above its x. At 30.7 much of the screen lies past the
    // grid, and the values near 10.5 move each corner's truncation by a pixel.
    for (const float cam : {10.0f, 10.5f, 10.49f, 10.51f, 9.99f, 0.0f, 30.7f}) {
        Framebuffer culled;
        draw_clutter(culled, records, config, cam, cam - 3.0f, 0.0f, view_of(tileset), STILL_CLUTTER, 1);
        Framebuffer every;
        for (const auto& [x, y, index] : records) {
            const ClutterEntry& entry = config.clutter[index];
            const ClutterFootprint footprint = clutter_footprint(entry.size);
            // The bound is the smaller of the tile count and the footprint's cell count, matching
            // the surplus-tile and bare-cell rules tested above.
            for (std::uint32_t k = 0; k < entry.tiles.size() && k < footprint.columns * footprint.rows; ++k) {
                // Only pass 1 is drawn by the culled call, so the reference keeps just the tiles
                // clutter_tile_pass puts there.
                if (clutter_tile_pass(config, entry.tiles[k]) != 1) {
                    continue;
                }
                const std::uint32_t c = k % footprint.columns;
                const std::uint32_t r = k / footprint.columns;
                const ScreenPoint at = cell_screen_position(static_cast<float>(x + c), static_cast<float>(y + r), cam,
                                                            cam - 3.0f);
                draw_tileset_tile(every, view_of(tileset), entry.tiles[k], at.x, at.y);
            }
        }
        // first_difference returns an empty string when the frames match. Otherwise the camera
        // value is printed.
        EXPECT_EQ(first_difference(every, culled), "") << cam;
        // This guards against both frames being blank, which would match trivially.
        EXPECT_GT(count_differences(culled, Framebuffer{}), 0u) << cam;
    }
}

} // namespace
} // namespace morva::test
