// The records of a dungeon tileset description: plain values that the tile baking and drawing read.
// They need only the model's number types and the standard library, so the game model can hold them too.
#pragma once

#include "model/record.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

inline WallTiles default_wall_tiles()
{
    return WallTiles{};
}

inline TilesetConfig default_tileset_config()
{
    return TilesetConfig{};
}

// The names the description uses, in the order of the enumerations' values.
inline constexpr std::array<std::string_view, 4> CLUTTER_SIZE_NAMES{"1x1", "1x2", "2x1", "2x2"};
inline constexpr std::array<std::string_view, 3> TILE_LAYER_NAMES{"ground", "mask", "fringe"};

inline std::string_view clutter_size_name(ClutterSize size)
{
    auto index = static_cast<std::size_t>(size);
    return index < CLUTTER_SIZE_NAMES.size() ? CLUTTER_SIZE_NAMES[index] : std::string_view{"?"};
}

inline std::string_view tile_layer_name(TileLayer layer)
{
    auto index = static_cast<std::size_t>(layer);
    return index < TILE_LAYER_NAMES.size() ? TILE_LAYER_NAMES[index] : std::string_view{"?"};
}

// The tile's layer when tile_layers lists it under "{col},{row}", else nothing.
// The key fits the string's own small buffer for any real tileset, so a
// per-frame lookup does not allocate.
inline std::optional<TileLayer> listed_tile_layer(const TilesetConfig& config, TilePos tile)
{
    if (config.tile_layers.empty())
        return std::nullopt;
    char text[24];
    char* end = std::to_chars(text, text + 10, tile.col).ptr;
    *end++ = ',';
    end = std::to_chars(end, text + sizeof text, tile.row).ptr;
    const auto found = config.tile_layers.find(std::string(text, end));
    if (found == config.tile_layers.end())
        return std::nullopt;
    return found->second;
}

// The layer a tile is drawn on: its listed layer, else the ground.
inline TileLayer tile_layer_of(const TilesetConfig& config, TilePos tile)
{
    return listed_tile_layer(config, tile).value_or(TileLayer::Ground);
}

// Whether a torch of this variant draws its flicker glow: every torch with no
// flags, otherwise the flag at variant modulo their count.
inline bool torch_variant_lit(const std::vector<bool>& lit_variants, u32 variant)
{
    return lit_variants.empty() || lit_variants[variant % lit_variants.size()];
}

inline bool torch_is_lit(const TilesetConfig& config, u32 variant)
{
    return torch_variant_lit(config.torch_lit_variants, variant);
}

} // namespace morva
