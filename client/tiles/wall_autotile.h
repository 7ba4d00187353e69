// Wall autotiling in the three-quarter view: the ground tile of every Wall cell
// (caps, sides, three-row faces, cap faces) and the wall-top bridge layers.
#pragma once

#include "client/data/tileset_records.h"
#include "client/tiles/tile_bake_grid.h"

#include <optional>
#include <vector>

namespace morva {

class WallAutotile {
public:
    // Both references must outlive the autotiler.
    WallAutotile(const BakeGrid& grid, const TilesetConfig& config);

    // The ground tile of Wall cell (x, y), or nothing.
    std::optional<TilePos> ground_tile(i64 x, i64 y) const;
    // The wall_bridge_lower and wall_bridge_top entries of Wall cell (x, y).
    std::optional<TilePos> bridge_lower(i64 x, i64 y) const;
    std::optional<TilePos> bridge_top(i64 x, i64 y) const;

    // The left and right bridge tests, false outside the grid.
    bool left_bridge(i64 x, i64 y) const { return m_grid.inside(x, y) && m_left_bridge[m_grid.index(x, y)]; }
    bool right_bridge(i64 x, i64 y) const { return m_grid.inside(x, y) && m_right_bridge[m_grid.index(x, y)]; }

private:
    TilePos cap_row(i64 x, i64 y) const;
    TilePos face_row(i64 x, i64 y, u32 depth) const;
    std::optional<TilePos> cap_face(i64 x, i64 y) const;
    int side_case(i64 x, i64 y, u32 want) const;
    std::optional<TilePos> thin_wall_cap_face(i64 x, i64 y) const;
    std::optional<TilePos> open_wall(i64 x, i64 y) const;
    std::optional<TilePos> front_wall(i64 x, i64 y, u32 depth) const;
    bool bridge_test(i64 x, i64 y, int toward) const;

    const BakeGrid& m_grid;
    const WallTiles& m_walls;
    std::optional<TilePos> m_void;
    std::vector<u8> m_left_bridge;
    std::vector<u8> m_right_bridge;
};

} // namespace morva
