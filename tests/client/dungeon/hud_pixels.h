// The colour word of one back-buffer pixel, for the HUD's tests.
#pragma once

#include "client/render/framebuffer.h"

#include <cstring>

namespace morva::test {

inline Colour pixel_word(const Framebuffer& framebuffer, i32 x, i32 y)
{
    Colour colour;
    std::memcpy(&colour, framebuffer.back.data() + (static_cast<std::size_t>(y) * SCREEN_WIDTH + x) * 4, 4);
    return colour;
}

} // namespace morva::test
