// The town's map: read from "maps/hub.json" under the asset root, or built in
// code as the fallback town when the file is missing or unusable.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morva {

enum class MapObjectKind : u8 {
    Spawn,
    Portal,
    EnemySpawn,
    Npc,
    Exit,
    Crucible,
    Ironvault,
    BountyBoard,
    VaultUpgrade,
    AetherForge,
    AuctionHouse,
    Crowe,
    Other,
};

// Corners in tiles, both inclusive.
struct TileRect {
    i32 x0 = 0;
    i32 y0 = 0;
    i32 x1 = 0;
    i32 y1 = 0;
    bool operator==(const TileRect&) const = default;
};

struct InteractionZone {
    // The rectangle, or none when the zone is the anchor tile alone.
    std::optional<TileRect> rect;
    std::string name;
    i32 x = 0; // anchor tile
    i32 y = 0;
    MapObjectKind kind = MapObjectKind::Other;
    bool operator==(const InteractionZone&) const = default;
};

struct MapLightSource {
    std::string tileset;
    u32 column = 0;
    u32 row = 0;
    f32 rotation = 0.0f;
    bool operator==(const MapLightSource&) const = default;
};

struct MapLight {
    std::optional<MapLightSource> source; // none: the dungeon tileset's torch
    u16 x = 0;
    u16 y = 0;
    bool operator==(const MapLight&) const = default;
};

struct SpawnZone {
    TileRect zone;
    i32 x = 0; // anchor
    i32 y = 0;
    i32 chest_x = 0;
    i32 chest_y = 0;
    bool operator==(const SpawnZone&) const = default;
};

struct LayerTile {
    u32 tileset = 0;
    u32 column = 0;
    u32 row = 0;
    bool operator==(const LayerTile&) const = default;
};

using LayerCell = std::vector<LayerTile>;

struct TownMap {
    std::vector<u8> collision;
    std::vector<InteractionZone> zones;
    std::vector<MapLight> lights;
    std::vector<std::pair<u16, u16>> fountains;
    std::vector<u8> fringe_top;
    std::vector<SpawnZone> spawn_zones;
    std::vector<LayerCell> ground;
    std::vector<LayerCell> mask;
    std::vector<LayerCell> fringe;
    std::vector<std::string> tilesets;
    std::vector<u8> tile_paint;
    std::optional<std::string> baked_ground;
    u32 width = 0;
    u32 height = 0;
};

inline constexpr u32 TOWN_GRID_SIZE = 96;
inline constexpr u32 TOWN_TILE_PIXELS = 16;
// The largest town the client takes from a file, in tiles; a bigger one is
// refused as malformed rather than allocated.
inline constexpr u64 MAX_TOWN_CELLS = 1024 * 1024;

using RegionGrid = std::array<u8, TOWN_GRID_SIZE * TOWN_GRID_SIZE>;

// The built-in region codes of the 96x96 town (1 posts, 2 paths, 3 the plaza, ...).
RegionGrid build_region_grid();
Colour region_color(u8 code);
Colour paint_color(u8 code);

TownMap build_fallback_town_map();

// Parses the text of a map file; none when the file is rejected (the reason is logged).
std::optional<TownMap> parse_town_map(std::string_view text, std::string_view path);

// Reads "{asset_root}/maps/hub.json"; the fallback town on any failure. Never fails.
TownMap load_town_map(std::string_view asset_root);

// The first Spawn zone's anchor in pixels, else the tavern's spawn.
std::pair<f32, f32> town_spawn_point(const TownMap& map);

} // namespace morva
