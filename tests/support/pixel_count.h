// Counting the pixels of one colour in a picture, the one count every drawing
// test shares.
#pragma once

#include "client/render/framebuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace morva::test {

// The colour word of one back-buffer pixel (0xAARRGGBB), inside the surface.
inline Colour pixel_word(const Framebuffer& framebuffer, i32 x, i32 y)
{
    Colour colour;
    std::memcpy(&colour, framebuffer.back.data() + (static_cast<std::size_t>(y) * SCREEN_WIDTH + x) * 4, 4);
    return colour;
}

// An area of the back buffer: w by h pixels from (x, y). Parts of it off the
// surface hold no pixels.
struct PixelArea {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t w = SCREEN_WIDTH;
    std::int64_t h = SCREEN_HEIGHT;
};

// How many pixels of the area hold exactly this colour word; the whole
// picture when no area is given.
inline std::size_t count_pixels(const Framebuffer& framebuffer, Colour colour, PixelArea area = {})
{
    const std::int64_t x0 = std::max<std::int64_t>(area.x, 0);
    const std::int64_t y0 = std::max<std::int64_t>(area.y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(area.x + area.w, SCREEN_WIDTH);
    const std::int64_t y1 = std::min<std::int64_t>(area.y + area.h, SCREEN_HEIGHT);
    std::size_t count = 0;
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            Colour found;
            std::memcpy(&found, framebuffer.back.data() + static_cast<std::size_t>(y * SCREEN_WIDTH + x) * 4, 4);
            count += found == colour ? 1 : 0;
        }
    }
    return count;
}

} // namespace morva::test
