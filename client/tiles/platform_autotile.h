// Platform autotiling: the roof, edges, front rows and north face that dress a
// raised block of the dungeon.
#pragma once

#include "client/data/tileset_records.h"
#include "client/tiles/tile_bake_grid.h"

#include <optional>

namespace morva {

// How many rows above its floor line a platform cell stands: 0 on the block's
// bottom row, 1 and 2 above it, 3 for every higher row (and where the block
// does not stand on floor).
u32 platform_depth(const BakeGrid& grid, i64 x, i64 y);

struct PlatformCellTiles {
    std::optional<TilePos> roof;
    std::optional<TilePos> edge;
    std::optional<TilePos> front;
};

// The roof, edge and front entries of platform cell (x, y).
PlatformCellTiles platform_cell_tiles(const BakeGrid& grid, const PlatformConfig& platform, i64 x, i64 y);

// The back face a Floor cell shows of the platform just south of it, or nothing.
std::optional<TilePos> platform_north_face(const BakeGrid& grid, const PlatformConfig& platform, i64 x, i64 y);

} // namespace morva
