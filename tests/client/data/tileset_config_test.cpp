// The tileset description: the top record, the wall set, tile layers, torches and a full description.
#include "client/data/tileset_config.h"

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace morva {
namespace {


// The same reason-or-marker helper as in the reader tests, typed for TilesetConfig results.
std::string reason_of(const JsonResult<TilesetConfig>& result)
{
    return result ? std::string("(read fine)") : result.error().reason;
}

// Exactly the fourteen keys the walls record needs to read: {} fails on cap_left and then on
// cap_mid. The cap_face and cap_above3 extras are left out and stay unset. Columns 10 to 12 and
// rows 0 to 4 differ from every default position.
constexpr const char* FOURTEEN_WALLS = R"({
    "cap_left": [10, 0], "cap_mid": [11, 0], "cap_right": [12, 0],
    "side_left": [10, 1], "side_right": [12, 1],
    "face1_left": [10, 2], "face1_mid": [11, 2], "face1_right": [12, 2],
    "face2_left": [10, 3], "face2_mid": [11, 3], "face2_right": [12, 3],
    "face3_left": [10, 4], "face3_mid": [11, 4], "face3_right": [12, 4]})";

// The default record is also what "{}" reads, since the first case of DescriptionsThatRead applies
// no change. Optional tiles are unset, lists and maps are empty, densities and rotation are zero,
// and sub-records are default-constructed.
TEST(TilesetConfig, TheDefaultIsWhatAnEmptyDescriptionReads)
{
    TilesetConfig config = default_tileset_config();
    EXPECT_FALSE(config.void_tile);
    EXPECT_FALSE(config.floor_base);
    EXPECT_FALSE(config.torch_flicker);
    EXPECT_FALSE(config.platform);
    EXPECT_FALSE(config.crucible);
    EXPECT_TRUE(config.floor_variations.empty() && config.animations.empty() && config.torches.empty()
                && config.torch_lit_variants.empty() && config.breakables.empty() && config.clutter.empty()
                && config.tile_layers.empty());
    EXPECT_EQ(config.torch_flicker_rotation, 0.0f);
    EXPECT_EQ(config.breakable_density, 0.0f);
    EXPECT_EQ(config.clutter_density, 0.0f);
    EXPECT_EQ(config.floor_bridges, FloorBridges{});
    EXPECT_EQ(config.canal, CanalConfig{});
    EXPECT_EQ(config.overgrowth, OvergrowthConfig{});

    // The walls default to default_wall_tiles(). The wall extras, such as cap_face1_left, start
    // unset.
    WallTiles walls = default_wall_tiles();
    EXPECT_EQ(config.walls, walls);
    EXPECT_EQ(walls.cap_left, (TilePos{0, 4}));
    EXPECT_EQ(walls.cap_mid, (TilePos{1, 4}));
    EXPECT_EQ(walls.cap_right, (TilePos{2, 4}));
    EXPECT_EQ(walls.side_left, (TilePos{0, 5}));
    EXPECT_EQ(walls.side_right, (TilePos{2, 5}));
    EXPECT_EQ(walls.face1_left, (TilePos{3, 6}));
    EXPECT_EQ(walls.face2_mid, (TilePos{4, 7}));
    EXPECT_EQ(walls.face3_right, (TilePos{5, 8}));
    EXPECT_FALSE(walls.cap_face1_left);
    EXPECT_FALSE(walls.cap_above3_bridge_right_end);
}

