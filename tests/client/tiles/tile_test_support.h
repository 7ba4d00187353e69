// Small dungeon maps drawn as text, a tileset whose every named tile is unique,
// and layers printed back as tile names, for the tile engine's tests.
#pragma once

#include "client/data/tileset_records.h"
#include "client/tiles/tile_bake.h"
#include "model/records/dungeon_map.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace morva::test {

// Field name and tile: the wall set keeps its default tiles, the optional
// fields and the platform fields take tiles of their own.
inline const std::vector<std::pair<std::string, TilePos>>& named_tiles()
{
    static const std::vector<std::pair<std::string, TilePos>> tiles{
        {"capL", {0, 4}},     {"capM", {1, 4}},      {"capR", {2, 4}},      {"sideL", {0, 5}},
        {"sideR", {2, 5}},    {"f1L", {3, 6}},       {"f1M", {4, 6}},       {"f1R", {5, 6}},
        {"f2L", {3, 7}},      {"f2M", {4, 7}},       {"f2R", {5, 7}},       {"f3L", {3, 8}},
        {"f3M", {4, 8}},      {"f3R", {5, 8}},       {"cf1L", {10, 0}},     {"cf1M", {11, 0}},
        {"cf1R", {12, 0}},    {"cf2L", {10, 1}},     {"cf2M", {11, 1}},     {"cf2R", {12, 1}},
        {"cf3L", {10, 2}},    {"cf3M", {11, 2}},     {"cf3R", {12, 2}},     {"brL", {13, 0}},
        {"brR", {14, 0}},     {"brLl", {13, 1}},     {"brRl", {14, 1}},     {"brLe", {13, 2}},
        {"brRe", {14, 2}},    {"void", {9, 9}},      {".", {1, 5}},         {"D", {0, 0}},
        {"roof", {20, 0}},    {"fSW", {20, 1}},      {"fMid", {21, 1}},     {"fSE", {22, 1}},
        {"cSW", {20, 2}},     {"cMid", {21, 2}},     {"cSE", {22, 2}},      {"pSW", {20, 3}},
        {"pMid", {21, 3}},    {"pSE", {22, 3}},      {"eW", {23, 0}},       {"eE", {24, 0}},
        {"eWb", {23, 1}},     {"eEb", {24, 1}},      {"stW", {23, 2}},      {"stE", {24, 2}},
        {"nNW", {20, 4}},     {"nMid", {21, 4}},     {"nNE", {22, 4}},      {"torch", {30, 0}},
    };
    return tiles;
}

// The tile of a name of named_tiles().
inline TilePos named(const std::string& name)
{
    for (const auto& [n, tile] : named_tiles()) {
        if (n == name)
            return tile;
    }
    ADD_FAILURE() << "no tile named " << name;
    return {};
}

// '#' Wall, '.' Floor, 'D' Door; every row the same length. 'P' is a Wall cell
// listed as a platform, 'p' a Floor cell listed as a platform, '~' a Floor cell
// listed as canal, 'T' a Wall cell with a torch of variant 0.
inline DungeonMap map_from_rows(const std::vector<std::string>& rows)
{
    DungeonMap map;
    map.height = static_cast<u32>(rows.size());
    map.width = rows.empty() ? 0 : static_cast<u32>(rows.front().size());
    for (u16 y = 0; y < rows.size(); ++y) {
        for (u16 x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            map.tiles.push_back(c == '.' || c == 'p' || c == '~' ? MapTile::Floor
                                : c == 'D'                        ? MapTile::Door
                                                                  : MapTile::Wall);
            if (c == 'P' || c == 'p')
                map.platforms.emplace_back(x, y);
            if (c == '~')
                map.canal.emplace_back(x, y, CanalKind::Water);
            if (c == 'T')
                map.torches.emplace_back(x, y, u8{0});
        }
    }
    return map;
}

// Every wall, cap-face, bridge and platform field set to its named tile, plus
// void and one torch; no floor variations, no tile_layers.
inline TilesetConfig named_tileset()
{
    TilesetConfig config;
    config.void_tile = named("void");
    auto& w = config.walls;
    w.cap_face1_left = named("cf1L");
    w.cap_face1_mid = named("cf1M");
    w.cap_face1_right = named("cf1R");
    w.cap_face2_left = named("cf2L");
    w.cap_face2_mid = named("cf2M");
    w.cap_face2_right = named("cf2R");
    w.cap_face3_left = named("cf3L");
    w.cap_face3_mid = named("cf3M");
    w.cap_face3_right = named("cf3R");
    w.cap_above3_bridge_left = named("brL");
    w.cap_above3_bridge_right = named("brR");
    w.cap_above3_bridge_left_lower = named("brLl");
    w.cap_above3_bridge_right_lower = named("brRl");
    w.cap_above3_bridge_left_end = named("brLe");
    w.cap_above3_bridge_right_end = named("brRe");
    PlatformConfig p;
    p.roof = named("roof");
    p.face_sw = named("fSW");
    p.face_mid = named("fMid");
    p.face_se = named("fSE");
    p.cap_sw = named("cSW");
    p.cap_mid = named("cMid");
    p.cap_se = named("cSE");
    p.precap_sw = named("pSW");
    p.precap_mid = named("pMid");
    p.precap_se = named("pSE");
    p.edge_w = named("eW");
    p.edge_e = named("eE");
    p.edge_w_bottom = named("eWb");
    p.edge_e_bottom = named("eEb");
    p.stair_bridge_w = named("stW");
    p.stair_bridge_e = named("stE");
    p.north_face_nw = named("nNW");
    p.north_face_mid = named("nMid");
    p.north_face_ne = named("nNE");
    config.platform = p;
    config.torches = {named("torch")};
    return config;
}

// The name of a tile of named_tiles(), "-" for an empty entry, "c,r" for any other tile.
inline std::string tile_name(const TileRef& ref)
{
    if (!ref.present)
        return "-";
    for (const auto& [name, tile] : named_tiles()) {
        if (tile.col == ref.col && tile.row == ref.row)
            return name;
    }
    return std::to_string(ref.col) + "," + std::to_string(ref.row);
}

// A layer printed row by row, names separated by single spaces.
inline std::vector<std::string> layer_rows(const std::vector<TileRef>& layer, u32 width)
{
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < layer.size(); ++i) {
        if (i % width == 0)
            rows.emplace_back();
        else
            rows.back() += ' ';
        rows.back() += tile_name(layer[i]);
    }
    return rows;
}

// The layers of a map that must bake.
inline BakedLayers bake_or_fail(const DungeonMap& map, const TilesetConfig& config)
{
    auto baked = bake_tile_layers(map, config, {});
    if (!baked) {
        ADD_FAILURE() << "bake refused: " << baked.error();
        return {};
    }
    return std::move(*baked);
}

} // namespace morva::test
