// The per-frame cell passes: the visible window, what each pass draws, the
// depth test, cell_occludes and the animated cells.
#include "client/tiles/dungeon_cells.h"
#include "client/tiles/ground.h"
#include "client/tiles/tile_screen.h"

#include "tests/client/tiles/ground_test_scene.h"

#include <gtest/gtest.h>

namespace morva::test {
namespace {

// The screen is filled with this before a pass, so any pixel still holding it was not drawn.
constexpr std::uint32_t MARKER = 0xFF010203;

// The colour at pixel (u, v) of cell (x, y)'s 32 × 32 block.
std::uint32_t cell_colour(const Framebuffer& framebuffer, i64 x, i64 y, f32 cam_x, f32 cam_y, int u = 4,
                          int v = 4)
{
    // cell_screen_position gives the block's top-left. The default offset (4, 4) reads inside the
    // block, away from its edges.
    const ScreenPoint at = cell_screen_position(static_cast<f32>(x), static_cast<f32>(y), cam_x, cam_y);
    return screen_pixel(framebuffer, at.x + u, at.y + v);
}

std::optional<TilePos> cell_tile(const Framebuffer& framebuffer, i64 x, i64 y, f32 cam_x, f32 cam_y)
{
    return decode_tile(cell_colour(framebuffer, x, y, cam_x, cam_y));
}

TEST(DungeonCells, CameraAtTheOriginStartsTheWindowTenCellsLeftAndEightUp)
{
    GroundScene scene(map_from_rows({"...", "...", "..."}), named_tileset());
    Framebuffer framebuffer;
    fill_screen(framebuffer, MARKER);
    // The camera at (0, 0) puts map cell (0, 0) at the screen's centre. Cells left of and above
    // the 3×3 map, and those past it, must get VOID_FILL rather than stay MARKER.
    draw_dungeon_cells(framebuffer, scene.inputs(), 0.0f, 0.0f, 0.0f, 0.0f, LAYER_GROUND, DepthTest::Off);
    // Map cell (0, 0) sits at the screen's centre; cells (−10, −8) … are filled.
    EXPECT_EQ(decode_tile(screen_pixel(framebuffer, 320, 240)), (TilePos{1, 5}));
    EXPECT_EQ(screen_pixel(framebuffer, 0, 0), VOID_FILL);
    EXPECT_EQ(screen_pixel(framebuffer, 319, 239), VOID_FILL);
    EXPECT_EQ(screen_pixel(framebuffer, 639, 479), VOID_FILL);
    // Screen x 416 is map column 3, just past the map's last column.
    EXPECT_EQ(screen_pixel(framebuffer, 320 + 96, 240), VOID_FILL);
}

TEST(DungeonCells, HalfCellCameraCoversTheWholeScreen)
{
    GroundScene scene(map_from_rows(std::vector<std::string>(30, std::string(40, '.'))), named_tileset());
    Framebuffer framebuffer;
    fill_screen(framebuffer, MARKER);
    // A half-cell camera shifts every cell by 16 pixels, so the window needs an extra column and
    // row. Otherwise strips at the edges stay MARKER, and the far corner is checked separately.
    draw_dungeon_cells(framebuffer, scene.inputs(), 20.5f, 15.5f, 0.0f, 0.0f, LAYER_GROUND, DepthTest::Off);
    for (int y = 0; y < 480; y += 4) {
        for (int x = 0; x < 640; x += 4)
            ASSERT_NE(screen_pixel(framebuffer, x, y), MARKER) << x << "," << y;
    }
    ASSERT_NE(screen_pixel(framebuffer, 639, 479), MARKER);
}

TEST(DungeonCells, MaskWallBesideFloorShowsTheUnderlayFirst)
{
    auto config = named_tileset();
    // Moving tile (4, 6) to the mask layer gives the wall face above floor two passes. The ground
    // pass draws floor beneath and the mask pass draws the face over it.
    config.tile_layers["4,6"] = TileLayer::Mask; // face1_mid
    GroundScene scene(map_from_rows({"#####", "#...#", "#####", "#####"}), config);
    const auto in = scene.inputs();
    // Ground layers are row-major with five columns, so cell (2, 2) is index 2 × 5 + 2.
    ASSERT_EQ(tile_name(scene.layers.ground[2 * 5 + 2]), "f1M");
    Framebuffer framebuffer;
    draw_dungeon_cells(framebuffer, in, 2.0f, 2.0f, 0.0f, 0.0f, LAYER_GROUND, DepthTest::Off);
    EXPECT_EQ(cell_tile(framebuffer, 2, 2, 2.0f, 2.0f), (TilePos{1, 5}));
    draw_dungeon_cells(framebuffer, in, 2.0f, 2.0f, 0.0f, 0.0f, LAYER_MASK, DepthTest::Off);
    EXPECT_EQ(cell_tile(framebuffer, 2, 2, 2.0f, 2.0f), (TilePos{4, 6}));
    // A ground-layer wall is drawn in pass 0 and left alone by pass 1.
    EXPECT_EQ(cell_tile(framebuffer, 1, 2, 2.0f, 2.0f), (TilePos{3, 6}));
}

TEST(DungeonCells, CanalWithoutWaterIsFilledInPassZeroOnly)
{
    auto config = named_tileset();
    GroundScene scene(map_from_rows({"~~", "~."}), config);
    Framebuffer framebuffer;
    fill_screen(framebuffer, MARKER);
    const auto in = scene.inputs();
    // Neither the mask nor the fringe pass may touch a canal cell without water.
    for (u8 pass : {LAYER_MASK, LAYER_FRINGE})
        draw_dungeon_cells(framebuffer, in, 1.0f, 1.0f, 0.0f, 0.0f, pass, DepthTest::Off);
    EXPECT_EQ(cell_colour(framebuffer, 0, 0, 1.0f, 1.0f), MARKER);
    draw_dungeon_cells(framebuffer, in, 1.0f, 1.0f, 0.0f, 0.0f, LAYER_GROUND, DepthTest::Off);
    EXPECT_EQ(cell_colour(framebuffer, 0, 0, 1.0f, 1.0f), CANAL_FILL);
    // Cell (1, 0) is checked at its last pixel (31, 31), so the fill must cover the whole cell.
    EXPECT_EQ(cell_colour(framebuffer, 1, 0, 1.0f, 1.0f, 31, 31), CANAL_FILL);
}

TEST(DungeonCells, PlatformEdgeIsDrawnInItsOwnLayersPass)
{
    auto map = map_from_rows({".....", ".PPP.", ".PPP.", ".PPP.", ".PPP.", "....."});
    auto config = named_tileset();
    // Each pairs the layer given to the edge_w tile with the pass expected to draw it.
    for (auto [layer, drawn_in] : {std::pair{TileLayer::Ground, LAYER_GROUND}, {TileLayer::Fringe, LAYER_FRINGE}}) {
        config.tile_layers["23,0"] = layer; // edge_w
        GroundScene scene(map, config);
        ASSERT_EQ(tile_name(scene.layers.platform_edge[1 * 5 + 1]), "eW");
        for (u8 pass : {LAYER_GROUND, LAYER_MASK, LAYER_FRINGE}) {
            Framebuffer framebuffer;
            fill_screen(framebuffer, MARKER);
            draw_dungeon_cells(framebuffer, scene.inputs(), 2.0f, 2.0f, 0.0f, 0.0f, pass, DepthTest::Off);
            const auto shown = cell_tile(framebuffer, 1, 1, 2.0f, 2.0f);
            // Outside its own pass the edge shows only under the ground pass, where the platform's
            // roof tile is drawn instead. The other passes leave the cell untouched.
            if (pass == drawn_in) {
                EXPECT_EQ(shown, (TilePos{23, 0})) << int(pass);
            } else if (pass == LAYER_GROUND) {
                EXPECT_EQ(shown, (TilePos{20, 0})) << "the roof";
            } else {
                EXPECT_EQ(cell_colour(framebuffer, 1, 1, 2.0f, 2.0f), MARKER) << int(pass);
            }
        }
    }
}

// A room below three rows of wall whose cap row (row 2) is on the fringe layer.
GroundScene capped_room(u32 height)
{
    // Three full wall rows, then rows of "#...#" until the height is reached. The cap sits on row
    // 2 over the first floor row.
    std::vector<std::string> rows{"#####", "#####", "#####"};
    while (rows.size() < height)
        rows.push_back("#...#");
    auto config = named_tileset();
    // Default wall tiles are used here, whose cap tile (1, 4) is then moved to the fringe layer.
    config.walls = WallTiles{};
    config.tile_layers["1,4"] = TileLayer::Fringe; // cap_mid
    return GroundScene(map_from_rows(rows), config);
}

bool fringe_drawn(const GroundScene& scene, i64 x, i64 y, f32 reference_y)
{
    Framebuffer framebuffer;
    fill_screen(framebuffer, MARKER);
    // The fringe pass runs with the depth test on and reference_y as the depth reference. A cell
    // counts as drawn if its probe pixel is no longer MARKER.
    draw_dungeon_cells(framebuffer, scene.inputs(), 2.0f, 3.0f, 0.0f, reference_y, LAYER_FRINGE, DepthTest::On);
    return cell_colour(framebuffer, x, y, 2.0f, 3.0f) != MARKER;
}

TEST(DungeonCells, DepthTestAtTheRunsBottomEdge)
{
    const auto scene = capped_room(6);
    ASSERT_TRUE(cell_occludes(scene.inputs(), 2, 2));
    // The cap on row 2 has floor below it: its run ends at row 2, edge y = 48.
    struct Case {
        f32 reference_y;
        bool drawn;
    };
    // The cap's run ends at row 2, and its bottom edge is (2 + 1) × 16 = 48. The fringe is drawn
    // only while the reference is strictly below 48.
    for (const Case c : {Case{47.0f, true}, Case{47.99f, true}, Case{48.0f, false}, Case{49.0f, false}}) {
        EXPECT_EQ(fringe_drawn(scene, 2, 2, c.reference_y), c.drawn) << c.reference_y;
    }
    // The character's y + 26 is the reference.
    EXPECT_EQ(depth_reference_y(22.0f), 48.0f);
    // Without the depth test the cell is always drawn.
    Framebuffer framebuffer;
    fill_screen(framebuffer, MARKER);
    // With the test off, even a reference of 1000, far below the run, still draws the cell.
    draw_dungeon_cells(framebuffer, scene.inputs(), 2.0f, 3.0f, 0.0f, 1000.0f, LAYER_FRINGE, DepthTest::Off);
    EXPECT_NE(cell_colour(framebuffer, 2, 2, 2.0f, 3.0f), MARKER);
}

TEST(DungeonCells, DepthRunFollowsWallsToTheBottomOrThirteenRows)
{
    // A fringe cap at (2, 0) above a column of walls: (2, 0) needs floor
    // below for a cap, so the cap tile is put on the top row by hand.
    for (auto [height, edge] : {std::pair<u32, f32>{10, 160.0f}, {20, 14.0f * 16.0f}}) {
        auto map = map_from_rows(std::vector<std::string>(height, "#####"));
        auto config = named_tileset();
        config.walls = WallTiles{};
        config.tile_layers["9,9"] = TileLayer::Fringe; // void
        GroundScene scene(map, config);
        ASSERT_TRUE(cell_occludes(scene.inputs(), 2, 0));
        EXPECT_TRUE(fringe_drawn(scene, 2, 0, edge - 1.0f)) << height;
        EXPECT_FALSE(fringe_drawn(scene, 2, 0, edge)) << height;
    }
}

TEST(DungeonCells, CellOccludesRejectsEveryEdge)
{
    const auto scene = capped_room(6);
    const auto in = scene.inputs();
    EXPECT_TRUE(cell_occludes(in, 2, 2));
    EXPECT_FALSE(cell_occludes(in, 2, 3));
    // Coordinates outside the 5×6 map on either side, and the extremes of i64, all return false.
    EXPECT_FALSE(cell_occludes(in, -1, 2));
    EXPECT_FALSE(cell_occludes(in, 2, -1));
    EXPECT_FALSE(cell_occludes(in, 5, 2));
    EXPECT_FALSE(cell_occludes(in, 2, 6));
    EXPECT_FALSE(cell_occludes(in, INT64_MIN, INT64_MAX));
}

TEST(DungeonCells, OccludingCellsAreThoseThatPassTwoDraws)
{
    auto map = map_from_rows({"######", "#T##T#", "#.PP~#", "#.PP.#", "#....#", "######"});
    auto config = named_tileset();
    config.tile_layers["1,4"] = TileLayer::Fringe;
    config.canal.bank_w = TilePos{7, 1};
    config.canal.bank_s = TilePos{7, 2};
    config.tile_layers["7,1"] = TileLayer::Fringe;
    config.tile_layers["7,2"] = TileLayer::Fringe;
    // A torch placed on a platform cell, to check that torches still occlude there.
    map.torches.emplace_back(u16{2}, u16{2}, u8{0}); // a torch on a platform cell
    GroundScene scene(map, config);
    const auto in = scene.inputs();
    for (i64 y = 0; y < 6; ++y) {
        for (i64 x = 0; x < 6; ++x) {
            Framebuffer framebuffer;
            fill_screen(framebuffer, MARKER);
            // For each cell, occlusion must equal whether the fringe pass with no depth test
            // changes any of its 32×32 pixels.
            draw_dungeon_cells(framebuffer, in, 3.0f, 3.0f, 0.0f, 0.0f, LAYER_FRINGE, DepthTest::Off);
            bool drawn = false;
            for (int v = 0; v < 32 && !drawn; ++v) {
                for (int u = 0; u < 32 && !drawn; ++u)
                    drawn = cell_colour(framebuffer, x, y, 3.0f, 3.0f, u, v) != MARKER;
            }
            EXPECT_EQ(cell_occludes(in, x, y), drawn) << x << "," << y;
        }
    }
    EXPECT_TRUE(cell_occludes(in, 1, 1));  // a torch
    EXPECT_TRUE(cell_occludes(in, 2, 2));  // a torch on a platform
    EXPECT_FALSE(cell_occludes(in, 4, 2)); // a canal cell
    EXPECT_TRUE(cell_occludes(in, 4, 3));  // a fringe bank below the canal
    // The passes draw no bank on a platform cell, so its fringe bank does not occlude.
    EXPECT_FALSE(cell_occludes(in, 3, 2));
}

TEST(DungeonCells, LayersOfAnotherMapDrawOnlyTheFill)
{
    GroundScene scene(map_from_rows({"...", "..."}), named_tileset());
    DungeonMap other = map_from_rows({"....", "....", "...."});
    // Layers built for a 3×2 map are paired with a 4×3 map. Every pass then draws only the void
    // fill, no cell occludes, and animated cells draw nothing.
    const DungeonCellInputs in{other, scene.layers, view_of(scene.tileset), scene.tile_layers, std::nullopt,
                               scene.animations};
    Framebuffer framebuffer;
    for (u8 pass : {LAYER_GROUND, LAYER_MASK, LAYER_FRINGE})
        draw_dungeon_cells(framebuffer, in, 1.0f, 1.0f, 0.0f, 100.0f, pass, DepthTest::On);
    EXPECT_EQ(cell_colour(framebuffer, 0, 0, 1.0f, 1.0f), VOID_FILL);
    EXPECT_FALSE(cell_occludes(in, 0, 0));
    const AnimatedCell cells[] = {{0, 0}, {3, 2}};
    draw_anim_cells(framebuffer, in, cells, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(cell_colour(framebuffer, 0, 0, 1.0f, 1.0f), VOID_FILL);
}

TEST(DungeonCells, AnimatedCellsShowTheirFrameAndAreCulled)
{
    auto map = map_from_rows(std::vector<std::string>(40, "~........................................T"));
    auto config = named_tileset();
    config.canal.water_tile = TilePos{6, 0};
    config.animations = {{{{6, 0}, {6, 1}, {6, 2}, {6, 3}}, 8.0f}};
    GroundScene scene(map, config);
    const auto in = scene.inputs();
    const auto ground = prerender_layers(in);
    ASSERT_TRUE(ground.has_value());
    // Two animated cells per row over 40 rows.
    ASSERT_EQ(ground->animated.size(), 80u);

    struct Case {
        f32 time;
        TilePos frame;
    };
    // At rate 8, 0.2 × 8 = 1.6 gives frame 1 and 0.3 × 8 = 2.4 gives frame 2. At 0.5, 4.0 wraps to
    // frame 0 of the four.
    for (const Case c : {Case{0.0f, {6, 0}}, Case{0.2f, {6, 1}}, Case{0.3f, {6, 2}}, Case{0.5f, {6, 0}}}) {
        Framebuffer framebuffer;
        fill_screen(framebuffer, MARKER);
        draw_anim_cells(framebuffer, in, ground->animated, 5.0f, 20.0f, c.time);
        EXPECT_EQ(cell_tile(framebuffer, 0, 20, 5.0f, 20.0f), c.frame) << c.time;
        // Row 13 is seven rows above the camera row, at screen y 240 − 224 = 16, still on screen.
        EXPECT_EQ(cell_tile(framebuffer, 0, 13, 5.0f, 20.0f), c.frame) << c.time;
        // Column 0 lies at x 160 to 191; the torches at column 42 are off the screen.
        for (int y = 0; y < 480; y += 8) {
            for (int x = 0; x < 640; x += 8) {
                if (x < 160 || x >= 192) {
                    ASSERT_EQ(screen_pixel(framebuffer, x, y), MARKER) << x << "," << y;
                }
            }
        }
    }
}

TEST(DungeonCells, EmptyMapDrawsOnlyTheFill)
{
    // An empty map: every pass must leave only VOID_FILL, and no cell occludes.
    GroundScene scene(DungeonMap{}, named_tileset());
    Framebuffer framebuffer;
    fill_screen(framebuffer, MARKER);
    for (u8 pass : {LAYER_GROUND, LAYER_MASK, LAYER_FRINGE})
        draw_dungeon_cells(framebuffer, scene.inputs(), 0.0f, 0.0f, 0.0f, 0.0f, pass, DepthTest::On);
    for (int y = 0; y < 480; y += 5) {
        for (int x = 0; x < 640; x += 5)
            ASSERT_EQ(screen_pixel(framebuffer, x, y), VOID_FILL);
    }
    EXPECT_FALSE(cell_occludes(scene.inputs(), 0, 0));
}

} // namespace
} // namespace morva::test
