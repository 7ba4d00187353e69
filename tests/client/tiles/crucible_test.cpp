// Crucibles: the stand-in box, the tile block by rows, the pulsing light tiles and the flicker light.
#include "client/tiles/crucible.h"

#include "client/tiles/torches.h"
#include "tests/client/render/render_test_support.h"
#include "tests/client/tiles/tileset_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morva::test {
namespace {

// An empty table, passed where cell tiles should show unanimated.
const AnimationTable NO_ANIMATIONS;

// Crucible (10, 7) with the camera at (10, 7): its block starts at (320, 240).
constexpr std::uint16_t CX = 10;
// With the camera on the same cell, cell (10, 7) is at screen (320, 240), as in the other tile
// tests.
constexpr std::uint16_t CY = 7;

struct BoxCase {
    bool active;
    Colour fill;
};

class CrucibleBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(CrucibleBoxTest, WithoutConfigIsAPlainBoxOnItsFirstCall)
{
    const TilesetConfig config;
    const Sprite tileset = make_tileset(4, 4);
    Framebuffer framebuffer;
    // With no crucible config, a plain box is drawn in place of the block. Rows 0 to 4 span the
    // whole four-row block.
    draw_crucible(framebuffer, CX, CY, GetParam().active, 10.0f, 7.0f, 0.0f, 0, 4, config, view_of(tileset),
                  NO_ANIMATIONS);
    EXPECT_EQ(pixel(framebuffer, 330, 250), GetParam().fill);
    // The border colour is checked at the corner and at the last pixels inside the right and
    // bottom edges. One pixel further (x 448, y 368) is empty, so the box covers 128 × 128 pixels,
    // four cells each way.
    EXPECT_EQ(pixel(framebuffer, 320, 240), 0xFF91786Eu);
    EXPECT_EQ(pixel(framebuffer, 447, 300), 0xFF91786Eu);
    EXPECT_EQ(pixel(framebuffer, 380, 367), 0xFF91786Eu);
    EXPECT_EQ(pixel(framebuffer, 448, 300), 0u);
    EXPECT_EQ(pixel(framebuffer, 380, 368), 0u);
    // More than 20 pixels of this colour must appear in a small strip inside the box. The test
    // checks a count rather than exact positions.
    EXPECT_GT(count_word(framebuffer, 0xFFDCAA00u, 360, 301, 48, 7), 20u);
    // The top-row redraw after the fringe pass draws nothing.
    Framebuffer again;
    // Rows 0 to 1 of the box case draw nothing, unlike rows 0 to 4.
    draw_crucible(again, CX, CY, GetParam().active, 10.0f, 7.0f, 0.0f, 0, 1, config, view_of(tileset),
                  NO_ANIMATIONS);
    EXPECT_EQ(count_differences(again, Framebuffer{}), 0u);
}

INSTANTIATE_TEST_SUITE_P(States, CrucibleBoxTest,
                         testing::Values(BoxCase{true, 0xFF6E5A50u}, BoxCase{false, 0xFF41322Du}));

// Twelve cells: cell i has its ground tile at (i mod 4, i / 4), its tile at (4, 0)
// on odd cells only, and its alternative tile at (5, 0) on cells 0 and 1.
TilesetConfig twelve_cell_config()
{
    TilesetConfig config;
    CrucibleConfig crucible;
    // Twelve cells fill three rows of four: cell i is column i % 4, row i / 4. Row 3 of the block
    // has no cells.
    for (std::uint32_t i = 0; i < 12; ++i) {
        CrucibleCell cell;
        cell.tile_ground = TilePos{i % 4, i / 4};
        if (i % 2 == 1) {
            cell.tile = TilePos{4, 0};
        }
        if (i < 2) {
            cell.tile_alt = TilePos{5, 0};
        }
        crucible.cells.push_back(cell);
    }
    config.crucible = crucible;
    return config;
}

// The tile a 32×32 cell of the block shows, read at its top-left pixel.
std::uint32_t block_cell(const Framebuffer& framebuffer, int c, int r)
{
    return pixel(framebuffer, 320 + 32 * c, 240 + 32 * r);
}

// The twelve-cell crucible over a tileset whose tile (4, 0) is plain red and
// (5, 0) plain green.
Framebuffer draw_twelve_cells(bool active)
{
    // A 6×4 tileset, so tiles (4, 0) and (5, 0) exist beside the ground tiles and can be painted
    // plain.
    Sprite tileset = make_tileset(6, 4);
    paint_tile(tileset, 4, 0, 0xFFAA0000u);
    paint_tile(tileset, 5, 0, 0xFF00AA00u);
    Framebuffer framebuffer;
    draw_crucible(framebuffer, CX, CY, active, 10.0f, 7.0f, 0.0f, 0, 4, twelve_cell_config(), view_of(tileset),
                  NO_ANIMATIONS);
    return framebuffer;
}

TEST(DrawCrucible, TwelveCellsDrawThreeRows)
{
    const Framebuffer framebuffer = draw_twelve_cells(true);
    // When active, each cell's ground tile is drawn and its tile goes over it. Cell 1 is odd, so
    // red covers its ground. Cell 10 at (2, 2) is even and shows only ground. Cell 11 at (3, 2) is
    // odd and red.
    EXPECT_EQ(block_cell(framebuffer, 0, 0), tileset_pixel(0, 0, 0, 0));
    EXPECT_EQ(block_cell(framebuffer, 1, 0), 0xFFAA0000u);
    EXPECT_EQ(block_cell(framebuffer, 2, 2), tileset_pixel(2, 2, 0, 0));
    EXPECT_EQ(block_cell(framebuffer, 3, 2), 0xFFAA0000u);
    EXPECT_EQ(block_cell(framebuffer, 0, 3), 0u);
    EXPECT_EQ(block_cell(framebuffer, 3, 3), 0u);
}

TEST(DrawCrucible, IdleCellShowsItsAlternativeElseItsTile)
{
    const Framebuffer framebuffer = draw_twelve_cells(false);
    // When idle, the alternative is drawn even on cell 0, which has no tile.
    EXPECT_EQ(block_cell(framebuffer, 0, 0), 0xFF00AA00u); // alternative only
    EXPECT_EQ(block_cell(framebuffer, 1, 0), 0xFF00AA00u); // alternative over the tile
    EXPECT_EQ(block_cell(framebuffer, 3, 0), 0xFFAA0000u); // no alternative: its tile
    // Cell 2 has neither a tile nor an alternative, so only its ground shows.
    EXPECT_EQ(block_cell(framebuffer, 2, 0), tileset_pixel(2, 0, 0, 0));
}

TEST(DrawCrucible, RowRangeLimitsTheRows)
{
    const TilesetConfig config = twelve_cell_config();
    const Sprite tileset = make_tileset(6, 4);
    Framebuffer framebuffer;
    // Rows 1 to 2 draw only row 1, so the range behaves as first row inclusive, last row
    // exclusive.
    draw_crucible(framebuffer, CX, CY, true, 10.0f, 7.0f, 0.0f, 1, 2, config, view_of(tileset), NO_ANIMATIONS);
    EXPECT_EQ(block_cell(framebuffer, 0, 0), 0u);
    EXPECT_EQ(block_cell(framebuffer, 0, 1), tileset_pixel(0, 1, 0, 0));
    EXPECT_EQ(block_cell(framebuffer, 0, 2), 0u);
    Framebuffer none;
    // An empty range (3, 3) and a range starting past the last row (4, 9) both draw nothing.
    draw_crucible(none, CX, CY, true, 10.0f, 7.0f, 0.0f, 3, 3, config, view_of(tileset), NO_ANIMATIONS);
    draw_crucible(none, CX, CY, true, 10.0f, 7.0f, 0.0f, 4, 9, config, view_of(tileset), NO_ANIMATIONS);
    EXPECT_EQ(count_differences(none, Framebuffer{}), 0u);
}

TEST(DrawCrucible, TilesAreAnimated)
{
    TilesetConfig config;
    // A single cell whose ground tile (0, 0) is animated at rate 10. At 0.25 s, 0.25 × 10 = 2.5
    // truncates to frame 2, tile (2, 0).
    config.crucible = CrucibleConfig{{CrucibleCell{TilePos{0, 0}, {}, {}, {}, false, false}}, {}, 0.0f};
    config.animations = {{{{0, 0}, {1, 0}, {2, 0}}, 10.0f}};
    const AnimationTable animations = build_animation_table(config);
    const Sprite tileset = make_tileset(4, 4);
    Framebuffer framebuffer;
    draw_crucible(framebuffer, CX, CY, true, 10.0f, 7.0f, 0.25f, 0, 4, config, view_of(tileset), animations);
    EXPECT_EQ(block_cell(framebuffer, 0, 0), tileset_pixel(2, 0, 0, 0));
}

TEST(CrucibleLightAlpha, PulsesBetween102And255)
{
    // Cell (0, 0) has h = 0: the sine of time·2π·0.8 peaks at 0.3125 s and bottoms at 0.9375 s.
    EXPECT_EQ(crucible_light_alpha(0, 0, 0.3125f), 255);
    EXPECT_EQ(crucible_light_alpha(0, 0, 0.9375f), 102);
    // At time zero the sine is 0, giving the midpoint of 102 and 255. That midpoint is 178.5,
    // which truncates to 178.
    EXPECT_EQ(crucible_light_alpha(0, 0, 0.0f), 178);
    // A neighbour is out of phase: h = 31153 for (1, 0).
    EXPECT_NE(crucible_light_alpha(1, 0, 0.3125f), 255);
}

// One light cell at block cell (2, 3) with a light tile of plain white.
TilesetConfig single_light_config()
{
    TilesetConfig config;
    CrucibleConfig crucible;
    // Sixteen cells form a 4×4 block. Cell 14 is column 14 % 4 = 2, row 14 / 4 = 3.
    crucible.cells.resize(16);
    crucible.cells[14].light = true;
    crucible.cells[14].tile_light = TilePos{1, 1};
    crucible.cells[5].tile_light = TilePos{1, 1}; // not a light cell: never drawn
    config.crucible = crucible;
    return config;
}

TEST(DrawCrucibleLight, WithoutFramesEachLightTilePulses)
{
    const TilesetConfig config = single_light_config();
    Sprite tileset = make_tileset(2, 2);
    paint_tile(tileset, 1, 1, 0xFFFFFFFFu);
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF000000u);
    const float time = 0.4f;
    // No flicker frames, so each light cell's own tile is blended with a pulsing alpha.
    draw_crucible_light(framebuffer, CX, CY, config, 10.0f, 7.0f, time, view_of(tileset), {});
    // The alpha is taken at the light cell's map position (12, 10), not the crucible's, so each
    // light pulses on its own phase.
    const std::uint8_t alpha = crucible_light_alpha(CX + 2, CY + 3, time);
    const std::uint32_t lit = reference_blend_word(0xFF000000u, 0xFFFFFFFFu, alpha, 0xFF);
    // Block cell (2, 3) spans x 384–415 and y 336–367. Its first and last pixels must both show
    // the blended white.
    EXPECT_EQ(pixel(framebuffer, 320 + 64, 240 + 96), lit);
    EXPECT_EQ(pixel(framebuffer, 320 + 95, 240 + 127), lit);
    // Pixel (352, 272) is block cell (1, 1), cell 5. It has a light tile but no light flag, so the
    // background shows through.
    EXPECT_EQ(pixel(framebuffer, 320 + 32, 240 + 32), 0xFF000000u);
}

