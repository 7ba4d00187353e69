// Synthetic tileset images for the tile-engine tests: every pixel tells which tile and which spot it came from.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/pixel.h"
#include "client/render/sprite.h"
#include "tests/support/picture_hash.h"
#include "tests/support/pixel_count.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace morva::test {

// The pixel of tile (col, row) at (u, v) inside it: red 0x20 + col, green 0x40 + row,
// blue v·16 + u, opaque. Unique per pixel, so a drawn frame decodes to its source.
inline std::uint32_t tileset_pixel(std::uint32_t col, std::uint32_t row, std::uint32_t u, std::uint32_t v)
{
    return 0xFF000000u | ((0x20u + col) << 16) | ((0x40u + row) << 8) | (v * 16 + u);
}

// A tileset image of cols × rows tiles of tileset_pixel.
inline Sprite make_tileset(std::uint32_t cols, std::uint32_t rows)
{
    Sprite image;
    image.width = cols * 16;
    image.height = rows * 16;
    image.pixels.resize(std::size_t{image.width} * image.height * 4);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            store_pixel(image.pixels.data() + (std::size_t{y} * image.width + x) * 4,
                        tileset_pixel(x / 16, y / 16, x % 16, y % 16));
        }
    }
    return image;
}

// Sets every pixel of tile (col, row) of the image to one word.
inline void paint_tile(Sprite& image, std::uint32_t col, std::uint32_t row, std::uint32_t word)
{
    for (std::uint32_t v = 0; v < 16; ++v) {
        for (std::uint32_t u = 0; u < 16; ++u) {
            store_pixel(image.pixels.data() + (std::size_t{row * 16 + v} * image.width + col * 16 + u) * 4, word);
        }
    }
}

// A w×h sprite with every pixel `word`.
inline Sprite plain_sprite(std::uint32_t word, std::uint32_t w = 64, std::uint32_t h = 64)
{
    Sprite sprite;
    sprite.width = w;
    sprite.height = h;
    sprite.pixels.resize(std::size_t{w} * h * 4);
    for (std::size_t k = 0; k < std::size_t{w} * h; ++k) {
        store_pixel(sprite.pixels.data() + k * 4, word);
    }
    return sprite;
}

// Eight flicker frames, each a plain w×h sprite of `word`.
inline std::vector<Sprite> plain_frames(std::uint32_t w, std::uint32_t h, std::uint32_t word = 0xFFFFFFFFu)
{
    return std::vector<Sprite>(8, plain_sprite(word, w, h));
}

// The leftmost `width` pixel columns of an image: the same rows, cut short, so a
// tile near the right edge is only partly inside it.
inline Sprite cut_to_width(const Sprite& image, std::uint32_t width)
{
    Sprite cut;
    cut.width = width;
    cut.height = image.height;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const auto* row = image.pixels.data() + std::size_t{y} * image.width * 4;
        cut.pixels.insert(cut.pixels.end(), row, row + std::size_t{width} * 4);
    }
    return cut;
}

// How many pixels of the w×h area at (x0, y0) hold exactly `word`.
inline std::size_t count_word(const Framebuffer& framebuffer, std::uint32_t word, int x0, int y0, int w, int h)
{
    return count_pixels(framebuffer, word, {x0, y0, w, h});
}

// The hand-doubled drawings keep the destination's alpha byte: over a fresh
// (all-zero) screen a copied pixel shows only its colour bytes.
constexpr std::uint32_t over_fresh(std::uint32_t word)
{
    return word & 0x00FFFFFFu;
}

} // namespace morva::test
