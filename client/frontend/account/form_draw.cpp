// The drawing the full-screen forms share.
#include "client/frontend/account/form_draw.h"
#include "model/ints.h"

#include "client/render/rect.h"
#include "client/render/text_box.h"

namespace morva {

// The surface is always SCREEN_WIDTH by SCREEN_HEIGHT. The framebuffer passed in does not change
// it, so every form lays out against the same size.
FormSurface form_surface(const Framebuffer&)
{
    return {SCREEN_WIDTH,
            SCREEN_HEIGHT};
}

void draw_form_heading(Framebuffer& framebuffer, const FormSurface& surface, std::string_view title,
                       i32 title_width)
{
    // The fill covers the whole surface, so the heading has to be the first draw of a form's
    // frame; anything drawn before it is lost.
    fill_rect(framebuffer, 0, 0, surface.width, surface.height, FORM_BACKGROUND);
    // The title is centred from the width the caller gives, not a measured one: on a 640-pixel
    // surface, a title_width of 234 puts the title at x = 203.
    draw_text(framebuffer, (surface.width - title_width) / 2, 22, title, TextStyle::PixelLarge, FORM_TITLE);
    fill_rect(framebuffer, 40, 52, surface.width - 80, 1, FORM_RULE);
}

void draw_row_label(Framebuffer& framebuffer, i32 y, std::string_view label, bool selected)
{
    draw_text(framebuffer, 40, y, label, TextStyle::Classic, selected ? FORM_LABEL_SELECTED : FORM_LABEL);
}

void draw_selected_band(Framebuffer& framebuffer, const FormSurface& surface, i32 y)
{
    // The band runs from x = 28 to width - 40, the box's right edge, and from y - 4 to y + 30. It
    // therefore covers both the label and the box drawn at y + 9 to y + 29.
    fill_rect(framebuffer, 28, y - 4, surface.width - 68, 34, FORM_SELECTED_BAND);
    fill_rect(framebuffer, 28, y - 4, 4, 34, FORM_SELECTED_MARKER);
}

void draw_text_box(Framebuffer& framebuffer, const FormSurface& surface, i32 y, bool selected)
{
    const i32 w = surface.width - 80;
    const Colour border = selected ? FORM_BOX_BORDER_SELECTED : FORM_BOX_BORDER;
    // The interior is filled first, then the four one-pixel borders go over it; the right border
    // sits at width - 41, the box's last column.
    fill_rect(framebuffer, 40, y + 9, w, 21, FORM_BOX);
    fill_rect(framebuffer, 40, y + 9, w, 1, border);
    fill_rect(framebuffer, 40, y + 29, w, 1, border);
    fill_rect(framebuffer, 40, y + 9, 1, 21, border);
    fill_rect(framebuffer, surface.width - 41, y + 9, 1, 21, border);
}

void draw_field_content(Framebuffer& framebuffer, i32 y, std::string_view text, TextStyle style,
                        Colour colour)
{
    // An empty field shows the placeholder in PixelMedium and FORM_EMPTY_FIELD, whatever style and
    // colour were passed.
    if (text.empty()) {
        draw_text(framebuffer, 45, y + 13, "---", TextStyle::PixelMedium, FORM_EMPTY_FIELD);
        return;
    }
    draw_text(framebuffer, 45, y + 13, text, style, colour);
}

void draw_form_status(Framebuffer& framebuffer, const FormSurface& surface, i32 y,
                      std::string_view status)
{
    // A status can carry the server's reason; it is cut 8 pixels inside the screen.
    draw_text_in_span(framebuffer, {8, surface.width - 16}, y, status, TextStyle::PixelMedium, FORM_STATUS,
                      TextAlign::Centre);
}

void draw_form_button(Framebuffer& framebuffer, const FormSurface& surface, i32 y, std::string_view label,
                      i32 label_width, bool selected)
{
    if (selected) {
        // The band is a fixed 400 pixels wide and centred, whatever the label's width: on a
        // 640-pixel surface it spans x = 120 to 519.
        fill_rect(framebuffer, (surface.width - 400) / 2, y - 5, 400, 32, FORM_SELECTED_BAND);
        fill_rect(framebuffer, (surface.width - 400) / 2, y - 5, 4, 32, FORM_SELECTED_MARKER);
    }
    draw_text(framebuffer, (surface.width - label_width) / 2, y, label, TextStyle::PixelLarge,
              selected ? FORM_BUTTON_SELECTED : FORM_BUTTON_TEXT);
}

void draw_form_hint(Framebuffer& framebuffer, const FormSurface& surface)
{
    draw_text(framebuffer, (surface.width - 144) / 2, surface.height - 13, "B:BACK  A:SELECT", TextStyle::Classic,
              FORM_HINT);
}

} // namespace morva
