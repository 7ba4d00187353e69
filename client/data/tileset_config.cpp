// The dungeon tileset description: key tables of the top record and the wall set, and the reader.
#include "client/data/tileset_config.h"

#include <array>

namespace morva {

namespace {

// tile_layers: an object of free member names, each naming a layer. A name
// written twice is not an error; the later value wins.
JsonResult<std::unordered_map<std::string, TileLayer>> read_tile_layers(JsonCursor& cursor)
{
    // Starts empty, so a tile_layers value of {} leaves the map empty, and listed_tile_layer then
    // returns nothing for every tile, which puts them all on the ground.
    std::unordered_map<std::string, TileLayer> layers;
    const JsonEvent& open = cursor.take();
    // Anything but an object, an array included, is refused before any member is read.
    if (open.kind != JsonEventKind::ObjectBegin)
        return unexpected(cursor.invalid_type(open, "a map"));
    // Each turn reads one member name and its value, and the closing brace ends the map.
    for (;;) {
        const JsonEvent& event = cursor.take();
        if (event.kind == JsonEventKind::ObjectEnd)
            return layers;
        if (event.kind != JsonEventKind::Key)
            return unexpected(cursor.invalid_type(event, "a key"));
        // The value must be one of the TILE_LAYER_NAMES strings, and any other value fails this
        // whole map.
        auto layer = deserialize_tile_layer(cursor);
        if (!layer)
            return unexpected(layer.error());
        // The name is stored verbatim. listed_tile_layer looks up the decimal text "{col},{row}",
        // so "3,4": "mask" puts TilePos{3, 4} on the mask layer, while a name such as "03,4" or
        // "3, 4" is kept but never matched.
        layers.insert_or_assign(event.text, *layer);
    }
}

// Builds a WallTiles entry whose reader is read_tile, which yields a TilePos only and never an
// empty value.
template <auto Member>
constexpr auto required_tile(std::string_view key)
{
    return json_field<Member, read_tile>(key, REQUIRED);
}

// The entry for an optional wall tile. It uses read_optional_tile, so an empty value is possible,
// and the mode is DEFAULTED rather than the OPTIONAL that optional_tile uses in tileset_parts.cpp.
template <auto Member>
constexpr auto defaulted_tile(std::string_view key)
{
    return json_field<Member, read_optional_tile>(key, DEFAULTED);
}

// 29 entries. The 14 tiles that WallTiles gives default positions are REQUIRED, so a walls object
// must restate every one of them, and the 15 optional tiles are DEFAULTED.
constexpr std::array WALL_TILES_FIELDS{
    required_tile<&WallTiles::cap_left>("cap_left"),
    required_tile<&WallTiles::cap_mid>("cap_mid"),
    required_tile<&WallTiles::cap_right>("cap_right"),
    required_tile<&WallTiles::side_left>("side_left"),
    required_tile<&WallTiles::side_right>("side_right"),
    required_tile<&WallTiles::face1_left>("face1_left"),
    required_tile<&WallTiles::face1_mid>("face1_mid"),
    required_tile<&WallTiles::face1_right>("face1_right"),
    required_tile<&WallTiles::face2_left>("face2_left"),
    required_tile<&WallTiles::face2_mid>("face2_mid"),
    required_tile<&WallTiles::face2_right>("face2_right"),
    required_tile<&WallTiles::face3_left>("face3_left"),
    required_tile<&WallTiles::face3_mid>("face3_mid"),
    required_tile<&WallTiles::face3_right>("face3_right"),
    defaulted_tile<&WallTiles::cap_face1_left>("cap_face1_left"),
    defaulted_tile<&WallTiles::cap_face1_mid>("cap_face1_mid"),
    defaulted_tile<&WallTiles::cap_face1_right>("cap_face1_right"),
    defaulted_tile<&WallTiles::cap_face2_left>("cap_face2_left"),
    defaulted_tile<&WallTiles::cap_face2_mid>("cap_face2_mid"),
    defaulted_tile<&WallTiles::cap_face2_right>("cap_face2_right"),
    defaulted_tile<&WallTiles::cap_face3_left>("cap_face3_left"),
    defaulted_tile<&WallTiles::cap_face3_mid>("cap_face3_mid"),
    defaulted_tile<&WallTiles::cap_face3_right>("cap_face3_right"),
    defaulted_tile<&WallTiles::cap_above3_bridge_left>("cap_above3_bridge_left"),
    defaulted_tile<&WallTiles::cap_above3_bridge_right>("cap_above3_bridge_right"),
    defaulted_tile<&WallTiles::cap_above3_bridge_left_lower>("cap_above3_bridge_left_lower"),
    defaulted_tile<&WallTiles::cap_above3_bridge_right_lower>("cap_above3_bridge_right_lower"),
    defaulted_tile<&WallTiles::cap_above3_bridge_left_end>("cap_above3_bridge_left_end"),
    defaulted_tile<&WallTiles::cap_above3_bridge_right_end>("cap_above3_bridge_right_end"),
};

// 19 entries, one for each TilesetConfig member. Only void and floor_base are OPTIONAL, and the
// other 17 are DEFAULTED. Nested records come from the visit_ readers, lists go through
// read_json_list, and platform and crucible are wrapped in read_json_nullable to fill their
// std::optional members.
constexpr std::array TILESET_CONFIG_FIELDS{
    json_field<&TilesetConfig::void_tile, read_optional_tile>("void", OPTIONAL),
    json_field<&TilesetConfig::floor_base, read_optional_tile>("floor_base", OPTIONAL),
    json_field<&TilesetConfig::floor_variations, read_json_list<visit_floor_variation>>("floor_variations",
                                                                                         DEFAULTED),
    json_field<&TilesetConfig::floor_bridges, visit_floor_bridges>("floor_bridges", DEFAULTED),
    json_field<&TilesetConfig::walls, visit_wall_tiles>("walls", DEFAULTED),
    json_field<&TilesetConfig::tile_layers, read_tile_layers>("tile_layers", DEFAULTED),
    json_field<&TilesetConfig::overgrowth, visit_overgrowth_config>("overgrowth", DEFAULTED),
    json_field<&TilesetConfig::animations, read_json_list<visit_animation_def>>("animations", DEFAULTED),
    json_field<&TilesetConfig::canal, visit_canal_config>("canal", DEFAULTED),
    json_field<&TilesetConfig::platform, read_json_nullable<visit_platform_config>>("platform", DEFAULTED),
    json_field<&TilesetConfig::torches, read_tile_list>("torches", DEFAULTED),
    json_field<&TilesetConfig::torch_lit_variants, read_json_list<read_json_bool>>("torch_lit_variants", DEFAULTED),
    json_field<&TilesetConfig::torch_flicker, read_optional_tile>("torch_flicker", DEFAULTED),
    json_field<&TilesetConfig::torch_flicker_rotation, read_json_f32>("torch_flicker_rotation", DEFAULTED),
    json_field<&TilesetConfig::breakables, read_json_list<visit_breakable_type>>("breakables", DEFAULTED),
    json_field<&TilesetConfig::breakable_density, read_json_f32>("breakable_density", DEFAULTED),
    json_field<&TilesetConfig::clutter, read_json_list<visit_clutter_entry>>("clutter", DEFAULTED),
    json_field<&TilesetConfig::clutter_density, read_json_f32>("clutter_density", DEFAULTED),
    json_field<&TilesetConfig::crucible, read_json_nullable<visit_crucible_config>>("crucible", DEFAULTED),
};

} // namespace

JsonResult<TilesetConfig> parse_tileset_config(std::string_view text)
{
    // visit_tileset_config is the per-record reader given to the whole-document parse.
    return parse_json_document<visit_tileset_config>(text);
}

JsonResult<TilesetConfig> visit_tileset_config(JsonCursor& cursor)
{
    // Reads one TilesetConfig at the cursor, so the same reader can also sit nested inside another
    // table.
    return read_json_record<TilesetConfig>(cursor, "TilesetConfig", TILESET_CONFIG_FIELDS);
}

JsonResult<WallTiles> visit_wall_tiles(JsonCursor& cursor)
{
    // Reached through the walls entry of TILESET_CONFIG_FIELDS, so the REQUIRED wall tiles bind
    // inside that nested object.
    return read_json_record<WallTiles>(cursor, "WallTiles", WALL_TILES_FIELDS);
}

JsonResult<TileLayer> deserialize_tile_layer(JsonCursor& cursor)
{
    // On success this is the position of the matched string in TILE_LAYER_NAMES.
    auto index = read_json_variant(cursor, TILE_LAYER_NAMES);
    if (!index)
        return unexpected(index.error());
    // The cast needs TILE_LAYER_NAMES in TileLayer's value order. For example, "fringe" is index
    // 2, which is TileLayer::Fringe.
    return static_cast<TileLayer>(*index);
}

} // namespace morva