TEST(DrawCrucibleLight, FlickerFrameIsCentredOnTheLightCells)
{
    const TilesetConfig config = single_light_config();
    const Sprite tileset = make_tileset(2, 2);
    const std::vector<Sprite> frames = plain_frames(9, 7);
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF000000u);
    const float time = 1.3f;
    draw_crucible_light(framebuffer, CX, CY, config, 10.0f, 7.0f, time, view_of(tileset), frames);
    // The centre of cell (x + 2, y + 3) is (320 + 80, 240 + 112); the frame starts 4 and 3 pixels before it.
    const auto amount = static_cast<std::uint32_t>(
        std::min(255.0f, std::trunc(flicker_brightness(flicker_phase(CX, CY), time) * 255.0f)));
    // A zero amount would make the lit and dark expectations equal, so the test stops there.
    ASSERT_GT(amount, 0u);
    const std::uint32_t channel = static_cast<std::uint32_t>(255.0f * (static_cast<float>(amount) / 255.0f));
    const std::uint32_t lit = 0xFF000000u | channel << 16 | channel << 8 | channel;
    // The 9×7 frame covers x 396–404 and y 349–355. The first and last pixels are lit. The next
    // four checks are one pixel outside each edge.
    EXPECT_EQ(pixel(framebuffer, 396, 349), lit);
    EXPECT_EQ(pixel(framebuffer, 404, 355), lit);
    EXPECT_EQ(pixel(framebuffer, 395, 349), 0xFF000000u);
    EXPECT_EQ(pixel(framebuffer, 405, 349), 0xFF000000u);
    EXPECT_EQ(pixel(framebuffer, 396, 348), 0xFF000000u);
    EXPECT_EQ(pixel(framebuffer, 396, 356), 0xFF000000u);
}

