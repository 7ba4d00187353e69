// Reading the dungeon map and looking up its cells.
#include "model/records/dungeon_map.h"

namespace morva {

std::optional<MapTile> map_cell(const DungeonMap& map, i64 x, i64 y)
{
    if (x < 0 || y < 0 || x >= i64{map.width} || y >= i64{map.height})
        return std::nullopt;
    // Both are below 2^32 here, so the index fits in 64 bits.
    u64 index = static_cast<u64>(y) * u64{map.width} + static_cast<u64>(x);
    if (index >= map.tiles.size())
        return MapTile::Wall;
    return map.tiles[static_cast<std::size_t>(index)];
}

Expected<DungeonMap, WireError> read_dungeon_map(WireReader& r)
{
    DungeonMap map;
    wire_read(r, map);
    if (!r.ok())
        return unexpected(*r.error());
    return map;
}

} // namespace morva
