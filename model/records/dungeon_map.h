// The whole map of one dungeon run as the server generated it, and the one safe
// way to look up its cells.
#pragma once

#include "model/record.h"
#include "model/wire.h"

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace morva {

MORVA_ENUM(MapTile, Wall, Floor, Door)
MORVA_ENUM(OverlayKind, OvergrowthCore, OvergrowthMidgrowth, OvergrowthUndergrowth)
MORVA_ENUM(CanalKind, Water)
MORVA_ENUM(DungeonObjectKind, Portal)

// Placed things are cells of the 16-pixel tile grid, column first, then row.
using MapCellPos = std::pair<u16, u16>;
using MapOverlayCell = std::tuple<u16, u16, OverlayKind>;
using MapCanalCell = std::tuple<u16, u16, CanalKind>;
using MapObjectCell = std::tuple<u16, u16, DungeonObjectKind>;
using MapKindCell = std::tuple<u16, u16, u8>; // the kind byte is taken as sent

struct DungeonMap {
    std::vector<MapTile> tiles; // row by row; may be shorter or longer than width x height
    u32 width = 0;              // in cells
    u32 height = 0;
    u64 seed = 0;
    u32 spawn_x = 0; // world pixels
    u32 spawn_y = 0;
    u32 spawn2_x = 0;
    u32 spawn2_y = 0;
    std::vector<MapOverlayCell> overlays;
    std::vector<MapCanalCell> canal;
    std::vector<MapCellPos> platforms;
    std::vector<MapObjectCell> objects;
    std::vector<MapCellPos> enemy_spawns;
    std::vector<MapKindCell> torches;
    std::vector<MapKindCell> chests;
    std::vector<MapKindCell> breakables;
    std::vector<MapKindCell> clutter;
    std::vector<MapCellPos> crucibles;
    u8 tileset_id = 0;
    MORVA_FIELDS(DungeonMap, tiles, width, height, seed, spawn_x, spawn_y, spawn2_x, spawn2_y, overlays, canal,
                 platforms, objects, enemy_spawns, torches, chests, breakables, clutter, crucibles, tileset_id)
};

// The reader does not hold the server to width x height cells. It cannot send
// more cells than one frame carries (four bytes each), so a grid larger than
// this is not a real map and nothing should allocate or walk it.
inline constexpr u64 MAX_MAP_CELLS = 8'388'608 / 4;

// The grid's cell count, computed without overflow.
inline u64 map_cell_count(const DungeonMap& map) { return u64{map.width} * u64{map.height}; }

// True when the claimed grid could have come in one frame; callers that size a
// buffer by width x height check this first.
inline bool map_grid_is_plausible(const DungeonMap& map) { return map_cell_count(map) <= MAX_MAP_CELLS; }

// The cell at column x, row y: absent outside the grid (negative, or at or past
// width or height). A cell inside the grid that lies beyond the end of a short
// tiles list counts as Wall, so a truncated map blocks movement rather than
// opening holes into the void.
std::optional<MapTile> map_cell(const DungeonMap& map, i64 x, i64 y);

Expected<DungeonMap, WireError> read_dungeon_map(WireReader& r);

} // namespace morva
