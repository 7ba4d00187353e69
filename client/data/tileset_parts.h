// The smaller records of a dungeon tileset description: tiles, floors, canals, platforms, objects.
#pragma once

#include "client/data/strict_json.h"
#include "model/record.h"

#include <optional>
#include <string>
#include <vector>

namespace morva {

// A tile of the tileset image in 16-pixel tile units, written [col, row].
struct TilePos {
    u32 col = 0;
    u32 row = 0;
    bool operator==(const TilePos&) const = default;
};

struct FloorVariation {
    TilePos tile;
    f32 weight = 0.0f; // relative, among the variations
    bool operator==(const FloorVariation&) const = default;
};

struct RoofVariant {
    TilePos tile;
    f32 weight = 0.0f;
    bool operator==(const RoofVariant&) const = default;
};

struct FloorBridges {
    std::optional<TilePos> nw;
    std::optional<TilePos> ne;
    std::optional<TilePos> sw;
    std::optional<TilePos> se;
    bool operator==(const FloorBridges&) const = default;
};

// The bank keys go n, s, e, w: that is also their order in the array form.
struct CanalConfig {
    std::optional<TilePos> water_tile;
    std::optional<TilePos> bank_n;
    std::optional<TilePos> bank_s;
    std::optional<TilePos> bank_e;
    std::optional<TilePos> bank_w;
    std::optional<TilePos> corner_ne;
    std::optional<TilePos> corner_nw;
    std::optional<TilePos> corner_se;
    std::optional<TilePos> corner_sw;
    std::optional<TilePos> inner_ne;
    std::optional<TilePos> inner_nw;
    std::optional<TilePos> inner_se;
    std::optional<TilePos> inner_sw;
    bool operator==(const CanalConfig&) const = default;
};

struct PlatformConfig {
    std::optional<TilePos> roof;
    std::vector<RoofVariant> roof_variants; // weighted alternatives to roof
    std::optional<TilePos> face_sw;
    std::optional<TilePos> face_mid;
    std::optional<TilePos> face_se;
    std::optional<TilePos> cap_sw;
    std::optional<TilePos> cap_mid;
    std::optional<TilePos> cap_se;
    std::optional<TilePos> precap_sw;
    std::optional<TilePos> precap_mid;
    std::optional<TilePos> precap_se;
    std::optional<TilePos> edge_w;
    std::optional<TilePos> edge_e;
    std::optional<TilePos> edge_w_bottom;
    std::optional<TilePos> edge_e_bottom;
    std::optional<TilePos> stair_bridge_w;
    std::optional<TilePos> stair_bridge_e;
    std::optional<TilePos> north_face_nw;
    std::optional<TilePos> north_face_mid;
    std::optional<TilePos> north_face_ne;
    bool operator==(const PlatformConfig&) const = default;
};

struct OvergrowthConfig {
    std::vector<TilePos> core;
    std::vector<TilePos> midgrowth;
    std::vector<TilePos> undergrowth;
    bool operator==(const OvergrowthConfig&) const = default;
};

// Every tile of frames belongs to the animation; where one is drawn it shows
// the frame that elapsed time × fps selects.
struct AnimationDef {
    std::vector<TilePos> frames;
    f32 fps = 0.0f;
    bool operator==(const AnimationDef&) const = default;
};

struct BreakableType {
    TilePos tile_intact;
    TilePos tile_broken;
    std::optional<std::string> sound;
    std::optional<std::string> loot_table;
    bool operator==(const BreakableType&) const = default;
};

// The footprint of a clutter object in tiles, written "1x1", "1x2", "2x1" or "2x2".
enum class ClutterSize : u8 { OneByOne, OneByTwo, TwoByOne, TwoByTwo };

struct ClutterEntry {
    ClutterSize size = ClutterSize::OneByOne;
    std::vector<TilePos> tiles;
    f32 weight = 1.0f;
    bool collision = false;
    bool operator==(const ClutterEntry&) const = default;
};

struct CrucibleCell {
    std::optional<TilePos> tile;
    std::optional<TilePos> tile_ground;
    std::optional<TilePos> tile_alt;
    std::optional<TilePos> tile_light;
    bool collision = false;
    bool light = false;
    bool operator==(const CrucibleCell&) const = default;
};

struct CrucibleConfig {
    std::vector<CrucibleCell> cells;
    std::optional<TilePos> light_flicker;
    f32 light_flicker_rotation = 0.0f;
    bool operator==(const CrucibleConfig&) const = default;
};

// Value readers for the kinds every tileset record uses.
JsonResult<TilePos> read_tile(JsonCursor& cursor);
JsonResult<std::optional<TilePos>> read_optional_tile(JsonCursor& cursor);
JsonResult<std::vector<TilePos>> read_tile_list(JsonCursor& cursor);

JsonResult<ClutterSize> deserialize_clutter_size(JsonCursor& cursor);
// "1x1", "1x2", "2x1" or "2x2".
std::string_view clutter_size_name(ClutterSize size);

JsonResult<FloorVariation> visit_floor_variation(JsonCursor& cursor);
JsonResult<RoofVariant> visit_roof_variant(JsonCursor& cursor);
JsonResult<FloorBridges> visit_floor_bridges(JsonCursor& cursor);
JsonResult<CanalConfig> visit_canal_config(JsonCursor& cursor);
JsonResult<PlatformConfig> visit_platform_config(JsonCursor& cursor);
JsonResult<OvergrowthConfig> visit_overgrowth_config(JsonCursor& cursor);
JsonResult<AnimationDef> visit_animation_def(JsonCursor& cursor);
JsonResult<BreakableType> visit_breakable_type(JsonCursor& cursor);
JsonResult<ClutterEntry> visit_clutter_entry(JsonCursor& cursor);
JsonResult<CrucibleConfig> visit_crucible_config(JsonCursor& cursor);
JsonResult<CrucibleCell> visit_crucible_cell(JsonCursor& cursor);

} // namespace morva
