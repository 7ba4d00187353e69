// The one drawing surface: the 640x480 back buffer every draw writes into,
// and the mapped panel it is presented on once a frame.
#pragma once

#include "client/platform/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morva {

inline constexpr std::uint32_t SCREEN_WIDTH = 640;
inline constexpr std::uint32_t SCREEN_HEIGHT = 480;
inline constexpr std::size_t BACK_BUFFER_BYTES = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT * 4;

// A pixel is the little-endian word 0xAARRGGBB: its bytes in memory are B, G, R, A.
using Colour = std::uint32_t;

struct Framebuffer {
    // Row-major, top row first, 2560 bytes a row; starts all zero.
    std::vector<std::uint8_t> back = std::vector<std::uint8_t>(BACK_BUFFER_BYTES, 0);
    // Byte offsets into the back buffer per panel column and row; empty on a 640x480 panel.
    std::vector<std::uint32_t> column_offsets;
    std::vector<std::uint32_t> row_offsets;
    UniqueFd device;
    // The panel memory, mapped shared; lives as long as the process.
    std::uint8_t* mapping = nullptr;
    std::uint32_t mapping_length = 0;
    std::uint32_t logical_width = SCREEN_WIDTH;
    std::uint32_t logical_height = SCREEN_HEIGHT;
    std::uint32_t physical_width = SCREEN_WIDTH;
    std::uint32_t physical_height = SCREEN_HEIGHT;
};

} // namespace morva