// The block, its box stand-in and its light at their widest (frames of the
// largest side, a light cell in a corner of the block) stay within the reach
// the depth list culls crucibles with, from corners on fractions of a pixel.
TEST(CrucibleReach, TheBlockAndItsLightStayWithinIt)
{
    const Sprite tileset = make_tileset(6, 4);
    // Frames of the largest permitted side give the widest light the reach must cover.
    const std::vector<Sprite> frames = plain_frames(FLICKER_FRAME_SIDE_AT_MOST, FLICKER_FRAME_SIDE_AT_MOST);
    const std::vector<Sprite> no_frames;
    // The four corner cells of the 4×4 block put the light as far as it can go in each direction.
    for (const std::size_t light_cell : {std::size_t{0}, std::size_t{3}, std::size_t{12}, std::size_t{15}}) {
        TilesetConfig config;
        CrucibleConfig crucible;
        for (std::uint32_t i = 0; i < 16; ++i) {
            CrucibleCell cell;
            cell.tile_ground = TilePos{i % 4, i / 4};
            cell.tile = TilePos{4, 0};
            cell.tile_light = TilePos{5, 0};
            cell.light = i == light_cell;
            crucible.cells.push_back(cell);
        }
        config.crucible = crucible;
        for (const float fraction : {0.0f, 0.02f, 0.5f, 0.98f}) {
            const float cam_x = 10.0f + fraction;
            // The fractional part moves x and y in opposite directions, so corners fall on
            // different pixel roundings on each axis.
            const float cam_y = 9.0f - fraction;
            const ScreenPoint corner = cell_screen_position(CX, CY, cam_x, cam_y);
            for (const auto* light : {&frames, &no_frames}) {
                for (const bool box_only : {false, true}) {
                    Framebuffer framebuffer;
                    clear(framebuffer, 0xFF404040u);
                    const TilesetConfig& drawn = box_only ? TilesetConfig{} : config;
                    draw_crucible(framebuffer, CX, CY, true, cam_x, cam_y, 0.5f, 0, 4, drawn, view_of(tileset),
                                  NO_ANIMATIONS);
                    draw_crucible_light(framebuffer, CX, CY, drawn, cam_x, cam_y, 0.5f, view_of(tileset), *light);
                    Framebuffer background;
                    clear(background, 0xFF404040u);
                    // difference_box bounds every pixel that differs from the plain background.
                    // That covers block, box and light together.
                    const PixelBox box = difference_box(framebuffer, background);
                    ASSERT_FALSE(box.empty());
                    // The reach is measured from the crucible's own 32-pixel cell: left and up
                    // from its corner, right and down from its far edge.
                    EXPECT_GE(box.left, corner.x - CRUCIBLE_REACH.left) << light_cell << " " << fraction;
                    EXPECT_LE(box.right, corner.x + 32 + CRUCIBLE_REACH.right) << light_cell << " " << fraction;
                    EXPECT_GE(box.top, corner.y - CRUCIBLE_REACH.up) << light_cell << " " << fraction;
                    EXPECT_LE(box.bottom, corner.y + 32 + CRUCIBLE_REACH.down) << light_cell << " " << fraction;
                }
            }
        }
    }
}

