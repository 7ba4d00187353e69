// The images of a dungeon run, loaded once before the run is built and kept
// beside it until the run ends, and the loader that reports its progress to the
// ENTERING DUNGEON screen.
#pragma once

#include "client/data/tileset_records.h"
#include "client/render/sprite.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// Creature sheets are 3 columns by 4 rows of frames.
struct CreatureSheet {
    Sprite image;
    u32 frame_width = 0;  // image width / 3
    u32 frame_height = 0; // image height / 4
};

inline constexpr u32 CREATURE_COUNT = 119;
inline constexpr u32 PORTAL_FRAME_COUNT = 7;
inline constexpr u32 DEFAULT_PORTAL_FRAME_SIZE = 64;

// Every image is in the back buffer's byte order (B, G, R, A); an optional
// image that could not be read is an empty sprite and its drawer skips it.
struct DungeonAssets {
    TilesetConfig tileset_config;
    std::map<u32, CreatureSheet> monster_sheets; // creature id 1..119; missing files have no entry
    std::string asset_root;
    Sprite tileset;
    Sprite base_sheet;
    std::vector<Sprite> portal_frames; // the frames that exist, in frame order
    u32 portal_frame_size = DEFAULT_PORTAL_FRAME_SIZE; // width of the last frame loaded
    Sprite portal_idle;
    Sprite chest_sheet;
    Sprite trap_sheet;
    std::vector<Sprite> torch_flicker;
    std::vector<Sprite> crucible_flicker;
    Sprite arcane_bolt;
    Sprite arcane_lightning;
    Sprite summon_circle;
    Sprite slash_sheet;
    // The players' arrow strip (five 31×16 frames); nothing loads it yet, so it
    // stays empty and only the arrows that need no strip are drawn.
    Sprite arrow_sheet;
    // The path of a file no run can do without (the fallback tileset or the
    // character's base sheet) that could not be read; the build refuses such a run.
    std::optional<std::string> missing_required;
};

// What the loader is given.
struct DungeonAssetsRequest {
    std::string asset_root;
    PortalMode portal_mode = PortalMode::Unstable;
    // The current character, when one is known, and its sprite number (0 without one).
    std::optional<CharacterSummary> character;
    u32 sprite = 0;
    u8 tileset_id = 0;
};

// The loader's report: a status text and its fraction done, 0 to 1.
using LoadProgress = std::function<void(std::string_view status, float fraction)>;

// "01" for tileset id 0, "10" for 9: the tileset's number, at least two digits.
std::string tileset_number(u8 tileset_id);

// Loads every image of the run in a fixed order, reporting progress as it goes.
// A missing tileset falls back to tileset 01's image (with the requested
// description). When the fallback tileset or the base sheet cannot be read the
// load logs the file, names it in `missing_required` and stops there: the run
// is refused and the player goes back to the town. Everything else is optional.
DungeonAssets load_dungeon_assets(const DungeonAssetsRequest& request, const LoadProgress& progress);

} // namespace morva
