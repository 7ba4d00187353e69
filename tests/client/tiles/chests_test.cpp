// Chests: the frame row over the opening, placement on the cell, kinds beyond the sheet and a golden timeline.
#include "client/tiles/chests.h"

#include "tests/client/render/render_test_support.h"
#include "tests/client/tiles/tileset_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace morva::test {
namespace {


struct RowCase {
    std::optional<float> opening;
    std::optional<std::uint8_t> opened;
    std::uint32_t row;
};

class ChestRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(ChestRowTest, OpensInAQuarterSecond)
{
    const RowCase& c = GetParam();
    CellMap<std::uint8_t> opened;
    CellMap<float> opening;
    if (c.opened) {
        opened[{4, 5}] = *c.opened;
    }
    if (c.opening) {
        opening[{4, 5}] = *c.opening;
    }
    // Both maps are keyed by cell, so the entries for (4, 5) alone decide its row.
    EXPECT_EQ(chest_frame_row({4, 5}, opened, opening), c.row);
}

// With no opening timer, closed (absent or 0) gives row 0 and opened 1 gives the last row, 3. With
// a timer the row grows with time: 0.1 s reaches row 1 and 0.24 s row 3. Later times stay on 3,
// while negative and NaN timers give row 0.
INSTANTIATE_TEST_SUITE_P(
    Times, ChestRowTest,
    testing::Values(RowCase{std::nullopt, std::nullopt, 0}, RowCase{std::nullopt, 0, 0}, RowCase{std::nullopt, 1, 3},
                    RowCase{0.0f, 1, 0}, RowCase{0.07f, 1, 0}, RowCase{0.1f, 1, 1}, RowCase{0.17f, 1, 2},
                    RowCase{0.24f, 1, 3}, RowCase{5.0f, 1, 3}, RowCase{-1.0f, 1, 0},
                    RowCase{std::numeric_limits<float>::quiet_NaN(), 1, 0}));

// A 144×128 sheet: frame (kind, row) pixel (j, i) is 0xFF000000 | kind << 16 | row << 8 | (i·18 + j) mod 256,
// with the image data continuing past the sheet so that any read beyond it would show.
Sprite chest_sheet(std::uint32_t extra_rows = 0)
{
    Sprite sheet;
    sheet.width = CHEST_SHEET_ROW_LENGTH;
    // Four rows of frames, plus any extra lines of image data below them.
    sheet.height = 4 * CHEST_FRAME_HEIGHT + extra_rows;
    sheet.pixels.resize(std::size_t{sheet.width} * sheet.height * 4);
    for (std::uint32_t y = 0; y < sheet.height; ++y) {
        for (std::uint32_t x = 0; x < sheet.width; ++x) {
            // Frames sit kind by kind across and row by row down, so a pixel's column and line
            // give its kind and row directly.
            const std::uint32_t kind = x / CHEST_FRAME_WIDTH;
            const std::uint32_t row = y / CHEST_FRAME_HEIGHT;
            // An 18×32 frame holds 576 pixels, so the index wraps mod 256 to stay in the lowest
            // byte, clear of the row and kind bytes.
            const std::uint32_t spot = ((y % CHEST_FRAME_HEIGHT) * CHEST_FRAME_WIDTH + x % CHEST_FRAME_WIDTH) % 256;
            store_pixel(sheet.pixels.data() + (std::size_t{y} * sheet.width + x) * 4,
                        0xFF000000u | kind << 16 | row << 8 | spot);
        }
    }
    return sheet;
}

// The colour chest_sheet stores at pixel (j, i) of frame (kind, row), used as the expected value.
std::uint32_t frame_pixel(std::uint32_t kind, std::uint32_t row, std::uint32_t j, std::uint32_t i)
{
    return 0xFF000000u | kind << 16 | row << 8 | ((i * CHEST_FRAME_WIDTH + j) % 256);
}

TEST(DrawChest, StandsOnTheCellCentredAcrossIt)
{
    const Sprite sheet = chest_sheet();
    CellMap<std::uint8_t> opened;
    opened[{10, 7}] = 1;
    Framebuffer framebuffer;
    // Cell corner (320, 240): the 36×64 picture spans x 318..353 and y 208..271.
    draw_chest(framebuffer, 10, 7, 5, 10.0f, 7.0f, opened, {}, view_of(sheet), CHEST_FRAME_WIDTH, CHEST_FRAME_HEIGHT);
    // Kind 5, opened, shows row 3. Each source pixel covers 2×2 screen pixels, so (318, 208) and
    // (319, 209) share frame pixel (0, 0).
    EXPECT_EQ(pixel(framebuffer, 318, 208), over_fresh(frame_pixel(5, 3, 0, 0)));
    EXPECT_EQ(pixel(framebuffer, 319, 209), over_fresh(frame_pixel(5, 3, 0, 0)));
    // Frame pixel (17, 31), the last, ends at 318 + 35 = 353 and 208 + 63 = 271, which is the
    // cell's bottom line.
    EXPECT_EQ(pixel(framebuffer, 353, 271), over_fresh(frame_pixel(5, 3, 17, 31)));
    // One pixel beyond each edge of the 36×64 picture stays empty.
    EXPECT_EQ(pixel(framebuffer, 317, 208), 0u);
    EXPECT_EQ(pixel(framebuffer, 354, 271), 0u);
    EXPECT_EQ(pixel(framebuffer, 318, 207), 0u);
    EXPECT_EQ(pixel(framebuffer, 318, 272), 0u);
}

TEST(DrawChest, LastKindFitsAndLaterKindsDrawNothing)
{
    // Kind 7 takes columns 126 to 143, the last 18 of the 144-pixel row. The 64 extra lines give
    // any read past the sheet something to show.
    const Sprite sheet = chest_sheet(64);
    Framebuffer framebuffer;
    draw_chest(framebuffer, 10, 7, 7, 10.0f, 7.0f, {}, {}, view_of(sheet), CHEST_FRAME_WIDTH, CHEST_FRAME_HEIGHT);
    EXPECT_EQ(pixel(framebuffer, 353, 271), over_fresh(frame_pixel(7, 0, 17, 31)));
    // Kind 8 would start at column 144, past the row's end; it and every higher kind tested draw
    // nothing.
    for (const std::uint8_t kind : {8, 9, 200, 255}) {
        Framebuffer beyond;
        draw_chest(beyond, 10, 7, kind, 10.0f, 7.0f, {}, {}, view_of(sheet), CHEST_FRAME_WIDTH, CHEST_FRAME_HEIGHT);
        EXPECT_EQ(count_differences(beyond, Framebuffer{}), 0u) << int{kind};
    }
}

// A sheet cut short below the closed row: the opening rows it lacks draw nothing.
TEST(DrawChest, RowsBeyondTheSheetAreSkipped)
{
    Sprite sheet = chest_sheet();
    sheet.pixels.resize(std::size_t{CHEST_SHEET_ROW_LENGTH} * 40 * 4);
    CellMap<std::uint8_t> opened;
    opened[{10, 7}] = 1;
    Framebuffer framebuffer;
    draw_chest(framebuffer, 10, 7, 0, 10.0f, 7.0f, opened, {}, view_of(sheet), CHEST_FRAME_WIDTH, CHEST_FRAME_HEIGHT);
    // The opened chest draws nothing rather than part of a row.
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
    Framebuffer closed;
    draw_chest(closed, 10, 7, 0, 10.0f, 7.0f, {}, {}, view_of(sheet), CHEST_FRAME_WIDTH, CHEST_FRAME_HEIGHT);
    EXPECT_EQ(pixel(closed, 318, 208), over_fresh(frame_pixel(0, 0, 0, 0)));
}

TEST(DrawChest, EmptySheetOrZeroFrameDrawsNothing)
{
    const Sprite sheet = chest_sheet();
    Framebuffer framebuffer;
    // An empty image, a zero frame width and a zero frame height each leave the framebuffer
    // untouched.
    draw_chest(framebuffer, 10, 7, 0, 10.0f, 7.0f, {}, {}, ImageView{{}, CHEST_SHEET_ROW_LENGTH}, CHEST_FRAME_WIDTH,
               CHEST_FRAME_HEIGHT);
    draw_chest(framebuffer, 10, 7, 0, 10.0f, 7.0f, {}, {}, view_of(sheet), 0, CHEST_FRAME_HEIGHT);
    draw_chest(framebuffer, 10, 7, 0, 10.0f, 7.0f, {}, {}, view_of(sheet), CHEST_FRAME_WIDTH, 0);
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
}

// The run's chest paints exactly its reach around the cell (2 pixels either
// side, a cell above, nothing below), in every row and at cameras that put the
// cell's corner on fractions of a pixel: the depth list culls with this reach.
TEST(DrawChest, PaintsExactlyItsReach)
{
    const Sprite sheet = chest_sheet();
    for (const float fraction : {0.0f, 0.3f, 0.5f, 0.97f}) {
        for (const std::uint32_t row : {0u, 1u, 2u, 3u}) {
            CellMap<float> opening;
            // A timer half way through each row's time span picks rows 0 to 3 in turn.
            opening[{10, 7}] = CHEST_FRAME_SECONDS * (static_cast<float>(row) + 0.5f);
            const float cam_x = 10.0f + fraction;
            const float cam_y = 7.0f - fraction;
            Framebuffer framebuffer;
            draw_chest(framebuffer, 10, 7, 3, cam_x, cam_y, {}, opening, view_of(sheet), CHEST_FRAME_WIDTH,
                       CHEST_FRAME_HEIGHT);
            const ScreenPoint corner = cell_screen_position(10.0f, 7.0f, cam_x, cam_y);
            const PixelBox box = difference_box(framebuffer, Framebuffer{});
            // Unlike the breakable's bounds these are equalities, so every edge of the reach is
            // actually painted.
            EXPECT_EQ(box.left, corner.x - CHEST_REACH.left) << fraction << " row " << row;
            EXPECT_EQ(box.right, corner.x + 32 + CHEST_REACH.right) << fraction << " row " << row;
            EXPECT_EQ(box.top, corner.y - CHEST_REACH.up) << fraction << " row " << row;
            EXPECT_EQ(box.bottom, corner.y + 32 + CHEST_REACH.down) << fraction << " row " << row;
        }
    }
    // The 36×64 doubled frame over a 32×32 cell leaves 2 pixels on each side, 32 above and none
    // below.
    EXPECT_EQ(chest_reach(18, 32), (CellReach{2, 32, 2, 0}));
}

// A chest opening: eight moments 0.04 s apart side by side, hashed and saved.
TEST(DrawChest, GoldenTimeline)
{
    Sprite sheet = chest_sheet();
    for (std::uint32_t y = 0; y < sheet.height; ++y) {
        for (std::uint32_t x = 0; x < sheet.width; ++x) {
            const std::uint32_t row = y / CHEST_FRAME_HEIGHT;
            const std::uint32_t j = x % CHEST_FRAME_WIDTH;
            const std::uint32_t i = y % CHEST_FRAME_HEIGHT;
            const std::uint32_t lid_top = 14 - 4 * row;
            std::uint32_t word = 0;
            if (i >= 18 && j >= 1 && j <= 16) {
                word = (i == 18 || j == 1 || j == 16) ? 0xFF5A3A1Au : 0xFF8A5A2Au;
            } else if (i >= lid_top && i < lid_top + 4 && j >= 1 && j <= 16) {
                word = 0xFFB08030u;
            } else if (row > 0 && i >= 15 && i < 18 && j >= 4 && j <= 13) {
                word = 0x90FFE070u;
            }
            store_pixel(sheet.pixels.data() + (std::size_t{y} * sheet.width + x) * 4, word);
        }
    }
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF3C3C48u);
    // Eight chests of kinds 0 to 7 at x 4 to 18, with timers from 0 to 0.28 s in steps of 0.04.
    for (int k = 0; k < 8; ++k) {
        CellMap<float> opening;
        const auto x = static_cast<std::uint16_t>(4 + 2 * k);
        opening[{x, 7}] = 0.04f * static_cast<float>(k);
        draw_chest(framebuffer, x, 7, static_cast<std::uint8_t>(k), 10.0f, 7.0f, {}, opening, view_of(sheet),
                   CHEST_FRAME_WIDTH, CHEST_FRAME_HEIGHT);
    }
    save_screen(framebuffer, "tiles_chest_timeline.png");
    // The hash covers the whole eight-chest frame that was also saved.
    EXPECT_EQ(picture_hash(framebuffer.back), 11447210807416231939ull);
}

} // namespace
} // namespace morva::test
