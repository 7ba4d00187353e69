// The rectangles an image blit reads from and draws into.
#pragma once

#include "model/ints.h"

namespace morva {

// A rectangle of a source image, in its pixels.
struct SourceRect {
    u32 x = 0;
    u32 y = 0;
    u32 width = 0;
    u32 height = 0;
};

// Where a picture lands on the back buffer and the size it is drawn at; the
// position may lie off the surface.
struct DestRect {
    i32 x = 0;
    i32 y = 0;
    u32 width = 0;
    u32 height = 0;
};

} // namespace morva
