// A decoded image in the back buffer's byte order, ready to blit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace morva {

struct Sprite {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // width * height * 4 bytes, row-major, top row first, each pixel B, G, R, A.
    std::vector<std::uint8_t> pixels;
};

// Each group of four bytes R, G, B, A becomes B, G, R, A; a trailing partial pixel is dropped.
std::vector<std::uint8_t> convert_rgba_pixels(std::span<const std::uint8_t> rgba);

// A sprite from decoded 8-bit R, G, B, A pixels; short pixel data is padded with zeros
// so the sprite always holds width x height pixels.
Sprite sprite_from_rgba(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba);

} // namespace morva
