// Layer art as a library keeps it: cut to the sheet, each frame only where it is opaque, every colour exact.
#pragma once

#include "client/assets/image_loader.h"
#include "client/render/indexed_sprite.h"
#include "client/render/puny/geometry.h"
#include "client/render/puny/ramp.h"
#include "model/ints.h"
#include "model/wire.h"

#include <cstddef>
#include <vector>

namespace morva {

// The part of one frame that holds opaque pixels, and where its values start
// in the art's indices, wide indices or words.
using PunyFrameBox = FrameBox;
static_assert(PUNY_FRAME_SIZE == WIDE_FRAME_SIZE, "layer art and wide pictures share their frames");

// The pixels a build reads of one layer image. A build draws and measures
// only the image's top-left 928 x 256 pixels, and of each frame only its
// opaque pixels, so nothing else is kept. A layer painted in the shades of a
// ramp has a few dozen colours, so a byte a pixel names its colour; shaded
// art of more colours keeps two bytes a pixel (up to 65,535 colours) or its
// words, so every colour is drawn as painted.
struct PunyLayerArt {
    u32 width = 0; // the image's, cut to the sheet: at most 928 x 256
    u32 height = 0;
    // Frames across and down, 32 x 32 pixels each; the last ones are partial
    // when a side is not a multiple of 32.
    u32 frame_columns = 0;
    u32 frame_rows = 0;
    std::vector<PunyFrameBox> frames; // frame_rows x frame_columns, row-major
    // Each box's rows in turn, top row first, in one of three forms: a byte
    // a pixel naming a place in `palette` while it has at most PALETTE_SIZE
    // places, else two bytes (`wide_indices`), else the words themselves
    // (`words`, with no palette). The other two are empty.
    std::vector<u8> indices;
    std::vector<u16> wide_indices;
    std::vector<PunyPixel> words;
    // Index 0 is the transparent word 0, every other an opaque pixel word of
    // the image; at most WIDE_PALETTE_SIZE entries.
    std::vector<PunyPixel> palette;

    // Whether the art keeps two bytes a pixel or its words.
    bool is_wide() const { return !wide_indices.empty() || !words.empty(); }

    const PunyFrameBox& frame(u32 row, u32 column) const { return frames[std::size_t{row} * frame_columns + column]; }
};

// A layer image turned into layer art, and what of it could not be kept as it was.
struct PunyLayerIntake {
    PunyLayerArt art;
    // The image was larger than the sheet, and only the sheet's part is kept.
    bool cut = false;
};

// Takes the decoded R, G, B, A image (short pixel data counts as fewer rows):
// every pixel of alpha 0 becomes index 0, every other keeps its whole word,
// alpha included.
PunyLayerIntake make_puny_layer_art(DecodedImage&& image);

// Whether every frame box lies in its frame and every box's indices are held,
// as the drawing and the measuring of the art take for granted. Always so for
// art make_puny_layer_art made.
bool is_whole_puny_layer_art(const PunyLayerArt& art);

// The bytes the art holds, each block with the allocator's overhead
// (held_block_bytes), as every held figure of the client is counted.
std::size_t puny_layer_art_bytes(const PunyLayerArt& art);

// The most layer art of at most 255 colours holds by that rule, whatever
// image it came from: every frame of the sheet whole and a full palette.
// 244,576 bytes on a 64-bit machine, where the same pixels decoded took 950,272.
inline constexpr std::size_t PUNY_NARROW_LAYER_ART_BYTES_AT_MOST =
    static_cast<std::size_t>(held_block_bytes(PUNY_SHEET_PIXELS) +
                             held_block_bytes(PUNY_FRAME_COUNT * sizeof(PunyFrameBox)) +
                             held_block_bytes(PALETTE_SIZE * sizeof(PunyPixel)));

// The most any layer art holds, of however many colours: every frame whole at
// four bytes a pixel (two bytes a pixel and a palette of 65,536 words take
// less). 956,240 bytes on a 64-bit machine.
inline constexpr std::size_t PUNY_LAYER_ART_BYTES_AT_MOST =
    static_cast<std::size_t>(held_block_bytes(PUNY_SHEET_PIXELS * sizeof(PunyPixel)) +
                             held_block_bytes(PUNY_FRAME_COUNT * sizeof(PunyFrameBox)));
static_assert(PUNY_LAYER_ART_BYTES_AT_MOST >= held_block_bytes(PUNY_SHEET_PIXELS * sizeof(u16)) +
                                                  held_block_bytes(PUNY_FRAME_COUNT * sizeof(PunyFrameBox)) +
                                                  held_block_bytes(WIDE_PALETTE_SIZE * sizeof(PunyPixel)));

} // namespace morva
