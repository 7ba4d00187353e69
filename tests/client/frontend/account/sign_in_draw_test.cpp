// SIGN IN's picture: pixel checks of the form's layout and pictures to look at.
#include "tests/client/frontend/account/sign_in_test_support.h"
#include "tests/support/pixel_count.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include "client/render/rect.h"
#include "client/render/text.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::pixel_at;

// The rectangle [x0, x1) x [y0, y1) of `actual` equals the same rectangle of
// `actual` as it would be with `paint` drawn over a fill of `ground`.
::testing::AssertionResult area_shows(const Framebuffer& actual, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                      std::int32_t y1, Colour ground,
                                      const std::function<void(Framebuffer&)>& paint)
{
    // The expected surface starts as a copy of the actual back buffer, so anything `paint` draws
    // outside the rectangle cannot matter. Only the rectangle is filled with `ground`, repainted
    // and compared.
    Framebuffer expected;
    expected.back = actual.back;
    fill_rect(expected, x0, y0, x1 - x0, y1 - y0, ground);
    paint(expected);
    // Scans rows top to bottom and each row left to right, returning at the first mismatch. The
    // reported point is therefore the first difference in that order, with both pixel values
    // printed in hex.
    for (std::int32_t y = y0; y < y1; ++y)
        for (std::int32_t x = x0; x < x1; ++x)
            if (pixel_at(actual, x, y) != pixel_at(expected, x, y))
                return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << "): " << std::hex
                                                     << pixel_at(actual, x, y) << " instead of "
                                                     << pixel_at(expected, x, y);
    // An empty rectangle (x0 >= x1 or y0 >= y1) runs no loop iterations and passes.
    return ::testing::AssertionSuccess();
}

// Converts the corner form [x0, x1) x [y0, y1) into the origin-and-size form that count_pixels
// takes. For example, (248, 296, 392, 317) becomes {248, 296, 144, 21}.
int count_colour_between(const Framebuffer& framebuffer, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                 Colour colour)
{
    return static_cast<int>(test::count_pixels(framebuffer, colour, {x0, y0, x1 - x0, y1 - y0}));
}

// Builds the form every drawing test starts from: user name "ash" on the USERNAME row, no password
// and no status. Setting polled_server to 0 marks server row 0's status request as already made.
SignInScreen form()
{
    SignInScreen screen;
    screen.username = "ash";
    screen.row = SIGN_IN_ROW_USERNAME;
    screen.polled_server = 0;
    return screen;
}

// Checks the background at two corners, the horizontal rule on row 52 that stops after x 599, and
// the title and footer strips compared across the full 640-pixel width.
TEST(SignInDraw, FrameTitleAndRule)
{
    Framebuffer framebuffer;
    draw_sign_in(form(), framebuffer);
    EXPECT_EQ(pixel_at(framebuffer, 0, 0), 0xFF0C0808u);
    // 479 - 20 = 459 is a point above the footer text, which starts at row 467.
    EXPECT_EQ(pixel_at(framebuffer, 639, 479 - 20), 0xFF0C0808u);
    EXPECT_EQ(pixel_at(framebuffer, 40, 52), 0xFF645028u);
    EXPECT_EQ(pixel_at(framebuffer, 599, 52), 0xFF645028u);
    EXPECT_EQ(pixel_at(framebuffer, 600, 52), 0xFF0C0808u);
    // The strip spans the whole width, so any stray drawing in rows 22 to 42 around the title
    // fails the check too.
    EXPECT_TRUE(area_shows(framebuffer, 0, 22, 640, 43, 0xFF0C0808, [](Framebuffer& f) {
        draw_text(f, 257, 22, "SIGN IN", TextStyle::PixelLarge, 0xFF50A0C8);
    }));
    EXPECT_TRUE(area_shows(framebuffer, 0, 467, 640, 475, 0xFF0C0808, [](Framebuffer& f) {
        draw_text(f, 248, 467, "B:BACK  A:SELECT", TextStyle::Classic, 0xFF9B8C8C);
    }));
}

