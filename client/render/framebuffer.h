// The one drawing surface: the 640x480 back buffer every draw writes into.
// Showing it is the panel's business (panel.h).
#pragma once

#include "model/ints.h"

#include <cstddef>
#include <vector>

namespace morva {

// Signed like every drawing coordinate, so that a position left of or above
// the screen compares and subtracts without a conversion.
inline constexpr i32 SCREEN_WIDTH = 640;
inline constexpr i32 SCREEN_HEIGHT = 480;
inline constexpr std::size_t BACK_BUFFER_BYTES = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT * 4;

// A pixel is the little-endian word 0xAARRGGBB: its bytes in memory are B, G, R, A.
using Colour = u32;

struct Framebuffer {
    // Row-major, top row first, 2560 bytes a row; starts all zero.
    std::vector<u8> back = std::vector<u8>(BACK_BUFFER_BYTES, 0);
};

} // namespace morva
