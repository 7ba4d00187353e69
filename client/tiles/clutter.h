// Clutter: the decorations of one to four cells that dress a dungeon map, drawn in the three tile passes.
#pragma once

#include "client/data/tileset_records.h"
#include "client/render/framebuffer.h"
#include "client/tiles/tile_animation.h"
#include "client/tiles/tileset_images.h"
#include "model/records/dungeon_map.h"

#include <cstdint>
#include <optional>
#include <span>

namespace morva {

// Columns × rows of a clutter footprint.
struct ClutterFootprint {
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
};

ClutterFootprint clutter_footprint(ClutterSize size);

// The tile's layer when the tileset's tile_layers lists it, else nothing.
std::optional<TileLayer> listed_tile_layer(const TilesetConfig& config, TilePos tile);

// The pass a clutter tile is drawn in: its listed layer, and the mask pass (1)
// for a tile the tileset does not list, so unlisted clutter stands above the
// ground and below the sprites.
std::uint8_t clutter_tile_pass(const TilesetConfig& config, TilePos tile);

// Draws the tiles of every clutter record (x, y, index into the tileset's clutter
// list) whose pass equals `pass`: tile k of an entry covers footprint column
// k mod columns, row k / columns from the record's cell, animated and doubled.
// Records with an index past the list and tiles past the footprint are skipped;
// records whose footprint lies off the screen cost no per-pixel work.
void draw_clutter(Framebuffer& framebuffer, std::span<const MapKindCell> clutter, const TilesetConfig& config,
                  float cam_x, float cam_y, float time, ImageView tileset, const AnimationTable& animations,
                  std::uint8_t pass);

} // namespace morva
