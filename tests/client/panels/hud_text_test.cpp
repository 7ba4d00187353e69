// The bottom-right counters and the floating prompt text.
#include "client/panels/hud_text.h"

#include "client/render/pixel.h"
#include "tests/client/panels/town_overlay_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace morva {
namespace {

struct CounterCase {
    u32 value;
    std::string shown;
    i32 left;
};

// The counter is the same picture as its text drawn at right - 8n - 4.
TEST(HudNumber, DrawsPrefixAndDigitsAtTheRightEdge)
{
    const CounterCase cases[] = {
        {0, "P0", SCREEN_WIDTH - 20},
        {7, "P7", SCREEN_WIDTH - 20},
        {10, "P10", SCREEN_WIDTH - 28},
        {99999, "P99999", SCREEN_WIDTH - 52},
        // Past five digits the field shows its largest value instead of growing left.
        {100000, "P99999", SCREEN_WIDTH - 52},
        {4294967295u, "P99999", SCREEN_WIDTH - 52},
    };
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.value);
        Framebuffer drawn;
        Framebuffer expected;
        test::paint_backdrop(drawn);
        test::paint_backdrop(expected);
        draw_hud_number(SCREEN_WIDTH, 0xFFA0A0A0u, drawn, 'P', c.value, SCREEN_HEIGHT - 30);
        draw_text(expected, c.left, SCREEN_HEIGHT - 30, c.shown, TextStyle::Classic, 0xFFA0A0A0u);
        EXPECT_EQ(drawn.back, expected.back);
    }
}

TEST(HudNumber, LargeCountersStayInsideTheScreen)
{
    Framebuffer drawn;
    draw_hud_number(SCREEN_WIDTH, 0xFFA0A0A0u, drawn, 'F', 123456789, SCREEN_HEIGHT - 17);
    // Nothing is drawn left of the five-digit field.
    for (i32 y = 0; y < SCREEN_HEIGHT; ++y) {
        for (i32 x = 0; x < SCREEN_WIDTH - 52; ++x) {
            ASSERT_EQ(drawn.back[(static_cast<std::size_t>(y) * SCREEN_WIDTH + x) * 4 + 3], 0) << x << "," << y;
        }
    }
}

struct PlacementCase {
    const char* name;
    i32 x;
    TextStyle style;
    i32 y;
    std::size_t length;
    TextPlacement expected;
};

TEST(ScaledText, PlacementKeepsTheTextInside)
{
    const PlacementCase cases[] = {
        {"centred", 320, TextStyle::ClassicLarge, 100, 10, {255, 100}},
        {"odd width halves toward zero", 320, TextStyle::Classic, 100, 3, {307, 100}},
        {"anchored at x 0 starts at 2", 0, TextStyle::ClassicLarge, 100, 12, {2, 100}},
        {"far left", -5000, TextStyle::Classic, 100, 4, {2, 100}},
        {"right edge ends 2 inside", 640, TextStyle::ClassicLarge, 100, 12, {640 - 156 - 2, 100}},
        {"bottom edge lifted", 320, TextStyle::ClassicLarge, 480, 2, {307, 480 - 12 - 2}},
        {"bottom of the large pixel font", 320, TextStyle::PixelLarge, 470, 2, {302, 480 - 21 - 2}},
        {"no clamp at the top", 320, TextStyle::Classic, -40, 2, {311, -40}},
        // Wider than W - 4: the low test moves it to 2, the high test then wins,
        // so the text ends 2 pixels inside the right edge.
        {"wider than the screen", 320, TextStyle::ClassicLarge, 100, 60, {640 - 780 - 2, 100}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scaled_text_placement(c.x, c.style, c.y, c.length), c.expected);
    }
}

TEST(ScaledText, ShadowSitsOnePixelDownAndRight)
{
    Framebuffer drawn;
    Framebuffer expected;
    test::paint_backdrop(drawn);
    test::paint_backdrop(expected);
    draw_scaled_text(0, TextStyle::ClassicLarge, SCREEN_HEIGHT, drawn, "A: OPEN CHEST", 0xFFDCC81Eu);
    const i32 top = SCREEN_HEIGHT - 14;
    draw_text(expected, 3, top + 1, "A: OPEN CHEST", TextStyle::ClassicLarge, 0xDC000000u);
    draw_text(expected, 2, top, "A: OPEN CHEST", TextStyle::ClassicLarge, 0xFFDCC81Eu);
    EXPECT_EQ(drawn.back, expected.back);
}

} // namespace
} // namespace morva
