// Rectangle-outline progress meters: a band that runs clockwise round a box.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"


namespace morva {

// Draws positions [start, end) of the rectangle's outline, counted clockwise from
// the top-left corner (top edge 0..w, right w..w+h, bottom w+h..2w+h, left
// 2w+h..2w+2h), as bands of the given thickness inside the rectangle.
void draw_perimeter_segment(Framebuffer& framebuffer, i32 x, i32 y, i32 w,
                            i32 h, i32 start, i32 end, i32 thickness,
                            Colour colour);

// Draws the first fraction (held to 1) of the outline starting at `start_offset`
// and wrapping past the top-left corner; an offset of w/2 starts at the middle of
// the top edge. Nothing when the fraction is 0 or less or the outline has no
// length (w + h of 0 or less).
void draw_perimeter_progress(Framebuffer& framebuffer, i32 x, i32 y, i32 w,
                             i32 h, float fraction, i32 thickness, i32 start_offset,
                             Colour colour);

} // namespace morva
