// The townsfolk file: required keys, the values of absent keys, integer rules, whole-file refusal.
#include "client/data/npc_defs.h"

#include "client/data/default_npc_behavior.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace morva {
namespace {


// Gives the refusal's reason, or the marker "(read fine)" when the text parses, so an unexpected
// success shows up as that marker in a failed comparison instead of reaching error().
std::string reason_of(std::string_view text)
{
    auto result = parse_townsfolk_file(text);
    return result ? std::string("(read fine)") : result.error().reason;
}

// One NPC object with only the required keys, plus `extra` members ("" for none).
std::string minimal_npc(const std::string& extra = "", const std::string& id = R"("id": "pell", )")
{
    // The object spans three lines, which the line asserted in OneBadNpcRefusesTheWholeFile counts
    // on. Passing "" as id leaves the id key out, and extra follows a comma, so it can add unknown
    // keys or repeat known ones.
    return "{" + id + R"("name": "Pell", "sprite": "courier",
        "spawn": {"x": 3, "y": 4}, "zone": {"x": 1, "y": 2, "w": 5, "h": 6},
        "dialogue": {"prompts": []})"
           + (extra.empty() ? "" : ", " + extra) + "}";
}

// Adds no newline of its own, so a line number depends only on the NPC text inside.
std::string file_of(const std::string& npcs)
{
    return R"({"npcs": [)" + npcs + "]}";
}

// Only the function's value is checked; an NPC without a behavior key still reads behavior as "",
// and it is npc_class that reads as "vendor".
TEST(Townsfolk, DefaultBehaviorIsVendor)
{
    EXPECT_EQ(default_npc_behavior(), "vendor");
}

TEST(Townsfolk, AbsentKeysTakeTheirOwnValues)
{
    // The minimal NPC carries only id, name, sprite, spawn, zone and a dialogue with an empty
    // prompts list.
    auto result = parse_townsfolk_file(file_of(minimal_npc()));
    ASSERT_TRUE(result) << result.error().text();
    ASSERT_EQ(result->npcs.size(), 1u);
    const NpcDef& npc = result->npcs[0];
    EXPECT_EQ(npc.id, "pell");
    EXPECT_EQ(npc.name, "Pell");
    EXPECT_EQ(npc.sprite, "courier");
    EXPECT_EQ(npc.spawn, (NpcSpawnPos{3, 4}));
    EXPECT_EQ(npc.zone, (NpcZone{1, 2, 5, 6}));
    EXPECT_FALSE(npc.portrait);
    EXPECT_EQ(npc.behavior, "");
    // An absent proximity_tiles reads as 1, while FilesThatRead shows an explicit 0 is kept as 0.
    EXPECT_EQ(npc.proximity_tiles, 1u);
    EXPECT_FALSE(npc.vendor);
    // An absent npc_class reads as "vendor", while an explicit "" stays empty.
    EXPECT_EQ(npc.npc_class, "vendor");
    EXPECT_FALSE(npc.avoid);
    EXPECT_FALSE(npc.zone_tiles);
    EXPECT_FALSE(npc.puny_layers);

    // A dialogue holding only prompts.
    const NpcDialogue& dialogue = npc.dialogue;
    // Inside the dialogue only prompts is required: opener and first_meeting read as empty
    // strings, and closer as an absent optional.
    EXPECT_EQ(dialogue.opener, "");
    EXPECT_TRUE(dialogue.openers.empty());
    EXPECT_TRUE(dialogue.prompts.empty());
    EXPECT_EQ(dialogue.first_meeting, "");
    EXPECT_FALSE(dialogue.closer);
    EXPECT_TRUE(dialogue.closers.empty());

    // Nested types parse alone through parse_json_document with their own visitor. A puny layer
    // needs only category, its fourth and sixth fields read as 0 and the rest as nullopt.
    auto layer = parse_json_document<visit_npc_puny_layer>(R"({"category": "skin"})");
    ASSERT_TRUE(layer);
    EXPECT_EQ(*layer, (NpcPunyLayer{"skin", std::nullopt, std::nullopt, 0, std::nullopt, 0}));
    // The prompt's fields are text, response and action in that order whatever the key order, and
    // an absent action reads as nullopt.
    auto prompt = parse_json_document<visit_npc_prompt>(R"({"response": "r", "text": "t"})");
    ASSERT_TRUE(prompt);
    EXPECT_EQ(*prompt, (NpcPrompt{"t", "r", std::nullopt}));
}

