// A rectangle of the screen, and whether two of them share a pixel.
#pragma once

#include "model/ints.h"

namespace morva {

// The pixels [x, x + w) by [y, y + h); a rectangle without width or height has none.
struct ScreenRect {
    i32 x = 0;
    i32 y = 0;
    i32 w = 0;
    i32 h = 0;

    // Whether the two share a pixel; worked in 64 bits, so edges past the i32 range do not wrap.
    bool overlaps(const ScreenRect& other) const
    {
        return w > 0 && h > 0 && other.w > 0 && other.h > 0 && i64{x} < i64{other.x} + other.w &&
               i64{other.x} < i64{x} + w && i64{y} < i64{other.y} + other.h && i64{other.y} < i64{y} + h;
    }

    bool operator==(const ScreenRect&) const = default;
};

} // namespace morva
