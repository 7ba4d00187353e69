// The compact form of the strips that stay up over a screen that covers the
// world (a call with a clock, a server's banner, a notice): one line of small
// text in a low box, in a slot the screen leaves free, so that it hides no
// text of the screen and no row the player acts on. The town and the run both
// place their strips by these slots and draw them in this form.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/screen_rect.h"
#include "model/ints.h"

#include <cstddef>
#include <string_view>

namespace morva {

// A compact strip is COMPACT_STRIP_HEIGHT rows tall and at most
// COMPACT_STRIP_WIDTH wide; a longer text is cut inside it with the mark.
inline constexpr i32 COMPACT_STRIP_HEIGHT = 10;
inline constexpr i32 COMPACT_STRIP_WIDTH = 182;
// The compact text's place in its box: in from the left edge, past the
// accent bar; the room after it; down from the top.
inline constexpr i32 COMPACT_TEXT_INSET = 5;
inline constexpr i32 COMPACT_TEXT_END = 3;
inline constexpr i32 COMPACT_TEXT_TOP = 2;

// A slot is a box of the widest compact strip, SLOT_MARGIN pixels in from the
// screen's side, in a row of its own: the screen's first rows, the rows just
// under those, or its last rows.
inline constexpr i32 SLOT_MARGIN = 4;
inline constexpr i32 TOP_SLOT_ROW = 0;
inline constexpr i32 SECOND_SLOT_ROW = COMPACT_STRIP_HEIGHT + 1;
inline constexpr i32 BOTTOM_SLOT_ROW = SCREEN_HEIGHT - COMPACT_STRIP_HEIGHT - 1;

// A slot whose right edge is `right`, or whose left edge is `left`.
constexpr ScreenRect right_slot(i32 top, i32 right = SCREEN_WIDTH - SLOT_MARGIN)
{
    return {right - COMPACT_STRIP_WIDTH, top, COMPACT_STRIP_WIDTH, COMPACT_STRIP_HEIGHT};
}
constexpr ScreenRect left_slot(i32 top, i32 left = SLOT_MARGIN)
{
    return {left, top, COMPACT_STRIP_WIDTH, COMPACT_STRIP_HEIGHT};
}
// The slot in the middle of a row, between a left and a right slot.
constexpr ScreenRect middle_slot(i32 top)
{
    return {(SCREEN_WIDTH - COMPACT_STRIP_WIDTH) / 2, top, COMPACT_STRIP_WIDTH, COMPACT_STRIP_HEIGHT};
}

// The two slots most screens leave free: their first rows at the top right,
// above their titles, and their last rows at the bottom right, beside their
// hints.
inline constexpr ScreenRect TOP_RIGHT_SLOT = right_slot(TOP_SLOT_ROW);
inline constexpr ScreenRect BOTTOM_RIGHT_SLOT = right_slot(BOTTOM_SLOT_ROW);

// The compact box for a text of `length` bytes in `slot`: as wide as the
// text needs, up to the slot's width, on the side of the slot nearer the
// screen's edge, or in the middle of a slot in the middle of the screen.
ScreenRect compact_strip_box(const ScreenRect& slot, std::size_t length);

// A strip in its compact form in `box`: the fill, an accent bar at its left
// edge and the text, cut to the box.
void draw_compact_strip(Framebuffer& framebuffer, const ScreenRect& box, std::string_view text, Colour fill,
                        Colour accent, Colour colour);

// The server's shutdown banner in its compact form in `slot`, in the
// banner's own colours; 0 seconds shows it without the count.
ScreenRect compact_shutdown_banner_box(const ScreenRect& slot, u32 seconds);
void draw_compact_shutdown_banner(Framebuffer& framebuffer, const ScreenRect& slot, u32 seconds);

} // namespace morva
