// Fuzzes the tile bake with DungeonMap bytes: whatever the map claims, the bake
// either refuses it or fills every layer with exactly one entry per cell, never
// reading outside the grid. A refused map is tried again cut down to the cells
// its tiles cover, so that most inputs reach the rules themselves.
#include "bench/tiles_bench_maps.h"
#include "client/tiles/tile_bake.h"
#include "model/records/dungeon_map.h"
#include "model/wire.h"

#include <algorithm>
#include <span>

using namespace morva;

namespace {

void check_bake(const DungeonMap& map, const TilesetConfig& config)
{
    auto baked = bake_tile_layers(map, config, [](f32 p) {
        if (!(p >= 0.0f && p < 1.0f))
            __builtin_trap();
    });
    if (!baked)
        return;
    const std::size_t cells = static_cast<std::size_t>(map_cell_count(map));
    if (baked->width != map.width || baked->ground.size() != cells || baked->torch.size() != cells ||
        baked->underlay.size() != cells || baked->platform_mask.size() != cells)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    static const TilesetConfig config = bench_tileset();
    WireReader r(std::span<const u8>(data, size));
    auto map = read_dungeon_map(r);
    if (!map)
        return 0;
    check_bake(*map, config);
    // Only a refused map of a plausible width is worth cutting down.
    if (!check_bakeable_map(*map).has_value() || map->width == 0 || map->width > 64)
        return 0;
    map->height = static_cast<u32>(std::min<std::size_t>(map->height, map->tiles.size() / map->width));
    check_bake(*map, config);
    return 0;
}
