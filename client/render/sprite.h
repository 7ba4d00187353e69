// A decoded image in the back buffer's byte order, ready to blit.
#pragma once

#include <cstdint>
#include <vector>

namespace morva {

struct Sprite {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // width * height * 4 bytes, row-major, top row first, each pixel B, G, R, A.
    std::vector<std::uint8_t> pixels;
};

} // namespace morva
