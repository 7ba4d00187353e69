// The townsfolk file "hub_npcs.json": every NPC of the town with its looks, place and conversation.
#pragma once

#include "client/data/strict_json.h"
#include "model/record.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morva {

// The townsfolk file, relative to the asset root.
inline constexpr std::string_view TOWNSFOLK_ASSET = "hub_npcs.json";

// Positions and rectangles are in the town's 16-pixel tiles; the reader checks no geometry.
struct NpcSpawnPos {
    i32 x = 0;
    i32 y = 0;
    bool operator==(const NpcSpawnPos&) const = default;
};

struct NpcZone {
    i32 x = 0; // left tile column
    i32 y = 0; // top tile row
    i32 w = 0; // width in tiles
    i32 h = 0; // height in tiles
    bool operator==(const NpcZone&) const = default;
};

struct NpcPrompt {
    std::string text;                  // the choice as listed
    std::string response;              // the NPC's answer
    std::optional<std::string> action; // what the town does, e.g. "open_vendor"
    bool operator==(const NpcPrompt&) const = default;
};

struct NpcDialogue {
    std::string opener;
    std::vector<std::string> openers; // alternatives, one of which a conversation uses
    std::vector<NpcPrompt> prompts;
    std::string first_meeting;
    std::optional<std::string> closer;
    std::vector<std::string> closers;
    bool operator==(const NpcDialogue&) const = default;
};

struct NpcPunyLayer {
    std::string category; // which paper-doll layer ("skin" is the body)
    std::optional<std::string> asset;
    std::optional<std::string> ramp;
    u32 color_row = 0;
    std::optional<std::string> accent_ramp;
    u32 accent_color_row = 0;
    bool operator==(const NpcPunyLayer&) const = default;
};

struct NpcDef {
    std::string id;
    std::string name;
    std::string sprite;
    std::optional<std::string> portrait;
    std::string behavior; // empty when the file has none
    NpcSpawnPos spawn;
    NpcZone zone;
    u32 proximity_tiles = 1;
    std::optional<std::string> vendor; // the stock sold for the action "open_vendor"
    std::string npc_class;             // default_npc_behavior() when the file has none
    std::optional<NpcZone> avoid;
    std::optional<std::vector<std::pair<i32, i32>>> zone_tiles; // (column, row) pairs
    NpcDialogue dialogue;
    std::optional<std::vector<NpcPunyLayer>> puny_layers;
    bool operator==(const NpcDef&) const = default;
};

// The whole townsfolk file.
struct Root {
    std::vector<NpcDef> npcs; // in file order; the order is the NPC's index in the town
    bool operator==(const Root&) const = default;
};

// Reads the whole file: exactly one Root with only white space around it. Any
// fault anywhere refuses the whole file; no partial list is returned.
JsonResult<Root> parse_townsfolk_file(std::string_view text);

JsonResult<Root> visit_root(JsonCursor& cursor);
JsonResult<NpcDef> visit_npc_def(JsonCursor& cursor);
JsonResult<NpcSpawnPos> visit_npc_spawn_pos(JsonCursor& cursor);
JsonResult<NpcZone> visit_npc_zone(JsonCursor& cursor);
JsonResult<NpcDialogue> visit_npc_dialogue(JsonCursor& cursor);
JsonResult<NpcPrompt> visit_npc_prompt(JsonCursor& cursor);
JsonResult<NpcPunyLayer> visit_npc_puny_layer(JsonCursor& cursor);

} // namespace morva
