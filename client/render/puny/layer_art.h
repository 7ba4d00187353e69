// Layer art as a library keeps it: cut to the sheet, one byte a pixel, each frame only where it is opaque.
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

// The part of one frame that holds opaque pixels, and where its indices
// start. A frame without an opaque pixel has a box of no width and no height.
struct PunyFrameBox {
    u32 offset = 0; // the box's first index in PunyLayerArt::indices
    u8 left = 0;    // within the frame, 0 to 32
    u8 top = 0;
    u8 width = 0;
    u8 height = 0;
};

// The pixels a build reads of one layer image. A build draws and measures
// only the image's top-left 928 x 256 pixels, and of each frame only its
// opaque pixels, so nothing else is kept. A layer is painted in the shades of
// a ramp, a few dozen colours at most, so a byte a pixel names its colour.
struct PunyLayerArt {
    u32 width = 0; // the image's, cut to the sheet: at most 928 x 256
    u32 height = 0;
    // Frames across and down, 32 x 32 pixels each; the last ones are partial
    // when a side is not a multiple of 32.
    u32 frame_columns = 0;
    u32 frame_rows = 0;
    std::vector<PunyFrameBox> frames; // frame_rows x frame_columns, row-major
    std::vector<u8> indices;          // each box's rows in turn, top row first
    // Index 0 is the transparent word 0, every other an opaque pixel word of
    // the image; at most PALETTE_SIZE entries.
    std::vector<PunyPixel> palette;

    const PunyFrameBox& frame(u32 row, u32 column) const { return frames[std::size_t{row} * frame_columns + column]; }
};

// A layer image turned into layer art, and what of it could not be kept as it was.
struct PunyLayerIntake {
    PunyLayerArt art;
    // The image was larger than the sheet, and only the sheet's part is kept.
    bool cut = false;
    // Colours past the palette, each drawn as the nearest colour kept (the
    // rule index_sprite follows); 0 for art painted from ramps.
    u32 nearest_colours = 0;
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

// The most any layer art holds by that rule, whatever image it came from:
// every frame of the sheet whole and a full palette. 240,496 bytes on a
// 64-bit machine, where the same pixels decoded took 950,272.
inline constexpr std::size_t PUNY_LAYER_ART_BYTES_AT_MOST =
    static_cast<std::size_t>(held_block_bytes(PUNY_SHEET_PIXELS) +
                             held_block_bytes(PUNY_FRAME_COUNT * sizeof(PunyFrameBox)) +
                             held_block_bytes(PALETTE_SIZE * sizeof(PunyPixel)));

} // namespace morva
