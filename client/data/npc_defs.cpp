// The townsfolk file: key tables of its records and their readers.
#include "client/data/npc_defs.h"

#include "client/data/default_npc_behavior.h"

#include <array>

namespace morva {

namespace {

// The three rules under short names, so each table row reads as key, reader and rule.
constexpr FieldRule REQUIRED = FieldRule::Required;
constexpr FieldRule OPTIONAL = FieldRule::Optional;
constexpr FieldRule DEFAULTED = FieldRule::Defaulted;

// Reads one zone_tiles entry, a JSON pair of i32 taken as (x, y); the text describes the expected
// shape to read_json_pair.
JsonResult<std::pair<i32, i32>> read_tile_pair(JsonCursor& cursor)
{
    return read_json_pair<read_json_i32>(cursor, "a tile pair [x, y]");
}

// Handed to the npc_class row as its third argument; it sets the field to a fresh "vendor" from
// default_npc_behavior, replacing what it held.
void fill_npc_class(NpcDef& npc)
{
    npc.npc_class = default_npc_behavior();
}

// The root holds the one key "npcs", a list whose every entry is read by visit_npc_def.
constexpr std::array ROOT_FIELDS{
    json_field<&Root::npcs, read_json_list<visit_npc_def>>("npcs", REQUIRED),
};

// The array form may end early where a key has a value of its own when missing
// (and at avoid, zone_tiles and puny_layers); portrait and vendor must be there.
constexpr std::array NPC_DEF_FIELDS{
    json_field<&NpcDef::id, read_json_string>("id", REQUIRED),
    json_field<&NpcDef::name, read_json_string>("name", REQUIRED),
    json_field<&NpcDef::sprite, read_json_string>("sprite", REQUIRED),
    json_field<&NpcDef::portrait, read_json_optional_string>("portrait", OPTIONAL),
    json_field<&NpcDef::behavior, read_json_string>("behavior", DEFAULTED),
    json_field<&NpcDef::spawn, visit_npc_spawn_pos>("spawn", REQUIRED),
    json_field<&NpcDef::zone, visit_npc_zone>("zone", REQUIRED),
    json_field<&NpcDef::proximity_tiles, read_json_u32>("proximity_tiles", DEFAULTED),
    json_field<&NpcDef::vendor, read_json_optional_string>("vendor", OPTIONAL),
    json_field<&NpcDef::npc_class, read_json_string>("npc_class", DEFAULTED, fill_npc_class),
    json_field<&NpcDef::avoid, read_json_nullable<visit_npc_zone>>("avoid", DEFAULTED),
    json_field<&NpcDef::zone_tiles, read_json_nullable<read_json_list<read_tile_pair>>>("zone_tiles", DEFAULTED),
    json_field<&NpcDef::dialogue, visit_npc_dialogue>("dialogue", REQUIRED),
    json_field<&NpcDef::puny_layers, read_json_nullable<read_json_list<visit_npc_puny_layer>>>("puny_layers",
                                                                                                 DEFAULTED),
};

// Both coordinates are required i32 values; no further range is checked in this table.
constexpr std::array NPC_SPAWN_POS_FIELDS{
    json_field<&NpcSpawnPos::x, read_json_i32>("x", REQUIRED),
    json_field<&NpcSpawnPos::y, read_json_i32>("y", REQUIRED),
};

// Read for zone, and through read_json_nullable for avoid, so both take all four of x, y, w and h
// as i32, with no sign or range check here.
constexpr std::array NPC_ZONE_FIELDS{
    json_field<&NpcZone::x, read_json_i32>("x", REQUIRED),
    json_field<&NpcZone::y, read_json_i32>("y", REQUIRED),
    json_field<&NpcZone::w, read_json_i32>("w", REQUIRED),
    json_field<&NpcZone::h, read_json_i32>("h", REQUIRED),
};

// Only prompts must be present; a single opener or closer and a list of openers or closers are
// read side by side, each its own field.
constexpr std::array NPC_DIALOGUE_FIELDS{
    json_field<&NpcDialogue::opener, read_json_string>("opener", DEFAULTED),
    json_field<&NpcDialogue::openers, read_json_list<read_json_string>>("openers", DEFAULTED),
    json_field<&NpcDialogue::prompts, read_json_list<visit_npc_prompt>>("prompts", REQUIRED),
    json_field<&NpcDialogue::first_meeting, read_json_string>("first_meeting", DEFAULTED),
    json_field<&NpcDialogue::closer, read_json_optional_string>("closer", OPTIONAL),
    json_field<&NpcDialogue::closers, read_json_list<read_json_string>>("closers", DEFAULTED),
};

// A prompt needs its text and response; action is an optional string.
constexpr std::array NPC_PROMPT_FIELDS{
    json_field<&NpcPrompt::text, read_json_string>("text", REQUIRED),
    json_field<&NpcPrompt::response, read_json_string>("response", REQUIRED),
    json_field<&NpcPrompt::action, read_json_optional_string>("action", OPTIONAL),
};

// Only category is required; the accent's ramp and row are fields of their own, apart from the
// main ramp and row.
constexpr std::array NPC_PUNY_LAYER_FIELDS{
    json_field<&NpcPunyLayer::category, read_json_string>("category", REQUIRED),
    json_field<&NpcPunyLayer::asset, read_json_optional_string>("asset", OPTIONAL),
    json_field<&NpcPunyLayer::ramp, read_json_optional_string>("ramp", OPTIONAL),
    json_field<&NpcPunyLayer::color_row, read_json_u32>("color_row", DEFAULTED),
    json_field<&NpcPunyLayer::accent_ramp, read_json_optional_string>("accent_ramp", OPTIONAL),
    json_field<&NpcPunyLayer::accent_color_row, read_json_u32>("accent_color_row", DEFAULTED),
};

} // namespace

// Control enters here: the whole text goes to parse_json_document with visit_root as the reader of
// the top value, which then descends through the visitors below.
JsonResult<Root> parse_townsfolk_file(std::string_view text)
{
    return parse_json_document<visit_root>(text);
}

// Each visitor binds a record type, its name as given to read_json_record, and its field table;
// the tables refer back to visitors, as NpcDef's rows reach spawn, zone, dialogue and puny layers,
// and dialogue's rows reach prompts.
JsonResult<Root> visit_root(JsonCursor& cursor)
{
    return read_json_record<Root>(cursor, "Root", ROOT_FIELDS);
}

JsonResult<NpcDef> visit_npc_def(JsonCursor& cursor)
{
    return read_json_record<NpcDef>(cursor, "NpcDef", NPC_DEF_FIELDS);
}

JsonResult<NpcSpawnPos> visit_npc_spawn_pos(JsonCursor& cursor)
{
    return read_json_record<NpcSpawnPos>(cursor, "NpcSpawnPos", NPC_SPAWN_POS_FIELDS);
}

JsonResult<NpcZone> visit_npc_zone(JsonCursor& cursor)
{
    return read_json_record<NpcZone>(cursor, "NpcZone", NPC_ZONE_FIELDS);
}

JsonResult<NpcDialogue> visit_npc_dialogue(JsonCursor& cursor)
{
    return read_json_record<NpcDialogue>(cursor, "NpcDialogue", NPC_DIALOGUE_FIELDS);
}

JsonResult<NpcPrompt> visit_npc_prompt(JsonCursor& cursor)
{
    return read_json_record<NpcPrompt>(cursor, "NpcPrompt", NPC_PROMPT_FIELDS);
}

JsonResult<NpcPunyLayer> visit_npc_puny_layer(JsonCursor& cursor)
{
    return read_json_record<NpcPunyLayer>(cursor, "NpcPunyLayer", NPC_PUNY_LAYER_FIELDS);
}

} // namespace morva
