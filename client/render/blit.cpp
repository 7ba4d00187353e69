// Scaled blits and the doubled world view: clip once per call, then straight row loops.
#include "client/render/blit.h"
#include "model/ints.h"

#include "client/render/pixel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace morva {
namespace {

// What a scaled blit covers after clipping: destination columns dx + j for
// j in [j_begin, j_end) and rows dy + i for i in [i_begin, i_end), with the source
// column of each destination column worked out once.
struct ScaledPlan {
    i64 j_begin = 0;
    i64 j_end = 0;
    i64 i_begin = 0;
    i64 i_end = 0;
    // Only [0, j_end − j_begin) is filled; left uninitialised so that a call does
    // not clear 5 KB it never reads.
    std::array<u64, SCREEN_WIDTH> source_column;
};

struct ScaledBlit {
    std::span<const u8> source;
    u32 stride;
    u32 sx;
    u32 sy;
    u32 sw;
    u32 sh;
    i32 dx;
    i32 dy;
    u32 dw;
    u32 dh;
};

constexpr DestRect WHOLE_SCREEN{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};

// Clips the destination to the screen and the window and fills the column
// table; false when nothing is drawn.
bool plan_scaled(const ScaledBlit& blit, ScaledPlan& plan, const DestRect& window = WHOLE_SCREEN,
                 bool fill_columns = true)
{
    if (blit.dw == 0 || blit.dh == 0) {
        return false;
    }
    const i64 left = std::max<i64>(0, window.x);
    const i64 top = std::max<i64>(0, window.y);
    const i64 right = std::min<i64>(SCREEN_WIDTH, i64{window.x} + window.width);
    const i64 bottom = std::min<i64>(SCREEN_HEIGHT, i64{window.y} + window.height);
    plan.j_begin = std::max<i64>(0, left - blit.dx);
    plan.j_end = std::min<i64>(blit.dw, right - blit.dx);
    plan.i_begin = std::max<i64>(0, top - blit.dy);
    plan.i_end = std::min<i64>(blit.dh, bottom - blit.dy);
    if (plan.j_begin >= plan.j_end || plan.i_begin >= plan.i_end) {
        return false;
    }
    // A caller that works the columns out itself only needs the last one.
    const i64 first_column = fill_columns ? plan.j_begin : plan.j_end - 1;
    // j·sw / dw stepped along j with its remainder: one division per call
    // instead of one per column, and the same whole numbers.
    u64 column = static_cast<u64>(first_column) * blit.sw / blit.dw;
    u64 remainder = static_cast<u64>(first_column) * blit.sw % blit.dw;
    const u64 whole_step = blit.sw / blit.dw;
    const u64 remainder_step = blit.sw % blit.dw;
    for (i64 j = first_column; j < plan.j_end; ++j) {
        plan.source_column[static_cast<std::size_t>(j - plan.j_begin)] = blit.sx + column;
        column += whole_step;
        remainder += remainder_step;
        if (remainder >= blit.dw) {
            remainder -= blit.dw;
            ++column;
        }
    }
    return true;
}

u64 source_row(const ScaledBlit& blit, i64 i)
{
    return blit.sy + static_cast<u64>(i) * blit.sh / blit.dh;
}

// Runs `draw(destination, row_base, i)` for every planned row i: the
// destination at the row's first planned column, the row's first source pixel
// index (NO_INDEX past any image). The source row i·sh / dh is stepped along i
// as the columns are.
template <class Draw>
void run_scaled_rows(Framebuffer& framebuffer, const ScaledBlit& blit, const ScaledPlan& plan, Draw draw)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr) {
        return;
    }
    u64 row_offset = static_cast<u64>(plan.i_begin) * blit.sh / blit.dh;
    u64 row_remainder = static_cast<u64>(plan.i_begin) * blit.sh % blit.dh;
    const u64 whole_rows = blit.sh / blit.dh;
    const u64 remainder_rows = blit.sh % blit.dh;
    for (i64 i = plan.i_begin; i < plan.i_end; ++i) {
        const u64 row_base = source_row_base(blit.stride, blit.sy + row_offset);
        row_offset += whole_rows;
        row_remainder += remainder_rows;
        if (row_remainder >= blit.dh) {
            row_remainder -= blit.dh;
            ++row_offset;
        }
        draw(pixel_at(surface, i64{blit.dx} + plan.j_begin, i64{blit.dy} + i), row_base, i);
    }
}

