// The look the full-screen forms share (SIGN IN, CREATE ACCOUNT, SETTINGS):
// one palette and the drawing of a form's heading, rows, boxes, button and hint.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/text.h"
#include "model/ints.h"

#include <string_view>

namespace morva {

// The forms' palette. Every form draws these parts in these colours, so that
// moving between the screens changes the words and never the look.
inline constexpr Colour FORM_BACKGROUND = 0xFF0C0808;
inline constexpr Colour FORM_TITLE = 0xFF50A0C8;
inline constexpr Colour FORM_RULE = 0xFF645028;
inline constexpr Colour FORM_SELECTED_BAND = 0xFF193746;
inline constexpr Colour FORM_SELECTED_MARKER = 0xFFFFC85A;
inline constexpr Colour FORM_LABEL_SELECTED = 0xFF64B4C8;
inline constexpr Colour FORM_LABEL = 0xFF786464;
inline constexpr Colour FORM_BOX = 0xFF1A120F;
inline constexpr Colour FORM_BOX_BORDER_SELECTED = 0xFF8C7828;
inline constexpr Colour FORM_BOX_BORDER = 0xFF463223;
inline constexpr Colour FORM_FIELD_TEXT_SELECTED = 0xFFFFFFFF;
inline constexpr Colour FORM_FIELD_TEXT = 0xFFCDC8C8;
inline constexpr Colour FORM_EMPTY_FIELD = 0xFF41322D;
inline constexpr Colour FORM_STATUS = 0xFF3C3CDC;
inline constexpr Colour FORM_BUTTON_SELECTED = 0xFFC8C828;
inline constexpr Colour FORM_BUTTON_TEXT = 0xFF918282;
inline constexpr Colour FORM_HINT = 0xFF9B8C8C;

// The logical drawing surface of a form.
struct FormSurface {
    i32 width;
    i32 height;
    // A y position given for a 480-pixel surface, scaled to this one.
    i32 y(i32 at_480) const { return height * at_480 / 480; }
};

FormSurface form_surface(const Framebuffer& framebuffer);

// The whole surface in the background colour, the title centred at the top
// (`title_width` is its drawn width in PixelLarge) and the rule under it.
void draw_form_heading(Framebuffer& framebuffer, const FormSurface& surface, std::string_view title,
                       i32 title_width);

// A row's label at the left edge of the form.
void draw_row_label(Framebuffer& framebuffer, i32 y, std::string_view label, bool selected);

// The band behind the selected row, with its marker at the left.
void draw_selected_band(Framebuffer& framebuffer, const FormSurface& surface, i32 y);

// The framed box a row's field is shown in.
void draw_text_box(Framebuffer& framebuffer, const FormSurface& surface, i32 y, bool selected);

// The field's content in its box: "---" for an empty field, else the text.
void draw_field_content(Framebuffer& framebuffer, i32 y, std::string_view text, TextStyle style,
                        Colour colour);

// The status line, centred under the form.
void draw_form_status(Framebuffer& framebuffer, const FormSurface& surface, i32 y,
                      std::string_view status);

// The form's button (CONTINUE, CREATE ACCOUNT), centred; `label_width` is the
// label's drawn width in PixelLarge.
void draw_form_button(Framebuffer& framebuffer, const FormSurface& surface, i32 y, std::string_view label,
                      i32 label_width, bool selected);

// "B:BACK  A:SELECT" at the foot of the form.
void draw_form_hint(Framebuffer& framebuffer, const FormSurface& surface);

} // namespace morva
