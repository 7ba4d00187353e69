// The smaller tileset records: defaults, required keys, duplicates, names and the array form.
#include "client/data/tileset_parts.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

// Returns the error reason for a document the reader refuses; on success it returns a marker text
// that matches no expected reason, so a wrong success shows up as a failed comparison instead of a
// crash.
template <auto Reader>
std::string reason_of(std::string_view text)
{
    auto result = parse_json_document<Reader>(text);
    // The reason is only read when the result failed.
    return result ? std::string("(read fine)") : result.error().reason;
}

// Reads a document that is expected to succeed, records a failure if it does not, and still
// returns a value so that the test can go on.
template <auto Reader>
json_reader_value_t<Reader> read_ok(std::string_view text)
{
    auto result = parse_json_document<Reader>(text);
    // The ternary keeps error() from being called on a success while the message is built.
    EXPECT_TRUE(result) << text << ": " << (result ? "" : result.error().text());
    // On failure a value-initialized record comes back, which usually fails the caller's
    // comparison as well.
    return result ? *result : json_reader_value_t<Reader>{};
}

TEST(TilesetParts, MissingKeysTakeTheirDefaults)
{
    // Weight defaults to 1.0, not zero, and collision to false, so a missing key and an explicit
    // zero are not the same value.
    EXPECT_EQ(read_ok<visit_clutter_entry>("{}"), (ClutterEntry{ClutterSize::OneByOne, {}, 1.0f, false}));
    // An empty array is taken as the array form with every field left to its default.
    EXPECT_EQ(read_ok<visit_clutter_entry>("[]"), read_ok<visit_clutter_entry>("{}"));
    EXPECT_EQ(read_ok<visit_crucible_config>("{}"), (CrucibleConfig{{}, std::nullopt, 0.0f}));
    EXPECT_EQ(read_ok<visit_crucible_cell>("{}"), CrucibleCell{});
    EXPECT_EQ(read_ok<visit_overgrowth_config>("{}"), OvergrowthConfig{});
    EXPECT_EQ(read_ok<visit_platform_config>("{}"), PlatformConfig{});
    EXPECT_EQ(read_ok<visit_canal_config>("{}"), CanalConfig{});
    // frames is required, but an empty list satisfies it.
    EXPECT_EQ(read_ok<visit_animation_def>(R"({"frames": [], "fps": 8})"), (AnimationDef{{}, 8.0f}));
    // An explicit null reads as an absent optional tile, and the unknown key "notes" is skipped
    // along with its nested value.
    EXPECT_EQ(read_ok<visit_floor_bridges>(R"({"nw": null, "notes": {"a": [1, 2, {"b": null}]}})"), FloorBridges{});
}

TEST(TilesetParts, RecordFailures)
{
    EXPECT_EQ(reason_of<visit_floor_variation>(R"({"tile": [2, 9]})"), "missing field `weight`");
    EXPECT_EQ(reason_of<visit_roof_variant>(R"({"weight": 0.5})"), "missing field `tile`");
    EXPECT_EQ(reason_of<visit_animation_def>(R"({"fps": 8})"), "missing field `frames`");
    EXPECT_EQ(reason_of<visit_breakable_type>(R"({"tile_broken": [1, 1]})"), "missing field `tile_intact`");
    // A repeated key is refused even when both values are equal.
    EXPECT_EQ(reason_of<visit_floor_bridges>(R"({"nw": [1, 2], "nw": [1, 2]})"), "duplicate field `nw`");
    // No coercion happens here: 1 is not taken as true, and at the next check "true" is not
    // either.
    EXPECT_EQ(reason_of<visit_crucible_cell>(R"({"collision": 1})"),
              "invalid type: integer `1`, expected a boolean");
    EXPECT_EQ(reason_of<visit_clutter_entry>(R"({"collision": "true"})"),
              "invalid type: string \"true\", expected a boolean");
    // Leaving weight out gives 1.0, but an explicit null is refused, so null does not stand for
    // the default here.
    EXPECT_EQ(reason_of<visit_clutter_entry>(R"({"weight": null})"), "invalid type: null, expected f32");
    EXPECT_EQ(reason_of<visit_breakable_type>(R"({"tile_intact": [1, 1], "tile_broken": [2, 1], "sound": 5})"),
              "invalid type: integer `5`, expected a string");
    // One frame of the wrong length fails the whole definition, and the tile reader reports the
    // length it found.
    EXPECT_EQ(reason_of<visit_animation_def>(R"({"frames": [[1, 1], [1]], "fps": 8})"),
              "invalid length 1, expected a tile [col, row]");
}

