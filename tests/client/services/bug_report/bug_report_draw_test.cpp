// The BUG REPORT overlay's picture: exact pixels where the rule is exact, and a
// PNG for a person to look at.
#include "client/services/bug_report/bug_report_draw.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morva {
namespace {

constexpr std::int32_t X0 = 110;
constexpr std::int32_t Y0 = 90;

std::uint32_t pixel(const std::vector<u8>& bytes, std::int32_t x, std::int32_t y)
{
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + (std::size_t(y) * SCREEN_WIDTH + std::size_t(x)) * 4, 4);
    return word;
}

// A colourful scene, so the darkening and the thumbnail can be checked: bands
// of colour with a diagonal, alpha bytes varying.
Framebuffer scene()
{
    Framebuffer framebuffer;
    for (std::uint32_t y = 0; y < SCREEN_HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < SCREEN_WIDTH; ++x) {
            u8* p = framebuffer.back.data() + (std::size_t(y) * SCREEN_WIDTH + x) * 4;
            const bool diagonal = (x + y) % 97 < 6;
            p[0] = diagonal ? 255 : static_cast<u8>(x * 255 / 639);
            p[1] = diagonal ? 255 : static_cast<u8>(y * 255 / 479);
            p[2] = static_cast<u8>(((x / 80 + y / 60) % 2) * 200 + 40);
            p[3] = static_cast<u8>(x % 3 == 0 ? 255 : 17);
        }
    }
    return framebuffer;
}

BugReportForm form_over(const Framebuffer& framebuffer)
{
    BugReportSource source;
    source.screen = BugReportScreen::Dungeon;
    RunReportDetails run;
    run.seed = 18446744073709551615ull; // twenty digits, the widest seed there is
    source.run = run;
    return open_bug_report_form(framebuffer.back, source);
}

TEST(BugReportDraw, DarkensTheScreenAndShowsTheFrozenFrameAtFullBrightness)
{
    Framebuffer framebuffer = scene();
    const std::vector<u8> before = framebuffer.back;
    BugReportForm form = form_over(framebuffer);
    draw_bug_report(form, framebuffer);

    // Outside the panel: B, G and R a quarter of what they were, alpha alone.
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {X0 - 1, Y0 + 5}, {X0 + 420, Y0 + 299}, {300, Y0 - 1}}) {
        const std::uint32_t old = pixel(before, x, y);
        const std::uint32_t expected = (old & 0xFF000000u) | ((old >> 2) & 0x003F3F3Fu);
        EXPECT_EQ(pixel(framebuffer.back, x, y), expected) << x << "," << y;
    }
    // The thumbnail: pixel (i, j) is frame pixel (4i, 4j), opaque.
    for (auto [i, j] : {std::pair{0, 0}, {159, 119}, {37, 81}, {100, 3}}) {
        const std::uint32_t source = pixel(before, 4 * i, 4 * j);
        EXPECT_EQ(pixel(framebuffer.back, X0 + 246 + i, Y0 + 46 + j), source | 0xFF000000u) << i << "," << j;
    }
    // Its frame and the panel's border.
    EXPECT_EQ(pixel(framebuffer.back, X0 + 245, Y0 + 45), 0xFFB48C28u);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 406, Y0 + 166), 0xFFB48C28u);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 1, Y0 + 150), 0xFFB48C28u);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 418, Y0 + 299), 0xFFB48C28u);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 2, Y0 + 2), 0xFF120C0Cu);

    test::write_bgra_png_opaque(test::output_path("bug_report_overlay.png"), framebuffer.back.data(), 640, 480);
}

TEST(BugReportDraw, CursorRowTicksAndButtonsFollowTheForm)
{
    Framebuffer framebuffer;
    BugReportForm form = form_over(framebuffer);
    form.cursor = 2;
    form.categories[2] = true;
    form.categories[4] = true;
    draw_bug_report(form, framebuffer);

    // Row 2 has the band; row 1 has none.
    EXPECT_EQ(pixel(framebuffer.back, X0 + 12, Y0 + 50 + 44), 0xFF3C3C14u);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 12, Y0 + 50 + 22), 0xFF120C0Cu);
    // Check boxes: the outline in the row colour, the inside dark, the tick.
    EXPECT_EQ(pixel(framebuffer.back, X0 + 16, Y0 + 53 + 44), 0xFFC8C828u);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 16, Y0 + 53), 0xFFB4B4B4u);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 17, Y0 + 54 + 44), 0xFF120C0Cu);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 18, Y0 + 55 + 44), 0xFFC8C828u);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 24, Y0 + 61 + 88), 0xFFC8C828u);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 18, Y0 + 55 + 22), 0xFF120C0Cu);
    // Neither button is selected; their edges are the border colour blended at 0xC8.
    EXPECT_EQ(pixel(framebuffer.back, X0 + 57 + 2, Y0 + 224 + 12), 0xFF281E14u);
    const std::uint32_t edge = pixel(framebuffer.back, X0 + 267 + 1, Y0 + 224);
    const auto blend = [](std::uint32_t d, std::uint32_t s) { return (d * (255 - 0xC8) + s * 0xC8) / 255; };
    EXPECT_EQ(edge, 0xFF000000u | blend(0x28, 0xB4) << 16 | blend(0x1E, 0x8C) << 8 | blend(0x14, 0x28));

    form.cursor = BUG_REPORT_CANCEL_ROW;
    draw_bug_report(form, framebuffer);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 267 + 2, Y0 + 224 + 12), 0xFF505014u);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 57 + 2, Y0 + 224 + 12), 0xFF281E14u);
    test::write_bgra_png_opaque(test::output_path("bug_report_overlay_cancel.png"), framebuffer.back.data(), 640,
                                480);
}

TEST(BugReportDraw, NoThumbnailWithoutAWholeFrame)
{
    Framebuffer framebuffer;
    BugReportForm form = form_over(framebuffer);
    form.frame_copy.resize(1000, 0xFF);
    draw_bug_report(form, framebuffer);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 246, Y0 + 46), 0xFF120C0Cu);
    EXPECT_EQ(pixel(framebuffer.back, X0 + 245, Y0 + 45), 0xFF120C0Cu);
}

} // namespace
} // namespace morva
