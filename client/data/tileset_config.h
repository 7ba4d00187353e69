// Reading the dungeon tileset description: which tile of the tileset image plays which part, on which layer.
#pragma once

#include "client/data/strict_json.h"
#include "client/data/tileset_parts.h"
#include "client/data/tileset_records.h"

#include <string_view>

namespace morva {

// The tileset image and its description, relative to the asset root.
inline constexpr std::string_view TILESET_IMAGE_ASSET = "tilesets/dungeons/super_retro_crawler_dungeon_01.png";
inline constexpr std::string_view TILESET_CONFIG_ASSET =
    "tilesets/dungeons/super_retro_crawler_dungeon_01_config.json";

// Reads the whole description: exactly one TilesetConfig (object or array form)
// with only white space around it. No side effects, no log line.
JsonResult<TilesetConfig> parse_tileset_config(std::string_view text);

JsonResult<TilesetConfig> visit_tileset_config(JsonCursor& cursor);
JsonResult<WallTiles> visit_wall_tiles(JsonCursor& cursor);
JsonResult<TileLayer> deserialize_tile_layer(JsonCursor& cursor);

} // namespace morva
