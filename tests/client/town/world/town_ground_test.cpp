// The town's ground from kept tiles must be the picture the tile-by-tile drawing
// makes: at every camera position (whole, half and odd fractions of a pixel,
// the town's edges, not a number), after the map or the images change, and in
// the cases the kept tiles leave to the tile-by-tile drawing.
#include "client/town/world/draw.h"

#include "client/town/town_state.h"
#include "tests/client/panels/town_overlay_fixture.h"
#include "tests/client/town/town_draw_fixture.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace morva {
namespace {

// Ground tiles of two kinds, painted and unpainted holes, and masks of one
// and two tiles (leaves with clear pixels, the half-clear pane).
TownState patterned_town()
{
    TownState town = test::small_town(752.0f, 600.0f);
    town.map.tile_paint.assign(town.map.collision.size(), 0);
    for (u32 ty = 0; ty < town.map.height; ++ty) {
        for (u32 tx = 0; tx < town.map.width; ++tx) {
            const std::size_t cell = test::town_cell(town, tx, ty);
            const u32 pick = (tx * 5 + ty * 3) % 11;
            town.map.ground[cell].clear();
            if (pick == 0)
                town.map.tile_paint[cell] = static_cast<u8>(1 + tx % 20);
            else if (pick != 1)
                town.map.ground[cell] = {LayerTile{0, pick % 2, 0}};
            if ((tx + ty) % 4 == 0)
                town.map.mask[cell] = {LayerTile{0, 3, 0}};
            if ((tx * 3 + ty) % 7 == 0)
                town.map.mask[cell] = {LayerTile{0, 2, 0}, LayerTile{0, 3, 0}};
        }
    }
    return town;
}

// Both drawings of the town's ground over the same backdrop, compared byte for byte.
void expect_same_ground(const TownState& town, const char* what)
{
    const TownView view = town_view(town.x, town.y);
    Framebuffer kept;
    Framebuffer by_tile;
    test::paint_backdrop(kept);
    test::paint_backdrop(by_tile);
    draw_town_ground(town, kept, view);
    draw_town_ground_by_tile(town, by_tile, view);
    EXPECT_TRUE(kept.back == by_tile.back) << what << " at (" << town.x << ", " << town.y << ")";
}

bool some_tile_kept(const TownState& town)
{
    const std::vector<GroundCacheSlot>& slots = town.draw_scratch.ground.slots;
    return std::any_of(slots.begin(), slots.end(), [](const GroundCacheSlot& slot) { return slot.kept; });
}

TEST(TownGround, KeptTilesDrawTheSamePictureAtEveryCameraPosition)
{
    TownState town = patterned_town();
    const std::vector<f32> xs{0.0f, 3.3f, 100.25f, 311.5f, 752.7f, 761.49f, 1000.01f, 1200.51f, 1234.99f, 1530.9f, 2000.0f};
    const std::vector<f32> ys{0.0f, 7.75f, 113.5f, 600.3f, 900.999f, 1290.0f, 1301.2f, 1600.0f};
    for (const f32 x : xs) {
        for (const f32 y : ys) {
            town.x = x;
            town.y = y;
            expect_same_ground(town, "camera");
        }
    }
    EXPECT_TRUE(some_tile_kept(town));
    town.x = std::numeric_limits<f32>::quiet_NaN();
    expect_same_ground(town, "no position");
}

TEST(TownGround, ChangedMapsAndImagesAreDrawnAsTheyAreNow)
{
    TownState town = patterned_town();
    town.x = 761.49f;
    town.y = 600.3f;
    expect_same_ground(town, "first");
    const TownView view = town_view(town.x, town.y);
    const std::size_t cell = test::town_cell(town, static_cast<u32>(view.first_x + 3), static_cast<u32>(view.first_y + 2));
    town.map.mask[cell] = {LayerTile{0, 2, 0}};
    town.map.ground[cell] = {LayerTile{0, 1, 0}};
    expect_same_ground(town, "changed cell");
    town.map.ground[cell].clear();
    town.map.tile_paint[cell] = 9;
    expect_same_ground(town, "painted cell");
    town.region_grid[static_cast<std::size_t>(view.first_y + 4) * TOWN_GRID_SIZE + static_cast<std::size_t>(view.first_x + 4)] = 5;
    town.map.ground[test::town_cell(town, static_cast<u32>(view.first_x + 4), static_cast<u32>(view.first_y + 4))].clear();
    expect_same_ground(town, "region cell");
    Sprite other = test::test_tileset();
    std::reverse(other.pixels.begin(), other.pixels.end());
    for (std::size_t k = 3; k < other.pixels.size(); k += 4)
        other.pixels[k] = other.pixels[k] == 0 ? 0 : 0xFF;
    // Loaded images arrive in new storage, which is what tells them apart.
    town.images.tilesets = std::vector<Sprite>{std::move(other)};
    expect_same_ground(town, "new tileset");
    town.images.tilesets.clear();
    expect_same_ground(town, "no tileset");
}

TEST(TownGround, CasesLeftToTheTileByTileDrawingStillMatch)
{
    TownState town = patterned_town();
    town.x = 752.7f;
    town.y = 600.3f;
    town.show_grid = true;
    expect_same_ground(town, "grid");
    town.show_grid = false;
    // Leaves as ground let the backdrop through.
    const TownView view = town_view(town.x, town.y);
    town.map.ground[test::town_cell(town, static_cast<u32>(view.first_x + 5), static_cast<u32>(view.first_y + 5))] = {
        LayerTile{0, 2, 0}};
    expect_same_ground(town, "clear ground");
    town.map.mask[test::town_cell(town, static_cast<u32>(view.first_x + 6), static_cast<u32>(view.first_y + 5))] =
        LayerCell(6, LayerTile{0, 3, 0});
    expect_same_ground(town, "many mask tiles");
}

TEST(TownGround, BakedGroundMatches)
{
    TownState town = patterned_town();
    town.x = 1000.01f;
    town.y = 900.999f;
    town.images.baked_ground = test::framed_sprite(1536, 1536, 0xFF406080u, 0);
    expect_same_ground(town, "baked");
    EXPECT_TRUE(some_tile_kept(town));
    // A baked ground smaller than the town leaves the tiles past it undrawn.
    town.images.baked_ground = test::framed_sprite(1000, 700, 0xFF406080u, 0);
    expect_same_ground(town, "short baked");
    town.images.baked_ground = test::framed_sprite(1536, 1536, 0xFF406080u, 3);
    expect_same_ground(town, "clear baked");
}

TEST(TownGround, KeptGroundPicture)
{
    TownState town = patterned_town();
    town.x = 761.49f;
    town.y = 600.3f;
    Framebuffer framebuffer;
    test::paint_backdrop(framebuffer);
    draw_town_ground(town, framebuffer, town_view(town.x, town.y));
    test::save_screen(framebuffer, "town_ground_kept.png");
    EXPECT_TRUE(some_tile_kept(town));
}

} // namespace
} // namespace morva