TEST(DrawCrucibleLight, NothingWithoutConfigOrLightCells)
{
    const Sprite tileset = make_tileset(2, 2);
    const std::vector<Sprite> frames = plain_frames(9, 7);
    TilesetConfig dark;
    // A config with sixteen cells and no light flag set anywhere.
    dark.crucible = CrucibleConfig{};
    dark.crucible->cells.resize(16);
    Framebuffer framebuffer;
    // No crucible config; then lit cells missing, with and without frames. None of the three calls
    // may change a pixel.
    draw_crucible_light(framebuffer, CX, CY, TilesetConfig{}, 10.0f, 7.0f, 1.0f, view_of(tileset), frames);
    draw_crucible_light(framebuffer, CX, CY, dark, 10.0f, 7.0f, 1.0f, view_of(tileset), frames);
    draw_crucible_light(framebuffer, CX, CY, dark, 10.0f, 7.0f, 1.0f, view_of(tileset), {});
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
}

TEST(DrawCrucible, OffScreenBlockDrawsNothing)
{
    const TilesetConfig config = twelve_cell_config();
    const Sprite tileset = make_tileset(6, 4);
    Framebuffer framebuffer;
    // Block corners at x = −128 and x = 640.
    draw_crucible(framebuffer, 0, CY, true, 14.0f, 7.0f, 0.0f, 0, 4, config, view_of(tileset), NO_ANIMATIONS);
    // For x, 320 + 32 × (30 − 20) = 640, the first column past the right edge.
    draw_crucible(framebuffer, 30, CY, true, 20.0f, 7.0f, 0.0f, 0, 4, config, view_of(tileset), NO_ANIMATIONS);
    draw_crucible(framebuffer, 0, CY, true, 14.0f, 7.0f, 0.0f, 0, 4, TilesetConfig{}, view_of(tileset), NO_ANIMATIONS);
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
}