// The two kinds of picture a blit reads, as pixel indices counted row by
// row: four bytes B, G, R, A a pixel, or one byte a pixel naming a word of a
// palette. Each says where a pixel's bytes are, its word, and whether it
// shows at all.
struct WordPixels {
    std::span<const u8> bytes;
    u64 count() const { return bytes.size() / 4; }
    const u8* address(u64 index) const { return bytes.data() + index * 4; }
    u32 word(u64 index) const { return load_pixel(address(index)); }
    bool shown(u64 index) const { return bytes.data()[index * 4 + 3] != 0; }
};

struct PalettePixels {
    std::span<const u8> indices;
    const std::array<u32, PALETTE_SIZE>* palette;
    u64 count() const { return indices.size(); }
    const u8* address(u64 index) const { return indices.data() + index; }
    u32 word(u64 index) const { return (*palette)[indices.data()[index]]; }
    // Index 0 is the clear one; a window that also takes in a clear word kept
    // elsewhere in the palette still draws the same pixels.
    bool shown(u64 index) const { return indices.data()[index] != 0; }
};

PalettePixels pixels_of(const IndexedSprite& picture) { return {picture.indices, &picture.palette}; }

// How a wide picture's boxes hold their pixels.
enum class WideForm { Places, FramePlaces, Words };

// One frame of a wide picture, read as a picture WIDE_FRAME_SIZE pixels wide
// whose top-left is the frame's: every pixel outside the frame's opaque box
// is the transparent word.
template <WideForm FORM>
struct FramePixels {
    const WidePicture* wide;
    FrameBox box;
    u32 rows;              // the frame's, fewer than WIDE_FRAME_SIZE at a short picture's bottom
    const u16* list = nullptr; // the frame's list of places, for FramePlaces
    u64 count() const { return u64{WIDE_FRAME_SIZE} * rows; }
    // The place in the box's values of the pixel at `index`, or none outside the box.
    std::optional<std::size_t> at(u64 index) const
    {
        const u64 y = index / WIDE_FRAME_SIZE;
        const u64 x = index % WIDE_FRAME_SIZE;
        if (y < box.top || x < box.left || y - box.top >= box.height || x - box.left >= box.width)
            return std::nullopt;
        return box.offset + static_cast<std::size_t>((y - box.top) * box.width + (x - box.left));
    }
    u32 value_word(std::size_t k) const
    {
        if constexpr (FORM == WideForm::Places)
            return wide->palette[wide->indices[k]];
        else if constexpr (FORM == WideForm::FramePlaces)
            return wide->palette[list[wide->frame_indices[k]]];
        else
            return wide->words[k];
    }
    u32 word(u64 index) const
    {
        const std::optional<std::size_t> k = at(index);
        return k ? value_word(*k) : 0;
    }
    bool shown(u64 index) const { return word(index) != 0; }
    // Only asked of to fetch a row ahead: a place outside the box names the box's start.
    const u8* address(u64 index) const
    {
        const std::size_t k = at(index).value_or(box.offset);
        if constexpr (FORM == WideForm::Places)
            return reinterpret_cast<const u8*>(wide->indices.data() + k);
        else if constexpr (FORM == WideForm::FramePlaces)
            return wide->frame_indices.data() + k;
        else
            return reinterpret_cast<const u8*>(wide->words.data() + k);
    }
};

// Calls `draw(pixels, stride, local)` with the frame of a wide picture that
// `from` lies in and `from` within that frame, and returns what it returns;
// `nothing` when `from` is empty, spans more than one frame or is not held
// whole. Every caller draws one cell of a sheet at a time.
template <class Result, class Draw>
Result with_wide_frame(const IndexedSprite& picture, SourceRect from, Result nothing, Draw draw)
{
    const WidePicture& wide = picture.wide;
    if (from.width == 0 || from.height == 0)
        return nothing;
    const u32 column = from.x / WIDE_FRAME_SIZE;
    const u32 row = from.y / WIDE_FRAME_SIZE;
    if (column >= wide.frame_columns || row >= wide.frame_rows)
        return nothing;
    const u64 left = u64{column} * WIDE_FRAME_SIZE;
    const u64 top = u64{row} * WIDE_FRAME_SIZE;
    if (left >= picture.width || top >= picture.height)
        return nothing;
    const u64 frame_width = std::min<u64>(WIDE_FRAME_SIZE, picture.width - left);
    const u64 frame_height = std::min<u64>(WIDE_FRAME_SIZE, picture.height - top);
    if (u64{from.x} + from.width > left + frame_width || u64{from.y} + from.height > top + frame_height)
        return nothing;
    const SourceRect local{static_cast<u32>(from.x - left), static_cast<u32>(from.y - top), from.width, from.height};
    const FrameBox& box = wide.frame(row, column);
    const u32 rows = static_cast<u32>(frame_height);
    if (wide.palette.empty())
        return draw(FramePixels<WideForm::Words>{&wide, box, rows}, WIDE_FRAME_SIZE, local);
    if (wide.by_frame()) {
        const u16* list = wide.frame_places.data() + wide.frame_starts[std::size_t{row} * wide.frame_columns + column];
        return draw(FramePixels<WideForm::FramePlaces>{&wide, box, rows, list}, WIDE_FRAME_SIZE, local);
    }
    return draw(FramePixels<WideForm::Places>{&wide, box, rows}, WIDE_FRAME_SIZE, local);
}