TEST(SignInDraw, SelectedRowBandLabelAndBox)
{
    Framebuffer framebuffer;
    draw_sign_in(form(), framebuffer); // USERNAME selected, y 145
    // The marker covers x 28 to 31 and rows 141 to 174, as the two corner checks show.
    EXPECT_EQ(pixel_at(framebuffer, 28, 141), 0xFFFFC85Au) << "marker";
    EXPECT_EQ(pixel_at(framebuffer, 31, 174), 0xFFFFC85Au);
    // The band starts at x 32, just right of the marker, and ends at x 599 inclusive. The checks
    // at x 600 and at row 175 show it stops there.
    EXPECT_EQ(pixel_at(framebuffer, 32, 141), 0xFF193746u) << "band";
    EXPECT_EQ(pixel_at(framebuffer, 599, 141), 0xFF193746u);
    EXPECT_EQ(pixel_at(framebuffer, 600, 141), 0xFF0C0808u);
    EXPECT_EQ(pixel_at(framebuffer, 32, 175), 0xFF0C0808u);
    // Box: border lines in the selected colour, the inside dark.
    EXPECT_EQ(pixel_at(framebuffer, 40, 154), 0xFF8C7828u);
    EXPECT_EQ(pixel_at(framebuffer, 300, 154), 0xFF8C7828u);
    EXPECT_EQ(pixel_at(framebuffer, 300, 174), 0xFF8C7828u);
    EXPECT_EQ(pixel_at(framebuffer, 599, 160), 0xFF8C7828u);
    EXPECT_EQ(pixel_at(framebuffer, 300, 160), 0xFF1A120Fu);
    EXPECT_EQ(pixel_at(framebuffer, 600, 160), 0xFF0C0808u) << "the band ends at x 599";
    // The unselected PASSWORD box (y 195) and the SERVER row have no band.
    EXPECT_EQ(pixel_at(framebuffer, 40, 204), 0xFF463223u);
    EXPECT_EQ(pixel_at(framebuffer, 28, 191), 0xFF0C0808u);
    // x 28 is the marker column. Rows 191 and 91 lie in the PASSWORD and SERVER rows, where no
    // marker is drawn.
    EXPECT_EQ(pixel_at(framebuffer, 28, 91), 0xFF0C0808u);
    // Labels: the selected one in its colour, the others plain.
    EXPECT_TRUE(area_shows(framebuffer, 40, 145, 40 + 72, 153, 0xFF193746, [](Framebuffer& f) {
        draw_text(f, 40, 145, "USERNAME", TextStyle::Classic, 0xFF64B4C8);
    }));
    EXPECT_TRUE(area_shows(framebuffer, 40, 195, 40 + 72, 203, 0xFF0C0808, [](Framebuffer& f) {
        draw_text(f, 40, 195, "PASSWORD", TextStyle::Classic, 0xFF786464);
    }));
    // The user name in the selected text colour, the empty password as "---".
    EXPECT_TRUE(area_shows(framebuffer, 41, 158, 599, 172, 0xFF1A120F, [](Framebuffer& f) {
        draw_text(f, 45, 158, "ash", TextStyle::PixelMedium, 0xFFFFFFFF);
    }));
    // The PASSWORD row repeats the USERNAME layout 50 pixels lower: label at 145 → 195, text at
    // 158 → 208.
    EXPECT_TRUE(area_shows(framebuffer, 41, 208, 599, 222, 0xFF1A120F, [](Framebuffer& f) {
        draw_text(f, 45, 208, "---", TextStyle::PixelMedium, 0xFF41322D);
    }));
}

TEST(SignInDraw, PasswordStarsAndSavedHash)
{
    SignInScreen screen = form();
    // This password is four bytes but three UTF-8 characters, so four stars show that masking
    // counts bytes.
    screen.password = "pa\xC3\xA9";
    Framebuffer typed;
    draw_sign_in(screen, typed);
    EXPECT_TRUE(area_shows(typed, 41, 208, 599, 222, 0xFF1A120F, [](Framebuffer& f) {
        draw_text(f, 45, 208, "****", TextStyle::ClassicLarge, 0xFFCDC8C8);
    })) << "one star per byte";

    // With the saved hash in use, eight stars appear whatever the password holds. Selecting the
    // PASSWORD row switches the stars to the selected colour.
    screen.use_saved_hash = true;
    screen.row = SIGN_IN_ROW_PASSWORD;
    Framebuffer saved;
    draw_sign_in(screen, saved);
    EXPECT_TRUE(area_shows(saved, 41, 208, 599, 222, 0xFF1A120F, [](Framebuffer& f) {
        draw_text(f, 45, 208, "********", TextStyle::ClassicLarge, 0xFFFFFFFF);
    }));
}

TEST(SignInDraw, ServerNameOnlineCountAndStatus)
{
    SignInScreen screen = form();
    // Server row 1 is the "DEV SERVER" entry of the server list.
    screen.server = 1;
    screen.online = 12;
    screen.status = "Cannot reach server";
    Framebuffer framebuffer;
    draw_sign_in(screen, framebuffer);
    EXPECT_TRUE(area_shows(framebuffer, 40, 108, 640, 122, 0xFF0C0808, [](Framebuffer& f) {
        draw_text(f, 40, 108, "DEV SERVER", TextStyle::PixelMedium, 0xFF6EBE50);
        // The online count follows the name 120 pixels to the right, in a dimmer colour.
        draw_text(f, 40 + 120, 108, "  12 online", TextStyle::PixelMedium, 0xFF5A7850);
    }));
    EXPECT_TRUE(area_shows(framebuffer, 0, 258, 640, 272, 0xFF0C0808, [](Framebuffer& f) {
        // Centred: 19 characters of 12 pixels each make 228 pixels, and (640 - 228) / 2 = 206.
        draw_text(f, (640 - 12 * 19) / 2, 258, "Cannot reach server", TextStyle::PixelMedium, 0xFF3C3CDC);
    }));

    screen.row = SIGN_IN_ROW_SERVER;
    // With no count, only the name may appear in the compared strip. The strip stops at x 600
    // because the selected band ends at 599.
    screen.online.reset();
    Framebuffer selected;
    draw_sign_in(screen, selected);
    EXPECT_TRUE(area_shows(selected, 40, 108, 600, 122, 0xFF193746, [](Framebuffer& f) {
        draw_text(f, 40, 108, "DEV SERVER", TextStyle::PixelMedium, 0xFF82DC64);
    })) << "no count before a status reply";
}

