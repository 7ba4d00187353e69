// A patterned backdrop for the town overlay pictures, so that dimming, covering
// and opaque boxes all show against it.
#pragma once

#include "client/render/framebuffer.h"

#include <cstdint>
#include <cstring>

namespace morva::test {

inline void paint_backdrop(Framebuffer& framebuffer)
{
    for (std::uint32_t y = 0; y < SCREEN_HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < SCREEN_WIDTH; ++x) {
            const bool check = ((x / 32) + (y / 32)) % 2 == 0;
            const std::uint32_t green = check ? 0x70 : 0x50;
            const std::uint32_t word = 0xFF000000u | ((x * 255 / SCREEN_WIDTH) << 16) | (green << 8) |
                                       (y * 255 / SCREEN_HEIGHT);
            std::memcpy(framebuffer.back.data() + (std::size_t{y} * SCREEN_WIDTH + x) * 4, &word, 4);
        }
    }
}

} // namespace morva::test
