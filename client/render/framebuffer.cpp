// Opening the panel and presenting the back buffer on it, turned by 180 degrees
// because the handheld's panel is mounted upside down.
#include "client/render/framebuffer.h"

#include "client/platform/fb_device.h"
#include "client/shell/crash_log.h"
#include "client/shell/log.h"

#include <algorithm>
#include <cstring>

namespace morva {

namespace {

// 640 pixels × 4 bytes = 2560.
constexpr std::uint32_t ROW_BYTES = SCREEN_WIDTH * 4;
constexpr std::size_t BACK_BUFFER_WORDS = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT;

// memcpy reads a word with no alignment or aliasing requirement on `at`.
std::uint32_t load_word(const std::uint8_t* at)
{
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

void store_word(std::uint8_t* at, std::uint32_t word)
{
    std::memcpy(at, &word, 4);
}

// Only a panel whose size equals the logical size takes the reversed copy. Any other size uses the
// offset tables.
bool is_native_panel(const Framebuffer& framebuffer)
{
    return framebuffer.physical_width == framebuffer.logical_width
           && framebuffer.physical_height == framebuffer.logical_height;
}

// The native path: the last back-buffer word becomes the first panel word.
void present_reversed(const std::uint8_t* back, std::uint8_t* panel, std::size_t words)
{
    // Reversing the order of every word in the buffer mirrors both axes at once.
    const std::uint8_t* source = back + (BACK_BUFFER_WORDS - 1) * 4;
    // `words` may be fewer than the buffer holds. Only that many panel words are then written,
    // taken from the bottom-right end of the back buffer.
    for (std::size_t i = 0; i < words; ++i) {
        store_word(panel, load_word(source));
        panel += 4;
        source -= 4;
    }
}

// Every offset in the tables must leave a whole pixel inside the back buffer; a
// table that does not is a broken invariant, not a picture to guess at.
void check_offset_tables(const Framebuffer& framebuffer)
{
    // Matching sizes keep columns[x] and the row loop within their tables for every panel pixel.
    if (framebuffer.column_offsets.size() != framebuffer.physical_width
        || framebuffer.row_offsets.size() != framebuffer.physical_height)
        panic("framebuffer offset tables do not match the panel size");
    // Multiplied in 64 bits so that the check itself cannot wrap.
    std::uint64_t panel_bytes
        = std::uint64_t{framebuffer.physical_width} * framebuffer.physical_height * 4;
    if (panel_bytes > framebuffer.mapping_length)
        panic("framebuffer mapping is smaller than the panel");
    // At most 2556, so a 4-byte load from the offset stays inside one row.
    for (std::uint32_t offset : framebuffer.column_offsets)
        if (offset > ROW_BYTES - 4)
            panic("framebuffer column offset outside the back buffer");
    // A row start at most one row before the end leaves room for a whole row.
    for (std::uint32_t offset : framebuffer.row_offsets)
        if (offset > BACK_BUFFER_BYTES - ROW_BYTES)
            panic("framebuffer row offset outside the back buffer");
}

void present_scaled(const Framebuffer& framebuffer)
{
    // The tables are checked on every frame, before any read through them.
    check_offset_tables(framebuffer);
    const std::uint8_t* back = framebuffer.back.data();
    const std::uint32_t* columns = framebuffer.column_offsets.data();
    std::uint32_t width = framebuffer.physical_width;
    std::uint8_t* panel = framebuffer.mapping;
    // Nearest-neighbour scaling: each panel row copies from the one back-buffer row its table
    // entry picks. The panel is written strictly in order.
    for (std::uint32_t row_offset : framebuffer.row_offsets) {
        const std::uint8_t* source_row = back + row_offset;
        for (std::uint32_t x = 0; x < width; ++x)
            store_word(panel + std::size_t{x} * 4, load_word(source_row + columns[x]));
        panel += std::size_t{width} * 4;
    }
}

} // namespace

// The products x * 640 and y * 480 are taken in 64 bits: the same figures as
// 32-bit arithmetic for any real panel, and no wrap on an absurd reported width.
std::vector<std::uint32_t> build_column_offsets(std::uint32_t width)
{
    std::vector<std::uint32_t> offsets(width);
    for (std::uint32_t x = 0; x < width; ++x)
        offsets[x] = 4 * (SCREEN_WIDTH - 1 - static_cast<std::uint32_t>(std::uint64_t{x} * SCREEN_WIDTH / width));
    return offsets;
}

std::vector<std::uint32_t> build_row_offsets(std::uint32_t height)
{
    std::vector<std::uint32_t> offsets(height);
    for (std::uint32_t y = 0; y < height; ++y)
        offsets[y] = ROW_BYTES * (SCREEN_HEIGHT - 1 - static_cast<std::uint32_t>(std::uint64_t{y} * SCREEN_HEIGHT / height));
    return offsets;
}

Expected<Framebuffer, std::string> open_framebuffer(const std::string& path)
{
    auto device = open_fb_device(path);
    if (!device)
        return unexpected("failed to open framebuffer: " + device.error());

    // A failed size query falls back to 640×480, which takes the native path.
    PanelSize panel = query_panel_size(device->get()).value_or(PanelSize{SCREEN_WIDTH, SCREEN_HEIGHT});
    log_line("[fb] physical " + std::to_string(panel.width) + "\xC3\x97" + std::to_string(panel.height)
             + ", logical " + std::to_string(SCREEN_WIDTH) + "\xC3\x97" + std::to_string(SCREEN_HEIGHT));

    std::uint64_t mapping_length = std::uint64_t{panel.width} * panel.height * 4;
    // Rejected because the length is stored in a 32-bit field below.
    if (mapping_length > UINT32_MAX)
        return unexpected(std::string("mmap of framebuffer failed: panel too large"));
    if (auto error = size_file_stand_in(device->get(), mapping_length))
        return unexpected("mmap of framebuffer failed: " + *error);
    auto mapping = map_shared(device->get(), mapping_length);
    if (!mapping)
        return unexpected("mmap of framebuffer failed: " + mapping.error());

    Framebuffer framebuffer;
    framebuffer.device = std::move(*device);
    // The raw pointer is taken before *mapping is moved into mapping_owner.
    framebuffer.mapping = mapping->data();
    framebuffer.mapping_length = static_cast<std::uint32_t>(mapping_length);
    framebuffer.mapping_owner = std::move(*mapping);
    framebuffer.physical_width = panel.width;
    framebuffer.physical_height = panel.height;
    // A native panel leaves both tables empty; present_frame never reads them on that path.
    if (!is_native_panel(framebuffer)) {
        framebuffer.column_offsets = build_column_offsets(panel.width);
        framebuffer.row_offsets = build_row_offsets(panel.height);
    }
    return framebuffer;
}

void present_frame(Framebuffer& framebuffer)
{
    if (framebuffer.back.size() != BACK_BUFFER_BYTES || !framebuffer.mapping)
        panic("framebuffer has no back buffer or no panel");
    if (is_native_panel(framebuffer)) {
        wait_for_vsync(framebuffer.device.get());
        // Clamped so that a mapping smaller than the back buffer is not overrun.
        std::size_t words = std::min<std::size_t>(BACK_BUFFER_WORDS, framebuffer.mapping_length / 4);
        present_reversed(framebuffer.back.data(), framebuffer.mapping, words);
        return;
    }
    present_scaled(framebuffer);
}

} // namespace morva
