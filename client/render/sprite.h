// A decoded image in the back buffer's byte order, ready to blit.
#pragma once

#include "model/ints.h"

#include <span>
#include <vector>

namespace morva {

struct Sprite {
    u32 width = 0;
    u32 height = 0;
    // width * height * 4 bytes, row-major, top row first, each pixel B, G, R, A.
    std::vector<u8> pixels;
};

// Each group of four bytes R, G, B, A becomes B, G, R, A; a trailing partial pixel is dropped.
std::vector<u8> convert_rgba_pixels(std::span<const u8> rgba);

// A sprite from decoded 8-bit R, G, B, A pixels; short pixel data is padded with zeros
// so the sprite always holds width x height pixels.
Sprite sprite_from_rgba(u32 width, u32 height, std::span<const u8> rgba);

} // namespace morva
