// Generated dungeon maps and a tileset description for the tile engine's benchmarks.
#pragma once

#include "client/data/tileset_records.h"
#include "model/records/dungeon_map.h"

#include <string>

namespace morva {

// A dungeon as the server makes them: rooms of several sizes joined by
// corridors, with platform blocks, a canal, overgrowth and wall torches.
inline DungeonMap generated_dungeon(u32 width, u32 height)
{
    DungeonMap map;
    map.width = width;
    map.height = height;
    // Every cell starts as a wall, so whatever the rooms and corridors do not carve stays solid.
    map.tiles.assign(std::size_t{width} * height, MapTile::Wall);
    u32 seed = 12345;
    // A fixed-seed linear congruential step, so equal sizes give equal maps; the low 8 bits, which
    // repeat quickly under the power-of-two modulus of u32 wraparound, are dropped, and the result
    // lies in [0, n).
    auto next = [&](u32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    // Cells off the map are skipped, so a corridor reaching past the right or bottom edge is
    // clipped.
    auto set = [&](u32 x, u32 y, MapTile tile) {
        if (x < width && y < height)
            map.tiles[std::size_t{y} * width + x] = tile;
    };
    // Rooms sit in 14 × 12 slots from (2, 2), placed only while the slot fits: a 64 × 64 map gets
    // columns at 2, 16, 30, 44 and rows at 2, 14, 26, 38, 50.
    for (u32 ry = 2; ry + 10 < height; ry += 12) {
        for (u32 rx = 2; rx + 12 < width; rx += 14) {
            const u32 w = 5 + next(7);
            const u32 h = 4 + next(6);
            for (u32 y = ry; y < ry + h; ++y) {
                for (u32 x = rx; x < rx + w; ++x)
                    set(x, y, MapTile::Floor);
            }
            // Rooms of 5 to 11 by 4 to 9 cells leave both corridors room to run to the slot's end,
            // where they reach the next room's second row or second column.
            for (u32 x = rx + w; x < rx + 14; ++x) // corridor east
                set(x, ry + 1, MapTile::Floor);
            for (u32 y = ry + h; y < ry + 12; ++y) // corridor south
                set(rx + 1, y, MapTile::Floor);
            set(rx + w, ry + 1, MapTile::Door);
            // Rooms of at least 8 × 7 get a 3 × 3 wall block whose cells are listed as platforms;
            // smaller ones get a water canal down column rx + w - 2.
            if (w >= 8 && h >= 7) {
                for (u16 y = static_cast<u16>(ry + 1); y < ry + 4; ++y) {
                    for (u16 x = static_cast<u16>(rx + 3); x < rx + 6; ++x) {
                        set(x, y, MapTile::Wall);
                        map.platforms.emplace_back(x, y);
                    }
                }
            } else {
                for (u16 y = static_cast<u16>(ry); y < ry + h; ++y)
                    map.canal.emplace_back(static_cast<u16>(rx + w - 2), y, CanalKind::Water);
            }
            // The torch goes on the wall row just above the room, the overgrowth in the room's
            // last row.
            map.torches.emplace_back(static_cast<u16>(rx + 2), static_cast<u16>(ry - 1), u8{1});
            map.overlays.emplace_back(static_cast<u16>(rx + 1), static_cast<u16>(ry + h - 1),
                                      OverlayKind::OvergrowthCore);
        }
    }
    return map;
}

// Every rule's fields set, and tiles on the mask and fringe layers, so that
// every branch of the bake and the passes is reached.
inline TilesetConfig bench_tileset()
{
    // Many fields share one tile position: the bench times which rules fire, not the picture.
    TilesetConfig config;
    config.void_tile = TilePos{9, 9};
    config.floor_variations = {{{1, 1}, 0.2f}, {{2, 1}, 0.1f}, {{3, 1}, 0.05f}};
    config.floor_bridges = {TilePos{3, 0}, TilePos{4, 0}, TilePos{5, 0}, TilePos{6, 0}};
    auto& w = config.walls;
    w.cap_face1_left = w.cap_face1_mid = w.cap_face1_right = TilePos{10, 0};
    w.cap_face2_left = w.cap_face2_mid = w.cap_face2_right = TilePos{10, 1};
    w.cap_face3_left = w.cap_face3_mid = w.cap_face3_right = TilePos{10, 2};
    w.cap_above3_bridge_left = w.cap_above3_bridge_right = TilePos{11, 0};
    w.cap_above3_bridge_left_lower = w.cap_above3_bridge_right_lower = TilePos{11, 1};
    w.cap_above3_bridge_left_end = w.cap_above3_bridge_right_end = TilePos{11, 2};
    // Keys are "x,y" text: tileset row 4, columns 0 to 15, all go on the fringe layer.
    for (u32 col = 0; col < 16; ++col)
        config.tile_layers[std::to_string(col) + ",4"] = TileLayer::Fringe;
    config.tile_layers["3,6"] = TileLayer::Mask;
    // 12,0 is also the first overgrowth tile below, so one overgrowth tile is also a mask tile.
    config.tile_layers["12,0"] = TileLayer::Mask;
    config.overgrowth = {{{12, 0}, {12, 1}}, {{12, 2}}, {{12, 3}}};
    auto& c = config.canal;
    c.water_tile = c.bank_n = c.bank_s = c.bank_e = c.bank_w = TilePos{13, 0};
    c.corner_ne = c.corner_nw = c.corner_se = c.corner_sw = TilePos{13, 1};
    c.inner_ne = c.inner_nw = c.inner_se = c.inner_sw = TilePos{13, 2};
    PlatformConfig p;
    p.roof = p.face_sw = p.face_mid = p.face_se = p.cap_sw = p.cap_mid = p.cap_se = TilePos{14, 0};
    p.precap_sw = p.precap_mid = p.precap_se = p.edge_w = p.edge_e = TilePos{14, 1};
    p.edge_w_bottom = p.edge_e_bottom = p.stair_bridge_w = p.stair_bridge_e = TilePos{14, 2};
    p.north_face_nw = p.north_face_mid = p.north_face_ne = TilePos{14, 3};
    p.roof_variants = {{{15, 0}, 1.0f}, {{15, 1}, 2.0f}};
    config.platform = p;
    config.torches = {{16, 0}, {16, 1}, {16, 2}};
    return config;
}

} // namespace morva
