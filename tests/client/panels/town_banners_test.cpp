// The notice box, the friend-request and mailbox banners and the spawn-chest popup.
#include "client/panels/town_banners.h"

#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "tests/client/panels/town_overlay_fixture.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

// One count, with the friend-request and mailbox texts expected for it.
struct BannerTextCase {
    u32 count;
    std::string friends;
    std::string mail;
};

// Only a count of 1 takes the singular; 0 and the largest u32 take the plural, and the largest
// value is written out in full.
TEST(TownBanners, TextsSayS_WheneverTheCountIsNotOne)
{
    const BannerTextCase cases[] = {
        {0, "0 FRIEND REQUESTS PENDING -- L1:SOCIAL", "YOU HAVE 0 ITEMS IN YOUR MAILBOX -- BOUNTY BOARD"},
        {1, "1 FRIEND REQUEST PENDING -- L1:SOCIAL", "YOU HAVE 1 ITEM IN YOUR MAILBOX -- BOUNTY BOARD"},
        {2, "2 FRIEND REQUESTS PENDING -- L1:SOCIAL", "YOU HAVE 2 ITEMS IN YOUR MAILBOX -- BOUNTY BOARD"},
        {3, "3 FRIEND REQUESTS PENDING -- L1:SOCIAL", "YOU HAVE 3 ITEMS IN YOUR MAILBOX -- BOUNTY BOARD"},
        {4294967295u, "4294967295 FRIEND REQUESTS PENDING -- L1:SOCIAL",
         "YOU HAVE 4294967295 ITEMS IN YOUR MAILBOX -- BOUNTY BOARD"},
    };
    // Each text is compared as soon as it is returned, before the next call is given the same
    // buffer.
    for (const BannerTextCase& c : cases) {
        BannerBuffer buffer;
        EXPECT_EQ(friend_request_banner_text(c.count, buffer), c.friends);
        EXPECT_EQ(mailbox_banner_text(c.count, buffer), c.mail);
    }
}

// The boxes by their rectangles and text: the same picture drawn from the layout written out.
TEST(TownBanners, NoticeBoxLayout)
{
    // Both frames get the same backdrop, so whatever the box's fill lets through of it is the same
    // in each.
    Framebuffer drawn;
    Framebuffer expected;
    test::paint_backdrop(drawn);
    test::paint_backdrop(expected);
    draw_notice_box(drawn, "LIST REFRESHED - TRY AGAIN", NOTICE_BOX_TOP);
    // The message has 26 characters at 9 pixels each, plus 8 pixels on each side: w = 250 and x =
    // (640 − 250) / 2 = 195.
    const i32 w = 9 * 26 + 16;
    const i32 x = (640 - w) / 2;
    // A 24-row box from row 42, with a one-pixel edge on its first and last rows, 42 and 65.
    fill_rect(expected, x, 42, w, 24, 0xD2100A0Au);
    fill_rect(expected, x, 42, w, 1, 0xFF282850u);
    fill_rect(expected, x, 65, w, 1, 0xFF282850u);
    // The text is centred on its own width, (640 − 234) / 2 = 203, which is x + 8.
    draw_text(expected, (640 - 9 * 26) / 2, 50, "LIST REFRESHED - TRY AGAIN", TextStyle::Classic, 0xFF6464C8u);
    EXPECT_EQ(drawn.back, expected.back);
}

// One banner: its draw function, the count it is given, the text it must show, its top row, and
// its fill, edge and text colours.
struct BannerLayoutCase {
    void (*draw)(Framebuffer&, u32, i32);
    u32 count;
    std::string text;
    i32 top;
    Colour fill;
    Colour edge;
    Colour ink;
};

TEST(TownBanners, BannerLayouts)
{
    const BannerLayoutCase cases[] = {
        {draw_friend_request_banner, 3, "3 FRIEND REQUESTS PENDING -- L1:SOCIAL", 28, 0xFF28160Cu, 0xFFC8783Cu,
         0xFFE6B48Cu},
        {draw_mailbox_banner, 1, "YOU HAVE 1 ITEM IN YOUR MAILBOX -- BOUNTY BOARD", 44, 0xFF1E160Cu, 0xFF78A03Cu,
         0xFFAAD282u},
    };
    for (const BannerLayoutCase& c : cases) {
        SCOPED_TRACE(c.text);
        Framebuffer drawn;
        Framebuffer expected;
        c.draw(drawn, c.count, c.top);
        // There are 10 pixels of room on each side, so the 38-character friend text gives w = 9 ·
        // 38 + 20 = 362 and x = 139.
        const i32 w = 9 * static_cast<i32>(c.text.size()) + 20;
        const i32 x = (640 - w) / 2;
        // A 16-row band with two-row edges at its top and bottom, and the text 10 pixels in and 4
        // down.
        fill_rect(expected, x, c.top, w, 16, c.fill);
        fill_rect(expected, x, c.top, w, 2, c.edge);
        fill_rect(expected, x, c.top + 14, w, 2, c.edge);
        draw_text(expected, x + 10, c.top + 4, c.text, TextStyle::Classic, c.ink);
        EXPECT_EQ(drawn.back, expected.back);
    }
}

