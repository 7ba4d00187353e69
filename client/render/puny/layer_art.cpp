// Cutting a decoded layer image to the sheet, indexing its colours and keeping each frame's opaque box.
#include "client/render/puny/layer_art.h"

#include "client/render/sprite.h"

#include <algorithm>
#include <cstring>

namespace morva {

PunyLayerIntake make_puny_layer_art(DecodedImage&& image)
{
    PunyLayerIntake intake;
    const u64 rows_held = image.width == 0 ? 0 : image.rgba.size() / 4 / image.width;
    const u32 width = std::min(image.width, PUNY_SHEET_WIDTH);
    const u32 height = static_cast<u32>(std::min<u64>({image.height, rows_held, PUNY_SHEET_HEIGHT}));
    intake.cut = image.width > PUNY_SHEET_WIDTH || image.height > PUNY_SHEET_HEIGHT;
    if (width == 0 || height == 0)
        return intake;

    // The rows move up in place into the cut width, each to a place at or
    // before its own, so the decoded buffer is the only one of its size.
    const std::size_t source_stride = std::size_t{image.width} * 4;
    const std::size_t stride = std::size_t{width} * 4;
    if (stride != source_stride)
        for (u32 y = 1; y < height; ++y)
            std::memmove(image.rgba.data() + y * stride, image.rgba.data() + y * source_stride, stride);
    image.rgba.resize(stride * height);

    // index_sprite reads each pixel as a little-endian word and knows only its
    // alpha byte at the top, so the R, G, B, A words index as they are.
    Sprite words{width, height, std::move(image.rgba)};
    IndexedSprite picture = index_sprite(words);

    PunyLayerArt& art = intake.art;
    art.width = width;
    art.height = height;
    art.frame_columns = (width + PUNY_FRAME_SIZE - 1) / PUNY_FRAME_SIZE;
    art.frame_rows = (height + PUNY_FRAME_SIZE - 1) / PUNY_FRAME_SIZE;
    if (picture.is_wide()) {
        // Shaded art of more colours than a byte names keeps them all, in the
        // same boxes.
        WidePicture& wide = picture.wide;
        art.frames = std::move(wide.frames);
        art.wide_indices = std::move(wide.indices);
        art.words = std::move(wide.words);
        art.palette = std::move(wide.palette);
        return intake;
    }
    std::size_t kept = 0;
    art.frames = opaque_frame_boxes(words.pixels.data(), width, height, kept);
    words.pixels = std::vector<u8>();
    art.indices.resize(kept);
    for_each_box_row(art.frames, art.frame_columns, [&](u32 x, u32 y, std::size_t offset, u32 count) {
        std::memcpy(art.indices.data() + offset, picture.indices.data() + std::size_t{y} * width + x, count);
    });
    // The places given are 1 upwards without a gap, and every one holds an
    // opaque, so non-zero, word.
    std::size_t used = 1;
    while (used < PALETTE_SIZE && picture.palette[used] != 0)
        ++used;
    art.palette.assign(picture.palette.begin(), picture.palette.begin() + static_cast<std::ptrdiff_t>(used));
    return intake;
}

bool is_whole_puny_layer_art(const PunyLayerArt& art)
{
    if (art.width > PUNY_SHEET_WIDTH || art.height > PUNY_SHEET_HEIGHT)
        return false;
    // One form only, and a palette that fits its values.
    const int forms = (art.indices.empty() ? 0 : 1) + (art.wide_indices.empty() ? 0 : 1) + (art.words.empty() ? 0 : 1);
    if (forms > 1 || (art.words.empty() ? art.palette.size() > (art.wide_indices.empty() ? PALETTE_SIZE : WIDE_PALETTE_SIZE)
                                         : !art.palette.empty()))
        return false;
    const std::size_t values = art.is_wide() ? art.wide_indices.size() + art.words.size() : art.indices.size();
    // Every place two bytes name is in the palette (a byte's place is looked
    // up in a table of PALETTE_SIZE).
    for (const u16 place : art.wide_indices)
        if (place >= art.palette.size())
            return false;
    if (art.frame_columns != (art.width + PUNY_FRAME_SIZE - 1) / PUNY_FRAME_SIZE ||
        art.frame_rows != (art.height + PUNY_FRAME_SIZE - 1) / PUNY_FRAME_SIZE ||
        art.frames.size() != std::size_t{art.frame_columns} * art.frame_rows)
        return false;
    for (u32 row = 0; row < art.frame_rows; ++row) {
        for (u32 column = 0; column < art.frame_columns; ++column) {
            const PunyFrameBox& box = art.frame(row, column);
            const u32 frame_width = std::min(PUNY_FRAME_SIZE, art.width - column * PUNY_FRAME_SIZE);
            const u32 frame_height = std::min(PUNY_FRAME_SIZE, art.height - row * PUNY_FRAME_SIZE);
            if (u32{box.left} + box.width > frame_width || u32{box.top} + box.height > frame_height ||
                u64{box.offset} + u64{box.width} * box.height > values)
                return false;
        }
    }
    return true;
}

std::size_t puny_layer_art_bytes(const PunyLayerArt& art)
{
    return static_cast<std::size_t>(held_block_bytes(u64{art.frames.capacity()} * sizeof(PunyFrameBox)) +
                                    held_block_bytes(art.indices.capacity()) +
                                    held_block_bytes(u64{art.wide_indices.capacity()} * sizeof(u16)) +
                                    held_block_bytes(u64{art.words.capacity()} * sizeof(PunyPixel)) +
                                    held_block_bytes(u64{art.palette.capacity()} * sizeof(PunyPixel)));
}

} // namespace morva