TEST(TilesetConfig, DescriptionsThatRead)
{
    using Change = std::function<void(TilesetConfig&)>;
    struct Case {
        std::string text;
        // Each expected record is the default record with this change applied, so every case
        // states only what it alters.
        Change change; // applied to the default to give the expected record
    };
    // Unknown keys, including "Void" against "void", are ignored. The optional platform, crucible,
    // void and torch_flicker accept null. "[null, null]" is an array form that supplies only the
    // first two elements. The integer 1 reads as the float density 1.0f, and the largest u32 is a
    // valid column.
    const Case cases[] = {
        {"{}", [](TilesetConfig&) {}},
        {" \n\t {} \r\n ", [](TilesetConfig&) {}},
        {R"({"name": "crypt", "extra": [1, {"deep": [null, true]}], "Void": 7})", [](TilesetConfig&) {}},
        {R"({"platform": null, "crucible": null, "void": null, "torch_flicker": null})", [](TilesetConfig&) {}},
        {"[null, null]", [](TilesetConfig&) {}},
        {R"({"breakable_density": 1})", [](TilesetConfig& c) { c.breakable_density = 1.0f; }},
        {R"({"void": [4294967295, 0], "floor_base": [1, 5]})",
         [](TilesetConfig& c) {
             c.void_tile = TilePos{4294967295u, 0};
             c.floor_base = TilePos{1, 5};
         }},
        {R"({"platform": {}})", [](TilesetConfig& c) { c.platform = PlatformConfig{}; }},
        {R"({"crucible": {"cells": [{}]}})", [](TilesetConfig& c) { c.crucible = CrucibleConfig{{CrucibleCell{}}, std::nullopt, 0.0f}; }},
        {R"({"torch_lit_variants": [true, false], "torch_flicker": [28, 2], "torch_flicker_rotation": -0.5})",
         [](TilesetConfig& c) {
             c.torch_lit_variants = {true, false};
             c.torch_flicker = TilePos{28, 2};
             c.torch_flicker_rotation = -0.5f;
         }},
        {std::string(R"({"walls": )") + FOURTEEN_WALLS + "}",
         [](TilesetConfig& c) {
             c.walls.cap_left = {10, 0};
             c.walls.cap_mid = {11, 0};
             c.walls.cap_right = {12, 0};
             c.walls.side_left = {10, 1};
             c.walls.side_right = {12, 1};
             c.walls.face1_left = {10, 2};
             c.walls.face1_mid = {11, 2};
             c.walls.face1_right = {12, 2};
             c.walls.face2_left = {10, 3};
             c.walls.face2_mid = {11, 3};
             c.walls.face2_right = {12, 3};
             c.walls.face3_left = {10, 4};
             c.walls.face3_mid = {11, 4};
             c.walls.face3_right = {12, 4};
         }},
        // The array form: void and floor_base, then the later keys in table order.
        {"[[0, 0], null, [{\"tile\": [2, 1], \"weight\": 1}], {\"nw\": [6, 1]}]",
         [](TilesetConfig& c) {
             c.void_tile = TilePos{0, 0};
             c.floor_variations = {FloorVariation{{2, 1}, 1.0f}};
             c.floor_bridges.nw = TilePos{6, 1};
         }},
    };
    for (const Case& c : cases) {
        TilesetConfig expected = default_tileset_config();
        c.change(expected);
        auto result = parse_tileset_config(c.text);
        ASSERT_TRUE(result) << c.text << ": " << result.error().text();
        EXPECT_EQ(*result, expected) << c.text;
    }
}