TEST(Townsfolk, FilesThatRead)
{
    // check is a plain function pointer, so each lambda in the table must capture nothing.
    struct Case {
        std::string text;
        void (*check)(const Root&);
    };
    const Case cases[] = {
        {R"({"npcs": []})", [](const Root& root) { EXPECT_TRUE(root.npcs.empty()); }},
        {"\n  {\"npcs\": []}  \n", [](const Root& root) { EXPECT_TRUE(root.npcs.empty()); }},
        {file_of(minimal_npc(R"("notes": {"why": ["anything", 1, null]}, "mood": "calm")")),
         [](const Root& root) {
             // Unknown keys are skipped whatever their values, even nested arrays with null, so
             // the result equals the same NPC parsed without them.
             Root plain = *parse_townsfolk_file(file_of(minimal_npc()));
             EXPECT_EQ(root, plain);
         }},
        {file_of(minimal_npc(R"("portrait": null, "vendor": null, "avoid": null, "zone_tiles": null, "puny_layers": null)")),
         [](const Root& root) {
             // An optional key given as null reads the same as one left out.
             Root plain = *parse_townsfolk_file(file_of(minimal_npc()));
             EXPECT_EQ(root, plain);
         }},
        {file_of(minimal_npc(R"("npc_class": "", "behavior": "wander", "proximity_tiles": 0)")),
         [](const Root& root) {
             EXPECT_EQ(root.npcs[0].npc_class, "");
             EXPECT_EQ(root.npcs[0].behavior, "wander");
             EXPECT_EQ(root.npcs[0].proximity_tiles, 0u);
         }},
        {file_of(minimal_npc(R"("proximity_tiles": 4294967295)")),
         [](const Root& root) { EXPECT_EQ(root.npcs[0].proximity_tiles, 4294967295u); }},
        {file_of(minimal_npc(R"("zone_tiles": [[-3, 4], [2147483647, -2147483648]], "avoid": {"x": -1, "y": 0, "w": 0, "h": -5})")),
         [](const Root& root) {
             // zone_tiles pairs span the full i32 range, and avoid keeps a negative height and
             // zero width exactly as given.
             ASSERT_TRUE(root.npcs[0].zone_tiles);
             EXPECT_EQ(*root.npcs[0].zone_tiles,
                       (std::vector<std::pair<i32, i32>>{{-3, 4}, {2147483647, -2147483648}}));
             EXPECT_EQ(root.npcs[0].avoid, (NpcZone{-1, 0, 0, -5}));
         }},
        // Keys come in any order; escapes are resolved into UTF-8.
        {R"({"npcs": [{"dialogue": {"closer": "bye", "prompts": [{"action": "open_vendor", "response": "r", "text": "t"}]},
            "zone": {"h": 1, "w": 2, "y": 3, "x": 4}, "spawn": {"y": 5, "x": 6}, "sprite": "s", "name": "N\u00e9", "id": "x"}]})",
         [](const Root& root) {
             const NpcDef& npc = root.npcs[0];
             EXPECT_EQ(npc.name, "N\xc3\xa9");
             EXPECT_EQ(npc.zone, (NpcZone{4, 3, 2, 1}));
             EXPECT_EQ(npc.spawn, (NpcSpawnPos{6, 5}));
             EXPECT_EQ(npc.dialogue.closer, "bye");
             // action came first in the JSON but still lands as the prompt's third field.
             EXPECT_EQ(npc.dialogue.prompts[0], (NpcPrompt{"t", "r", "open_vendor"}));
         }},
    };
    // ASSERT_TRUE leaves the test on the first failing text, so check never runs on a failed
    // result.
    for (const Case& c : cases) {
        auto result = parse_townsfolk_file(c.text);
        ASSERT_TRUE(result) << c.text << ": " << result.error().text();
        c.check(*result);
    }
}

