// A picture of few colours kept as one byte a pixel and a palette of words.
#pragma once

#include "client/render/sprite.h"
#include "model/ints.h"

#include <array>
#include <vector>

namespace morva {

inline constexpr std::size_t PALETTE_SIZE = 256;

// A quarter of a Sprite's bytes for art painted from a few ramps of shades,
// such as a paper-doll figure. Index 0 is the transparent word 0, and the
// opaque window of a picture counts every other index as shown.
struct IndexedSprite {
    u32 width = 0;
    u32 height = 0;
    // width * height bytes, row-major, top row first: a place in `palette`.
    std::vector<u8> indices;
    // Pixel words 0xAARRGGBB, as the back buffer stores them.
    std::array<u32, PALETTE_SIZE> palette{};
    // How many of the source's colours did not fit and are drawn as the
    // nearest one kept instead; 0 when the picture is exact.
    u32 nearest_colours = 0;
};

// The sprite with one byte a pixel: every pixel of alpha 0 becomes index 0,
// every other word the place it was first given. A sprite of more than 255
// other words keeps the first 255 it meets and draws each later one as the
// kept word nearest to it.
IndexedSprite index_sprite(const Sprite& sprite);

} // namespace morva
