// Text given a box: one line cut to the box's width with a mark that it was
// cut, or lines wrapped at spaces to the box's width and cut where the box has
// no room for another line.
//
// Every screen that draws a text it does not control (a name or a reason from
// the server) or a fixed text that may not fit its place goes through these,
// so that no glyph lands outside the box it was given.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/screen_rect.h"
#include "client/render/text.h"
#include "model/ints.h"

#include <string>
#include <string_view>

namespace morva {

// What ends a text that had to be cut: two full stops, a glyph every font has.
inline constexpr std::string_view TEXT_CUT_MARK = "..";

enum class TextAlign : u8 { Left, Centre, Right };

// A line's room: `width` pixels from `left`.
struct TextSpan {
    i32 left = 0;
    i32 width = 0;
};

// How much of a text is drawn in a width: all of it when it fits, else the
// longest start of it that leaves room for the mark, and the mark. A width too
// narrow for the mark itself keeps nothing and draws nothing.
struct FittedText {
    std::string_view kept;
    bool cut = false;
};

FittedText fit_text(std::string_view text, TextStyle style, i32 width);

// The fitted text as one string, the mark included: for a name that goes
// into a longer line, cut to the room the rest of the line leaves it.
std::string fitted_string(std::string_view text, TextStyle style, i32 width);

// A line made of a name between two fixed pieces, the name cut with the mark
// so that the whole line fits the width; the pieces always show whole.
std::string line_with_name(std::string_view before, std::string_view name, std::string_view after, TextStyle style,
                           i32 width);

// The width the fitted text takes, the mark included.
i32 fitted_text_width(const FittedText& fitted, TextStyle style);

// Where a text `text_width` pixels wide starts in the span: at its left edge,
// centred ((width - text_width) / 2 from the left, halves toward zero, as the
// screens centre), or ending at its right edge.
i32 aligned_text_x(TextSpan span, i32 text_width, TextAlign align);

// Where a line went: its left edge and the width it took, the mark included.
struct TextExtent {
    i32 left = 0;
    i32 width = 0;
};

// Draws one line at row y inside the span, cut with the mark when it is wider,
// as one text call.
TextExtent draw_text_in_span(Framebuffer& framebuffer, TextSpan span, i32 y, std::string_view text, TextStyle style,
                      Colour colour, TextAlign align = TextAlign::Left);

// The next line of a text broken at spaces to at most `max_bytes`: the line
// ends at the last gap of two or more spaces that leaves it short enough, or
// at the last single space when it has no such gap (spaces at the break are
// dropped from both lines); a word longer than the whole line is cut where the
// line is full. `rest` is what follows, without its leading spaces.
struct LineBreak {
    std::string_view line;
    std::string_view rest;
};
LineBreak break_line(std::string_view text, std::size_t max_bytes);

// The number of lines break_line makes of the text in a width of this many
// pixels (0 for a text of only spaces).
i32 wrapped_line_count(std::string_view text, TextStyle style, i32 width);

// The narrowest width, in whole cells of the style, at which the text breaks
// into no more lines than it does at `max_width`: a banner that needs two
// lines gets two of even length, not a full one and a last word alone. A text
// that fits `max_width` on one line gives its own width.
i32 balanced_wrap_width(std::string_view text, TextStyle style, i32 max_width);

// Draws the text broken into lines that fit the box's width, `pitch` pixels
// apart from the box's top (the first line's top), as many as fit inside its height; when text is
// left over, the last line drawn takes the rest cut with the mark. Returns the
// number of lines drawn.
i32 draw_wrapped_text_in_box(Framebuffer& framebuffer, const ScreenRect& box, i32 pitch, std::string_view text,
                             TextStyle style, Colour colour, TextAlign align = TextAlign::Left);

} // namespace morva