TEST(Townsfolk, FilesThatAreRefusedWhole)
{
    struct Case {
        std::string text;
        std::string reason; // exact, or empty where only the failure matters
    };
    // The rows show that integers are held to their exact width: -1 and 4294967296 fail u32, and
    // 2147483648 fails i32. A float fails even when whole, as 1.0 does. A key given twice is
    // refused, even dialogue repeated through extra. A present null is refused for strings such as
    // behavior, npc_class and id, although leaving them out (for behavior and npc_class) is
    // allowed. An array root is read as the struct's fields in order. Trailing content after the
    // document and a cut-off array are refused, with no reason checked.
    const Case cases[] = {
        {"{}", "missing field `npcs`"},
        {R"({"npcs": null})", "invalid type: null, expected a sequence"},
        {R"({"npcs": {}})", "invalid type: map, expected a sequence"},
        {R"({"npcs": [], "npcs": []})", "duplicate field `npcs`"},
        {"[]", "invalid length 0, expected struct Root with 1 element"},
        {"null", "invalid type: null, expected struct Root"},
        {R"({"npcs": [5]})", "invalid type: integer `5`, expected struct NpcDef"},
        {file_of(minimal_npc(R"("proximity_tiles": -1)")), "invalid value: integer `-1`, expected u32"},
        {file_of(minimal_npc(R"("proximity_tiles": 2.5)")), "invalid type: floating point `2.5`, expected u32"},
        {file_of(minimal_npc(R"("proximity_tiles": 1.0)")), "invalid type: floating point `1.0`, expected u32"},
        {file_of(minimal_npc(R"("proximity_tiles": 4294967296)")),
         "invalid value: integer `4294967296`, expected u32"},
        {file_of(minimal_npc(R"("behavior": null)")), "invalid type: null, expected a string"},
        {file_of(minimal_npc(R"("npc_class": null)")), "invalid type: null, expected a string"},
        {file_of(minimal_npc(R"("portrait": 7)")), "invalid type: integer `7`, expected a string"},
        {file_of(minimal_npc(R"("zone_tiles": [[3]])")), "invalid length 1, expected a tile pair [x, y]"},
        {file_of(minimal_npc(R"("zone_tiles": [[3, 4, 5]])")), "too many values, expected a tile pair [x, y]"},
        {file_of(minimal_npc(R"("zone_tiles": [[3, 2147483648]])")),
         "invalid value: integer `2147483648`, expected i32"},
        {file_of(minimal_npc(R"("avoid": 3)")), "invalid type: integer `3`, expected struct NpcZone"},
        {file_of(minimal_npc(R"("avoid": {"x": 1, "y": 1, "w": 1})")), "missing field `h`"},
        {file_of(minimal_npc(R"("puny_layers": [{"asset": "a"}])")), "missing field `category`"},
        {file_of(minimal_npc(R"("puny_layers": [{"category": "skin", "color_row": -2}])")),
         "invalid value: integer `-2`, expected u32"},
        {file_of(minimal_npc(R"("puny_layers": {})")), "invalid type: map, expected a sequence"},
        {file_of(minimal_npc(R"("name": "again")")), "duplicate field `name`"},
        {file_of(minimal_npc("", "")), "missing field `id`"},
        {file_of(minimal_npc("", R"("id": null, )")), "invalid type: null, expected a string"},
        {R"({"npcs": [{"id": "a", "name": "A", "sprite": "s", "spawn": {"x": 1, "y": 2}, "zone": {"x": 0, "y": 0, "w": 1, "h": 1},
            "dialogue": {"opener": "hi"}}]})",
         "missing field `prompts`"},
        {R"({"npcs": [{"id": "a", "name": "A", "sprite": "s", "spawn": {"x": 1.5, "y": 2}, "zone": {"x": 0, "y": 0, "w": 1, "h": 1},
            "dialogue": {"prompts": []}}]})",
         "invalid type: floating point `1.5`, expected i32"},
        {R"({"npcs": [{"id": "a", "name": "A", "sprite": "s", "zone": {"x": 0, "y": 0, "w": 1, "h": 1},
            "dialogue": {"prompts": []}}]})",
         "missing field `spawn`"},
        {R"({"npcs": [{"id": "a", "name": "A", "sprite": "s", "spawn": {"x": 1, "y": 2}, "zone": "plaza",
            "dialogue": {"prompts": []}}]})",
         "invalid type: string \"plaza\", expected struct NpcZone"},
        {file_of(minimal_npc(R"("dialogue": {"prompts": [{"text": "t"}]})")), "duplicate field `dialogue`"},
        {R"({"npcs": [{"id": "a", "name": "A", "sprite": "s", "spawn": {"x": 1, "y": 2}, "zone": {"x": 0, "y": 0, "w": 1, "h": 1},
            "dialogue": {"prompts": [{"text": "t"}]}}]})",
         "missing field `response`"},
        {R"({"npcs": [{"id": "a", "name": "A", "sprite": "s", "spawn": {"x": 1, "y": 2}, "zone": {"x": 0, "y": 0, "w": 1, "h": 1},
            "dialogue": {"prompts": [], "openers": ["a", 1]}}]})",
         "invalid type: integer `1`, expected a string"},
        {R"({"npcs": [{"id": "a", "name": "A", "sprite": "s", "spawn": {"x": 1, "y": 2}, "zone": {"x": 0, "y": 0, "w": 1, "h": 1},
            "dialogue": {"prompts": [], "closer": false}}]})",
         "invalid type: boolean `false`, expected a string"},
        {R"({"npcs": [{"id": "a", "name": "A", "sprite": "s", "spawn": {"x": 1, "y": 2}, "zone": {"x": 0, "y": 0, "w": 1, "h": 1},
            "dialogue": 4}]})",
         "invalid type: integer `4`, expected struct NpcDialogue"},
        {R"({"npcs": []} [])", ""},
        {R"({"npcs": [})", ""},
    };
    // Every case must fail, and where a reason is given, reason_of parses the text a second time
    // to compare it exactly.
    for (const Case& c : cases) {
        auto result = parse_townsfolk_file(c.text);
        EXPECT_FALSE(result) << c.text;
        if (!c.reason.empty()) {
            EXPECT_EQ(reason_of(c.text), c.reason) << c.text;
        }
    }
}

