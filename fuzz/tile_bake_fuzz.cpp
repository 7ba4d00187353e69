// Fuzzes the tile bake with DungeonMap bytes: whatever the map claims, the bake
// either refuses it or fills every layer with exactly one entry per cell, never
// reading outside the grid. A refused map is tried again cut down to the cells
// its tiles cover, so that most inputs reach the rules themselves.
#include "client/tiles/tile_bake.h"
#include "model/records/dungeon_map.h"
#include "model/wire.h"

#include <algorithm>
#include <span>

using namespace morva;

namespace {

// Every rule's fields set, and some tiles on the mask and fringe layers, so
// that every branch of the bake can be reached.
TilesetConfig full_tileset()
{
    TilesetConfig config;
    config.void_tile = TilePos{9, 9};
    config.floor_variations = {{{1, 1}, 0.2f}, {{2, 1}, 0.3f}};
    config.floor_bridges = {TilePos{3, 0}, TilePos{4, 0}, TilePos{5, 0}, TilePos{6, 0}};
    auto& w = config.walls;
    w.cap_face1_left = w.cap_face1_mid = w.cap_face1_right = TilePos{10, 0};
    w.cap_face2_left = w.cap_face2_mid = w.cap_face2_right = TilePos{10, 1};
    w.cap_face3_left = w.cap_face3_mid = w.cap_face3_right = TilePos{10, 2};
    w.cap_above3_bridge_left = w.cap_above3_bridge_right = TilePos{11, 0};
    w.cap_above3_bridge_left_lower = w.cap_above3_bridge_right_lower = TilePos{11, 1};
    w.cap_above3_bridge_left_end = w.cap_above3_bridge_right_end = TilePos{11, 2};
    config.tile_layers = {{"1,4", TileLayer::Fringe}, {"3,6", TileLayer::Mask}, {"12,0", TileLayer::Mask}};
    config.overgrowth = {{{12, 0}, {12, 1}}, {{12, 2}}, {}};
    auto& c = config.canal;
    c.water_tile = c.bank_n = c.bank_s = c.bank_e = c.bank_w = TilePos{13, 0};
    c.corner_ne = c.corner_nw = c.corner_se = c.corner_sw = TilePos{13, 1};
    c.inner_ne = c.inner_nw = c.inner_se = c.inner_sw = TilePos{13, 2};
    PlatformConfig p;
    p.roof = p.face_sw = p.face_mid = p.face_se = p.cap_sw = p.cap_mid = p.cap_se = TilePos{14, 0};
    p.precap_sw = p.precap_mid = p.precap_se = p.edge_w = p.edge_e = p.edge_w_bottom = TilePos{14, 1};
    p.edge_e_bottom = p.stair_bridge_w = p.stair_bridge_e = p.north_face_nw = TilePos{14, 2};
    p.north_face_mid = p.north_face_ne = TilePos{14, 3};
    p.roof_variants = {{{15, 0}, 1.0f}, {{15, 1}, 2.0f}};
    config.platform = p;
    config.torches = {{16, 0}, {16, 1}, {16, 2}};
    return config;
}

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
    static const TilesetConfig config = full_tileset();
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
