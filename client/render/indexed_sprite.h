// A picture kept in the fewest bytes that still hold every colour exact: one byte a pixel and a palette of words, or, for more colours, each frame's opaque box of wider values.
#pragma once

#include "client/render/sprite.h"
#include "model/ints.h"

#include <array>
#include <cstddef>
#include <vector>

namespace morva {

inline constexpr std::size_t PALETTE_SIZE = 256;
// A picture of more colours than PALETTE_SIZE holds is kept in frames of this
// size, the cells every caller draws of it (the paper-doll sheets' frames).
inline constexpr u32 WIDE_FRAME_SIZE = 32;
// The most places a wide palette has: index 0 the transparent word and 65,535 colours.
inline constexpr std::size_t WIDE_PALETTE_SIZE = 65536;

// The part of one frame that holds opaque pixels, and where its values start.
// A frame without an opaque pixel has a box of no width and no height.
struct FrameBox {
    u32 offset = 0; // the box's first value in the picture's values
    u8 left = 0;    // within the frame
    u8 top = 0;
    u8 width = 0;
    u8 height = 0;
};

// How a picture past the byte palette names its colours.
enum class WidePlaces : u8 {
    // Two bytes a pixel naming a place in the picture's palette.
    Shared,
    // A byte a pixel naming a place in its frame's own list of the palette's
    // places, while no frame has more than 255 colours (a figure's frame has
    // a few hundred pixels): about half the bytes, for the sheets a cache
    // keeps many of. A picture with a frame of more is kept as Shared.
    ByFrame,
};

// A picture of more colours than a byte a pixel names, kept exact: of each
// WIDE_FRAME_SIZE frame only its opaque box, in one of three forms. While it
// has at most 65,535 colours each pixel names a place in `palette`, by two
// bytes (`indices`) or by a byte naming a place in its frame's list
// (`frame_indices`); past that, the words themselves (`words`, no palette).
struct WidePicture {
    u32 frame_columns = 0;
    u32 frame_rows = 0;
    std::vector<FrameBox> frames;  // frame_rows x frame_columns, row-major
    std::vector<u16> indices;      // each box's rows in turn
    std::vector<u8> frame_indices; // each box's rows in turn: a place in its frame's list
    std::vector<u16> frame_places; // every frame's list in turn, each starting with the clear place 0
    std::vector<u32> frame_starts; // where each frame's list starts in frame_places
    std::vector<u32> palette;      // index 0 the transparent word 0; as many places as colours used
    std::vector<u32> words;        // each box's rows in turn, when `palette` is empty

    const FrameBox& frame(u32 row, u32 column) const { return frames[std::size_t{row} * frame_columns + column]; }
    bool by_frame() const { return !frame_indices.empty(); }
};

// A picture kept exact in a quarter of a Sprite's bytes while it has at most
// 255 colours (art painted from a few ramps of shades, such as a paper-doll
// figure), and in its frames' opaque boxes of wider values when it has more.
// Index 0 is the transparent word 0, and the opaque window of a picture
// counts every other index as shown.
struct IndexedSprite {
    u32 width = 0;
    u32 height = 0;
    // width * height bytes, row-major, top row first: a place in `palette`.
    // Empty when the picture is kept wide.
    std::vector<u8> indices;
    // Pixel words 0xAARRGGBB, as the back buffer stores them.
    std::array<u32, PALETTE_SIZE> palette{};
    // The picture when it has more colours than `palette` holds.
    WidePicture wide;

    bool is_wide() const { return !wide.frames.empty(); }
};

// The sprite kept exact: every pixel of alpha 0 becomes index 0, every other
// word the place it was first given. A sprite of more than 255 other words is
// kept wide instead, every word as it is, its places kept as `places` says.
IndexedSprite index_sprite(const Sprite& sprite, WidePlaces places = WidePlaces::Shared);

// The rows the picture holds whole: a drawing reads no other.
u64 indexed_rows(const IndexedSprite& picture);

// Whether every box of a wide picture lies in its frame and its values are
// held, as drawing it takes for granted (always so for index_sprite's).
bool is_whole_wide_picture(const WidePicture& wide, u32 width, u32 height);

// The bytes the picture's blocks hold, each with the allocator's overhead
// (held_block_bytes), besides the struct itself.
std::size_t indexed_sprite_block_bytes(const IndexedSprite& picture);

// The opaque box of each WIDE_FRAME_SIZE frame of a width x height picture of
// words (B, G, R, A or R, G, B, A: only the alpha byte, the top one, is read),
// row-major, with offsets counting each box's pixels in turn.
std::vector<FrameBox> opaque_frame_boxes(const u8* pixels, u32 width, u32 height, std::size_t& pixels_boxed);

// Calls `copy(x, y, offset, width)` for each row of every frame's box, in
// turn: the picture's column and row of the row's first pixel, where its
// values start and how many there are.
template <class Copy>
void for_each_box_row(const std::vector<FrameBox>& frames, u32 frame_columns, Copy copy)
{
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        const FrameBox& box = frames[frame];
        const u32 x = static_cast<u32>(frame % frame_columns) * WIDE_FRAME_SIZE + box.left;
        const u32 top = static_cast<u32>(frame / frame_columns) * WIDE_FRAME_SIZE + box.top;
        for (u32 dy = 0; dy < box.height; ++dy)
            copy(x, top + dy, box.offset + std::size_t{dy} * box.width, u32{box.width});
    }
}

// The picture of words kept wide (the colours are not counted against the
// byte palette first): frames' opaque boxes of two-byte places or words.
WidePicture wide_picture(const u8* pixels, u32 width, u32 height, WidePlaces places = WidePlaces::Shared);

} // namespace morva
