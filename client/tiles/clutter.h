// Clutter: the decorations of one to four cells that dress a dungeon map, drawn in the three tile passes.
#pragma once

#include "client/data/tileset_records.h"
#include "client/render/framebuffer.h"
#include "client/tiles/tile_animation.h"
#include "client/tiles/tileset_images.h"
#include "model/ints.h"
#include "model/records/dungeon_map.h"

#include <optional>
#include <span>

namespace morva {

// Columns × rows of a clutter footprint.
struct ClutterFootprint {
    u32 columns = 1;
    u32 rows = 1;
};

ClutterFootprint clutter_footprint(ClutterSize size);

// The pass a clutter tile is drawn in: its listed layer, and the mask pass (1)
// for a tile the tileset does not list, so unlisted clutter stands above the
// ground and below the sprites.
u8 clutter_tile_pass(const TilesetConfig& config, TilePos tile);

// Draws the tiles of every clutter record (x, y, index into the tileset's clutter
// list) whose pass equals `pass`: tile k of an entry covers footprint column
// k mod columns, row k / columns from the record's cell, animated and doubled.
// Records with an index past the list and tiles past the footprint are skipped;
// records whose footprint lies off the screen cost no per-pixel work.
void draw_clutter(Framebuffer& framebuffer, std::span<const MapKindCell> clutter, const TilesetConfig& config,
                  float cam_x, float cam_y, float time, ImageView tileset, const AnimationTable& animations,
                  u8 pass);

} // namespace morva
