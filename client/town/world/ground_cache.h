// The town's ground and mask layers, kept composed per tile between frames so
// that a frame copies rows instead of blending every tile again; and the tile
// look-ups the layer drawers share.
#pragma once

#include "client/render/framebuffer.h"
#include "client/town/world/images.h"
#include "client/town/world/map.h"
#include "model/ints.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace morva {

// The kept tiles wrap around a square of this many tiles a side, more than
// the 23 × 18 tiles a frame can touch, so the tiles of one frame never share a place.
inline constexpr u32 GROUND_CACHE_SIDE = 32;
inline constexpr u32 GROUND_TILE_PIXELS = TOWN_TILE_PIXELS * TOWN_TILE_PIXELS;
// The most mask tiles a kept tile records; a cell with more is drawn tile by tile.
inline constexpr u32 GROUND_CACHE_MASK_TILES = 4;

// Everything a kept tile's pixels were made from, besides the images.
struct GroundCellKey {
    i32 tx = -1; // -1: nothing kept here
    i32 ty = -1;
    bool has_ground = false;
    LayerTile ground;
    u8 paint = 0;
    u8 region = 0;
    u8 mask_count = 0;
    std::array<LayerTile, GROUND_CACHE_MASK_TILES> mask{};
    bool operator==(const GroundCellKey&) const = default;
};

struct GroundCacheSlot {
    GroundCellKey key;
    // False when the tile cannot be kept (a ground pixel that is not opaque
    // lets the picture underneath through): frames that show it draw tile by tile.
    bool kept = false;
};

// Which image storage the kept tiles were made from. Images are loaded once
// into new storage, so new storage (or a new size) clears the kept tiles;
// pixels painted into an image already drawn from are not noticed.
struct GroundImageIdentity {
    const u8* pixels = nullptr;
    std::size_t bytes = 0;
    u32 width = 0;
    u32 height = 0;
    bool operator==(const GroundImageIdentity&) const = default;
};

// 3 MB once the town has been drawn, whatever the map's size: a square of
// 32 × 32 tiles with their masks, doubled across (2 MB), and the same tiles'
// ground alone (1 MB) for the one column and row where two tiles overlap.
// Made on the first draw.
struct TownGroundCache {
    std::vector<GroundImageIdentity> images; // the tilesets, then the baked ground
    std::vector<GroundCacheSlot> slots;
    std::vector<u32> composed; // ground with its mask tiles: 32 tiles of 32 × 16 pixels a row
    std::vector<u32> ground;   // the ground alone, 256 pixels a slot
};

// Rows a sprite's pixels hold, however its height field reads.
u64 town_sprite_rows(const Sprite& sprite);

// The map's cell index of a tile, or none for a tile outside the map.
std::optional<std::size_t> town_cell_index(const TownMap& map, i64 tx, i64 ty);

const LayerCell* town_layer_cell(const std::vector<LayerCell>& layer, std::optional<std::size_t> index);

// The top-left pixel of a layer tile in its tileset image and that image's
// stride, or none for a tile of a missing image or one reaching past the image.
struct TileSource {
    const u8* pixels = nullptr;
    u32 stride = 0;
};
std::optional<TileSource> town_tile_source(const TownImages& images, const LayerTile& tile);

// One 16 × 16 tile doubled to its 32 × 32 square; false for a tile that cannot be drawn.
bool blit_town_layer_tile(Framebuffer& framebuffer, const TownImages& images, const LayerTile& tile, i32 sx, i32 sy);
void blit_town_layer_cell(Framebuffer& framebuffer, const TownImages& images, const LayerCell& cell, i32 sx, i32 sy);

} // namespace morva