// The first and last pixel of each row of `from`, which lies inside the source.
template <class Pixels>
void prefetch_rows(const Pixels& source, u32 stride, SourceRect from)
{
    for (u32 r = 0; r < from.height; ++r) {
        const u64 row = (u64{from.y} + r) * stride + from.x;
        __builtin_prefetch(source.address(row));
        __builtin_prefetch(source.address(row + from.width - 1));
    }
}

// Runs `draw(destination, word, i, j)` for every planned pixel, with the word
// of the source pixel it shows. With CHECK_EACH, source pixels past the end of
// the picture are skipped (rows that lie wholly inside it skip the check);
// without it the caller has already made sure every pixel the plan reads exists.
template <bool CHECK_EACH, class Pixels, class Draw>
void run_scaled(Framebuffer& framebuffer, const ScaledBlit& blit, const ScaledPlan& plan, const Pixels& source,
                Draw draw)
{
    const u64 pixel_count = source.count();
    const std::size_t columns = static_cast<std::size_t>(plan.j_end - plan.j_begin);
    // Source columns grow with j, so the last one is the furthest a row reads.
    const u64 last_column = plan.source_column[columns - 1];
    run_scaled_rows(framebuffer, blit, plan, [&](u8* destination, u64 row_base, i64 i) {
        if (CHECK_EACH && !source_pixel_exists(row_base, last_column, pixel_count)) {
            // Part of this row lies past the end of the source: check pixel by pixel.
            for (std::size_t k = 0; k < columns; ++k, destination += 4) {
                const u64 u = plan.source_column[k];
                if (source_pixel_exists(row_base, u, pixel_count)) {
                    draw(destination, source.word(row_base + u), i, plan.j_begin + static_cast<i64>(k));
                }
            }
            return;
        }
        for (std::size_t k = 0; k < columns; ++k, destination += 4) {
            draw(destination, source.word(row_base + plan.source_column[k]), i, plan.j_begin + static_cast<i64>(k));
        }
    });
}

// Destination columns [first, first + count) of a plan's clipped span (counted
// from j_begin) that all show source column `column`.
struct ColumnSpan {
    u32 first;
    u32 count;
    u64 column;
};

std::size_t column_spans(const ScaledPlan& plan, std::array<ColumnSpan, SCREEN_WIDTH>& spans)
{
    const std::size_t columns = static_cast<std::size_t>(plan.j_end - plan.j_begin);
    std::size_t count = 0;
    for (std::size_t k = 0; k < columns; ++k) {
        if (count > 0 && spans[count - 1].column == plan.source_column[k]) {
            ++spans[count - 1].count;
            continue;
        }
        spans[count++] = {static_cast<u32>(k), 1, plan.source_column[k]};
    }
    return count;
}

// Runs `draw(at, count, word)` for every run of `count` neighbouring
// destination pixels from `at` on that show one source pixel, its word read
// once a row. False, and nothing drawn, when a pixel the plan reads lies past
// the end of the source: the caller then goes pixel by pixel.
template <class Pixels, class Draw>
bool run_scaled_spans(Framebuffer& framebuffer, const ScaledBlit& blit, const ScaledPlan& plan, const Pixels& source,
                      Draw draw)
{
    // Rows and columns only grow with i and j: when the last pixel read
    // exists, every other one does too.
    const u64 last_row_base = source_row_base(blit.stride, source_row(blit, plan.i_end - 1));
    const u64 last_column = plan.source_column[static_cast<std::size_t>(plan.j_end - 1 - plan.j_begin)];
    if (!source_pixel_exists(last_row_base, last_column, source.count())) {
        return false;
    }
    std::array<ColumnSpan, SCREEN_WIDTH> spans; // uninitialised, as the plan's columns
    const std::size_t span_count = column_spans(plan, spans);
    run_scaled_rows(framebuffer, blit, plan, [&](u8* destination, u64 row_base, i64) {
        for (std::size_t k = 0; k < span_count; ++k) {
            const ColumnSpan& span = spans[k];
            draw(destination + std::size_t{span.first} * 4, span.count, source.word(row_base + span.column));
        }
    });
    return true;
}

