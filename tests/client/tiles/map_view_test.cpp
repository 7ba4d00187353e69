// The map view over the ground image: its window, the doubled copy decoded
// cell by cell, the ground image against the cell passes painted 1:1, and the
// window a run keeps against the whole picture.
#include "client/tiles/map_view.h"
#include "client/tiles/tile_screen.h"

#include "tests/client/tiles/ground_test_scene.h"

#include <gtest/gtest.h>

#include <limits>

namespace morva::test {
namespace {

struct WindowCase {
    const char* name;
    f32 cam_x;
    f32 cam_y;
    MapViewWindow expected;
};

// The ground image of a 10 × 8 map: 480 × 368 pixels.
const WindowCase WINDOW_CASES[] = {
    {"origin", 0.0f, 0.0f, {0, 0, 321, 241, 0, 0}},
    {"whole pixel", 5.0f, 4.0f, {80, 64, 321, 241, 0, 0}},
    {"half pixel", 5.03125f, 4.03125f, {80, 64, 321, 241, 1, 1}},
    {"next pixel", 5.0625f, 4.0625f, {81, 65, 321, 241, 0, 0}},
    {"before the image", -0.03125f, -3.0f, {0, 0, 321, 241, 0, 0}},
    // The map's far edge at the screen's centre: the last 320 × 240 pixels.
    {"far edge", 10.0f, 8.0f, {160, 128, 320, 240, 0, 0}},
    {"just before the far edge", 9.96875f, 7.96875f, {159, 127, 321, 241, 1, 1}},
    {"past the far edge", 10.03125f, 30.0f, {160, 128, 320, 240, 0, 0}},
    {"not a number", std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
     {0, 128, 321, 240, 0, 0}},
};

TEST(MapView, Window)
{
    for (const auto& c : WINDOW_CASES) {
        SCOPED_TRACE(c.name);
        const auto w = map_view_window(480, 368, c.cam_x, c.cam_y);
        EXPECT_EQ(w, c.expected) << w.x << "," << w.y << " " << w.width << "x" << w.height << " shift "
                                 << w.shift_x << "," << w.shift_y;
    }
    // An empty map's image is exactly half the screen.
    EXPECT_EQ(map_view_window(320, 240, 3.7f, -2.0f), (MapViewWindow{0, 0, 320, 240, 0, 0}));
}

// A map with rooms, a door, canal water, torches, overgrowth and a platform, on
// the synthetic tileset, with some tiles half transparent and some on the
// mask and fringe layers.
GroundScene rich_scene()
{
    auto map = map_from_rows({
        "################", "################", "###T#######T####", "##......~~....##", "##..PPP.~~.D..##",
        "##..PPP.~~....##", "##..PPP.......##", "##............##", "################", "################",
        "################", "################",
    });
    map.overlays = {{2, 3, OverlayKind::OvergrowthCore}, {13, 7, OverlayKind::OvergrowthMidgrowth}};
    auto config = named_tileset();
    config.canal.water_tile = TilePos{6, 0};
    config.canal.bank_e = TilePos{7, 0};
    config.canal.bank_w = TilePos{7, 1};
    config.overgrowth.core = {{8, 0}, {8, 1}};
    config.overgrowth.midgrowth = {{8, 2}};
    config.tile_layers["1,4"] = TileLayer::Fringe;  // cap_mid
    config.tile_layers["4,6"] = TileLayer::Mask;    // face1_mid
    config.tile_layers["7,1"] = TileLayer::Fringe;  // bank_w
    config.tile_layers["21,2"] = TileLayer::Fringe; // cap_mid of the platform
    config.animations = {{{{1, 5}, {2, 5}}, 4.0f}};
    GroundScene scene(map, config);
    paint_tile(scene.tileset, 4, 6, 0x80FF8040);  // half transparent
    paint_tile(scene.tileset, 8, 2, 0x00000000);  // fully transparent
    return scene;
}

struct CameraCase {
    const char* name;
    f32 cam_x;
    f32 cam_y;
};

const CameraCase CAMERAS[] = {
    {"centre", 8.0f, 6.0f},         {"half pixel", 8.03125f, 6.03125f}, {"odd pixels", 7.09375f, 5.90625f},
    {"top left edge", 0.0f, 0.0f},   {"far edges", 16.0f, 12.0f},         {"near far edge", 15.96875f, 11.96875f},
};

TEST(MapView, EveryScreenPixelIsItsWindowPixelDoubled)
{
    const auto scene = rich_scene();
    const auto ground = prerender_layers(scene.inputs());
    ASSERT_TRUE(ground.has_value());
    for (const auto& c : CAMERAS) {
        SCOPED_TRACE(c.name);
        Framebuffer framebuffer;
        draw_map_view(framebuffer, ground->image, c.cam_x, c.cam_y);
        const auto w = map_view_window(ground->image.width, ground->image.height, c.cam_x, c.cam_y);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const u32 expected = image_pixel(ground->image, w.x + static_cast<u32>(x + w.shift_x) / 2,
                                                 w.y + static_cast<u32>(y + w.shift_y) / 2);
                ASSERT_EQ(screen_pixel(framebuffer, x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(MapView, CellsDecodeToTheirGroundTiles)
{
    // Only ground-layer tiles, all opaque, and no bridges: each cell shows its ground entry.
    auto map = map_from_rows({"##########", "##########", "##########", "#...##...#", "#...##...#", "#...##...#",
                              "##########", "##########"});
    auto config = named_tileset();
    config.walls = WallTiles{};
    config.floor_variations = {{{1, 1}, 0.3f}, {{2, 1}, 0.3f}};
    GroundScene scene(map, config);
    const auto ground = prerender_layers(scene.inputs());
    ASSERT_TRUE(ground.has_value());
    for (const auto& c : {CameraCase{"whole", 5.0f, 4.0f}, CameraCase{"half", 5.03125f, 3.96875f},
                          CameraCase{"edge", 10.0f, 8.0f}, CameraCase{"origin", 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.name);
        Framebuffer framebuffer;
        draw_map_view(framebuffer, ground->image, c.cam_x, c.cam_y);
        int checked = 0;
        for (u32 y = 0; y < map.height; ++y) {
            for (u32 x = 0; x < map.width; ++x) {
                const ScreenPoint at = cell_screen_position(x, y, c.cam_x, c.cam_y);
                if (at.x < 0 || at.y < 0 || at.x + 32 > 640 || at.y + 32 > 480)
                    continue;
                const TileRef& ref = scene.layers.ground[y * map.width + x];
                const u32 word = screen_pixel(framebuffer, at.x + 2, at.y + 2);
                if (!ref.present) {
                    EXPECT_EQ(word, VOID_FILL) << x << "," << y;
                    continue;
                }
                EXPECT_EQ(decode_tile(word), (TilePos{ref.col, ref.row})) << x << "," << y;
                EXPECT_EQ(word & 0xFF, 16u + 1u) << "pixel (1, 1) of the tile";
                ++checked;
            }
        }
        EXPECT_GT(checked, 20);
        // Outside the map the margin shows the fill.
        const ScreenPoint corner = cell_screen_position(-1, -1, c.cam_x, c.cam_y);
        if (corner.x >= 0 && corner.y >= 0) {
            EXPECT_EQ(screen_pixel(framebuffer, corner.x + 5, corner.y + 5), VOID_FILL);
        }
    }
}

TEST(MapView, GroundImageEqualsThePassesPaintedOneToOne)
{
    const auto scene = rich_scene();
    const auto in = scene.inputs();
    auto ground = make_ground_window(in);
    ASSERT_TRUE(ground.has_value());
    for (const auto& c : CAMERAS) {
        SCOPED_TRACE(c.name);
        Framebuffer from_image;
        draw_dungeon_ground(from_image, in, &*ground, c.cam_x, c.cam_y, 0.0f);
        draw_dungeon_cells(from_image, in, c.cam_x, c.cam_y, 0.0f, 0.0f, LAYER_FRINGE, DepthTest::Off);

        Framebuffer from_passes;
        fill_screen(from_passes, VOID_FILL);
        for (u8 pass : {LAYER_GROUND, LAYER_MASK, LAYER_FRINGE})
            draw_dungeon_cells(from_passes, in, c.cam_x, c.cam_y, 0.0f, 0.0f, pass, DepthTest::Off);
        ASSERT_EQ(from_image.back, from_passes.back);
    }
}

// An artefact for a person to look at: the rich scene drawn with a tileset of
// flat colours (one per tile, edged darker), the ground from its image and the
// fringe pass with the depth test against a character on the room's floor.
TEST(MapView, PictureOfTheRichScene)
{
    auto scene = rich_scene();
    for (u32 row = 0; row < 10; ++row) {
        for (u32 col = 0; col < 32; ++col) {
            const u32 hash = (col * 2654435761u) ^ (row * 40503u);
            paint_tile(scene.tileset, col, row, 0xFF000000u | (hash & 0x00C0C0C0u) | 0x00303030u);
            for (u32 i = 0; i < 16; ++i) {
                store_pixel(scene.tileset.pixels.data() + (std::size_t{row * 16} * 512 + col * 16 + i) * 4, 0xFF101010);
                store_pixel(scene.tileset.pixels.data() + (std::size_t{row * 16 + i} * 512 + col * 16) * 4, 0xFF101010);
            }
        }
    }
    const auto in = scene.inputs();
    auto ground = make_ground_window(in);
    ASSERT_TRUE(ground.has_value());
    Framebuffer framebuffer;
    draw_dungeon_ground(framebuffer, in, &*ground, 8.0f, 6.0f, 0.0f);
    draw_dungeon_fringe(framebuffer, in, 8.0f, 6.0f, 0.0f, 5.0f * 16.0f);
    save_screen(framebuffer, "tiles_ground_view.png");
}

// The rich scene's rooms repeated six times each way: 96 × 72 cells, three
// times the window's side, so a walk over it reuses every place of the window.
GroundScene large_scene()
{
    const std::vector<std::string> room = {
        "################", "################", "###T#######T####", "##......~~....##", "##..PPP.~~.D..##",
        "##..PPP.~~....##", "##..PPP.......##", "##............##", "################", "################",
        "################", "################",
    };
    std::vector<std::string> rows;
    for (int copy = 0; copy < 6; ++copy)
        for (const std::string& row : room) {
            std::string wide;
            for (int across = 0; across < 6; ++across)
                wide += row;
            rows.push_back(wide);
        }
    GroundScene scene = rich_scene();
    scene.map = map_from_rows(rows);
    scene.map.overlays = {{2, 3, OverlayKind::OvergrowthCore}, {93, 70, OverlayKind::OvergrowthMidgrowth}};
    scene.rebake();
    return scene;
}

// A camera's walk over the large scene: still frames, half-pixel steps, a row
// and a column of cells at a time, jumps across the map and back, its corners
// and past them.
std::vector<std::pair<f32, f32>> camera_walk()
{
    std::vector<std::pair<f32, f32>> walk = {{10.0f, 8.0f}, {10.0f, 8.0f}, {10.03125f, 8.0f}, {10.03125f, 8.03125f}};
    for (int step = 1; step <= 40; ++step)
        walk.emplace_back(10.0f + 0.59375f * static_cast<f32>(step), 8.0f + 0.3125f * static_cast<f32>(step));
    walk.insert(walk.end(), {{90.0f, 66.0f}, {0.0f, 0.0f}, {-5.0f, 80.0f}, {96.0f, 72.0f}, {47.96875f, 35.5f},
                             {48.0f, 4.0f}, {10.0f, 8.0f}});
    for (int step = 1; step <= 40; ++step)
        walk.emplace_back(10.0f - 0.25f * static_cast<f32>(step), 8.0f + 0.5f * static_cast<f32>(step));
    return walk;
}

// Every frame of the walk shows, pixel for pixel, what the whole picture
// shows at that camera.
TEST(MapView, TheWindowShowsWhatTheWholePictureShows)
{
    const auto scene = large_scene();
    const auto in = scene.inputs();
    const auto whole = prerender_layers(in);
    auto window = make_ground_window(in);
    ASSERT_TRUE(whole.has_value());
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->picture_width, whole->image.width);
    EXPECT_EQ(window->picture_height, whole->image.height);
    EXPECT_EQ(window->animated, whole->animated);
    for (const auto& [cam_x, cam_y] : camera_walk()) {
        SCOPED_TRACE(testing::Message() << "camera " << cam_x << ", " << cam_y);
        Framebuffer from_whole;
        draw_map_view(from_whole, whole->image, cam_x, cam_y);
        Framebuffer from_window;
        ready_ground_window(*window, in, cam_x, cam_y);
        draw_ground_window(from_window, *window, cam_x, cam_y);
        ASSERT_EQ(from_window.back, from_whole.back);
    }
}

// The window paints a cell once it comes into view and never again while it
// stays in the window: nothing on a still frame or a step back, one column or
// row of the view as the camera crosses a cell's edge, the whole view after a
// jump.
TEST(MapView, TheWindowPaintsOnlyTheCellsThatCameIntoView)
{
    const auto scene = large_scene();
    const auto in = scene.inputs();
    auto window = make_ground_window(in);
    ASSERT_TRUE(window.has_value());
    struct Step {
        const char* name;
        f32 cam_x;
        f32 cam_y;
        u64 painted_at_most;
        u64 painted_at_least;
    };
    const Step steps[] = {
        {"the first view", 30.0f, 30.0f, 22 * 17, 20 * 15},
        {"a still frame", 30.0f, 30.0f, 0, 0},
        {"half a pixel", 30.03125f, 30.03125f, 0, 0},
        {"a column of cells", 31.0f, 30.0f, 17, 15},
        {"a row of cells", 31.0f, 31.0f, 22, 20},
        // The window keeps ten columns and fifteen rows more than the view.
        {"back where it was", 30.0f, 30.0f, 0, 0},
        {"a jump", 70.0f, 50.0f, 22 * 17, 20 * 15},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const u64 before = window->cells_painted;
        ready_ground_window(*window, in, step.cam_x, step.cam_y);
        EXPECT_LE(window->cells_painted - before, step.painted_at_most);
        EXPECT_GE(window->cells_painted - before, step.painted_at_least);
    }
}

// The window of the largest map the engine bakes holds what the window of the
// smallest holds: the same places, the same view, whatever the camera saw.
TEST(MapView, TheWindowHoldsTheSameForEveryMap)
{
    auto largest = map_from_rows(std::vector<std::string>(200, std::string(200, '.')));
    const GroundScene small = rich_scene();
    const GroundScene large(largest, named_tileset());
    auto small_window = make_ground_window(small.inputs());
    auto large_window = make_ground_window(large.inputs());
    ASSERT_TRUE(small_window.has_value());
    ASSERT_TRUE(large_window.has_value());
    for (f32 cam = 0.0f; cam <= 200.0f; cam += 7.5f)
        ready_ground_window(*large_window, large.inputs(), cam, 200.0f - cam);
    const auto held = [](const GroundWindow& window) {
        return window.cells.pixels.capacity() + window.kept.capacity() * sizeof(u32) + window.view.capacity();
    };
    EXPECT_EQ(held(*large_window), held(*small_window));
    EXPECT_EQ(large_window->cells.pixels.size(), std::size_t{GROUND_WINDOW_PIXELS} * GROUND_WINDOW_PIXELS * 4);
    // The whole picture of that map would hold thirty times as much.
    EXPECT_GT(std::size_t{large_window->picture_width} * large_window->picture_height * 4, 30 * held(*large_window));
}

TEST(MapView, EmptyMapShowsTheFillEverywhere)
{
    GroundScene scene(DungeonMap{}, named_tileset());
    const auto ground = prerender_layers(scene.inputs());
    ASSERT_TRUE(ground.has_value());
    Framebuffer framebuffer;
    draw_map_view(framebuffer, ground->image, 0.0f, 0.0f);
    for (int y = 0; y < 480; y += 3) {
        for (int x = 0; x < 640; x += 3)
            ASSERT_EQ(screen_pixel(framebuffer, x, y), VOID_FILL);
    }
    EXPECT_EQ(screen_pixel(framebuffer, 639, 479), VOID_FILL);
}

} // namespace
} // namespace morva::test
