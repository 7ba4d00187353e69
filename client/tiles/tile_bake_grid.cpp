// Building the bake's view of the map: column distances and per-cell placements.
#include "client/tiles/tile_bake_grid.h"

namespace morva {

// m_tiles points into map.tiles, so the map must outlive the grid.
BakeGrid::BakeGrid(const DungeonMap& map)
    : m_width(map.width), m_height(map.height), m_tiles(map.tiles.data())
{
    const std::size_t cells = static_cast<std::size_t>(m_width * m_height);
    // A cell with no floor above, or below, in its column keeps none(), height + 1.
    m_depth_up.assign(cells, none());
    m_depth_down.assign(cells, none());
    // One pass down and one pass up each column, instead of a scan from every cell.
    for (i64 x = 0; x < m_width; ++x) {
        // The distance is written before the current cell is recorded, so a cell's own Floor never
        // counts: floor at row 2 gives row 5 a depth_up of 3.
        i64 last_floor = -1;
        for (i64 y = 0; y < m_height; ++y) {
            if (last_floor >= 0)
                m_depth_up[index(x, y)] = static_cast<u32>(y - last_floor);
            if (m_tiles[index(x, y)] == MapTile::Floor)
                last_floor = y;
        }
        i64 next_floor = -1;
        // The same pass, run bottom to top, fills depth_down.
        for (i64 y = m_height - 1; y >= 0; --y) {
            if (next_floor >= 0)
                m_depth_down[index(x, y)] = static_cast<u32>(next_floor - y);
            if (m_tiles[index(x, y)] == MapTile::Floor)
                next_floor = y;
        }
    }

    m_overlay.assign(cells, NO_OVERLAY);
    m_canal.assign(cells, 0);
    m_platform.assign(cells, 0);
    m_torch.assign(cells, NO_TORCH);
    // A later entry for a cell overwrites an earlier one, and entries outside the grid are
    // skipped.
    for (const auto& [x, y, kind] : map.overlays) {
        if (inside(x, y))
            m_overlay[index(x, y)] = static_cast<u8>(kind);
    }
    // Only the position of a canal entry is used; its kind is ignored.
    for (const auto& [x, y, kind] : map.canal) {
        if (inside(x, y))
            m_canal[index(x, y)] = 1;
    }
    for (const auto& [x, y] : map.platforms) {
        if (inside(x, y))
            m_platform[index(x, y)] = 1;
    }
    for (const auto& [x, y, variant] : map.torches) {
        if (inside(x, y))
            m_torch[index(x, y)] = variant;
    }
}

} // namespace morva
