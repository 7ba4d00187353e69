// The one drawing surface: the 640x480 back buffer every draw writes into,
// and the mapped panel it is presented on once a frame.
#pragma once

#include "client/platform/mapped_memory.h"
#include "client/platform/unique_fd.h"
#include "model/expected.h"
#include "model/ints.h"

#include <cstddef>
#include <string>
#include <vector>

namespace morva {

inline constexpr u32 SCREEN_WIDTH = 640;
inline constexpr u32 SCREEN_HEIGHT = 480;
inline constexpr std::size_t BACK_BUFFER_BYTES = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT * 4;

// A pixel is the little-endian word 0xAARRGGBB: its bytes in memory are B, G, R, A.
using Colour = u32;

struct Framebuffer {
    // Row-major, top row first, 2560 bytes a row; starts all zero.
    std::vector<u8> back = std::vector<u8>(BACK_BUFFER_BYTES, 0);
    // Byte offsets into the back buffer per panel column and row; empty on a 640x480 panel.
    std::vector<u32> column_offsets;
    std::vector<u32> row_offsets;
    UniqueFd device;
    // The panel memory, mapped shared; lives as long as the process.
    u8* mapping = nullptr;
    u32 mapping_length = 0;
    u32 logical_width = SCREEN_WIDTH;
    u32 logical_height = SCREEN_HEIGHT;
    u32 physical_width = SCREEN_WIDTH;
    u32 physical_height = SCREEN_HEIGHT;
    // Owns `mapping`; the framebuffer lives as long as the process, so in the
    // program this only matters to tests that open many.
    MappedMemory mapping_owner;
};

// Opens and maps the panel at `path` (a framebuffer device, or a regular file
// standing in for one, which is sized to the frame). The panel's size comes from
// the device, 640x480 when it reports none; a panel of another size gets the
// offset tables of the scaled presentation. The error reads "failed to open
// framebuffer: {reason}" or "mmap of framebuffer failed: {reason}"; start-up
// treats it as fatal.
Expected<Framebuffer, std::string> open_framebuffer(const std::string& path);

// Copies the back buffer to the panel, turned by 180 degrees: a straight reversed
// word copy on a 640x480 panel (after waiting for vsync), nearest-neighbour through
// the offset tables on any other. Allocates nothing.
void present_frame(Framebuffer& framebuffer);

// Byte offset into the back buffer for every panel column: 4 * (639 - x * 640 / width).
std::vector<u32> build_column_offsets(u32 width);
// Byte offset into the back buffer for every panel row: 2560 * (479 - y * 480 / height).
std::vector<u32> build_row_offsets(u32 height);

} // namespace morva
