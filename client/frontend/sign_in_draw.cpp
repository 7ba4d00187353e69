// SIGN IN's picture: the title, the three form rows, the status line,
// CONTINUE, the hint, and the open keyboard over it all.
#include "client/frontend/sign_in.h"

#include "client/render/rect.h"
#include "client/render/text.h"

namespace morva {

namespace {

constexpr Colour BACKGROUND = 0xFF0C0808;
constexpr Colour TITLE = 0xFF50A0C8;
constexpr Colour RULE = 0xFF645028;
constexpr Colour SELECTED_BAND = 0xFF193746;
constexpr Colour SELECTED_MARKER = 0xFFFFC85A;
constexpr Colour LABEL_SELECTED = 0xFF64B4C8;
constexpr Colour LABEL = 0xFF786464;
constexpr Colour SERVER_NAME_SELECTED = 0xFF82DC64;
constexpr Colour SERVER_NAME = 0xFF6EBE50;
constexpr Colour ONLINE_COUNT = 0xFF5A7850;
constexpr Colour BOX = 0xFF1A120F;
constexpr Colour BOX_BORDER_SELECTED = 0xFF8C7828;
constexpr Colour BOX_BORDER = 0xFF463223;
constexpr Colour FIELD_TEXT_SELECTED = 0xFFFFFFFF;
constexpr Colour FIELD_TEXT = 0xFFCDC8C8;
constexpr Colour EMPTY_FIELD = 0xFF41322D;
constexpr Colour STATUS = 0xFF3C3CDC;
constexpr Colour CONTINUE_SELECTED = 0xFFC8C828;
constexpr Colour CONTINUE_TEXT = 0xFF918282;
constexpr Colour HINT = 0xFF9B8C8C;

// Holds the framebuffer's logical size as signed ints. y() scales a layout given for 480 rows with
// truncating division: with height 240, y(95) is 22800 / 480, which truncates to 47.
struct Surface {
    std::int32_t width;
    std::int32_t height;
    // A y position given for a 480-pixel surface, scaled to this one.
    std::int32_t y(std::int32_t at_480) const { return height * at_480 / 480; }
};

void draw_row_label(Framebuffer& framebuffer, std::int32_t y, std::string_view label, bool selected)
{
    draw_text(framebuffer, 40, y, label, TextStyle::Classic, selected ? LABEL_SELECTED : LABEL);
}

// The band runs from 4 pixels above y and is 34 tall. It spans x 28 to width - 40, with a 4-pixel
// marker over its left end.
void draw_selected_band(Framebuffer& framebuffer, const Surface& surface, std::int32_t y)
{
    fill_rect(framebuffer, 28, y - 4, surface.width - 68, 34, SELECTED_BAND);
    fill_rect(framebuffer, 28, y - 4, 4, 34, SELECTED_MARKER);
}

// The box spans y + 9 to y + 29 and is filled before its four one-pixel edges. The right edge at
// width - 41 is the box's last column, since 40 + (width - 80) - 1 = width - 41.
void draw_text_box(Framebuffer& framebuffer, const Surface& surface, std::int32_t y, bool selected)
{
    const std::int32_t w = surface.width - 80;
    const Colour border = selected ? BOX_BORDER_SELECTED : BOX_BORDER;
    fill_rect(framebuffer, 40, y + 9, w, 21, BOX);
    fill_rect(framebuffer, 40, y + 9, w, 1, border);
    fill_rect(framebuffer, 40, y + 29, w, 1, border);
    fill_rect(framebuffer, 40, y + 9, 1, 21, border);
    fill_rect(framebuffer, surface.width - 41, y + 9, 1, 21, border);
}

void draw_field_content(Framebuffer& framebuffer, std::int32_t y, std::string_view text, TextStyle style,
                        bool selected)
{
    // An empty field shows "---" in one dim colour whatever the selection. `style` and `selected`
    // only matter for real text.
    if (text.empty()) {
        draw_text(framebuffer, 45, y + 13, "---", TextStyle::PixelMedium, EMPTY_FIELD);
        return;
    }
    draw_text(framebuffer, 45, y + 13, text, style, selected ? FIELD_TEXT_SELECTED : FIELD_TEXT);
}

} // namespace

void draw_sign_in(const SignInScreen& screen, Framebuffer& framebuffer)
{
    // Works in logical pixels, not the framebuffer's physical size.
    const Surface surface{static_cast<std::int32_t>(framebuffer.logical_width),
                          static_cast<std::int32_t>(framebuffer.logical_height)};
    const std::int32_t width = surface.width;

    // Clears the whole surface first, so every later fill and text draws over it.
    fill_rect(framebuffer, 0, 0, width, surface.height, BACKGROUND);
    // (width - 126) / 2 centres a title taken as 126 pixels wide.
    draw_text(framebuffer, (width - 126) / 2, 22, "SIGN IN", TextStyle::PixelLarge, TITLE);
    fill_rect(framebuffer, 40, 52, width - 80, 1, RULE);

    const std::int32_t server_y = surface.y(95);
    const std::int32_t username_y = surface.y(145);
    const std::int32_t password_y = surface.y(195);

    // Only the selected one of the three form rows gets a band. Bands are drawn before labels and
    // contents so those land on top; CONTINUE has its own band below.
    for (std::uint32_t row = SIGN_IN_ROW_SERVER; row <= SIGN_IN_ROW_PASSWORD; ++row) {
        const std::int32_t y = row == SIGN_IN_ROW_SERVER ? server_y : row == SIGN_IN_ROW_USERNAME ? username_y
                                                                                                  : password_y;
        if (screen.row == row)
            draw_selected_band(framebuffer, surface, y);
    }
    draw_row_label(framebuffer, server_y, "SERVER", screen.row == SIGN_IN_ROW_SERVER);
    draw_row_label(framebuffer, username_y, "USERNAME", screen.row == SIGN_IN_ROW_USERNAME);
    draw_row_label(framebuffer, password_y, "PASSWORD", screen.row == SIGN_IN_ROW_PASSWORD);

    // Any server value other than 1 shows row 0's name.
    const std::string_view server_name = SERVER_LIST[screen.server == 1 ? 1 : 0].name;
    draw_text(framebuffer, 40, server_y + 13, server_name, TextStyle::PixelMedium,
              screen.row == SIGN_IN_ROW_SERVER ? SERVER_NAME_SELECTED : SERVER_NAME);
    if (screen.online) {
        // Places the count after the name at 12 pixels per character. A 6-character name puts the
        // text at x 112, led by two spaces.
        const auto name_width = static_cast<std::int32_t>(12 * server_name.size());
        draw_text(framebuffer, 40 + name_width, server_y + 13, "  " + std::to_string(*screen.online) + " online",
                  TextStyle::PixelMedium, ONLINE_COUNT);
    }

    const bool username_selected = screen.row == SIGN_IN_ROW_USERNAME;
    draw_text_box(framebuffer, surface, username_y, username_selected);
    draw_field_content(framebuffer, username_y, screen.username, TextStyle::PixelMedium, username_selected);

    const bool password_selected = screen.row == SIGN_IN_ROW_PASSWORD;
    draw_text_box(framebuffer, surface, password_y, password_selected);
    // A saved hash always shows eight stars, so the stored password's length is not shown.
    // Otherwise there is one star per byte of the typed password.
    const std::string stars = screen.use_saved_hash ? std::string(8, '*') : std::string(screen.password.size(), '*');
    draw_field_content(framebuffer, password_y, stars, TextStyle::ClassicLarge, password_selected);

    // Centred with the measured width of the status text, not a fixed one.
    if (screen.status)
        draw_text(framebuffer, (width - text_width(*screen.status, TextStyle::PixelMedium)) / 2, surface.y(258),
                  *screen.status, TextStyle::PixelMedium, STATUS);

    const std::int32_t continue_y = surface.y(296);
    const bool continue_selected = screen.row == SIGN_IN_ROW_CONTINUE;
    // The CONTINUE band is a fixed 400 pixels wide, centred, starting 5 pixels above the text.
    if (continue_selected) {
        fill_rect(framebuffer, (width - 400) / 2, continue_y - 5, 400, 32, SELECTED_BAND);
        fill_rect(framebuffer, (width - 400) / 2, continue_y - 5, 4, 32, SELECTED_MARKER);
    }
    draw_text(framebuffer, (width - 144) / 2, continue_y, "CONTINUE", TextStyle::PixelLarge,
              continue_selected ? CONTINUE_SELECTED : CONTINUE_TEXT);

    // The hint sits 13 pixels above the bottom edge on every surface height, unscaled.
    draw_text(framebuffer, (width - 144) / 2, surface.height - 13, "B:BACK  A:SELECT", TextStyle::Classic, HINT);

    // Drawn last so the open keyboard covers the whole form. Its caption follows the field being
    // edited, and any field other than Password reads USERNAME.
    if (screen.keyboard)
        draw_keyboard(*screen.keyboard, framebuffer,
                      screen.keyboard_field == SignInField::Password ? "PASSWORD" : "USERNAME");
}

} // namespace morva
