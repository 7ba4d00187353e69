// Baking a dungeon map and its tileset description into the per-cell tile
// layers the ground image and the cell drawers read. Pure: no I/O, no clock, no
// random source; every variant comes from a hash of the cell's position.
#pragma once

#include "client/data/tileset_records.h"
#include "model/expected.h"
#include "model/record.h"
#include "model/records/dungeon_map.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morva {

// One layer entry: whether it holds a tile, and which (tileset column and row
// in 16-pixel units). An empty entry's column and row mean nothing. Six bytes
// each: a map of 40,000 cells has twelve layers of them, 2.9 MB where twelve
// bytes each took 5.8 MB.
struct TileRef {
    u8 present = 0;
    u16 col = 0;
    u16 row = 0;
    bool operator==(const TileRef&) const = default;
};

// A tileset image is at most 8192 pixels a side, 512 tiles; a position past
// the last u16 (from a tileset description) is held there, outside every
// image, where it draws nothing, as it did.
inline TileRef tile_ref(std::optional<TilePos> tile)
{
    if (!tile)
        return TileRef{};
    const auto held = [](u32 value) { return static_cast<u16>(value < 0xFFFF ? value : 0xFFFF); };
    return TileRef{1, held(tile->col), held(tile->row)};
}

// The eighteen per-cell layers of a dungeon map, each width × height entries in
// row-major order (index y · width + x), then the width. The drawers index the
// layers in this order.
struct BakedLayers {
    std::vector<TileRef> ground;                  // floor pick, door tile or wall autotile
    std::vector<u8> ground_fringe;                // tile layer of ground (0 ground, 1 mask, 2 fringe)
    std::vector<TileRef> ground_overgrown;        // ground, or an overgrowth tile on overlay cells
    std::vector<u8> ground_overgrown_fringe;      // tile layer of ground_overgrown
    std::vector<TilePos> underlay;                // the floor pick, for every cell
    std::vector<u8> floor_adjacent;               // 1 when an orthogonal neighbour is Floor
    std::vector<TileRef> wall_bridge_lower;       // lower part and end of a wall-top bridge
    std::vector<TileRef> wall_bridge_top;         // top of a wall-top bridge and the third cap-face row
    std::vector<u8> canal_mask;                   // 1 on canal cells
    std::vector<TileRef> water;                   // water tile on canal cells
    std::vector<TileRef> canal_bank;              // bank, corner or inner corner next to a canal
    std::vector<TileRef> wall_overgrowth;         // overgrowth spilling onto a wall cell
    std::vector<u8> platform_mask;                // 1 on platform cells
    std::vector<TileRef> platform_roof;
    std::vector<TileRef> platform_edge;
    std::vector<TileRef> platform_front;
    std::vector<TileRef> platform_north_face;
    std::vector<TileRef> torch;                   // wall torch tile
    u32 width = 0;

    bool operator==(const BakedLayers&) const = default;
};

// The largest map the client bakes. The baked layers take 157 bytes a cell,
// 6.3 MB for a map of 40,000 cells; the ground drawn from them is kept as a
// window of the same size for every map (GroundWindow, client/tiles/ground.h),
// where the whole picture took 1,024 bytes a cell and its margins, 48 MB.
inline constexpr u32 MAX_BAKE_SIDE = 512;
inline constexpr u64 MAX_BAKE_CELLS = 40'000;

// Why a map cannot be baked, or nothing when it can: its width × height must
// stay within the limits above and its tiles must cover every cell. Checked
// before anything is allocated.
std::optional<std::string> check_bakeable_map(const DungeonMap& map);

// Called before every eighth row with the fraction of rows done (0 to 1).
using TileBakeProgress = std::function<void(f32 fraction)>;

// Bakes the map's layers. The overlay, canal, platform and torch lists of the
// map are looked up per cell; entries outside the grid are ignored and a later
// entry for the same cell replaces an earlier one. A map that check_bakeable_map
// refuses gives that error and bakes nothing.
Expected<BakedLayers, std::string> bake_tile_layers(const DungeonMap& map, const TilesetConfig& config,
                                                    const TileBakeProgress& progress);

} // namespace morva