TEST(Townsfolk, OneBadNpcRefusesTheWholeFile)
{
    // The first NPC is valid and the second, built with "" as id, lacks the id key, yet the whole
    // parse fails instead of returning one NPC.
    std::string text = file_of(minimal_npc() + ", " + minimal_npc("", ""));
    auto result = parse_townsfolk_file(text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().reason, "missing field `id`");
    // The error points at the end of the second NPC, each minimal NPC spanning three lines.
    EXPECT_EQ(result.error().line, 5u);
}

TEST(Townsfolk, ArrayFormLeavesOffOnlyKeysWithValuesOfTheirOwn)
{
    // A struct can also be written as a JSON array of its fields in declared order; for spawn that
    // is [x, y].
    auto spawn = parse_json_document<visit_npc_spawn_pos>("[1, -2]");
    ASSERT_TRUE(spawn);
    EXPECT_EQ(*spawn, (NpcSpawnPos{1, -2}));

    // Up to vendor: npc_class, avoid and zone_tiles would take their values, but dialogue is required.
    auto npc = parse_json_document<visit_npc_def>(
        R"(["id", "Name", "sprite", null, "idle", [1, 2], [0, 0, 4, 4], 2, null])");
    EXPECT_FALSE(npc) << "dialogue is required";
    // Nine elements are given but the length reported is 12. The three fields after vendor take
    // their own values and are counted as filled, and the count stops at dialogue, which cannot be
    // left off.
    EXPECT_EQ(npc.error().reason, "invalid length 12, expected struct NpcDef with 14 elements");

    auto npc_with_dialogue = parse_json_document<visit_npc_def>(
        R"(["id", "Name", "sprite", null, "idle", [1, 2], [0, 0, 4, 4], 2, null, "vendor", null, null, ["", [], []]])");
    EXPECT_FALSE(npc_with_dialogue) << "the dialogue's closer is marked none, not defaulted";
    // In the same way, three given dialogue elements report 4: one more field takes its value,
    // then closer cannot.
    EXPECT_EQ(npc_with_dialogue.error().reason, "invalid length 4, expected struct NpcDialogue with 6 elements");

    auto full = parse_json_document<visit_npc_def>(
        R"(["id", "Name", "sprite", null, "idle", [1, 2], [0, 0, 4, 4], 2, null, "guard", null, null, ["hi", [], [], "", null]])");
    ASSERT_TRUE(full) << full.error().text();
    // The tenth element replaces npc_class's "vendor", and puny_layers, the last field, may be
    // left off and reads as absent.
    EXPECT_EQ(full->npc_class, "guard");
    EXPECT_EQ(full->dialogue.opener, "hi");
    EXPECT_FALSE(full->puny_layers);

    // behavior may be left off, but spawn after it may not.
    auto short_npc = parse_json_document<visit_npc_def>(R"(["id", "Name", "sprite", null])");
    ASSERT_FALSE(short_npc);
    EXPECT_EQ(short_npc.error().reason, "invalid length 5, expected struct NpcDef with 14 elements");
    // Unlike behavior, portrait cannot be left off in this form, so three elements report length
    // 3.
    auto no_portrait = parse_json_document<visit_npc_def>(R"(["id", "Name", "sprite"])");
    ASSERT_FALSE(no_portrait);
    EXPECT_EQ(no_portrait.error().reason, "invalid length 3, expected struct NpcDef with 14 elements");

    // A prompt's action, a zone's h and a layer's second field cannot be left off in this form
    // either.
    EXPECT_EQ(parse_json_document<visit_npc_prompt>(R"(["t", "r"])").error().reason,
              "invalid length 2, expected struct NpcPrompt with 3 elements");
    EXPECT_EQ(parse_json_document<visit_npc_zone>("[1, 2, 3]").error().reason,
              "invalid length 3, expected struct NpcZone with 4 elements");
    EXPECT_EQ(parse_json_document<visit_npc_puny_layer>(R"(["skin"])").error().reason,
              "invalid length 1, expected struct NpcPunyLayer with 6 elements");
    // Five of a layer's six fields are given, and the sixth, left off, reads as 0.
    auto layer = parse_json_document<visit_npc_puny_layer>(R"(["skin", "human", null, 3, null])");
    ASSERT_TRUE(layer);
    EXPECT_EQ(*layer, (NpcPunyLayer{"skin", "human", std::nullopt, 3, std::nullopt, 0}));
    // The root may be an array too: [[]] holds only npcs, as an empty list.
    auto root = parse_townsfolk_file("[[]]");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->npcs.empty());
}