// A crucible drawn from a tileset whose cells are lettered by the fixture, idle on
// the left and active with its pulsing lights on the right.
TEST(DrawCrucible, GoldenIdleAndLit)
{
    TilesetConfig config;
    CrucibleConfig crucible;
    for (std::uint32_t i = 0; i < 16; ++i) {
        CrucibleCell cell;
        cell.tile_ground = TilePos{0, 3};
        // Only the two middle columns get a tile, alternating between tiles (1, row) and (2, row)
        // by parity, with alternative (3, row). Cells 9 and 10, the middle of row 2, carry the
        // lights.
        if (i % 4 != 0 && i % 4 != 3) {
            cell.tile = TilePos{1 + i % 2, i / 4};
            cell.tile_alt = TilePos{3, i / 4};
        }
        if (i == 9 || i == 10) {
            cell.light = true;
            cell.tile_light = TilePos{4, 0};
        }
        crucible.cells.push_back(cell);
    }
    config.crucible = crucible;
    Sprite tileset = make_tileset(5, 4);
    paint_tile(tileset, 0, 3, 0xFF2A2420u);
    for (std::uint32_t v = 0; v < 16; ++v) {
        for (std::uint32_t u = 0; u < 16; ++u) {
            // This writes a 16×16 square of one colour at column 64 of the tileset's top rows. A
            // three-pixel border has alpha 0 and the centre has alpha 200, so the light blends
            // partly.
            const std::uint32_t a = (u > 2 && u < 13 && v > 2 && v < 13) ? 200u : 0u;
            // The index is (row × width + column) × 4 because each pixel takes four bytes.
            store_pixel(tileset.pixels.data() + (std::size_t{v} * tileset.width + 64 + u) * 4, a << 24 | 0xFFC040u);
        }
    }
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF3C3C48u);
    draw_crucible(framebuffer, 5, 5, false, 10.0f, 7.0f, 0.0f, 0, 4, config, view_of(tileset), NO_ANIMATIONS);
    draw_crucible(framebuffer, 11, 5, true, 10.0f, 7.0f, 0.0f, 0, 4, config, view_of(tileset), NO_ANIMATIONS);
    draw_crucible_light(framebuffer, 11, 5, config, 10.0f, 7.0f, 0.3f, view_of(tileset), {});
    draw_crucible(framebuffer, 5, 10, true, 10.0f, 7.0f, 0.0f, 0, 4, TilesetConfig{}, view_of(tileset),
                  NO_ANIMATIONS);
    draw_crucible(framebuffer, 11, 10, false, 10.0f, 7.0f, 0.0f, 0, 4, TilesetConfig{}, view_of(tileset),
                  NO_ANIMATIONS);
    save_screen(framebuffer, "tiles_crucibles.png");
    // The hash pins the whole picture, so any change to how crucibles are drawn fails this test.
    // The PNG written above allows the change to be inspected.
    EXPECT_EQ(picture_hash(framebuffer.back), 1990928786591166561ull);
}

} // namespace
} // namespace morva::test