// A run of pixels showing `word` with `alpha`: 0 leaves them, 255 stores the
// word, anything else blends each over what it covers.
inline void put_span(u8* at, u32 count, u32 word, u32 alpha)
{
    if (alpha == 0) {
        return;
    }
    if (alpha == 255) {
        for (u32 c = 0; c < count; ++c)
            store_pixel(at + std::size_t{c} * 4, word);
        return;
    }
    for (u32 c = 0; c < count; ++c)
        store_pixel(at + std::size_t{c} * 4, blend_opaque(load_pixel(at + std::size_t{c} * 4), word, alpha));
}

// Whether all `count` pixels from `pixel` on are fully opaque.
bool all_opaque(const u8* pixel, u64 count)
{
    u32 alpha = 0xFF;
    for (u64 k = 0; k < count; ++k)
        alpha &= pixel[k * 4 + 3];
    return alpha == 0xFF;
}

// Destination columns [j_begin, j_end) of a doubled row, column j showing
// source pixel j / 2 counted from the one `first` points at (that of j_begin):
// whole words, two at a time.
void doubled_opaque_row(u8* destination, const u8* first, i64 j_begin, i64 j_end)
{
    const u8* pixel = first;
    i64 j = j_begin;
    if (j % 2 != 0) {
        std::memcpy(destination, pixel, 4);
        destination += 4;
        pixel += 4;
        ++j;
    }
    for (; j + 1 < j_end; j += 2, pixel += 4, destination += 8) {
        const u64 word = load_pixel(pixel);
        const u64 pair = word | (word << 32);
        std::memcpy(destination, &pair, 8);
    }
    if (j < j_end)
        std::memcpy(destination, pixel, 4);
}

template <class Pixels>
void blit_window_of(Framebuffer& framebuffer, const Pixels& source, u32 stride, SourceRect from, DestRect to,
                    DestRect window)
{
    const auto [sx, sy, sw, sh] = from;
    const auto [dx, dy, dw, dh] = to;
    // The blit's own span is only read by the per-pixel runs, which this one does not use.
    const ScaledBlit blit{{}, stride, sx, sy, sw, sh, dx, dy, dw, dh};
    ScaledPlan plan;
    if (!plan_scaled(blit, plan, window)) {
        return;
    }
    // The last pixel read is in the bottom row of the whole destination and the
    // right column of the clipped span; rows and columns only grow with i and j,
    // so when that pixel exists every other one does too.
    const u64 last_row_base = source_row_base(stride, source_row(blit, i64{dh} - 1));
    const u64 last_column = plan.source_column[static_cast<std::size_t>(plan.j_end - 1 - plan.j_begin)];
    if (!source_pixel_exists(last_row_base, last_column, source.count())) {
        return;
    }
    // Neighbouring destination columns that show one source pixel are one
    // run: its alpha is read once a row, and an opaque one is stored as it is.
    std::array<ColumnSpan, SCREEN_WIDTH> spans; // uninitialised, as the plan's columns
    const std::size_t span_count = column_spans(plan, spans);
    run_scaled_rows(framebuffer, blit, plan, [&](u8* destination, u64 row_base, i64) {
        for (std::size_t k = 0; k < span_count; ++k) {
            const ColumnSpan& span = spans[k];
            const u32 word = source.word(row_base + span.column);
            const u32 alpha = colour_alpha(word);
            if (alpha == 0)
                continue;
            u8* at = destination + std::size_t{span.first} * 4;
            if (alpha == 255) {
                for (u32 c = 0; c < span.count; ++c)
                    store_pixel(at + std::size_t{c} * 4, word);
                continue;
            }
            for (u32 c = 0; c < span.count; ++c)
                store_pixel(at + std::size_t{c} * 4, blend_opaque(load_pixel(at + std::size_t{c} * 4), word, alpha));
        }
    });
}

template <class Pixels>
void prefetch_source_rect_of(const Pixels& source, u32 stride, SourceRect from)
{
    const auto [sx, sy, sw, sh] = from;
    if (sw == 0 || sh == 0 || u64{sx} + sw > stride ||
        !source_pixel_exists(source_row_base(stride, u64{sy} + sh - 1), u64{sx} + sw - 1, source.count())) {
        return;
    }
    prefetch_rows(source, stride, from);
}

