// CREATE ACCOUNT's picture: the rows, the selected band, the field contents,
// the confirmation marked while it differs from the password, the status line,
// the button, and the keyboard over the form; pictures to look at as well.
#include "tests/client/frontend/account/form_fixtures.h"
#include "tests/client/frontend/account/sign_in_test_support.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include "client/frontend/account/sign_up.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::count_colour;
using test::pixel_at;
using test::write_png;

// Checks draw_sign_up's picture by building a SignUpScreen, drawing it into a fresh Framebuffer
// through draw, and reading colours back with pixel_at, count_colour and content_pixels at fixed
// positions of the 640-wide form. The named colours below are the exact values the checks expect
// for each part of the form. The keyboard test instead builds the same picture a second way, the
// form without its keyboard and then draw_keyboard over it, and compares whole back buffers. Some
// tests write PNGs of the result with write_png, to look at.
constexpr Colour BACKGROUND = 0xFF0C0808;
constexpr Colour BAND = 0xFF193746;
constexpr Colour LABEL_SELECTED = 0xFF64B4C8;
constexpr Colour LABEL = 0xFF786464;
constexpr Colour BOX = 0xFF1A120F;
constexpr Colour BORDER_SELECTED = 0xFF8C7828;
constexpr Colour BORDER = 0xFF463223;
constexpr Colour TEXT_SELECTED = 0xFFFFFFFF;
constexpr Colour TEXT = 0xFFCDC8C8;
constexpr Colour MISMATCH = 0xFF5050DC;
constexpr Colour EMPTY = 0xFF41322D;
constexpr Colour STATUS = 0xFF3C3CDC;
constexpr Colour BUTTON_SELECTED = 0xFFC8C828;
constexpr Colour BUTTON = 0xFF918282;

// The top y of each of the three field rows, 50 pixels apart; content_pixels indexes it with a row
// number, which must be below 3.
constexpr std::int32_t ROW_Y[3] = {85, 135, 185};

// The pixels of a field's content: inside its box, right of the left border.
int content_pixels(const Framebuffer& framebuffer, std::uint32_t row, Colour colour)
{
    // For row 0 this counts a 550 by 19 area from (45, 95), one pixel inside the box whose border
    // the first test finds at y 94 and y 114.
    return count_colour(framebuffer, 45, ROW_Y[row] + 10, 550, 19, colour);
}

// Each call draws into its own new Framebuffer, so no case's drawing carries over into the next.
Framebuffer draw(const SignUpScreen& screen)
{
    Framebuffer framebuffer;
    draw_sign_up(screen, framebuffer);
    return framebuffer;
}

