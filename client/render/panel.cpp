// Opening the panel and presenting the back buffer on it, turned by 180 degrees
// because the handheld's panel is mounted upside down.
#include "client/render/panel.h"
#include "model/ints.h"

#include "client/core/crash_log.h"
#include "client/core/log.h"
#include "client/platform/fb_device.h"
#include "client/render/pixel.h"

#include <algorithm>
#include <cstring>

namespace morva {

namespace {

constexpr std::size_t BACK_BUFFER_WORDS = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT;

u32 load_word(const u8* at)
{
    u32 word;
    std::memcpy(&word, at, 4);
    return word;
}

void store_word(u8* at, u32 word)
{
    std::memcpy(at, &word, 4);
}

bool is_native_panel(const Panel& panel)
{
    return panel.physical_width == SCREEN_WIDTH && panel.physical_height == SCREEN_HEIGHT;
}

// Four pixel words; the compiler maps it to the machine's 16-byte vectors
// (SSE2, NEON) or to plain words where there are none.
using Words4 = u32 __attribute__((vector_size(16)));

Words4 load_words4(const u8* at)
{
    Words4 words;
    std::memcpy(&words, at, sizeof(words));
    return words;
}

void store_words4(u8* at, Words4 words)
{
    std::memcpy(at, &words, sizeof(words));
}

// Destination word i = the word ending 4 * i bytes before `source_end`: a run of
// pixels turned around. Sixteen words a step, each four reversed in a register,
// so a turn costs about what a plain copy does.
void reverse_copy_words(const u8* source_end, std::size_t words, u8* destination)
{
    std::size_t i = 0;
    for (; i + 16 <= words; i += 16) {
        const u8* source = source_end - (i + 16) * 4;
        Words4 a = load_words4(source + 48);
        Words4 b = load_words4(source + 32);
        Words4 c = load_words4(source + 16);
        Words4 d = load_words4(source);
        store_words4(destination + i * 4, __builtin_shufflevector(a, a, 3, 2, 1, 0));
        store_words4(destination + i * 4 + 16, __builtin_shufflevector(b, b, 3, 2, 1, 0));
        store_words4(destination + i * 4 + 32, __builtin_shufflevector(c, c, 3, 2, 1, 0));
        store_words4(destination + i * 4 + 48, __builtin_shufflevector(d, d, 3, 2, 1, 0));
    }
    for (; i < words; ++i)
        store_word(destination + i * 4, load_word(source_end - (i + 1) * 4));
}

// Destination word i = the word ending 8 * i bytes before `source_end`: every
// second pixel, turned around. Reads only [source_end - 8 * words + 4, source_end).
void reverse_copy_every_second_word(const u8* source_end, std::size_t words, u8* destination)
{
    std::size_t i = 0;
    for (; i + 4 <= words; i += 4) {
        const u8* last = source_end - (i + 3) * 8 - 4;
        Words4 low = load_words4(last);
        Words4 high = load_words4(last + 12);
        store_words4(destination + i * 4, __builtin_shufflevector(low, high, 7, 5, 2, 0));
    }
    for (; i < words; ++i)
        store_word(destination + i * 4, load_word(source_end - i * 8 - 4));
}

// Every offset in the tables must leave a whole pixel inside the back buffer; a
// table that does not is a broken invariant, not a picture to guess at.
void check_offset_tables(const Panel& panel)
{
    if (panel.column_offsets.size() != panel.physical_width
        || panel.row_offsets.size() != panel.physical_height)
        panic("framebuffer offset tables do not match the panel size");
    u64 panel_bytes
        = u64{panel.physical_width} * panel.physical_height * 4;
    if (panel_bytes > panel.mapping_length)
        panic("framebuffer mapping is smaller than the panel");
    for (u32 offset : panel.column_offsets)
        if (offset > ROW_BYTES - 4)
            panic("framebuffer column offset outside the back buffer");
    for (u32 offset : panel.row_offsets)
        if (offset > BACK_BUFFER_BYTES - ROW_BYTES)
            panic("framebuffer row offset outside the back buffer");
}

// How the column table walks a back row; each shape has its own row copy.
enum class ColumnShape {
    // Neighbouring back pixels, turned: a panel as wide as the picture.
    Contiguous,
    // Every second back pixel, turned: a half-width panel.
    EverySecond,
    // Anything else: an upscaling or uneven panel.
    Mixed,
};

ColumnShape classify_columns(const std::vector<u32>& columns)
{
    bool contiguous = true;
    bool every_second = true;
    u32 first = columns.empty() ? 0 : columns[0];
    for (std::size_t x = 0; x < columns.size(); ++x) {
        contiguous = contiguous && u64{columns[x]} + 4 * x == first;
        every_second = every_second && u64{columns[x]} + 8 * x == first;
    }
    if (contiguous)
        return ColumnShape::Contiguous;
    return every_second ? ColumnShape::EverySecond : ColumnShape::Mixed;
}

// One panel row through a table of no particular shape, four panel pixels at a
// time. Groups of four neighbouring back pixels, common when upscaling, take
// one vector load instead of four; it stays inside [columns[x + 3], columns[x] + 4),
// the bytes the group reads anyway. The table is descending (as built), but a
// group that is not simply falls to the four single loads.
void present_mixed_row(const u8* source_row, const u32* columns, u32 width,
                       u8* panel)
{
    u32 x = 0;
    for (; x + 4 <= width; x += 4) {
        u32 first = columns[x];
        u32 last = columns[x + 3];
        Words4 words;
        u32 second = columns[x + 1];
        u32 third = columns[x + 2];
        if (first - last == 12 && second == first - 4 && third == first - 8) {
            Words4 run = load_words4(source_row + last);
            words = __builtin_shufflevector(run, run, 3, 2, 1, 0);
        } else {
            words = Words4{load_word(source_row + first), load_word(source_row + second),
                           load_word(source_row + third), load_word(source_row + last)};
        }
        store_words4(panel + std::size_t{x} * 4, words);
    }
    for (; x < width; ++x)
        store_word(panel + std::size_t{x} * 4, load_word(source_row + columns[x]));
}

// The scaled path: panel pixel (x, y) = back-buffer word at row[y] + col[x].
void present_scaled(const Framebuffer& framebuffer, const Panel& target)
{
    check_offset_tables(target);
    const u8* back = framebuffer.back.data();
    const u32* columns = target.column_offsets.data();
    u32 width = target.physical_width;
    ColumnShape shape = classify_columns(target.column_offsets);
    std::size_t panel_row_bytes = std::size_t{width} * 4;
    u8* panel = target.mapping;
    const u8* previous_row = nullptr;
    u32 previous_offset = 0;
    for (u32 row_offset : target.row_offsets) {
        const u8* source_row = back + row_offset;
        if (previous_row && row_offset == previous_offset) {
            // A panel taller than 480 shows some back rows twice; the second
            // time the finished panel row is simply copied.
            std::memcpy(panel, previous_row, panel_row_bytes);
        } else if (width > 0 && shape == ColumnShape::Contiguous) {
            reverse_copy_words(source_row + columns[0] + 4, width, panel);
        } else if (width > 0 && shape == ColumnShape::EverySecond) {
            reverse_copy_every_second_word(source_row + columns[0] + 4, width, panel);
        } else {
            present_mixed_row(source_row, columns, width, panel);
        }
        previous_row = panel;
        previous_offset = row_offset;
        panel += panel_row_bytes;
    }
}

} // namespace

// The products x * 640 and y * 480 are taken in 64 bits: the same figures as
// 32-bit arithmetic for any real panel, and no wrap on an absurd reported width.
std::vector<u32> build_column_offsets(u32 width)
{
    std::vector<u32> offsets(width);
    for (u32 x = 0; x < width; ++x)
        offsets[x] = 4 * (SCREEN_WIDTH - 1 - static_cast<u32>(u64{x} * SCREEN_WIDTH / width));
    return offsets;
}

std::vector<u32> build_row_offsets(u32 height)
{
    std::vector<u32> offsets(height);
    for (u32 y = 0; y < height; ++y)
        offsets[y] = ROW_BYTES * (SCREEN_HEIGHT - 1 - static_cast<u32>(u64{y} * SCREEN_HEIGHT / height));
    return offsets;
}

Expected<Panel, std::string> open_panel(const std::string& path)
{
    auto device = open_fb_device(path);
    if (!device)
        return unexpected("failed to open framebuffer: " + device.error());

    PanelSize panel = query_panel_size(device->get()).value_or(PanelSize{SCREEN_WIDTH, SCREEN_HEIGHT});
    log_line("[fb] physical " + std::to_string(panel.width) + "\xC3\x97" + std::to_string(panel.height)
             + ", logical " + std::to_string(SCREEN_WIDTH) + "\xC3\x97" + std::to_string(SCREEN_HEIGHT));

    u64 mapping_length = u64{panel.width} * panel.height * 4;
    if (mapping_length > UINT32_MAX)
        return unexpected(std::string("mmap of framebuffer failed: panel too large"));
    if (auto error = size_file_stand_in(device->get(), mapping_length))
        return unexpected("mmap of framebuffer failed: " + *error);
    auto mapping = map_shared(device->get(), mapping_length);
    if (!mapping)
        return unexpected("mmap of framebuffer failed: " + mapping.error());

    Panel opened;
    opened.device = std::move(*device);
    opened.mapping = mapping->data();
    opened.mapping_length = static_cast<u32>(mapping_length);
    opened.mapping_owner = std::move(*mapping);
    opened.physical_width = panel.width;
    opened.physical_height = panel.height;
    if (!is_native_panel(opened)) {
        opened.column_offsets = build_column_offsets(panel.width);
        opened.row_offsets = build_row_offsets(panel.height);
    }
    return opened;
}

void present_frame(const Framebuffer& framebuffer, Panel& panel)
{
    if (framebuffer.back.size() != BACK_BUFFER_BYTES || !panel.mapping)
        panic("framebuffer has no back buffer or no panel");
    if (is_native_panel(panel)) {
        wait_for_vsync(panel.device.get());
        std::size_t words = std::min<std::size_t>(BACK_BUFFER_WORDS, panel.mapping_length / 4);
        // The last back-buffer word becomes the first panel word.
        reverse_copy_words(framebuffer.back.data() + BACK_BUFFER_BYTES, words, panel.mapping);
        return;
    }
    present_scaled(framebuffer, panel);
}

} // namespace morva
