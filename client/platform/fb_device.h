// The Linux framebuffer device, or a regular file standing in for it on a
// machine without a panel: opening, asking its size, mapping it, vsync.
#pragma once

#include "client/platform/mapped_memory.h"
#include "client/platform/unique_fd.h"
#include "model/expected.h"
#include "model/ints.h"

#include <cstddef>
#include <optional>
#include <string>

namespace morva {

inline constexpr unsigned long FBIOGET_VSCREENINFO_REQUEST = 0x4600;
inline constexpr unsigned long FBIO_WAITFORVSYNC_REQUEST = 0x40044620;

struct PanelSize {
    u32 width = 0;
    u32 height = 0;
};

// Opens the device for reading and writing, close-on-exec, never creating it.
// The error is the operating system's text.
Expected<UniqueFd, std::string> open_fb_device(const std::string& path);

// The visible size the device reports, or nothing when the request fails or
// reports a zero width or height (a regular file always gives nothing).
std::optional<PanelSize> query_panel_size(int fd);

// A regular file standing in for the panel is given exactly `length` bytes so
// that every mapped byte is backed; a device is left alone. Returns the
// operating system's error text when the file cannot be sized.
std::optional<std::string> size_file_stand_in(int fd, std::size_t length);

// Maps `length` bytes of the descriptor, shared, for reading and writing.
Expected<MappedMemory, std::string> map_shared(int fd, std::size_t length);

// Waits for the panel's vertical blank; a device (or file) that cannot is ignored.
void wait_for_vsync(int fd);

} // namespace morva