TEST(SignUpDraw, AnEmptyFormOnItsFirstRow)
{
    SignUpScreen screen;
    Framebuffer framebuffer = draw(screen);
    EXPECT_EQ(pixel_at(framebuffer, 0, 0), BACKGROUND);
    // The title area is 252 pixels wide, centred: (640 - 252) / 2 = 194.
    EXPECT_GT(count_colour(framebuffer, (640 - 252) / 2, 22, 252, 21, 0xFF50A0C8u), 0) << "the title";
    EXPECT_EQ(pixel_at(framebuffer, 40, 52), 0xFF645028u);

    // The selected row's band and marker (28..599, y-4..y+29) and its box's border.
    EXPECT_EQ(pixel_at(framebuffer, 28, 81), test::FORM_MARKER);
    // The marker is the band's first four columns, x 28..31, and runs from y 81 to 114; the band
    // colour starts at x 32.
    EXPECT_EQ(pixel_at(framebuffer, 31, 114), test::FORM_MARKER);
    EXPECT_EQ(pixel_at(framebuffer, 32, 81), BAND);
    EXPECT_EQ(pixel_at(framebuffer, 599, 93), BAND);
    EXPECT_EQ(pixel_at(framebuffer, 39, 114), BAND);
    // x 600 is one past the band's right edge, 599.
    EXPECT_EQ(pixel_at(framebuffer, 600, 90), BACKGROUND);
    // The box over the band: 40..599 by 94..114, its border in the selected colour.
    EXPECT_EQ(pixel_at(framebuffer, 40, 94), BORDER_SELECTED);
    EXPECT_EQ(pixel_at(framebuffer, 599, 114), BORDER_SELECTED);
    EXPECT_EQ(pixel_at(framebuffer, 599, 100), BORDER_SELECTED);
    EXPECT_EQ(pixel_at(framebuffer, 41, 95), BOX);
    EXPECT_EQ(pixel_at(framebuffer, 598, 113), BOX);
    // Labels are read as 9 pixels per character and 8 tall: 8 * 9 covers USERNAME here and
    // PASSWORD below, 16 * 9 covers CONFIRM PASSWORD.
    EXPECT_GT(count_colour(framebuffer, 40, 85, 8 * 9, 8, LABEL_SELECTED), 0);

    // The other rows: no band, dim labels and borders.
    EXPECT_EQ(pixel_at(framebuffer, 28, 131), BACKGROUND);
    // Row 1's box starts 9 pixels below its row y, as row 0's does: 135 + 9 = 144.
    EXPECT_EQ(pixel_at(framebuffer, 40, 144), BORDER);
    EXPECT_GT(count_colour(framebuffer, 40, 135, 8 * 9, 8, LABEL), 0);
    EXPECT_GT(count_colour(framebuffer, 40, 185, 16 * 9, 8, LABEL), 0) << "CONFIRM PASSWORD";

    // Each empty field shows "---" in the empty colour.
    for (std::uint32_t row = 0; row < 3; ++row) {
        // Each empty field shows the placeholder in EMPTY and nothing in TEXT.
        EXPECT_GT(content_pixels(framebuffer, row, EMPTY), 0) << row;
        EXPECT_EQ(content_pixels(framebuffer, row, TEXT), 0) << row;
    }

    // No status; the button unselected; the hint.
    EXPECT_EQ(count_colour(framebuffer, 0, 240, 640, 25, STATUS), 0);
    EXPECT_GT(count_colour(framebuffer, (640 - 252) / 2, 280, 252, 21, BUTTON), 0);
    // (120, 275) is where the button's marker sits once the button is selected, as the filled-form
    // test shows; unselected, it stays background.
    EXPECT_EQ(pixel_at(framebuffer, (640 - 400) / 2, 275), BACKGROUND);
    // The hint is 144 pixels wide, centred from x 248, near the bottom at y 467.
    EXPECT_GT(count_colour(framebuffer, (640 - 144) / 2, 467, 144, 8, 0xFF9B8C8Cu), 0);
    write_png(framebuffer, "sign_up_empty.png");
}

TEST(SignUpDraw, TheConfirmationIsMarkedWhileItDiffers)
{
    struct Case {
        const char* name;
        std::uint32_t row;
        std::string password;
        std::string confirm;
        Colour confirm_colour;
    };
    // Differing means MISMATCH whether or not the row is selected, even when only the last byte
    // differs or the password is empty; a match takes TEXT, or TEXT_SELECTED on the selected row.
    const Case cases[] = {
        {"differs, not selected", SIGN_UP_ROW_USERNAME, "hunter2", "hunt", MISMATCH},
        {"differs, selected", SIGN_UP_ROW_CONFIRM, "hunter2", "hunt", MISMATCH},
        {"differs in the last byte, same length", SIGN_UP_ROW_CONFIRM, "hunter2", "hunter3", MISMATCH},
        {"matches, not selected", SIGN_UP_ROW_USERNAME, "hunter2", "hunter2", TEXT},
        {"matches, selected", SIGN_UP_ROW_CONFIRM, "hunter2", "hunter2", TEXT_SELECTED},
        {"confirmation without a password", SIGN_UP_ROW_USERNAME, "", "x", MISMATCH},
    };
    for (const auto& c : cases) {
        SignUpScreen screen;
        screen.row = c.row;
        screen.username = "ash";
        screen.password = c.password;
        screen.confirm = c.confirm;
        Framebuffer framebuffer = draw(screen);
        // One 12-pixel-wide star cell per byte, in the expected colour only.
        EXPECT_GT(content_pixels(framebuffer, SIGN_UP_ROW_CONFIRM, c.confirm_colour), 0) << c.name;
        // Only one of the three content colours may appear in the confirmation field.
        for (Colour other : {MISMATCH, TEXT, TEXT_SELECTED}) {
            if (other != c.confirm_colour) {
                EXPECT_EQ(content_pixels(framebuffer, SIGN_UP_ROW_CONFIRM, other), 0) << c.name;
            }
        }
        // Star cells are read here at a 13-pixel pitch from x 45: for "hunt", 45 + 13 * 4 = 97,
        // and from there on nothing may be in the confirmation's colour.
        const std::int32_t stars_end = 45 + 13 * static_cast<std::int32_t>(c.confirm.size());
        EXPECT_EQ(count_colour(framebuffer, stars_end, ROW_Y[2] + 10, 100, 19, c.confirm_colour), 0) << c.name;
    }
}

