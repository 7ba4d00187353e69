// The map as the bake rules read it: bounds-checked cell tests, the per-column
// floor distances computed once, and the map's placed lists as per-cell grids.
#pragma once

#include "model/record.h"
#include "model/records/dungeon_map.h"

#include <cstddef>
#include <vector>

namespace morva {

inline constexpr u8 NO_OVERLAY = 0xFF;
inline constexpr u16 NO_TORCH = 0xFFFF;

class BakeGrid {
public:
    // The map must have passed check_bakeable_map.
    explicit BakeGrid(const DungeonMap& map);

    i64 width() const { return m_width; }
    i64 height() const { return m_height; }

    bool inside(i64 x, i64 y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    std::size_t index(i64 x, i64 y) const { return static_cast<std::size_t>(y * m_width + x); }

    // "Floor" is the byte Floor only: a Door is neither Floor nor Wall, and so
    // is any cell outside the grid.
    bool floor(i64 x, i64 y) const { return inside(x, y) && m_tiles[index(x, y)] == MapTile::Floor; }
    bool wall(i64 x, i64 y) const { return inside(x, y) && m_tiles[index(x, y)] == MapTile::Wall; }
    MapTile tile(i64 x, i64 y) const { return m_tiles[index(x, y)]; }

    // The smallest k ≥ 1 with (x, y − k) Floor; height + 1 when there is none.
    u32 depth_up(i64 x, i64 y) const { return inside(x, y) ? m_depth_up[index(x, y)] : none(); }
    // The smallest k ≥ 1 with (x, y + k) Floor inside the grid; height + 1 when
    // there is none, and so always on the bottom row.
    u32 depth_down(i64 x, i64 y) const { return inside(x, y) ? m_depth_down[index(x, y)] : none(); }
    // 0 when (x, y) is not a Wall cell, else its depth_up.
    u32 column_depth(i64 x, i64 y) const { return wall(x, y) ? m_depth_up[index(x, y)] : 0; }
    u32 none() const { return static_cast<u32>(m_height) + 1; }

    u8 overlay(i64 x, i64 y) const { return m_overlay[index(x, y)]; }
    bool canal(i64 x, i64 y) const { return inside(x, y) && m_canal[index(x, y)] != 0; }
    bool platform(i64 x, i64 y) const { return inside(x, y) && m_platform[index(x, y)] != 0; }
    u16 torch(i64 x, i64 y) const { return m_torch[index(x, y)]; }

private:
    i64 m_width = 0;
    i64 m_height = 0;
    const MapTile* m_tiles = nullptr; // borrowed from the map for the bake
    std::vector<u32> m_depth_up;
    std::vector<u32> m_depth_down;
    std::vector<u8> m_overlay;
    std::vector<u8> m_canal;
    std::vector<u8> m_platform;
    std::vector<u16> m_torch;
};

} // namespace morva
