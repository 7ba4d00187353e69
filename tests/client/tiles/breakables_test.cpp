// Breakables: the type by kind, the tile by hit count, the wobble and the hand-doubled tile.
#include "client/tiles/breakables.h"

#include "tests/client/render/render_test_support.h"
#include "tests/client/tiles/tileset_fixture.h"

#include <gtest/gtest.h>

namespace morva::test {
namespace {


// Two types: type 0 intact (0, 0) broken (1, 0); type 1 intact (2, 0) broken (3, 0).
TilesetConfig breakable_config()
{
    TilesetConfig config;
    // Each entry lists the intact tile, then the broken tile, then two fields left empty here.
    config.breakables = {{{0, 0}, {1, 0}, std::nullopt, std::nullopt}, {{2, 0}, {3, 0}, std::nullopt, std::nullopt}};
    return config;
}

// Cell (10, 7) with the camera there has its corner at (320, 240).
std::uint32_t drawn_tile_corner(std::uint8_t kind, std::optional<std::uint8_t> hits)
{
    const Sprite tileset = make_tileset(4, 1);
    CellMap<std::uint8_t> hit_counts;
    if (hits) {
        hit_counts[{10, 7}] = *hits;
    }
    Framebuffer framebuffer;
    // Camera and cell coincide, so the doubled tile's top-left corner lands on (320, 240).
    draw_breakable(framebuffer, 10, 7, kind, 10.0f, 7.0f, hit_counts, {}, view_of(tileset), breakable_config());
    // The corner pixel is the source tile's top-left pixel, which tells which tile was picked.
    return pixel(framebuffer, 320, 240);
}

struct TileCase {
    std::uint8_t kind;
    std::optional<std::uint8_t> hits;
    TilePos expected;
};

class BreakableTileTest : public testing::TestWithParam<TileCase> {};

TEST_P(BreakableTileTest, TypeByKindAndTileByHits)
{
    const TileCase& c = GetParam();
    EXPECT_EQ(drawn_tile_corner(c.kind, c.hits), over_fresh(tileset_pixel(c.expected.col, c.expected.row, 0, 0)));
}

// Kinds 0 and 4 land on type 0, and kinds 5 and 255 on type 1. No hit count, or fewer than 3 hits,
// keeps the intact tile; 3 or more (3, 200) show the broken one.
INSTANTIATE_TEST_SUITE_P(Cases, BreakableTileTest,
                         testing::Values(TileCase{0, std::nullopt, {0, 0}}, TileCase{0, 2, {0, 0}},
                                         TileCase{0, 3, {1, 0}}, TileCase{5, std::nullopt, {2, 0}},
                                         TileCase{5, 1, {2, 0}}, TileCase{5, 3, {3, 0}}, TileCase{255, 3, {3, 0}},
                                         TileCase{4, 200, {1, 0}}));

TEST(DrawBreakable, NothingWithoutTypes)
{
    const Sprite tileset = make_tileset(4, 1);
    Framebuffer framebuffer;
    // An empty breakables list leaves every pixel of the fresh framebuffer untouched.
    draw_breakable(framebuffer, 10, 7, 0, 10.0f, 7.0f, {}, {}, view_of(tileset), TilesetConfig{});
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
}

TEST(BreakableWobble, HalfWayIsThreePixelsEachWay)
{
    // The timer counts down from 0.18 at the start of the shake to 0 at its end. Half way, at
    // 0.09, gives the largest offset: 3 pixels right and 3 up.
    const BreakableWobble mid = breakable_wobble(0.09f);
    EXPECT_FLOAT_EQ(mid.dx, 3.0f);
    EXPECT_FLOAT_EQ(mid.hop, 3.0f);
    const BreakableWobble start = breakable_wobble(0.18f);
    // dx only comes near zero at the start, so it is compared with a tolerance.
    EXPECT_NEAR(start.dx, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(start.hop, 0.0f);
    const BreakableWobble end = breakable_wobble(0.0f);
    EXPECT_FLOAT_EQ(end.dx, 0.0f);
    EXPECT_FLOAT_EQ(end.hop, 0.0f);
}

// Over the whole shake the wobble stays within the reach the depth list culls
// with: at most 6 pixels either way and 3 up, never down; and the tile drawn at
// any moment of it, from a corner on a fraction of a pixel, stays within that
// reach of the cell.
TEST(BreakableWobble, StaysWithinTheBreakablesReach)
{
    // 1801 evenly spaced timers from 0 to BREAKABLE_WOBBLE_SECONDS, both ends included.
    for (int step = 0; step <= 1800; ++step) {
        const float timer = BREAKABLE_WOBBLE_SECONDS * static_cast<float>(step) / 1800.0f;
        const BreakableWobble wobble = breakable_wobble(timer);
        ASSERT_LE(wobble.dx, static_cast<float>(BREAKABLE_REACH.right)) << timer;
        ASSERT_GE(wobble.dx, -static_cast<float>(BREAKABLE_REACH.left)) << timer;
        // hop counts upwards, so it is bounded by the up reach above and by the down reach below.
        ASSERT_LE(wobble.hop, static_cast<float>(BREAKABLE_REACH.up)) << timer;
        ASSERT_GE(wobble.hop, -static_cast<float>(BREAKABLE_REACH.down)) << timer;
    }
    const Sprite tileset = make_tileset(4, 1);
    for (int step = 0; step <= 36; ++step) {
        CellMap<float> wobbles;
        wobbles[{10, 7}] = BREAKABLE_WOBBLE_SECONDS * static_cast<float>(step) / 36.0f;
        // Camera fractions 0, 0.45 and 0.99 of a cell put the corner at different sub-pixel
        // positions, and the reach must hold at each.
        for (const float fraction : {0.0f, 0.45f, 0.99f}) {
            Framebuffer framebuffer;
            draw_breakable(framebuffer, 10, 7, 0, 10.0f + fraction, 7.0f - fraction, {}, wobbles, view_of(tileset),
                           breakable_config());
            const ScreenPoint corner = cell_screen_position(10.0f, 7.0f, 10.0f + fraction, 7.0f - fraction);
            const PixelBox box = difference_box(framebuffer, Framebuffer{});
            EXPECT_GE(box.left, corner.x - BREAKABLE_REACH.left) << step << " " << fraction;
            // The doubled 16-pixel tile covers 32 screen pixels from the corner, and the reach is
            // added beyond that span.
            EXPECT_LE(box.right, corner.x + 32 + BREAKABLE_REACH.right) << step << " " << fraction;
            EXPECT_GE(box.top, corner.y - BREAKABLE_REACH.up) << step << " " << fraction;
            EXPECT_LE(box.bottom, corner.y + 32 + BREAKABLE_REACH.down) << step << " " << fraction;
        }
    }
}

TEST(DrawBreakable, WobbleMovesTheTile)
{
    const Sprite tileset = make_tileset(4, 1);
    CellMap<float> wobbles;
    // At 0.09 s the wobble is 3 right and 3 up, moving the corner from (320, 240) to (323, 237).
    wobbles[{10, 7}] = 0.09f;
    Framebuffer framebuffer;
    draw_breakable(framebuffer, 10, 7, 0, 10.0f, 7.0f, {}, wobbles, view_of(tileset), breakable_config());
    EXPECT_EQ(pixel(framebuffer, 323, 237), over_fresh(tileset_pixel(0, 0, 0, 0)));
    EXPECT_EQ(pixel(framebuffer, 322, 237), 0u);
    EXPECT_EQ(pixel(framebuffer, 323, 236), 0u);
    // Source pixel (15, 15), doubled, ends at 323 + 31 = 354 and 237 + 31 = 268; the next pixel on
    // stays empty.
    EXPECT_EQ(pixel(framebuffer, 354, 268), over_fresh(tileset_pixel(0, 0, 15, 15)));
    EXPECT_EQ(pixel(framebuffer, 355, 269), 0u);
}

// Source alpha 0 skips, 255 copies colour only, anything else blends in float;
// the destination's alpha byte always stays.
TEST(DrawBreakable, DoublingKeepsTheDestinationAlpha)
{
    Sprite tileset = make_tileset(4, 1);
    // Tile 0 is filled opaque, then the second pixel of its top row is made fully transparent and
    // the third half-transparent red. Each source pixel covers two screen pixels across.
    paint_tile(tileset, 0, 0, 0xFF804020u);
    store_pixel(tileset.pixels.data() + 1 * 4, 0x00FFFFFFu);
    store_pixel(tileset.pixels.data() + 2 * 4, 0x80FF0000u);
    Framebuffer framebuffer;
    clear(framebuffer, 0x11223344u);
    draw_breakable(framebuffer, 10, 7, 0, 10.0f, 7.0f, {}, {}, view_of(tileset), breakable_config());
    // Opaque source: the colour 804020 is copied and the destination alpha 0x11 kept.
    EXPECT_EQ(pixel(framebuffer, 320, 240), 0x11804020u);
    EXPECT_EQ(pixel(framebuffer, 321, 241), 0x11804020u);
    // The transparent source pixel, drawn at x 322 and 323, leaves the destination as it was.
    EXPECT_EQ(pixel(framebuffer, 322, 240), 0x11223344u);
    EXPECT_EQ(pixel(framebuffer, 323, 241), 0x11223344u);
    // Alpha 0x80 gives n = 128/255. The red channel, for example, is 255·n + 0x22·(1 − n) ≈ 144.9,
    // truncated to 144.
    const float n = 128.0f / 255.0f;
    const auto mix = [n](float s, float d) { return static_cast<std::uint32_t>(s * n + d * (1.0f - n)); };
    const std::uint32_t blended = 0x11000000u | mix(255, 0x22) << 16 | mix(0, 0x33) << 8 | mix(0, 0x44);
    EXPECT_EQ(pixel(framebuffer, 324, 240), blended);
    EXPECT_EQ(pixel(framebuffer, 325, 241), blended);
}

// A tile partly off the image's right edge shows its pixels up to the edge and
// nothing past it; a breakable at the screen's corner is clipped pixel by pixel.
TEST(DrawBreakable, SourceAndScreenAreClipped)
{
    const Sprite tileset = make_tileset(4, 1);
    // Cutting the image to 56 pixels wide leaves only columns 48 to 55 of tile 3, the first 8 of
    // its 16.
    const Sprite narrow = cut_to_width(tileset, 56);
    TilesetConfig config;
    config.breakables = {{{3, 0}, {3, 0}, std::nullopt, std::nullopt}};
    Framebuffer framebuffer;
    draw_breakable(framebuffer, 10, 7, 0, 10.0f, 7.0f, {}, {}, view_of(narrow), config);
    // Those 8 source columns double to screen x 320..335, so x 335 shows source column 7 and x 336
    // stays empty.
    EXPECT_EQ(pixel(framebuffer, 335, 240), over_fresh(tileset_pixel(3, 0, 7, 0)));
    EXPECT_EQ(pixel(framebuffer, 336, 240), 0u);
    Framebuffer corner;
    // Camera (10.5, 8) puts cell (0, 0)'s corner at (-16, -16). Pixel (0, 0) therefore shows
    // source pixel (8, 8), and only the tile's lower-right 16×16 is on screen.
    draw_breakable(corner, 0, 0, 0, 10.5f, 8.0f, {}, {}, view_of(tileset), breakable_config());
    EXPECT_EQ(pixel(corner, 0, 0), over_fresh(tileset_pixel(0, 0, 8, 8)));
    EXPECT_EQ(pixel(corner, 15, 15), over_fresh(tileset_pixel(0, 0, 15, 15)));
    EXPECT_EQ(pixel(corner, 16, 16), 0u);
}

// Artefact and check: a breakable through its wobble, the frame at 0.09 s hashed.
TEST(DrawBreakable, GoldenWobble)
{
    Sprite tileset = make_tileset(4, 1);
    for (std::uint32_t v = 0; v < 16; ++v) {
        for (std::uint32_t u = 0; u < 16; ++u) {
            // Opaque where the mask holds: 10 columns wide from row 2 down, plus 6 columns
            // reaching the top row. The colour ramps by column and row, and everything else is
            // transparent, so the moving outline shows against the background.
            const bool inside = (u >= 3 && u <= 12 && v >= 2) || (u >= 5 && u <= 10);
            store_pixel(tileset.pixels.data() + (std::size_t{v} * tileset.width + u) * 4,
                        inside ? 0xFF000000u | (0x60 + v * 6) << 16 | (0x40 + u * 4) << 8 | 0x30u : 0u);
        }
    }
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF3C3C48u);
    for (int k = 0; k < 5; ++k) {
        CellMap<float> wobbles;
        // Five copies at x 6, 8, 10, 12 and 14 with timers 0.18, 0.135, 0.09, 0.045 and 0,
        // stepping through the shake from start to end.
        wobbles[{static_cast<std::uint16_t>(6 + 2 * k), 7}] = 0.18f - 0.045f * static_cast<float>(k);
        draw_breakable(framebuffer, static_cast<std::uint16_t>(6 + 2 * k), 7, 0, 10.0f, 7.0f, {}, wobbles,
                       view_of(tileset), breakable_config());
    }
    // The five-step picture is only saved to look at; the hash checks the single half-way frame
    // drawn next.
    save_screen(framebuffer, "tiles_breakable_wobble.png");
    Framebuffer half;
    clear(half, 0xFF3C3C48u);
    CellMap<float> wobbles;
    wobbles[{10, 7}] = 0.09f;
    draw_breakable(half, 10, 7, 0, 10.0f, 7.0f, {}, wobbles, view_of(tileset), breakable_config());
    EXPECT_EQ(picture_hash(half.back), 9931096586180876419ull);
}

} // namespace
} // namespace morva::test
