// The town's images, loaded once at entry: tileset images, portal frames, the
// light mask, the chest sheet, the baked ground, the fountain and the light
// groups with their flicker frames.
#pragma once

#include "client/render/sprite.h"
#include "client/town/world/map.h"
#include "model/records/dungeon_map.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// Lights that share one flicker source, in the cell form the torch drawer takes.
struct LightGroup {
    std::vector<MapKindCell> lights;
    std::vector<Sprite> frames; // at least one
};

struct TownImages {
    std::vector<Sprite> tilesets; // one per map tileset; empty where missing
    std::vector<Sprite> portal_frames;
    Sprite portal_idle;
    std::vector<u8> light_mask;
    Sprite chest_sheet;
    std::vector<LightGroup> light_groups;
    std::optional<Sprite> baked_ground;
    std::optional<Sprite> fountain;
    u32 portal_frame_width = 0;
    u32 chest_sheet_width = 0;
};

inline constexpr u32 TOWN_LIGHT_MASK_SIZE = 256;
inline constexpr f32 TOWN_LIGHT_MASK_INNER = 0.82f;

// "{dir}/{file}" in the back buffer's byte order, with a log line either way.
std::optional<Sprite> load_town_sprite(std::string_view dir, std::string_view file);

std::vector<Sprite> load_tileset_images(std::string_view asset_root, const std::vector<std::string>& tilesets);

std::vector<LightGroup> build_light_groups(std::string_view asset_root, const std::vector<MapLight>& lights);

TownImages load_town_images(std::string_view asset_root, const TownMap& map);

} // namespace morva