// A reason as long as the server may send (the client keeps a kilobyte) keeps
// the box at its widest size and is cut inside it with the mark.
TEST(TownBanners, NoticeBoxStopsAtItsWidestSizeAndCutsTheText)
{
    Framebuffer drawn;
    test::DrawRecorder recorder;
    draw_notice_box(drawn, std::string(1024, 'W'), NOTICE_BOX_TOP);
    constexpr int left = (640 - NOTICE_BOX_MAX_WIDTH) / 2;
    EXPECT_EQ(test::pixel(drawn, left, 42), 0xFF282850u);
    EXPECT_EQ(test::pixel(drawn, left + NOTICE_BOX_MAX_WIDTH - 1, 65), 0xFF282850u);
    // Just outside the corners the fresh framebuffer still reads 0, so the box is exactly
    // NOTICE_BOX_MAX_WIDTH wide.
    EXPECT_EQ(test::pixel(drawn, left - 1, 42), 0u);
    EXPECT_EQ(test::pixel(drawn, left + NOTICE_BOX_MAX_WIDTH, 65), 0u);
    // There is a single text call: the reason is cut rather than spread over more lines, and it
    // stays within the box's 8-pixel margins.
    const auto texts = recorder.of_kind(PanelDrawCall::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_GE(texts[0].x, left + 8);
    EXPECT_LE(texts[0].x + text_width(texts[0].text, TextStyle::Classic), left + NOTICE_BOX_MAX_WIDTH - 8);
    EXPECT_TRUE(texts[0].text.ends_with(".."));
}

// Colouring callback for the popup: Epic names get one colour and every other rarity gets the
// other.
Colour name_colour_by_rarity(const Item& item)
{
    return item.rarity == Rarity::Epic ? 0xFFB450DCu : 0xFFC8C8C8u;
}

// An item with only a name and a rarity set; everything else keeps its defaults.
Item named(std::string name, Rarity rarity)
{
    Item item;
    item.name = std::move(name);
    item.rarity = rarity;
    return item;
}

// Golden pictures of the banners, the notice box and the popup over the backdrop.
TEST(TownBanners, GoldenFrames)
{
    Framebuffer frame;
    test::paint_backdrop(frame);
    // Counts 1 and 2 put a singular and a plural banner into the same picture.
    draw_friend_request_banner(frame, 1, FRIEND_BANNER_TOP);
    draw_mailbox_banner(frame, 2, MAILBOX_BANNER_TOP);
    test::save_screen(frame, "town_banners.png");
    EXPECT_EQ(test::picture_hash(frame.back), 10636055321230802567ull);

    Framebuffer notice;
    test::paint_backdrop(notice);
    draw_notice_box(notice, "EQUIP FAILED: LEVEL TOO LOW", NOTICE_BOX_TOP);
    test::save_screen(notice, "town_notice_box.png");
    EXPECT_EQ(test::picture_hash(notice.back), 16944372685816470280ull);

    Framebuffer popup;
    test::paint_backdrop(popup);
    // The two rarities show both colours of the callback, and the third name is much the longest.
    const std::vector<Item> items = {named("Ironclad Helm", Rarity::Epic), named("Crux Ingot", Rarity::Common),
                                     named("A Rather Long Name For A Simple Flower", Rarity::Common)};
    draw_chest_popup(items, popup, name_colour_by_rarity);
    test::save_screen(popup, "town_chest_popup.png");
    EXPECT_EQ(test::picture_hash(popup.back), 5091401322328774465ull);
}

TEST(TownBanners, EmptyChestShowsOnlyTheFixedLines)
{
    Framebuffer drawn;
    Framebuffer expected;
    test::paint_backdrop(drawn);
    test::paint_backdrop(expected);
    draw_chest_popup({}, drawn, name_colour_by_rarity);
    // The whole screen is covered by one fill before any text is drawn.
    fill_rect(expected, 0, 0, 640, 480, 0xB4000000u);
    // Centring widths: 12 large characters at 13 pixels make 156, 17 at 9 make 153 and 8 at 9 make
    // 72; the footers sit at rows 446 and 462.
    draw_text(expected, (640 - 156) / 2, 40, "CHEST OPENED", TextStyle::ClassicLarge, 0xFFDCC81Eu);
    draw_text(expected, (640 - 153) / 2, 480 - 34, "ADDED TO YOUR BAG", TextStyle::Classic, 0xFF8CBE78u);
    draw_text(expected, (640 - 72) / 2, 480 - 18, "A: CLOSE", TextStyle::Classic, 0xFF5A5050u);
    EXPECT_EQ(drawn.back, expected.back);
}

// Lines step twelve pixels and every item gets one while they stay above
// "ADDED TO YOUR BAG": 31 lines from y 64, the last at 424.
TEST(TownBanners, ChestLinesStepTwelvePixelsAndStopAboveTheFooter)
{
    // A hundred one-letter Epic names, far more than fit.
    std::vector<Item> items;
    for (int i = 0; i < 100; ++i) {
        items.push_back(named("I", Rarity::Epic));
    }
    Framebuffer drawn;
    Framebuffer expected;
    draw_chest_popup(items, drawn, name_colour_by_rarity);
    fill_rect(expected, 0, 0, 640, 480, 0xB4000000u);
    draw_text(expected, (640 - 156) / 2, 40, "CHEST OPENED", TextStyle::ClassicLarge, 0xFFDCC81Eu);
    for (int i = 0; i < 31; ++i) {
        draw_text(expected, (640 - 9) / 2, 64 + 12 * i, "I", TextStyle::Classic, 0xFFB450DCu);
    }
    draw_text(expected, (640 - 153) / 2, 480 - 34, "ADDED TO YOUR BAG", TextStyle::Classic, 0xFF8CBE78u);
    draw_text(expected, (640 - 72) / 2, 480 - 18, "A: CLOSE", TextStyle::Classic, 0xFF5A5050u);
    EXPECT_EQ(drawn.back, expected.back);
}

} // namespace
} // namespace morva
