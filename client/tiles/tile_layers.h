// The tile-layer lookup: which drawing pass a tileset tile belongs to. Built
// once from the tileset description into a dense (column, row) table, so the
// per-cell drawing never formats or hashes a text key.
#pragma once

#include "client/data/tileset_records.h"
#include "model/record.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace morva {

// Tile layers as the drawing passes compare them.
inline constexpr u8 LAYER_GROUND = 0;
inline constexpr u8 LAYER_MASK = 1;
inline constexpr u8 LAYER_FRINGE = 2;

// A description names a tile as the text "{col},{row}" in plain decimal. Any
// other spelling ("01,2", " 1,2", "1,2,3") can never equal a looked-up tile's
// text, so it reads as no tile at all.
std::optional<TilePos> parse_tile_key(std::string_view key);

// A value per tileset tile with a default for tiles not set. Tiles inside the
// dense span (the set tiles' extent, at most DENSE_SIDE columns and rows) are
// one index away; the rare tile beyond it is found by binary search.
template <class T>
class TileKeyedTable {
public:
    static constexpr u32 DENSE_SIDE = 256;

    TileKeyedTable() = default;

    // Later entries of the same tile replace earlier ones.
    TileKeyedTable(const std::vector<std::pair<TilePos, T>>& entries, T fallback) : m_fallback(fallback)
    {
        for (const auto& [tile, value] : entries) {
            if (tile.col < DENSE_SIDE && tile.row < DENSE_SIDE) {
                m_columns = std::max(m_columns, tile.col + 1);
                m_rows = std::max(m_rows, tile.row + 1);
            }
        }
        m_dense.assign(std::size_t{m_columns} * m_rows, fallback);
        for (const auto& [tile, value] : entries) {
            if (tile.col < m_columns && tile.row < m_rows)
                m_dense[std::size_t{tile.row} * m_columns + tile.col] = value;
            else
                m_far.emplace_back(far_key(tile), value);
        }
        // A stable sort keeps equal keys in entry order; the last of each run is the latest.
        std::stable_sort(m_far.begin(), m_far.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<u64, T>> unique;
        for (const auto& entry : m_far) {
            if (!unique.empty() && unique.back().first == entry.first)
                unique.back().second = entry.second;
            else
                unique.push_back(entry);
        }
        m_far = std::move(unique);
    }

    const T& at(u32 col, u32 row) const
    {
        if (col < m_columns && row < m_rows)
            return m_dense[std::size_t{row} * m_columns + col];
        if (m_far.empty())
            return m_fallback;
        const u64 key = far_key(TilePos{col, row});
        auto found = std::lower_bound(m_far.begin(), m_far.end(), key,
                                      [](const auto& entry, u64 k) { return entry.first < k; });
        return found != m_far.end() && found->first == key ? found->second : m_fallback;
    }

private:
    static u64 far_key(TilePos tile) { return (u64{tile.row} << 32) | tile.col; }

    u32 m_columns = 0;
    u32 m_rows = 0;
    std::vector<T> m_dense;
    std::vector<std::pair<u64, T>> m_far;
    T m_fallback{};
};

// The tileset's tile_layers as a dense table: the layer byte of every listed
// tile, 0 (ground) for the rest.
using TileLayerTable = TileKeyedTable<u8>;

TileLayerTable build_tile_layer_table(const TilesetConfig& config);

// The layer byte of tileset tile (col, row): 0 when it is not listed.
inline u8 lookup_tile_layer(u32 col, u32 row, const TileLayerTable& table) { return table.at(col, row); }

} // namespace morva