template <class Pixels>
std::optional<DestRect> opaque_window_of(const Pixels& source, u32 stride, SourceRect from, DestRect to)
{
    const auto [sx, sy, sw, sh] = from;
    if (sw == 0 || sh == 0 || to.width == 0 || to.height == 0 || u64{sx} + sw > stride) {
        return std::nullopt;
    }
    const u64 last_row_base = source_row_base(stride, u64{sy} + sh - 1);
    if (!source_pixel_exists(last_row_base, u64{sx} + sw - 1, source.count())) {
        return std::nullopt;
    }
    // A figure's rows lie far apart in a big sheet and are rarely in the cache:
    // asking for all of them first lets the fetches overlap instead of each
    // read waiting for the one before.
    prefetch_rows(source, stride, from);
    // Rows are read from both ends only as far as the widest span found so
    // far: a figure's rows rarely widen it, so most rows cost a few reads.
    u32 left = sw;
    u32 right = 0; // exclusive
    u32 top = 0;
    u32 bottom = 0; // exclusive; 0 while no row has shown a pixel
    for (u32 r = 0; r < sh; ++r) {
        const u64 row = (u64{sy} + r) * stride + sx;
        u32 first = 0;
        while (first < left && !source.shown(row + first))
            ++first;
        u32 end = sw;
        while (end > right && end > first && !source.shown(row + end - 1))
            --end;
        if (first == left && end == right) {
            // Nothing outside the span so far; the row counts only if it shows
            // a pixel inside it.
            bool shown = false;
            for (u32 c = left; c < right && !shown; ++c)
                shown = source.shown(row + c);
            if (!shown)
                continue;
        } else if (first == sw || end == first) {
            continue;
        }
        left = std::min(left, first);
        right = std::max(right, end);
        if (bottom == 0)
            top = r;
        bottom = r + 1;
    }
    if (bottom == 0) {
        return std::nullopt;
    }
    // The first destination pixel of `size` that shows source pixel `first` or a later one.
    auto first_shown = [](u32 first, u32 size, u32 drawn) {
        return static_cast<i64>((u64{first} * drawn + size - 1) / size);
    };
    const i64 x0 = first_shown(left, sw, to.width);
    const i64 x1 = first_shown(right, sw, to.width);
    const i64 y0 = first_shown(top, sh, to.height);
    const i64 y1 = first_shown(bottom, sh, to.height);
    if (x0 >= x1 || y0 >= y1) {
        return std::nullopt;
    }
    auto to_i32 = [](i64 value) {
        return static_cast<i32>(std::clamp<i64>(value, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
    };
    return DestRect{to_i32(i64{to.x} + x0), to_i32(i64{to.y} + y0), static_cast<u32>(x1 - x0),
                    static_cast<u32>(y1 - y0)};
}

} // namespace

void blit_scaled_window(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from,
                        DestRect to, DestRect window)
{
    blit_window_of(framebuffer, WordPixels{source}, stride, from, to, window);
}

void blit_scaled_window(Framebuffer& framebuffer, const IndexedSprite& picture, SourceRect from, DestRect to,
                        DestRect window)
{
    if (picture.is_wide()) {
        with_wide_frame(picture, from, 0, [&](const auto& pixels, u32 stride, SourceRect local) {
            blit_window_of(framebuffer, pixels, stride, local, to, window);
            return 0;
        });
        return;
    }
    blit_window_of(framebuffer, pixels_of(picture), picture.width, from, to, window);
}

void prefetch_source_rect(std::span<const u8> source, u32 stride, SourceRect from)
{
    prefetch_source_rect_of(WordPixels{source}, stride, from);
}

void prefetch_source_rect(const IndexedSprite& picture, SourceRect from)
{
    if (picture.is_wide()) {
        with_wide_frame(picture, from, 0, [&](const auto& pixels, u32 stride, SourceRect local) {
            prefetch_source_rect_of(pixels, stride, local);
            return 0;
        });
        return;
    }
    prefetch_source_rect_of(pixels_of(picture), picture.width, from);
}

std::optional<DestRect> opaque_window(std::span<const u8> source, u32 stride, SourceRect from, DestRect to)
{
    return opaque_window_of(WordPixels{source}, stride, from, to);
}

std::optional<DestRect> opaque_window(const IndexedSprite& picture, SourceRect from, DestRect to)
{
    if (picture.is_wide())
        return with_wide_frame(picture, from, std::optional<DestRect>{},
                               [&](const auto& pixels, u32 stride, SourceRect local) {
                                   return opaque_window_of(pixels, stride, local, to);
                               });
    return opaque_window_of(pixels_of(picture), picture.width, from, to);
}

void blit_scaled(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from, DestRect to)
{
    blit_scaled_window(framebuffer, source, stride, from, to, WHOLE_SCREEN);
}

void blit_scaled(Framebuffer& framebuffer, const IndexedSprite& picture, SourceRect from, DestRect to)
{
    blit_scaled_window(framebuffer, picture, from, to, WHOLE_SCREEN);
}

void blit_doubled(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from, i32 dx, i32 dy)
{
    const auto [sx, sy, sw, sh] = from;
    const u32 dw = static_cast<u32>(std::min<u64>(u64{sw} * 2, std::numeric_limits<u32>::max()));
    const u32 dh = static_cast<u32>(std::min<u64>(u64{sh} * 2, std::numeric_limits<u32>::max()));
    const ScaledBlit blit{source, stride, sx, sy, sw, sh, dx, dy, dw, dh};
    ScaledPlan plan;
    if (!plan_scaled(blit, plan, WHOLE_SCREEN, false)) {
        return;
    }
    // The same all-or-nothing test as blit_scaled, so both draw the same pictures.
    const u64 last_row_base = source_row_base(stride, source_row(blit, i64{dh} - 1));
    const u64 last_column = plan.source_column[static_cast<std::size_t>(plan.j_end - 1 - plan.j_begin)];
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr || !source_pixel_exists(last_row_base, last_column, source.size() / 4)) {
        return;
    }
    // Each source pixel covers two columns of two rows: its alpha is read once
    // and an opaque pixel is stored as whole words.
    auto put = [](u8* destination, const u8* pixel, bool pair, bool two_rows) {
        const u32 alpha = pixel[3];
        if (alpha == 0)
            return;
        if (alpha == 255) {
            u32 word;
            std::memcpy(&word, pixel, 4);
            const u64 words = (u64{word} << 32) | word;
            const std::size_t bytes = pair ? 8 : 4;
            std::memcpy(destination, &words, bytes);
            if (two_rows)
                std::memcpy(destination + ROW_BYTES, &words, bytes);
            return;
        }
        // The pixels under a doubled picture often share one colour (they are
        // a doubled pixel themselves): the blend is worked out again only when
        // the colour underneath changes.
        const u32 source_word = load_pixel(pixel);
        u32 under = load_pixel(destination);
        u32 blended = blend_opaque(under, source_word, alpha);
        auto put_blended = [&](u8* at) {
            const u32 here = load_pixel(at);
            if (here != under) {
                under = here;
                blended = blend_opaque(under, source_word, alpha);
            }
            store_pixel(at, blended);
        };
        store_pixel(destination, blended);
        if (pair)
            put_blended(destination + 4);
        if (two_rows) {
            put_blended(destination + ROW_BYTES);
            if (pair)
                put_blended(destination + ROW_BYTES + 4);
        }
    };
    for (i64 i = plan.i_begin; i < plan.i_end;) {
        const bool two_rows = i % 2 == 0 && i + 1 < plan.i_end;
        // With dh = 2·sh, row i·sh / dh is i / 2, without dividing.
        const u64 row_index = u64{dh} == 2 * u64{sh} ? sy + static_cast<u64>(i) / 2 : source_row(blit, i);
        const u8* row = source.data() + source_row_base(stride, row_index) * 4;
        u8* destination = pixel_at(surface, i64{dx} + plan.j_begin, i64{dy} + i);
        const u8* first_pixel = row + (u64{sx} + static_cast<u64>(plan.j_begin) / 2) * 4;
        const u64 pixels = static_cast<u64>(plan.j_end - 1) / 2 - static_cast<u64>(plan.j_begin) / 2 + 1;
        if (all_opaque(first_pixel, pixels)) {
            // A wholly opaque span (most tiles) is copied without a test per pixel,
            // and its second row is the first one again.
            doubled_opaque_row(destination, first_pixel, plan.j_begin, plan.j_end);
            if (two_rows)
                std::memcpy(destination + ROW_BYTES, destination, static_cast<std::size_t>(plan.j_end - plan.j_begin) * 4);
            i += two_rows ? 2 : 1;
            continue;
        }
        i64 j = plan.j_begin;
        // A clipped left edge can start on the right half of a source pixel.
        if (j % 2 != 0) {
            put(destination, row + (u64{sx} + static_cast<u64>(j) / 2) * 4, false, two_rows);
            ++j;
            destination += 4;
        }
        const u8* pixel = row + (u64{sx} + static_cast<u64>(j) / 2) * 4;
        for (; j + 1 < plan.j_end; j += 2, pixel += 4, destination += 8)
            put(destination, pixel, true, two_rows);
        if (j < plan.j_end)
            put(destination, pixel, false, two_rows);
        i += two_rows ? 2 : 1;
    }
}