TEST(SignUpDraw, AFilledFormWithItsStatusAndTheButtonSelected)
{
    SignUpScreen screen;
    screen.username = "Ash";
    screen.password = "hunter2";
    // The confirmation differs from the password, so it is drawn in MISMATCH.
    screen.confirm = "hunter";
    screen.status = "Passwords do not match";
    // Selecting CREATE leaves every field unselected, so their contents are drawn in TEXT, not
    // TEXT_SELECTED.
    screen.row = SIGN_UP_ROW_CREATE;
    Framebuffer framebuffer = draw(screen);

    EXPECT_GT(content_pixels(framebuffer, SIGN_UP_ROW_USERNAME, TEXT), 0);
    EXPECT_GT(content_pixels(framebuffer, SIGN_UP_ROW_PASSWORD, TEXT), 0);
    EXPECT_EQ(content_pixels(framebuffer, SIGN_UP_ROW_PASSWORD, EMPTY), 0);
    EXPECT_GT(content_pixels(framebuffer, SIGN_UP_ROW_CONFIRM, MISMATCH), 0);
    // The password is seven stars: nothing past the seventh 13-pixel cell.
    EXPECT_EQ(count_colour(framebuffer, 45 + 7 * 13, ROW_Y[1] + 10, 100, 19, TEXT), 0);
    // The seventh cell, from x 45 + 6 * 13 = 123, still holds a star.
    EXPECT_GT(count_colour(framebuffer, 45 + 6 * 13, ROW_Y[1] + 10, 13, 19, TEXT), 0);

    // The status, centred at y 245: 22 characters of 12 pixels from x 188.
    const std::int32_t status_x = (640 - 22 * 12) / 2;
    EXPECT_GT(count_colour(framebuffer, status_x, 245, 22 * 12, 14, STATUS), 0);
    // Nothing in the status colour lies left or right of the centred text.
    EXPECT_EQ(count_colour(framebuffer, 0, 245, status_x, 14, STATUS), 0);
    EXPECT_EQ(count_colour(framebuffer, status_x + 22 * 12, 245, 640 - status_x - 22 * 12, 14, STATUS), 0);

    // The button's band (120..519, 275..306) and marker.
    EXPECT_EQ(pixel_at(framebuffer, 120, 275), test::FORM_MARKER);
    EXPECT_EQ(pixel_at(framebuffer, 123, 306), test::FORM_MARKER);
    EXPECT_EQ(pixel_at(framebuffer, 124, 275), BAND);
    EXPECT_EQ(pixel_at(framebuffer, 519, 306), BAND);
    // x 520 is one past the button band's right edge, 519.
    EXPECT_EQ(pixel_at(framebuffer, 520, 290), BACKGROUND);
    EXPECT_GT(count_colour(framebuffer, (640 - 252) / 2, 280, 252, 21, BUTTON_SELECTED), 0);
    // No form row is selected.
    EXPECT_EQ(count_colour(framebuffer, 28, 81, 4, 130, test::FORM_MARKER), 0);
    write_png(framebuffer, "sign_up_filled.png");
}

TEST(SignUpDraw, TheKeyboardIsDrawnLastWithTheFieldsTitle)
{
    struct Case {
        SignUpField field;
        std::string_view title;
    };
    const Case cases[] = {
        {SignUpField::Username, "USERNAME"},
        {SignUpField::Password, "PASSWORD"},
        {SignUpField::Confirm, "CONFIRM PASSWORD"},
    };
    for (const auto& c : cases) {
        SignUpScreen screen;
        screen.username = "ash";
        screen.password = "hunter2";
        screen.confirm = "hunt";
        // The row is taken from the field's value, so each case's form shows the row for the field
        // being edited.
        screen.row = static_cast<std::uint32_t>(c.field);
        // Every case opens the keyboard on the confirmation's text, masked; only the field and its
        // title change.
        screen.keyboard = open_keyboard(screen.confirm, 64, TextMasking::Masked);
        screen.keyboard_field = c.field;
        Framebuffer framebuffer = draw(screen);

        // The expected picture is the same screen without its keyboard, with the keyboard then
        // drawn over it under the field's title; equal back buffers mean the keyboard is drawn
        // last and nothing of the form lands on top of it.
        Framebuffer expected = draw([&] {
            SignUpScreen without = screen;
            without.keyboard.reset();
            return without;
        }());
        draw_keyboard(*screen.keyboard, expected, c.title);
        EXPECT_EQ(framebuffer.back, expected.back) << c.title;
        // Only the CONFIRM PASSWORD case is written out as a picture.
        if (c.field == SignUpField::Confirm)
            write_png(framebuffer, "sign_up_keyboard.png");
    }
}

} // namespace
} // namespace morva
