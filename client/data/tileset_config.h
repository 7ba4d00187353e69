// The dungeon tileset description: which tile of the tileset image plays which part, on which layer.
#pragma once

#include "client/data/strict_json.h"
#include "client/data/tileset_parts.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morva {

// The tileset image and its description, relative to the asset root.
inline constexpr std::string_view TILESET_IMAGE_ASSET = "tilesets/dungeons/super_retro_crawler_dungeon_01.png";
inline constexpr std::string_view TILESET_CONFIG_ASSET =
    "tilesets/dungeons/super_retro_crawler_dungeon_01_config.json";

// The drawing pass a tile belongs to; a tile not listed in tile_layers is on the ground.
enum class TileLayer : u8 { Ground, Mask, Fringe };

// The wall set. Default-constructed it is the default wall set, the value of a
// description without a walls key; a walls object that is present must still
// name all fourteen required tiles itself.
struct WallTiles {
    TilePos cap_left{0, 4};
    TilePos cap_mid{1, 4};
    TilePos cap_right{2, 4};
    TilePos side_left{0, 5};
    TilePos side_right{2, 5};
    TilePos face1_left{3, 6};
    TilePos face1_mid{4, 6};
    TilePos face1_right{5, 6};
    TilePos face2_left{3, 7};
    TilePos face2_mid{4, 7};
    TilePos face2_right{5, 7};
    TilePos face3_left{3, 8};
    TilePos face3_mid{4, 8};
    TilePos face3_right{5, 8};
    std::optional<TilePos> cap_face1_left;
    std::optional<TilePos> cap_face1_mid;
    std::optional<TilePos> cap_face1_right;
    std::optional<TilePos> cap_face2_left;
    std::optional<TilePos> cap_face2_mid;
    std::optional<TilePos> cap_face2_right;
    std::optional<TilePos> cap_face3_left;
    std::optional<TilePos> cap_face3_mid;
    std::optional<TilePos> cap_face3_right;
    std::optional<TilePos> cap_above3_bridge_left;
    std::optional<TilePos> cap_above3_bridge_right;
    std::optional<TilePos> cap_above3_bridge_left_lower;
    std::optional<TilePos> cap_above3_bridge_right_lower;
    std::optional<TilePos> cap_above3_bridge_left_end;
    std::optional<TilePos> cap_above3_bridge_right_end;
    bool operator==(const WallTiles&) const = default;
};

// Default-constructed it is the default description, what reading {} yields and
// what the callers use when the description cannot be read.
struct TilesetConfig {
    std::optional<TilePos> void_tile; // the key "void"
    std::optional<TilePos> floor_base;
    std::vector<FloorVariation> floor_variations;
    FloorBridges floor_bridges;
    WallTiles walls;
    // Member names as written; the drawing looks tiles up as "{col},{row}".
    std::unordered_map<std::string, TileLayer> tile_layers;
    OvergrowthConfig overgrowth;
    std::vector<AnimationDef> animations;
    CanalConfig canal;
    std::optional<PlatformConfig> platform;
    std::vector<TilePos> torches;
    std::vector<bool> torch_lit_variants;
    std::optional<TilePos> torch_flicker; // top-left tile of the 2×2-tile flicker image
    f32 torch_flicker_rotation = 0.0f;
    std::vector<BreakableType> breakables;
    f32 breakable_density = 0.0f;
    std::vector<ClutterEntry> clutter;
    f32 clutter_density = 0.0f;
    std::optional<CrucibleConfig> crucible;
    bool operator==(const TilesetConfig&) const = default;
};

WallTiles default_wall_tiles();
TilesetConfig default_tileset_config();

// Reads the whole description: exactly one TilesetConfig (object or array form)
// with only white space around it. No side effects, no log line.
JsonResult<TilesetConfig> parse_tileset_config(std::string_view text);

JsonResult<TilesetConfig> visit_tileset_config(JsonCursor& cursor);
JsonResult<WallTiles> visit_wall_tiles(JsonCursor& cursor);
JsonResult<TileLayer> deserialize_tile_layer(JsonCursor& cursor);
// "ground", "mask" or "fringe".
std::string_view tile_layer_name(TileLayer layer);

// The layer a tile is drawn on: its tile_layers member under "{col},{row}", else the ground.
TileLayer tile_layer_of(const TilesetConfig& config, TilePos tile);
// Whether a torch of this variant draws its flicker glow: every torch with an
// empty torch_lit_variants, otherwise the entry at variant modulo its length.
bool torch_is_lit(const TilesetConfig& config, u32 variant);

} // namespace morva
