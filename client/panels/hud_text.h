// The town's small texts over the world: the bottom-right counters and the floating prompt text.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/text.h"
#include "model/ints.h"

#include <cstddef>
#include <string_view>

namespace morva {

// The counter field holds five digits; a larger value is shown as this one, so
// the text never grows past its box at the screen's right edge.
inline constexpr u32 HUD_NUMBER_MAX = 99999;

// One counter: the prefix byte followed by the value in decimal, in the Classic
// style, its left edge at right - 8·n - 4 for a text of n bytes.
void draw_hud_number(i32 right, Colour colour, Framebuffer& framebuffer, char prefix, u32 value,
                     i32 y);

// Where draw_scaled_text puts a text's top-left corner.
struct TextPlacement {
    i64 left = 0;
    i64 top = 0;
    bool operator==(const TextPlacement&) const = default;
};

// The left edge centres the text on x and is then held at 2 or more and at most
// W - width - 2, the two tests in that order, so a text wider than W - 4 ends
// 2 pixels inside the right edge and loses its start; the top is lifted above
// the frame's last glyph height + 2 rows.
TextPlacement scaled_text_placement(i32 x, TextStyle style, i32 y, std::size_t length);

// The widest a floating text may be: the screen less 2 pixels on either side.
inline constexpr i32 FLOATING_TEXT_MAX_WIDTH = SCREEN_WIDTH - 4;

// Draws a text at a placement from scaled_text_placement with its shadow one
// pixel down and right; a text wider than FLOATING_TEXT_MAX_WIDTH is cut to it
// with the mark, from x 2.
void draw_placed_text(Framebuffer& framebuffer, const TextPlacement& at, std::string_view text, TextStyle style,
                      Colour shadow, Colour colour);

// A prompt floating above something in the world: centred on x, kept inside the
// screen as scaled_text_placement says, with a dark shadow one pixel down and
// right, and cut with the mark when no place would keep it inside.
void draw_scaled_text(i32 x, TextStyle style, i32 y, Framebuffer& framebuffer, std::string_view text,
                      Colour colour);

} // namespace morva
