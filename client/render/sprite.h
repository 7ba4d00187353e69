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

// The same turn in place; a trailing partial pixel is left as it is.
void convert_rgba_pixels_in_place(std::span<u8> pixels);

// A sprite from decoded 8-bit R, G, B, A pixels; short pixel data is padded with zeros
// so the sprite always holds width x height pixels.
Sprite sprite_from_rgba(u32 width, u32 height, std::span<const u8> rgba);

// The same, turning the pixels in place in the buffer it takes over: one
// buffer instead of two for a sheet built only to become a sprite.
Sprite sprite_from_rgba(u32 width, u32 height, std::vector<u8>&& rgba);

} // namespace morva
