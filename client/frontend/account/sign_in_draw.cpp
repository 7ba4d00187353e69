// SIGN IN's picture: the title, the three form rows, the status line,
// CONTINUE, the hint, and the open keyboard over it all.
#include "client/frontend/account/sign_in.h"
#include "model/ints.h"

#include "client/frontend/account/form_draw.h"
#include "client/render/text.h"

namespace morva {

namespace {

// SIGN IN's own colours; the rest is the forms' palette.
constexpr Colour SERVER_NAME_SELECTED = 0xFF82DC64;
constexpr Colour SERVER_NAME = 0xFF6EBE50;
constexpr Colour ONLINE_COUNT = 0xFF5A7850;

} // namespace

// The form is drawn from the top down, and the open keyboard comes last so that it covers
// everything else. Row positions are given on a 480-line layout and converted by surface.y.
void draw_sign_in(const SignInScreen& screen, Framebuffer& framebuffer)
{
    const FormSurface surface = form_surface(framebuffer);
    draw_form_heading(framebuffer, surface, "SIGN IN", 126);

    const i32 server_y = surface.y(95);
    const i32 username_y = surface.y(145);
    const i32 password_y = surface.y(195);

    // Only the three field rows get a highlight band here; when CONTINUE is selected, its
    // highlight comes from draw_form_button instead.
    for (u32 row = SIGN_IN_ROW_SERVER; row <= SIGN_IN_ROW_PASSWORD; ++row) {
        const i32 y = row == SIGN_IN_ROW_SERVER ? server_y : row == SIGN_IN_ROW_USERNAME ? username_y
                                                                                                  : password_y;
        if (screen.row == row)
            draw_selected_band(framebuffer, surface, y);
    }
    draw_row_label(framebuffer, server_y, "SERVER", screen.row == SIGN_IN_ROW_SERVER);
    draw_row_label(framebuffer, username_y, "USERNAME", screen.row == SIGN_IN_ROW_USERNAME);
    draw_row_label(framebuffer, password_y, "PASSWORD", screen.row == SIGN_IN_ROW_PASSWORD);

    // Any server value other than 1 falls back to row 0, so the name lookup stays inside the
    // two-entry list.
    const std::string_view server_name = SERVER_LIST[screen.server == 1 ? 1 : 0].name;
    draw_text(framebuffer, 40, server_y + 13, server_name, TextStyle::PixelMedium,
              screen.row == SIGN_IN_ROW_SERVER ? SERVER_NAME_SELECTED : SERVER_NAME);
    if (screen.online) {
        // The online count starts right after the name, with the name's width counted as 12 pixels
        // per byte. For example, "DEV SERVER" is 10 bytes, so its width is 120 and the count's
        // text begins at x 160.
        const auto name_width = static_cast<i32>(12 * server_name.size());
        draw_text(framebuffer, 40 + name_width, server_y + 13, "  " + std::to_string(*screen.online) + " online",
                  TextStyle::PixelMedium, ONLINE_COUNT);
    }

    const bool username_selected = screen.row == SIGN_IN_ROW_USERNAME;
    draw_text_box(framebuffer, surface, username_y, username_selected);
    draw_field_content(framebuffer, username_y, screen.username, TextStyle::PixelMedium,
                       username_selected ? FORM_FIELD_TEXT_SELECTED : FORM_FIELD_TEXT);

    const bool password_selected = screen.row == SIGN_IN_ROW_PASSWORD;
    draw_text_box(framebuffer, surface, password_y, password_selected);
    // When the saved digest will be sent, the typed password plays no part, so a fixed row of
    // eight stars is shown in its place.
    const std::string stars = screen.use_saved_hash ? std::string(8, '*') : std::string(screen.password.size(), '*');
    draw_field_content(framebuffer, password_y, stars, TextStyle::ClassicLarge,
                       password_selected ? FORM_FIELD_TEXT_SELECTED : FORM_FIELD_TEXT);

    if (screen.status)
        draw_form_status(framebuffer, surface, surface.y(258), *screen.status);

    draw_form_button(framebuffer, surface, surface.y(296), "CONTINUE", 144, screen.row == SIGN_IN_ROW_CONTINUE);
    draw_form_hint(framebuffer, surface);

    if (screen.keyboard)
        draw_keyboard(*screen.keyboard, framebuffer,
                      screen.keyboard_field == SignInField::Password ? "PASSWORD" : "USERNAME");
}

} // namespace morva
