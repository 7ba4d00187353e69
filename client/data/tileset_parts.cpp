// The smaller records of a dungeon tileset description: their key tables and readers.
#include "client/data/tileset_parts.h"

#include <array>

namespace morva {

namespace {

// The shape text given to read_json_pair whenever a tile is read.
constexpr std::string_view TILE_SHAPE = "a tile [col, row]";

// A "tile or null" key that is absent when missing: the most common entry of the tables.
template <auto Member>
constexpr auto optional_tile(std::string_view key)
{
    // Differs from defaulted_tile in tileset_config.cpp only in its mode, OPTIONAL here and
    // DEFAULTED there. Both use read_optional_tile.
    return json_field<Member, read_optional_tile>(key, OPTIONAL);
}

// Both keys are REQUIRED, so a variation that lacks its tile or its weight is refused.
constexpr std::array FLOOR_VARIATION_FIELDS{
    json_field<&FloorVariation::tile, read_tile>("tile", REQUIRED),
    json_field<&FloorVariation::weight, read_json_f32>("weight", REQUIRED),
};

// The same shape as FLOOR_VARIATION_FIELDS, but for RoofVariant. It is read through the
// roof_variants entry of PLATFORM_CONFIG_FIELDS.
constexpr std::array ROOF_VARIANT_FIELDS{
    json_field<&RoofVariant::tile, read_tile>("tile", REQUIRED),
    json_field<&RoofVariant::weight, read_json_f32>("weight", REQUIRED),
};

// Each of the four corners is a tile-or-empty entry through optional_tile.
constexpr std::array FLOOR_BRIDGES_FIELDS{
    optional_tile<&FloorBridges::nw>("nw"),
    optional_tile<&FloorBridges::ne>("ne"),
    optional_tile<&FloorBridges::sw>("sw"),
    optional_tile<&FloorBridges::se>("se"),
};

// Thirteen entries in CanalConfig's member order: the water tile, the banks n, s, e, w, the four
// corners, then the four inner corners. Keep this order in step with the struct's note on the
// array form.
constexpr std::array CANAL_CONFIG_FIELDS{
    optional_tile<&CanalConfig::water_tile>("water_tile"),
    optional_tile<&CanalConfig::bank_n>("bank_n"),
    optional_tile<&CanalConfig::bank_s>("bank_s"),
    optional_tile<&CanalConfig::bank_e>("bank_e"),
    optional_tile<&CanalConfig::bank_w>("bank_w"),
    optional_tile<&CanalConfig::corner_ne>("corner_ne"),
    optional_tile<&CanalConfig::corner_nw>("corner_nw"),
    optional_tile<&CanalConfig::corner_se>("corner_se"),
    optional_tile<&CanalConfig::corner_sw>("corner_sw"),
    optional_tile<&CanalConfig::inner_ne>("inner_ne"),
    optional_tile<&CanalConfig::inner_nw>("inner_nw"),
    optional_tile<&CanalConfig::inner_se>("inner_se"),
    optional_tile<&CanalConfig::inner_sw>("inner_sw"),
};

// 20 entries. roof_variants is the only one that is not a single tile: it is a DEFAULTED list of
// RoofVariant records.
constexpr std::array PLATFORM_CONFIG_FIELDS{
    optional_tile<&PlatformConfig::roof>("roof"),
    json_field<&PlatformConfig::roof_variants, read_json_list<visit_roof_variant>>("roof_variants", DEFAULTED),
    optional_tile<&PlatformConfig::face_sw>("face_sw"),
    optional_tile<&PlatformConfig::face_mid>("face_mid"),
    optional_tile<&PlatformConfig::face_se>("face_se"),
    optional_tile<&PlatformConfig::cap_sw>("cap_sw"),
    optional_tile<&PlatformConfig::cap_mid>("cap_mid"),
    optional_tile<&PlatformConfig::cap_se>("cap_se"),
    optional_tile<&PlatformConfig::precap_sw>("precap_sw"),
    optional_tile<&PlatformConfig::precap_mid>("precap_mid"),
    optional_tile<&PlatformConfig::precap_se>("precap_se"),
    optional_tile<&PlatformConfig::edge_w>("edge_w"),
    optional_tile<&PlatformConfig::edge_e>("edge_e"),
    optional_tile<&PlatformConfig::edge_w_bottom>("edge_w_bottom"),
    optional_tile<&PlatformConfig::edge_e_bottom>("edge_e_bottom"),
    optional_tile<&PlatformConfig::stair_bridge_w>("stair_bridge_w"),
    optional_tile<&PlatformConfig::stair_bridge_e>("stair_bridge_e"),
    optional_tile<&PlatformConfig::north_face_nw>("north_face_nw"),
    optional_tile<&PlatformConfig::north_face_mid>("north_face_mid"),
    optional_tile<&PlatformConfig::north_face_ne>("north_face_ne"),
};

// Three DEFAULTED tile lists, read through read_tile_list rather than the tile-or-empty reader.
constexpr std::array OVERGROWTH_CONFIG_FIELDS{
    json_field<&OvergrowthConfig::core, read_tile_list>("core", DEFAULTED),
    json_field<&OvergrowthConfig::midgrowth, read_tile_list>("midgrowth", DEFAULTED),
    json_field<&OvergrowthConfig::undergrowth, read_tile_list>("undergrowth", DEFAULTED),
};

// Both keys are REQUIRED, so an animation must give its frames and its fps.
constexpr std::array ANIMATION_DEF_FIELDS{
    json_field<&AnimationDef::frames, read_tile_list>("frames", REQUIRED),
    json_field<&AnimationDef::fps, read_json_f32>("fps", REQUIRED),
};

// The intact and broken tiles are REQUIRED pairs, while sound and loot_table are DEFAULTED
// optional strings.
constexpr std::array BREAKABLE_TYPE_FIELDS{
    json_field<&BreakableType::tile_intact, read_tile>("tile_intact", REQUIRED),
    json_field<&BreakableType::tile_broken, read_tile>("tile_broken", REQUIRED),
    json_field<&BreakableType::sound, read_json_optional_string>("sound", DEFAULTED),
    json_field<&BreakableType::loot_table, read_json_optional_string>("loot_table", DEFAULTED),
};

// Every key is DEFAULTED. A default-constructed ClutterEntry holds size 1x1, weight 1.0 and no
// collision, from its member initializers.
constexpr std::array CLUTTER_ENTRY_FIELDS{
    json_field<&ClutterEntry::size, deserialize_clutter_size>("size", DEFAULTED),
    json_field<&ClutterEntry::tiles, read_tile_list>("tiles", DEFAULTED),
    json_field<&ClutterEntry::weight, read_json_f32>("weight", DEFAULTED),
    json_field<&ClutterEntry::collision, read_json_bool>("collision", DEFAULTED),
};

// light_flicker goes through read_optional_tile with DEFAULTED, not through the OPTIONAL helper
// above.
constexpr std::array CRUCIBLE_CONFIG_FIELDS{
    json_field<&CrucibleConfig::cells, read_json_list<visit_crucible_cell>>("cells", DEFAULTED),
    json_field<&CrucibleConfig::light_flicker, read_optional_tile>("light_flicker", DEFAULTED),
    json_field<&CrucibleConfig::light_flicker_rotation, read_json_f32>("light_flicker_rotation", DEFAULTED),
};

// Four tile-or-empty entries through optional_tile, followed by two DEFAULTED flags.
constexpr std::array CRUCIBLE_CELL_FIELDS{
    optional_tile<&CrucibleCell::tile>("tile"),
    optional_tile<&CrucibleCell::tile_ground>("tile_ground"),
    optional_tile<&CrucibleCell::tile_alt>("tile_alt"),
    optional_tile<&CrucibleCell::tile_light>("tile_light"),
    json_field<&CrucibleCell::collision, read_json_bool>("collision", DEFAULTED),
    json_field<&CrucibleCell::light, read_json_bool>("light", DEFAULTED),
};

} // namespace

JsonResult<TilePos> read_tile(JsonCursor& cursor)
{
    // Reads two values, each with read_json_u32, so [3, 7] gives first 3 and second 7.
    auto pair = read_json_pair<read_json_u32>(cursor, TILE_SHAPE);
    // A failure is passed on as it is.
    if (!pair)
        return unexpected(pair.error());
    // The first element becomes the column and the second the row, so [3, 7] becomes col 3, row 7.
    return TilePos{pair->first, pair->second};
}

JsonResult<std::optional<TilePos>> read_optional_tile(JsonCursor& cursor)
{
    // read_json_nullable wraps read_tile, so the result is either an empty optional or a tile as
    // read_tile reads it.
    return read_json_nullable<read_tile>(cursor);
}

JsonResult<std::vector<TilePos>> read_tile_list(JsonCursor& cursor)
{
    // Each element goes through read_tile, so [[0, 4], [1, 4]] gives two TilePos values.
    return read_json_list<read_tile>(cursor);
}

JsonResult<ClutterSize> deserialize_clutter_size(JsonCursor& cursor)
{
    // On success this is the position of the matched string in CLUTTER_SIZE_NAMES.
    auto index = read_json_variant(cursor, CLUTTER_SIZE_NAMES);
    if (!index)
        return unexpected(index.error());
    // The cast needs CLUTTER_SIZE_NAMES in ClutterSize's value order. For example, "2x1" is index
    // 2, which is TwoByOne.
    return static_cast<ClutterSize>(*index);
}

// Each visit_ function below pairs one record type with its key table. This one is called for each
// element through read_json_list in the floor_variations entry of TILESET_CONFIG_FIELDS.
JsonResult<FloorVariation> visit_floor_variation(JsonCursor& cursor)
{
    return read_json_record<FloorVariation>(cursor, "FloorVariation", FLOOR_VARIATION_FIELDS);
}

// Called for each element of roof_variants in PLATFORM_CONFIG_FIELDS.
JsonResult<RoofVariant> visit_roof_variant(JsonCursor& cursor)
{
    return read_json_record<RoofVariant>(cursor, "RoofVariant", ROOF_VARIANT_FIELDS);
}

// Used by the floor_bridges entry of TILESET_CONFIG_FIELDS.
JsonResult<FloorBridges> visit_floor_bridges(JsonCursor& cursor)
{
    return read_json_record<FloorBridges>(cursor, "FloorBridges", FLOOR_BRIDGES_FIELDS);
}

// Used by the canal entry of TILESET_CONFIG_FIELDS.
JsonResult<CanalConfig> visit_canal_config(JsonCursor& cursor)
{
    return read_json_record<CanalConfig>(cursor, "CanalConfig", CANAL_CONFIG_FIELDS);
}

// Wrapped in read_json_nullable by the platform entry of TILESET_CONFIG_FIELDS.
JsonResult<PlatformConfig> visit_platform_config(JsonCursor& cursor)
{
    return read_json_record<PlatformConfig>(cursor, "PlatformConfig", PLATFORM_CONFIG_FIELDS);
}

// Used by the overgrowth entry of TILESET_CONFIG_FIELDS.
JsonResult<OvergrowthConfig> visit_overgrowth_config(JsonCursor& cursor)
{
    return read_json_record<OvergrowthConfig>(cursor, "OvergrowthConfig", OVERGROWTH_CONFIG_FIELDS);
}

JsonResult<AnimationDef> visit_animation_def(JsonCursor& cursor)
{
    // Called for each element of the animations list in TILESET_CONFIG_FIELDS.
    return read_json_record<AnimationDef>(cursor, "AnimationDef", ANIMATION_DEF_FIELDS);
}

JsonResult<BreakableType> visit_breakable_type(JsonCursor& cursor)
{
    // Called for each element of the breakables list in TILESET_CONFIG_FIELDS.
    return read_json_record<BreakableType>(cursor, "BreakableType", BREAKABLE_TYPE_FIELDS);
}

JsonResult<ClutterEntry> visit_clutter_entry(JsonCursor& cursor)
{
    // Called for each element of the clutter list in TILESET_CONFIG_FIELDS.
    return read_json_record<ClutterEntry>(cursor, "ClutterEntry", CLUTTER_ENTRY_FIELDS);
}

JsonResult<CrucibleConfig> visit_crucible_config(JsonCursor& cursor)
{
    // Wrapped in read_json_nullable by the crucible entry of TILESET_CONFIG_FIELDS.
    return read_json_record<CrucibleConfig>(cursor, "CrucibleConfig", CRUCIBLE_CONFIG_FIELDS);
}

JsonResult<CrucibleCell> visit_crucible_cell(JsonCursor& cursor)
{
    // Called for each element of the cells list in CRUCIBLE_CONFIG_FIELDS.
    return read_json_record<CrucibleCell>(cursor, "CrucibleCell", CRUCIBLE_CELL_FIELDS);
}

} // namespace morva
