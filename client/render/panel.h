// The display panel a finished back buffer is presented on: the mapped device
// (or a file standing in for it), its size and the tables that scale the
// 640x480 picture to it.
#pragma once

#include "client/platform/mapped_memory.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "model/expected.h"
#include "model/ints.h"

#include <string>
#include <vector>

namespace morva {

struct Panel {
    // Byte offsets into the back buffer per panel column and row; empty on a 640x480 panel.
    std::vector<u32> column_offsets;
    std::vector<u32> row_offsets;
    UniqueFd device;
    // The panel memory, mapped shared; lives as long as the process.
    u8* mapping = nullptr;
    u32 mapping_length = 0;
    u32 physical_width = SCREEN_WIDTH;
    u32 physical_height = SCREEN_HEIGHT;
    // Owns `mapping`; the panel lives as long as the process, so in the
    // program this only matters to tests that open many.
    MappedMemory mapping_owner;
};

// Opens and maps the panel at `path` (a framebuffer device, or a regular file
// standing in for one, which is sized to the frame). The panel's size comes from
// the device, 640x480 when it reports none; a panel of another size gets the
// offset tables of the scaled presentation. The error reads "failed to open
// framebuffer: {reason}" or "mmap of framebuffer failed: {reason}"; start-up
// treats it as fatal.
Expected<Panel, std::string> open_panel(const std::string& path);

// Copies the back buffer to the panel, turned by 180 degrees: a straight reversed
// word copy on a 640x480 panel (after waiting for vsync), nearest-neighbour through
// the offset tables on any other. Allocates nothing.
void present_frame(const Framebuffer& framebuffer, Panel& panel);

// Byte offset into the back buffer for every panel column: 4 * (639 - x * 640 / width).
std::vector<u32> build_column_offsets(u32 width);
// Byte offset into the back buffer for every panel row: 2560 * (479 - y * 480 / height).
std::vector<u32> build_row_offsets(u32 height);

} // namespace morva