namespace {

template <class Pixels>
void blit_scaled_alpha_of(Framebuffer& framebuffer, const Pixels& source, u32 stride, SourceRect from, DestRect to,
                          u8 opacity)
{
    const auto [sx, sy, sw, sh] = from;
    const auto [dx, dy, dw, dh] = to;
    // The blit's own span is only read by the blits of four bytes a pixel that
    // walk it themselves; these read the source through `source`.
    const ScaledBlit blit{{}, stride, sx, sy, sw, sh, dx, dy, dw, dh};
    ScaledPlan plan;
    if (opacity == 0 || !plan_scaled(blit, plan)) {
        return;
    }
    // ⌊a·255/255⌋ is a: at 255 the plain source-alpha rule. Blending with
    // 255 gives the source bytes, and only a source alpha of 255 reaches it,
    // so the word is stored as it is.
    const u32 scale = opacity;
    const auto put = [scale](u8* at, u32 count, u32 word) {
        put_span(at, count, word, colour_alpha(word) * scale / 255);
    };
    // A source pixel scaled up covers neighbouring destination pixels: where
    // every pixel read exists, each is looked at once a row for all of them.
    if (!run_scaled_spans(framebuffer, blit, plan, source, put))
        run_scaled<true>(framebuffer, blit, plan, source, [&](u8* at, u32 word, i64, i64) { put(at, 1, word); });
}

template <class Pixels>
void blit_tinted_of(Framebuffer& framebuffer, const Pixels& source, u32 stride, SourceRect from, DestRect to,
                    Colour colour)
{
    const auto [sx, sy, sw, sh] = from;
    const auto [dx, dy, dw, dh] = to;
    const u32 tint_alpha = colour_alpha(colour);
    const ScaledBlit blit{{}, stride, sx, sy, sw, sh, dx, dy, dw, dh};
    ScaledPlan plan;
    if (tint_alpha == 0 || !plan_scaled(blit, plan)) {
        return;
    }
    // An opaque tint is stored as an opaque word; a fainter one blends.
    const u32 tint = tint_alpha == 255 ? (colour & COLOUR_MASK) | ALPHA_MASK : colour;
    const auto put = [tint, tint_alpha](u8* at, u32 count, u32 word) {
        put_span(at, count, tint, colour_alpha(word) != 0 ? tint_alpha : 0);
    };
    if (!run_scaled_spans(framebuffer, blit, plan, source, put))
        run_scaled<true>(framebuffer, blit, plan, source, [&](u8* at, u32 word, i64, i64) { put(at, 1, word); });
}

} // namespace

