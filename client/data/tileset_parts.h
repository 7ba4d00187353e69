// Readers of the smaller tileset records: tiles, floors, canals, platforms, objects.
#pragma once

#include "client/data/strict_json.h"
#include "client/data/tileset_records.h"

#include <optional>
#include <vector>

namespace morva {

// Value readers for the kinds every tileset record uses.
JsonResult<TilePos> read_tile(JsonCursor& cursor);
// Accepts an empty value as well as a [col, row] tile, giving an empty optional for the former.
JsonResult<std::optional<TilePos>> read_optional_tile(JsonCursor& cursor);
// A JSON list whose elements are each read by read_tile.
JsonResult<std::vector<TilePos>> read_tile_list(JsonCursor& cursor);

// Maps the strings of CLUTTER_SIZE_NAMES to ClutterSize by their position in that array.
JsonResult<ClutterSize> deserialize_clutter_size(JsonCursor& cursor);

// Each of these record readers runs nested inside another key table, either one in
// tileset_parts.cpp or the top table in tileset_config.cpp.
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