TEST(TilesetParts, EveryRecordNamesItselfWhenTheValueIsNoRecord)
{
    // The reasons are worked out while the array is built, and the loop below only compares them.
    struct Case {
        std::string reason;
        const char* name;
    };
    const Case cases[] = {
        {reason_of<visit_floor_variation>("null"), "FloorVariation"},
        {reason_of<visit_roof_variant>("null"), "RoofVariant"},
        {reason_of<visit_floor_bridges>("null"), "FloorBridges"},
        {reason_of<visit_canal_config>("null"), "CanalConfig"},
        {reason_of<visit_platform_config>("null"), "PlatformConfig"},
        {reason_of<visit_overgrowth_config>("null"), "OvergrowthConfig"},
        {reason_of<visit_animation_def>("null"), "AnimationDef"},
        {reason_of<visit_breakable_type>("null"), "BreakableType"},
        {reason_of<visit_clutter_entry>("null"), "ClutterEntry"},
        {reason_of<visit_crucible_config>("null"), "CrucibleConfig"},
        {reason_of<visit_crucible_cell>("null"), "CrucibleCell"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reason, std::string("invalid type: null, expected struct ") + c.name);
    // Integers and strings fail the same way as null, with the record's own name in the message.
    EXPECT_EQ(reason_of<visit_clutter_entry>("7"), "invalid type: integer `7`, expected struct ClutterEntry");
    EXPECT_EQ(reason_of<visit_canal_config>("\"bank\""), "invalid type: string \"bank\", expected struct CanalConfig");
}

TEST(TilesetParts, TilesAreTwoUnsigned32BitIntegers)
{
    struct Case {
        const char* text;
        bool reads;
    };
    // Only an array of exactly two integers from 0 to 4294967295 reads. 3.0 and 1e2 are refused
    // although their values are whole, 4294967296 is refused as one past the limit, and the
    // col/row object form is refused.
    const Case cases[] = {
        {"[3, 6]", true},          {"[4294967295, 0]", true}, {"[0, 4294967295]", true},
        {"[3.0, 4]", false},       {"[3, 4.5]", false},       {"[1e2, 4]", false},
        {"[-1, 0]", false},        {"[4294967296, 0]", false}, {"[1]", false},
        {"[1, 2, 3]", false},      {"[]", false},             {"\"1,2\"", false},
        {"[\"1\", 2]", false},     {"[null, 2]", false},      {"null", false},
        {"{\"col\": 1, \"row\": 2}", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(parse_json_document<read_tile>(c.text)), c.reads) << c.text;
    EXPECT_EQ(read_ok<read_tile>("[3, 6]"), (TilePos{3, 6}));
    // The optional reader turns null into nullopt instead of failing.
    EXPECT_EQ(read_ok<read_optional_tile>("null"), std::nullopt);
}

TEST(TilesetParts, ClutterSizeNamesAreExact)
{
    struct Case {
        const char* text;
        std::optional<ClutterSize> size;
    };
    // Names are matched exactly, with no case folding and no trimming. A one-key object whose
    // value is null also names a variant, but a key with any other value is refused.
    const Case cases[] = {
        {R"("1x1")", ClutterSize::OneByOne},
        {R"("1x2")", ClutterSize::OneByTwo},
        {R"("2x1")", ClutterSize::TwoByOne},
        {R"("2x2")", ClutterSize::TwoByTwo},
        {R"({"2x2": null})", ClutterSize::TwoByTwo},
        {R"("2X2")", std::nullopt},
        {R"("3x3")", std::nullopt},
        {R"(" 1x1")", std::nullopt},
        {R"({"2x2": 0})", std::nullopt},
        {R"(["2x2"])", std::nullopt},
        {R"(0)", std::nullopt},
    };
    for (const Case& c : cases) {
        auto result = parse_json_document<deserialize_clutter_size>(c.text);
        // ASSERT stops the test before a failed result could be dereferenced below.
        ASSERT_EQ(bool(result), c.size.has_value()) << c.text;
        if (c.size) {
            EXPECT_EQ(*result, *c.size) << c.text;
        }
    }
    EXPECT_EQ(reason_of<deserialize_clutter_size>(R"("2X2")"),
              "unknown variant `2X2`, expected one of `1x1`, `1x2`, `2x1`, `2x2`");
    // A non-string value is reported as not being a variant identifier instead of being listed
    // against the names.
    EXPECT_EQ(reason_of<deserialize_clutter_size>("0"), "invalid type: integer `0`, expected variant identifier");
    EXPECT_EQ(clutter_size_name(ClutterSize::TwoByOne), "2x1");
}

TEST(TilesetParts, ArrayFormFollowsTheKeyOrder)
{
    // The positions follow the key order: intact tile, broken tile, then two optional values.
    const BreakableType plain{{1, 1}, {2, 1}, std::nullopt, std::nullopt};
    EXPECT_EQ(read_ok<visit_breakable_type>("[[1, 1], [2, 1]]"), plain);
    // Trailing optional values can be left out or written as null.
    EXPECT_EQ(read_ok<visit_breakable_type>("[[1, 1], [2, 1], null, null]"), plain);
    EXPECT_EQ(read_ok<visit_breakable_type>(R"([[1, 1], [2, 1], "smash"])"),
              (BreakableType{{1, 1}, {2, 1}, "smash", std::nullopt}));
    // The count in the message is the record's full length, not the count of required positions.
    EXPECT_EQ(reason_of<visit_breakable_type>("[[1, 1]]"),
              "invalid length 1, expected struct BreakableType with 4 elements");
    EXPECT_EQ(reason_of<visit_breakable_type>(R"(["crate", [2, 1]])"),
              "invalid type: string \"crate\", expected a tile [col, row]");
    // A fifth value is refused separately from a short array.
    EXPECT_EQ(reason_of<visit_breakable_type>("[[1, 1], [2, 1], null, null, null]"),
              "too many values, expected struct BreakableType with 4 elements");

    // Keys that are absent when missing must still be written in the array form.
    EXPECT_EQ(reason_of<visit_floor_bridges>("[[1, 2], null, null]"),
              "invalid length 3, expected struct FloorBridges with 4 elements");
    // Unlike the breakable's trailing values, all four bridge positions have to be present, even
    // when every one of them is null.
    EXPECT_EQ(read_ok<visit_floor_bridges>("[null, [1, 2], null, null]"),
              (FloorBridges{std::nullopt, TilePos{1, 2}, std::nullopt, std::nullopt}));

    // The canal's banks go n, s, e, w.
    CanalConfig canal = read_ok<visit_canal_config>(
        "[[0, 0], [1, 0], [2, 0], [3, 0], [4, 0], null, null, null, null, null, null, null, [12, 0]]");
    // Position 0 comes before the banks, so banks n, s, e and w take positions 1 to 4, and
    // inner_sw is the thirteenth value, at position 12.
    EXPECT_EQ(canal.bank_n, (TilePos{1, 0}));
    EXPECT_EQ(canal.bank_s, (TilePos{2, 0}));
    EXPECT_EQ(canal.bank_e, (TilePos{3, 0}));
    EXPECT_EQ(canal.bank_w, (TilePos{4, 0}));
    EXPECT_EQ(canal.inner_sw, (TilePos{12, 0}));

    // Only size and tiles are given; weight and collision fall back to 1.0 and false as in the
    // object form.
    EXPECT_EQ(read_ok<visit_clutter_entry>(R"(["2x2", [[5, 5]]])"),
              (ClutterEntry{ClutterSize::TwoByTwo, {{5, 5}}, 1.0f, false}));
    // The single value is the cell list, and the inner five-value array fills a cell's first five
    // fields. The sixth field stays false.
    EXPECT_EQ(read_ok<visit_crucible_config>("[[[null, null, null, null, true]]]"),
              (CrucibleConfig{{CrucibleCell{std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false}}, std::nullopt, 0.0f}));
    // weight has no default, so a one-value array is too short.
    EXPECT_EQ(reason_of<visit_floor_variation>("[[2, 9]]"),
              "invalid length 1, expected struct FloorVariation with 2 elements");
}

} // namespace
} // namespace morva