void blit_scaled_alpha(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from,
                       DestRect to, u8 opacity)
{
    blit_scaled_alpha_of(framebuffer, WordPixels{source}, stride, from, to, opacity);
}

void blit_scaled_alpha(Framebuffer& framebuffer, const IndexedSprite& picture, SourceRect from, DestRect to,
                       u8 opacity)
{
    if (picture.is_wide()) {
        with_wide_frame(picture, from, 0, [&](const auto& pixels, u32 stride, SourceRect local) {
            blit_scaled_alpha_of(framebuffer, pixels, stride, local, to, opacity);
            return 0;
        });
        return;
    }
    blit_scaled_alpha_of(framebuffer, pixels_of(picture), picture.width, from, to, opacity);
}

void blit_scaled_masked(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from,
                        DestRect to, u8 opacity, std::span<const u8> mask, DestRect window)
{
    const auto [sx, sy, sw, sh] = from;
    const auto [dx, dy, dw, dh] = to;
    // A short mask would be read past its end; such a call draws nothing.
    if (u64{dw} * dh > mask.size()) {
        return;
    }
    const ScaledBlit blit{source, stride, sx, sy, sw, sh, dx, dy, dw, dh};
    ScaledPlan plan;
    if (opacity == 0 || !plan_scaled(blit, plan, window)) {
        return;
    }
    const u32 scale = opacity;
    const u8* weights = mask.data();
    const u64 mask_stride = dw;
    const u64 last_row_base = source_row_base(stride, source_row(blit, plan.i_end - 1));
    const u64 last_column = plan.source_column[static_cast<std::size_t>(plan.j_end - 1 - plan.j_begin)];
    if (source_pixel_exists(last_row_base, last_column, source.size() / 4)) {
        // Every pixel read exists: each source pixel's share of the opacity is
        // worked out once for the columns that show it, and a blend is done
        // again only when the weight or the colour underneath changes (the
        // picture under a scaled one is often doubled pixels, the mask flat).
        std::array<ColumnSpan, SCREEN_WIDTH> spans; // uninitialised, as the plan's columns
        const std::size_t span_count = column_spans(plan, spans);
        run_scaled_rows(framebuffer, blit, plan, [&](u8* destination, u64 row_base, i64 i) {
            const u8* source_row_start = source.data() + row_base * 4;
            const u8* weight_row = weights + static_cast<u64>(i) * mask_stride + static_cast<u64>(plan.j_begin);
            for (std::size_t k = 0; k < span_count; ++k) {
                const ColumnSpan& span = spans[k];
                const u8* pixel = source_row_start + span.column * 4;
                const u32 share = pixel[3] * scale / 255;
                if (share == 0)
                    continue;
                const u32 word = load_pixel(pixel);
                u32 last_alpha = 0;
                u32 last_under = 0;
                u32 last_blended = 0;
                for (u32 c = span.first; c < span.first + span.count; ++c) {
                    const u32 weighted = share * weight_row[c];
                    if (weighted < 255)
                        continue;
                    u8* at = destination + std::size_t{c} * 4;
                    const u32 alpha = weighted / 255;
                    const u32 under = load_pixel(at);
                    if (alpha != last_alpha || under != last_under) {
                        last_alpha = alpha;
                        last_under = under;
                        last_blended = blend_opaque(under, word, alpha);
                    }
                    store_pixel(at, last_blended);
                }
            }
        });
        return;
    }
    run_scaled<true>(framebuffer, blit, plan, WordPixels{source},
                     [scale, weights, mask_stride](u8* destination, u32 word, i64 i, i64 j) {
                         const u32 weighted = colour_alpha(word) * scale / 255 *
                                              weights[static_cast<u64>(i) * mask_stride + static_cast<u64>(j)];
                         if (weighted < 255) {
                             return;
                         }
                         store_pixel(destination, blend_opaque(load_pixel(destination), word, weighted / 255));
                     });
}

