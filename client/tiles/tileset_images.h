// Tileset images: loading one, reading its pixels safely and drawing one of its 16×16 tiles at twice the size.
#pragma once

#include "client/data/tileset_records.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace morva {

// Tiles are 16×16 pixels in every tileset image and 32×32 on the screen.
inline constexpr std::uint32_t TILE_SIZE = 16;
inline constexpr std::uint32_t SCREEN_TILE_SIZE = 32;

// A borrowed image (B, G, R, A per pixel, rows with no gap between them) read with
// rows `width` pixels long; only whole rows count. The pixels belong to the caller
// and must outlive the view.
struct ImageView {
    std::span<const std::uint8_t> pixels;
    std::uint32_t width = 0;

    std::uint32_t height() const;
};

ImageView view_of(const Sprite& sprite);

// The pixel word (0xAARRGGBB) at (x, y), or 0 (transparent) for any point outside
// the image: left of it, past the right edge of a row, below the last whole row.
// A point past the right edge never reads the next row's pixels.
std::uint32_t read_image_pixel(ImageView image, std::uint64_t x, std::uint64_t y);

// Reads the image asset at `path` into the back buffer's byte order. A missing or
// broken image gives nothing and one log line.
std::optional<Sprite> load_tileset_image(std::string_view path);

// Draws tile (col, row) of the image, scaled to 32×32, with its top-left corner at
// (x, y), through blit_scaled. The source square is first clipped to the image, so
// a tile that lies partly or wholly outside it draws only the part inside.
void draw_tileset_tile(Framebuffer& framebuffer, ImageView image, TilePos tile, std::int32_t x, std::int32_t y);

// As draw_tileset_tile through blit_scaled_alpha with the given opacity.
void draw_tileset_tile_alpha(Framebuffer& framebuffer, ImageView image, TilePos tile, std::int32_t x,
                             std::int32_t y, std::uint8_t opacity);

// The blend of the hand-doubled drawings: each of B, G, R becomes
// src·weight + dst·(1 − weight) in float, truncated and held within 0..255; the
// destination's alpha byte stays.
std::uint32_t blend_weighted_keep_alpha(std::uint32_t dest, std::uint32_t source, float weight);

// Draws the w×h pixels of the image whose top-left pixel is (sx, sy) at twice the
// size by hand: source pixel (i, j) (row i, column j) covers the 2×2 screen block
// at (left + 2j, top + 2i). Each screen pixel is clipped on its own; source pixels
// outside the image are skipped (never the next row's). Alpha 0 skips, 255 copies
// B, G and R, anything else blends with weight alpha / 255; the destination's
// alpha byte always stays.
void draw_doubled_region(Framebuffer& framebuffer, ImageView image, std::uint64_t sx, std::uint64_t sy,
                         std::uint32_t w, std::uint32_t h, std::int64_t left, std::int64_t top);

} // namespace morva