TEST(SignInDraw, ContinueSelected)
{
    SignInScreen screen = form();
    Framebuffer plain;
    draw_sign_in(screen, plain);
    // Unselected: no marker at x 120, yet CONTINUE is still drawn, since over 100 pixels carry its
    // plain colour.
    EXPECT_EQ(pixel_at(plain, 120, 291), 0xFF0C0808u);
    EXPECT_GT(count_colour_between(plain, 248, 296, 392, 317, 0xFF918282), 100);

    screen.row = SIGN_IN_ROW_CONTINUE;
    Framebuffer selected;
    draw_sign_in(screen, selected);
    // Selected: the marker covers x 120 to 123 and rows 291 to 322, and the band covers x 124 to
    // 519.
    EXPECT_EQ(pixel_at(selected, 120, 291), 0xFFFFC85Au);
    EXPECT_EQ(pixel_at(selected, 123, 322), 0xFFFFC85Au);
    EXPECT_EQ(pixel_at(selected, 124, 291), 0xFF193746u);
    EXPECT_EQ(pixel_at(selected, 519, 322), 0xFF193746u);
    EXPECT_EQ(pixel_at(selected, 520, 291), 0xFF0C0808u);
    EXPECT_TRUE(area_shows(selected, 248, 296, 392, 317, 0xFF193746, [](Framebuffer& f) {
        draw_text(f, 248, 296, "CONTINUE", TextStyle::PixelLarge, 0xFFC8C828);
    }));
}

TEST(SignInDraw, OpenKeyboardLastWithTheFieldsTitle)
{
    SignInScreen screen = form();
    screen.row = SIGN_IN_ROW_PASSWORD;
    // An open masked keyboard for the password field, starting empty, with a 64-character limit.
    screen.keyboard = open_keyboard("", 64, TextMasking::Masked);
    screen.keyboard_field = SignInField::Password;
    Framebuffer framebuffer;
    draw_sign_in(screen, framebuffer);

    Framebuffer expected;
    // A copy without the keyboard, so its form drawing plus draw_keyboard must equal the whole
    // screen byte for byte. This shows the keyboard is drawn last, titled after the field.
    SignInScreen without = screen;
    without.keyboard.reset();
    draw_sign_in(without, expected);
    draw_keyboard(*screen.keyboard, expected, "PASSWORD");
    EXPECT_EQ(framebuffer.back, expected.back);
    // The background pixel at (0, 0) is darker here than the plain form's value in the tests
    // above.
    EXPECT_EQ(pixel_at(framebuffer, 0, 0), 0xFF020101u) << "the form is dimmed under the keyboard";
}

TEST(SignInDraw, PicturesToLookAt)
{
    SignInScreen browsing = form();
    browsing.online = 128;
    browsing.use_saved_hash = true;
    browsing.row = SIGN_IN_ROW_CONTINUE;
    browsing.status = "Wrong password";
    Framebuffer first;
    draw_sign_in(browsing, first);
    ASSERT_TRUE(test::write_bgra_png_opaque(test::output_path("sign_in_form.png"), first.back.data(), 640, 480));

    SignInScreen editing = form();
    editing.server = 1;
    editing.keyboard = open_keyboard("Ash", 20, TextMasking::Shown);
    // Moves the keyboard's column before drawing, so the picture shows a key other than the first
    // one selected.
    editing.keyboard->col = 3;
    Framebuffer second;
    draw_sign_in(editing, second);
    ASSERT_TRUE(test::write_bgra_png_opaque(test::output_path("sign_in_username_keyboard.png"), second.back.data(),
                                            640, 480));

    Framebuffer connecting;
    test::SignInRecorder recorder;
    // Both server rows point at port 1 on loopback.
    SignInLinks links = recorder.links("127.0.0.1:1", "127.0.0.1:1");
    ClientConfig config;
    SignInScreen screen = form();
    attempt_login(screen, connecting, config, std::nullopt, std::nullopt, links);
    // attempt_login presents exactly one frame here, and that frame is the one saved.
    ASSERT_EQ(recorder.presented.size(), 1u);
    ASSERT_TRUE(test::write_bgra_png_opaque(test::output_path("sign_in_connecting.png"), recorder.presented[0].data(),
                                            640, 480));
}

} // namespace
} // namespace morva