TEST(Townsfolk, ARealisticFileReadsWhole)
{
    // The assert stops the test on an empty text before it reaches the parser.
    std::string text = test::read_data_file("json/hub_npcs.json");
    ASSERT_FALSE(text.empty());
    auto result = parse_townsfolk_file(text);
    ASSERT_TRUE(result) << result.error().text();
    const auto& npcs = result->npcs;
    ASSERT_EQ(npcs.size(), 5u);
    EXPECT_EQ(npcs[0].id, "grim");
    EXPECT_EQ(npcs[1].id, "mira");
    EXPECT_EQ(npcs[4].id, "eldrin");

    const NpcDef& grim = npcs[0];
    // portrait and vendor are optionals compared directly with the strings they hold.
    EXPECT_EQ(grim.portrait, "grim_portrait");
    EXPECT_EQ(grim.proximity_tiles, 2u);
    EXPECT_EQ(grim.vendor, "blacksmith_stock");
    EXPECT_EQ(grim.dialogue.openers.size(), 2u);
    ASSERT_EQ(grim.dialogue.prompts.size(), 3u);
    EXPECT_EQ(grim.dialogue.prompts[0].action, "open_vendor");
    // The third prompt has no action key and reads as nullopt.
    EXPECT_FALSE(grim.dialogue.prompts[2].action);
    // Typographic characters arrive as UTF-8; the town folds them for the bitmap fonts.
    EXPECT_EQ(grim.dialogue.opener, "Steel doesn\xe2\x80\x99t lie. What\xe2\x80\x99ll it be?");
    ASSERT_TRUE(grim.puny_layers);
    ASSERT_EQ(grim.puny_layers->size(), 4u);
    EXPECT_EQ((*grim.puny_layers)[1],
              (NpcPunyLayer{"clothes", "apron", "cloth", 7, "metal", 2}));
    // A layer with only a category reads with the same defaults as in
    // AbsentKeysTakeTheirOwnValues.
    EXPECT_EQ((*grim.puny_layers)[3], (NpcPunyLayer{"hair", std::nullopt, std::nullopt, 0, std::nullopt, 0}));

    const NpcDef& mira = npcs[1];
    EXPECT_FALSE(mira.portrait);
    EXPECT_EQ(mira.avoid, (NpcZone{50, 44, 2, 2}));
    EXPECT_EQ(mira.npc_class, "garden");
    EXPECT_FALSE(mira.dialogue.prompts[0].action);

    const NpcDef& pell = npcs[2];
    ASSERT_TRUE(pell.zone_tiles);
    EXPECT_EQ(pell.zone_tiles->size(), 6u);
    EXPECT_EQ(pell.zone_tiles->back(), (std::pair<i32, i32>{-1, 0}));
    EXPECT_EQ(pell.npc_class, "vendor");
    EXPECT_FALSE(pell.dialogue.closer);

    const NpcDef& veyra = npcs[3];
    // veyra reads with the values an NPC gets when behavior, proximity_tiles and puny_layers are
    // left out.
    EXPECT_EQ(veyra.behavior, "");
    EXPECT_EQ(veyra.proximity_tiles, 1u);
    EXPECT_FALSE(veyra.puny_layers);

    EXPECT_EQ(npcs[4].dialogue.first_meeting, "Welcome to town. Press A near anyone to talk.");
}

} // namespace
} // namespace morva
