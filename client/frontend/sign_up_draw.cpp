// CREATE ACCOUNT's picture: the title, the three form rows, the status line,
// the CREATE ACCOUNT button, the hint, and the open keyboard over it all. It
// has SIGN IN's look in every colour, band, box and text style.
#include "client/frontend/sign_up.h"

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
constexpr Colour BOX = 0xFF1A120F;
constexpr Colour BOX_BORDER_SELECTED = 0xFF8C7828;
constexpr Colour BOX_BORDER = 0xFF463223;
constexpr Colour FIELD_TEXT_SELECTED = 0xFFFFFFFF;
constexpr Colour FIELD_TEXT = 0xFFCDC8C8;
// MISMATCH replaces the row's text colour only on the confirm row, whenever confirm differs from
// password; EMPTY_FIELD is used only by the "---" placeholder, so an empty field looks the same
// selected or not.
constexpr Colour MISMATCH = 0xFF5050DC;
constexpr Colour EMPTY_FIELD = 0xFF41322D;
constexpr Colour STATUS = 0xFF3C3CDC;
constexpr Colour BUTTON_SELECTED = 0xFFC8C828;
constexpr Colour BUTTON_TEXT = 0xFF918282;
constexpr Colour HINT = 0xFF9B8C8C;

// Width and height are kept signed so that sums such as width - 80 or width - 400 go negative on a
// narrow surface instead of wrapping.
struct Surface {
    std::int32_t width;
    std::int32_t height;
    // A y position given for a 480-pixel surface, scaled to this one.
    std::int32_t y(std::int32_t at_480) const { return height * at_480 / 480; }
};

// One form row: the value compared with screen.row to decide the selection and to choose which
// field's text the box shows, its y on a 480-pixel-high surface, and its label.
struct FormRow {
    std::uint32_t row;
    std::int32_t y_at_480;
    std::string_view label;
};

// Drawn top to bottom in this order. SIGN_UP_ROW_CREATE has no entry; its button is drawn on its
// own at y(280). Scaling uses integer division, so on a 240-high surface the rows land at
// 240*85/480 = 42, 67 and 92.
constexpr FormRow FORM_ROWS[] = {
    {SIGN_UP_ROW_USERNAME, 85, "USERNAME"},
    {SIGN_UP_ROW_PASSWORD, 135, "PASSWORD"},
    {SIGN_UP_ROW_CONFIRM, 185, "CONFIRM PASSWORD"},
};

// The band runs from x 28 to width - 40 and from 4 pixels above the label for 34 pixels; the
// 4-pixel marker covers its left edge.
void draw_selected_band(Framebuffer& framebuffer, const Surface& surface, std::int32_t y)
{
    fill_rect(framebuffer, 28, y - 4, surface.width - 68, 34, SELECTED_BAND);
    fill_rect(framebuffer, 28, y - 4, 4, 34, SELECTED_MARKER);
}

// The interior fills first, then four 1-pixel edges. The right edge at width - 41 is the box's
// last column, since 40 + (width - 80) - 1 = width - 41; at width 640 the box spans x 40 to 599.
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

// The field's content in its box: "---" for an empty field, else the text.
void draw_field_content(Framebuffer& framebuffer, std::int32_t y, std::string_view text, TextStyle style,
                        Colour colour)
{
    // The emptiness test sees the text as passed, and the password rows pass one star per byte, so
    // an empty password also shows "---".
    if (text.empty()) {
        draw_text(framebuffer, 45, y + 13, "---", TextStyle::PixelMedium, EMPTY_FIELD);
        return;
    }
    draw_text(framebuffer, 45, y + 13, text, style, colour);
}

// Username falls through to the final return, so every field gets a title.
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
    const Surface surface{static_cast<std::int32_t>(framebuffer.logical_width),
                          static_cast<std::int32_t>(framebuffer.logical_height)};
    const std::int32_t width = surface.width;

    fill_rect(framebuffer, 0, 0, width, surface.height, BACKGROUND);
    draw_text(framebuffer, (width - 252) / 2, 22, "CREATE ACCOUNT", TextStyle::PixelLarge, TITLE);
    fill_rect(framebuffer, 40, 52, width - 80, 1, RULE);

    // The label is drawn at y and the box starts at y + 9, so each row's band covers both.
    for (const FormRow& form_row : FORM_ROWS) {
        const std::int32_t y = surface.y(form_row.y_at_480);
        const bool selected = screen.row == form_row.row;
        if (selected)
            draw_selected_band(framebuffer, surface, y);
        draw_text(framebuffer, 40, y, form_row.label, TextStyle::Classic, selected ? LABEL_SELECTED : LABEL);
        draw_text_box(framebuffer, surface, y, selected);

        const Colour text_colour = selected ? FIELD_TEXT_SELECTED : FIELD_TEXT;
        switch (form_row.row) {
        case SIGN_UP_ROW_USERNAME:
            draw_field_content(framebuffer, y, screen.username, TextStyle::PixelMedium, text_colour);
            break;
        case SIGN_UP_ROW_PASSWORD:
            // std::string::size counts bytes, so a character stored in several bytes shows as
            // several stars.
            draw_field_content(framebuffer, y, std::string(screen.password.size(), '*'), TextStyle::ClassicLarge,
                               text_colour);
            break;
        // The only row left in FORM_ROWS here is the confirm row.
        default:
            // A confirmation that differs from the password is marked, selected or not.
            draw_field_content(framebuffer, y, std::string(screen.confirm.size(), '*'), TextStyle::ClassicLarge,
                               screen.confirm == screen.password ? text_colour : MISMATCH);
            break;
        }
    }

    // The status is centred on its own measured width, so text of any length stays centred.
    if (screen.status)
        draw_text(framebuffer, (width - text_width(*screen.status, TextStyle::PixelMedium)) / 2, surface.y(245),
                  *screen.status, TextStyle::PixelMedium, STATUS);

    const std::int32_t button_y = surface.y(280);
    const bool button_selected = screen.row == SIGN_UP_ROW_CREATE;
    // The same band and marker as the form rows, but 400 pixels wide, centred, and 32 tall.
    if (button_selected) {
        fill_rect(framebuffer, (width - 400) / 2, button_y - 5, 400, 32, SELECTED_BAND);
        fill_rect(framebuffer, (width - 400) / 2, button_y - 5, 4, 32, SELECTED_MARKER);
    }
    draw_text(framebuffer, (width - 252) / 2, button_y, "CREATE ACCOUNT", TextStyle::PixelLarge,
              button_selected ? BUTTON_SELECTED : BUTTON_TEXT);

    // The hint is pinned 13 pixels above the bottom edge rather than scaled.
    draw_text(framebuffer, (width - 144) / 2, surface.height - 13, "B:BACK  A:SELECT", TextStyle::Classic, HINT);

    // Drawn last so the open keyboard covers the whole form.
    if (screen.keyboard)
        draw_keyboard(*screen.keyboard, framebuffer, keyboard_title(screen.keyboard_field));
}

} // namespace morva