TEST(TilesetConfig, DescriptionsThatFail)
{
    struct Case {
        const char* text;
        const char* reason; // exact, or empty where only the failure matters
    };
    // Sub-records (walls, canal, floor_bridges, overgrowth) and lists refuse null, while optional
    // tiles accept it. tile_layers must be an object. The array form expects 19 elements. Tiles
    // are two-element arrays described as "a tile [col, row]". An error inside the second
    // animation is still reported by its field name.
    const Case cases[] = {
        {R"({"walls": {}})", "missing field `cap_left`"},
        {R"({"walls": {"cap_left": [0, 4]}})", "missing field `cap_mid`"},
        {R"({"walls": null})", "invalid type: null, expected struct WallTiles"},
        {R"({"canal": null})", "invalid type: null, expected struct CanalConfig"},
        {R"({"floor_bridges": null})", "invalid type: null, expected struct FloorBridges"},
        {R"({"overgrowth": null})", "invalid type: null, expected struct OvergrowthConfig"},
        {R"({"torches": null})", "invalid type: null, expected a sequence"},
        {R"({"clutter": null})", "invalid type: null, expected a sequence"},
        {R"({"tile_layers": null})", "invalid type: null, expected a map"},
        {R"({"tile_layers": []})", "invalid type: sequence, expected a map"},
        {R"({"void": [0, 0], "void": [0, 0]})", "duplicate field `void`"},
        {R"({"tile_layers": {"3,4": "Fringe"}})", "unknown variant `Fringe`, expected one of `ground`, `mask`, `fringe`"},
        {R"({"torch_flicker_rotation": "0.5"})", "invalid type: string \"0.5\", expected f32"},
        {R"({"torch_lit_variants": [1]})", "invalid type: integer `1`, expected a boolean"},
        {R"({"platform": 3})", "invalid type: integer `3`, expected struct PlatformConfig"},
        {"[]", "invalid length 0, expected struct TilesetConfig with 19 elements"},
        {"[null]", "invalid length 1, expected struct TilesetConfig with 19 elements"},
        {"null", "invalid type: null, expected struct TilesetConfig"},
        {R"({"void": [3.0, 4]})", "invalid type: floating point `3.0`, expected u32"},
        {R"({"void": [1e2, 4]})", "invalid type: floating point `1e2`, expected u32"},
        {R"({"void": [-1, 0]})", "invalid value: integer `-1`, expected u32"},
        {R"({"void": [4294967296, 0]})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"void": [1]})", "invalid length 1, expected a tile [col, row]"},
        {R"({"void": [1, 2, 3]})", "too many values, expected a tile [col, row]"},
        {R"({"void": ["1", 2]})", "invalid type: string \"1\", expected u32"},
        {R"({"void": {"col": 1, "row": 2}})", "invalid type: map, expected a tile [col, row]"},
        {R"({"animations": [{"frames": [[1, 1]], "fps": 4}, {"fps": 4}]})", "missing field `frames`"},
        {"{} x", ""},
        {"{}}", ""},
        {"{\"void\": [0, 0]", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        auto result = parse_tileset_config(c.text);
        EXPECT_FALSE(result) << c.text;
        // A non-empty reason is compared exactly; an empty one only requires that the read fails.
        if (*c.reason) {
            EXPECT_EQ(reason_of(result), c.reason) << c.text;
        }
    }
}

TEST(TilesetConfig, TileLayersAreLookedUpUnderColumnCommaRow)
{
    // "3,4" appears twice, and the later "mask" is the one kept, so five members leave four map
    // entries. Unlike a repeated record key, this is not an error. "{"fringe": null}" is the
    // single-member form of a layer name.
    auto result = parse_tileset_config(
        R"({"tile_layers": {"3,4": "fringe", "3,4": "mask", "12,3": {"fringe": null}, "7, 1": "mask", "0,0": "ground"}})");
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(result->tile_layers.size(), 4u);
    EXPECT_EQ(tile_layer_of(*result, {3, 4}), TileLayer::Mask);
    EXPECT_EQ(tile_layer_of(*result, {12, 3}), TileLayer::Fringe);
    EXPECT_EQ(tile_layer_of(*result, {0, 0}), TileLayer::Ground);
    // Written with a space, the member stays in the map but no tile is looked up under it.
    EXPECT_EQ(result->tile_layers.count("7, 1"), 1u);
    EXPECT_EQ(tile_layer_of(*result, {7, 1}), TileLayer::Ground);
    EXPECT_EQ(tile_layer_of(*result, {4, 3}), TileLayer::Ground);
    EXPECT_EQ(tile_layer_name(TileLayer::Fringe), "fringe");
}

TEST(TilesetConfig, TorchLitVariantsRepeatOverTheList)
{
    struct Case {
        std::vector<bool> lit;
        std::vector<bool> expected_for_variants_0_to_4;
    };
    // An empty list means every torch is lit. Otherwise entry variant % size is used; with {false,
    // false, true}, variant 4 gives 4 % 3 = 1 and reads false.
    const Case cases[] = {
        {{}, {true, true, true, true, true}},
        {{false}, {false, false, false, false, false}},
        {{true, false}, {true, false, true, false, true}},
        {{false, false, true}, {false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        // A default-constructed record is enough, because only torch_lit_variants affects
        // torch_is_lit here.
        TilesetConfig config;
        config.torch_lit_variants = c.lit;
        for (u32 variant = 0; variant < 5; ++variant)
            EXPECT_EQ(torch_is_lit(config, variant), c.expected_for_variants_0_to_4[variant]) << variant;
        // The largest u32 checks the same wrap. 4294967295 % 2 = 1 gives false for {true, false},
        // and 4294967295 % 3 = 0 gives false for {false, false, true}.
        EXPECT_EQ(torch_is_lit(config, 4294967295u), c.lit.empty() || c.lit[4294967295u % c.lit.size()]);
    }
}

TEST(TilesetConfig, AFullDescriptionReadsWhole)
{
    std::string text = test::read_data_file("json/dungeon_tileset_config.json");
    // Checking for non-empty text first separates a missing or unread data file from a parse
    // failure, which an empty string would otherwise also cause.
    ASSERT_FALSE(text.empty());
    auto result = parse_tileset_config(text);
    ASSERT_TRUE(result) << result.error().text();
    const TilesetConfig& config = *result;

    EXPECT_EQ(config.void_tile, (TilePos{0, 0}));
    EXPECT_EQ(config.floor_base, (TilePos{1, 1}));
    ASSERT_EQ(config.floor_variations.size(), 4u);
    EXPECT_EQ(config.floor_variations[3], (FloorVariation{{5, 1}, 2.0f}));
    EXPECT_EQ(config.floor_bridges.se, (TilePos{7, 2}));

    EXPECT_EQ(config.walls.face3_mid, (TilePos{4, 8}));
    EXPECT_EQ(config.walls.cap_face1_right, (TilePos{8, 6}));
    EXPECT_FALSE(config.walls.cap_face2_left);
    EXPECT_FALSE(config.walls.cap_above3_bridge_left_lower);
    EXPECT_EQ(config.walls.cap_above3_bridge_right_end, (TilePos{10, 5}));

    // These lookups check tile_layers entries and the Ground fallback against the contents of the
    // data file.
    EXPECT_EQ(tile_layer_of(config, {4, 6}), TileLayer::Mask);
    EXPECT_EQ(tile_layer_of(config, {2, 4}), TileLayer::Fringe);
    EXPECT_EQ(tile_layer_of(config, {12, 3}), TileLayer::Fringe);
    EXPECT_EQ(tile_layer_of(config, {14, 2}), TileLayer::Ground);
    EXPECT_EQ(tile_layer_of(config, {1, 1}), TileLayer::Ground);

    EXPECT_EQ(config.overgrowth.midgrowth.size(), 3u);
    ASSERT_EQ(config.animations.size(), 2u);
    EXPECT_EQ(config.animations[0].frames.size(), 4u);
    EXPECT_EQ(config.animations[1].fps, 2.5f);

    EXPECT_EQ(config.canal.bank_s, (TilePos{12, 9}));
    EXPECT_EQ(config.canal.inner_sw, (TilePos{15, 8}));

    ASSERT_TRUE(config.platform);
    ASSERT_EQ(config.platform->roof_variants.size(), 2u);
    // Two-member equality checks the tile and the weight together; 0.1f must compare exactly with
    // the value read from the file.
    EXPECT_EQ(config.platform->roof_variants[1], (RoofVariant{{26, 4}, 0.1f}));
    EXPECT_FALSE(config.platform->precap_mid);
    EXPECT_EQ(config.platform->north_face_ne, (TilePos{26, 3}));

    EXPECT_EQ(config.torches.size(), 3u);
    EXPECT_TRUE(torch_is_lit(config, 0));
    EXPECT_FALSE(torch_is_lit(config, 1));
    EXPECT_TRUE(torch_is_lit(config, 5));
    EXPECT_EQ(config.torch_flicker, (TilePos{28, 2}));
    EXPECT_EQ(config.torch_flicker_rotation, 0.5f);

    ASSERT_EQ(config.breakables.size(), 3u);
    EXPECT_EQ(config.breakables[0].loot_table, "crate");
    EXPECT_EQ(config.breakables[1].sound, "pot_break");
    // Each breakable's loot_table and sound are optional strings that can be absent independently.
    EXPECT_FALSE(config.breakables[1].loot_table);
    EXPECT_FALSE(config.breakables[2].sound);
    EXPECT_EQ(config.breakable_density, 0.04f);

    ASSERT_EQ(config.clutter.size(), 4u);
    EXPECT_EQ(config.clutter[1].size, ClutterSize::TwoByOne);
    EXPECT_TRUE(config.clutter[1].collision);
    EXPECT_EQ(config.clutter[1].weight, 1.0f);
    // The aggregate order is size, tiles, weight, collision. The fourth entry reads weight 1.0f
    // and collision false.
    EXPECT_EQ(config.clutter[3], (ClutterEntry{ClutterSize::OneByOne, {{39, 0}}, 1.0f, false}));
    EXPECT_EQ(config.clutter_density, 0.08f);

    ASSERT_TRUE(config.crucible);
    ASSERT_EQ(config.crucible->cells.size(), 2u);
    // The first cell has a ground tile and no light, and the second has a light, so each cell's
    // light is read separately.
    EXPECT_EQ(config.crucible->cells[0].tile_ground, (TilePos{40, 2}));
    EXPECT_FALSE(config.crucible->cells[0].light);
    EXPECT_TRUE(config.crucible->cells[1].light);
    EXPECT_EQ(config.crucible->light_flicker_rotation, 1.25f);
}

} // namespace
} // namespace morva
