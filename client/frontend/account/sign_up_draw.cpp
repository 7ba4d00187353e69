// CREATE ACCOUNT's picture: the title, the three form rows, the status line,
// the CREATE ACCOUNT button, the hint, and the open keyboard over it all. It
// has SIGN IN's look in every colour, band, box and text style.
#include "client/frontend/account/sign_up.h"
#include "model/ints.h"

#include "client/frontend/account/form_draw.h"
#include "client/render/text.h"

namespace morva {

namespace {

// A confirmation that differs from the password is shown in this colour.
constexpr Colour MISMATCH = 0xFF5050DC;

struct FormRow {
    u32 row;
    i32 y_at_480;
    std::string_view label;
};

constexpr FormRow FORM_ROWS[] = {
    {SIGN_UP_ROW_USERNAME, 85, "USERNAME"},
    {SIGN_UP_ROW_PASSWORD, 135, "PASSWORD"},
    {SIGN_UP_ROW_CONFIRM, 185, "CONFIRM PASSWORD"},
};

std::string_view keyboard_title(SignUpField field)
{
    switch (field) {
    case SignUpField::Password: return "PASSWORD";
    case SignUpField::Confirm: return "CONFIRM PASSWORD";
    case SignUpField::Username: break;
    }
    return "USERNAME";
}

} // namespace

void draw_sign_up(const SignUpScreen& screen, Framebuffer& framebuffer)
{
    const FormSurface surface = form_surface(framebuffer);
    draw_form_heading(framebuffer, surface, "CREATE ACCOUNT", 252);

    for (const FormRow& form_row : FORM_ROWS) {
        const i32 y = surface.y(form_row.y_at_480);
        const bool selected = screen.row == form_row.row;
        if (selected)
            draw_selected_band(framebuffer, surface, y);
        draw_row_label(framebuffer, y, form_row.label, selected);
        draw_text_box(framebuffer, surface, y, selected);

        const Colour text_colour = selected ? FORM_FIELD_TEXT_SELECTED : FORM_FIELD_TEXT;
        switch (form_row.row) {
        case SIGN_UP_ROW_USERNAME:
            draw_field_content(framebuffer, y, screen.username, TextStyle::PixelMedium, text_colour);
            break;
        case SIGN_UP_ROW_PASSWORD:
            draw_field_content(framebuffer, y, std::string(screen.password.size(), '*'), TextStyle::ClassicLarge,
                               text_colour);
            break;
        default:
            // A confirmation that differs from the password is marked, selected or not.
            draw_field_content(framebuffer, y, std::string(screen.confirm.size(), '*'), TextStyle::ClassicLarge,
                               screen.confirm == screen.password ? text_colour : MISMATCH);
            break;
        }
    }

    if (screen.status)
        draw_form_status(framebuffer, surface, surface.y(245), *screen.status);

    draw_form_button(framebuffer, surface, surface.y(280), "CREATE ACCOUNT", 252, screen.row == SIGN_UP_ROW_CREATE);
    draw_form_hint(framebuffer, surface);

    if (screen.keyboard)
        draw_keyboard(*screen.keyboard, framebuffer, keyboard_title(screen.keyboard_field));
}

} // namespace morva