void blit_tinted(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from, DestRect to,
                 Colour colour)
{
    blit_tinted_of(framebuffer, WordPixels{source}, stride, from, to, colour);
}

void blit_tinted(Framebuffer& framebuffer, const IndexedSprite& picture, SourceRect from, DestRect to, Colour colour)
{
    if (picture.is_wide()) {
        with_wide_frame(picture, from, 0, [&](const auto& pixels, u32 stride, SourceRect local) {
            blit_tinted_of(framebuffer, pixels, stride, local, to, colour);
            return 0;
        });
        return;
    }
    blit_tinted_of(framebuffer, pixels_of(picture), picture.width, from, to, colour);
}

void upscale_world_view(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect window,
                        i32 shift_x, i32 shift_y)
{
    const auto [sx, sy, width, height] = window;
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr || width == 0 || height == 0) {
        return;
    }
    // The whole window must lie inside the source; its last pixel is the furthest one.
    const u64 pixel_count = source.size() / 4;
    if (!source_pixel_exists(source_row_base(stride, u64{sy} + height - 1),
                             u64{sx} + width - 1, pixel_count)) {
        return;
    }
    // Destination pixel (x, y) shows source pixel ((x + shift_x) / 2, (y + shift_y) / 2).
    const i64 x_begin = std::max<i64>(0, -i64{shift_x});
    const i64 x_end = std::min<i64>(SCREEN_WIDTH, 2 * i64{width} - shift_x);
    const i64 y_begin = std::max<i64>(0, -i64{shift_y});
    const i64 y_end = std::min<i64>(SCREEN_HEIGHT, 2 * i64{height} - shift_y);
    if (x_begin >= x_end || y_begin >= y_end) {
        return;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(x_end - x_begin) * 4;
    i64 previous_source_row = -1;
    for (i64 y = y_begin; y < y_end; ++y) {
        const i64 i = (y + shift_y) / 2;
        u8* destination = pixel_at(surface, x_begin, y);
        if (i == previous_source_row) {
            // The second row of each doubled pair repeats the first.
            std::memcpy(destination, destination - ROW_BYTES, row_bytes);
            continue;
        }
        previous_source_row = i;
        const u8* source_row =
            source.data() + (source_row_base(stride, u64{sy} + static_cast<u64>(i)) + sx) * 4;
        // Each source pixel covers two destination pixels: written as one 8-byte
        // store, with a lone pixel at either end when the shift or the clip
        // splits a pair. x + shift_x is never negative here.
        i64 x = x_begin;
        if (((x + shift_x) & 1) != 0) {
            std::memcpy(destination, source_row + static_cast<std::size_t>((x + shift_x) / 2) * 4, 4);
            destination += 4;
            ++x;
        }
        const u8* from = source_row + static_cast<std::size_t>((x + shift_x) / 2) * 4;
        for (; x + 1 < x_end; x += 2, destination += 8, from += 4) {
            const u64 pixel = load_pixel(from);
            const u64 pair = pixel | (pixel << 32);
            std::memcpy(destination, &pair, 8);
        }
        if (x < x_end) {
            std::memcpy(destination, from, 4);
        }
    }
}

} // namespace morva
