// The shared reading rules: integers, numbers, names, positions, syntax errors and the record table walk.
#include "client/data/strict_json.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace morva {
namespace {

// A small record that exercises every rule of a key table.
struct Sample {
    // The only Required entry in the key table, so it is the field every failure case names in
    // "missing field `count`"; in the array form it is element 0.
    u32 count = 0;
    // Read with read_json_optional_string, so a JSON null gives std::nullopt, while any non-string
    // such as 2 fails with "expected a string".
    std::optional<std::string> label;
    // The Defaulted rule with no hook keeps this member initializer: an object without "scale"
    // reads 1.0f. An explicit null is still refused with "expected f32"; it does not count as
    // leaving the key out.
    f32 scale = 1.0f;
    // Defaulted with the fill_tag hook, so an absent "tag" reads "filled" and not the empty string
    // the member starts with.
    std::string tag;
    // The defaulted comparison lets EXPECT_EQ compare a whole read record against the expected
    // one.
    bool operator==(const Sample&) const = default;
};

// The hook the key table gives for "tag": the cases show that when the key is absent the field
// ends up "filled", and that a given value such as "t" is kept.
void fill_tag(Sample& sample)
{
    sample.tag = "filled";
}

// Entry order is also the order of the array form: [count, label, scale, tag]. The four entries
// are where "with 4 elements" in the length errors comes from.
constexpr std::array SAMPLE_FIELDS{
    json_field<&Sample::count, read_json_u32>("count", FieldRule::Required),
    json_field<&Sample::label, read_json_optional_string>("label", FieldRule::Optional),
    json_field<&Sample::scale, read_json_f32>("scale", FieldRule::Defaulted),
    json_field<&Sample::tag, read_json_string>("tag", FieldRule::Defaulted, fill_tag),
};

// Adapts read_json_record to the single-cursor signature that parse_json_document takes as its
// template argument. "Sample" is the name that appears in messages such as "expected struct
// Sample".
JsonResult<Sample> visit_sample(JsonCursor& cursor)
{
    return read_json_record<Sample>(cursor, "Sample", SAMPLE_FIELDS);
}

// Gives the position of the matched name in NAMES, so "red" is 0 and "blue" is 1.
JsonResult<std::size_t> read_colour(JsonCursor& cursor)
{
    static constexpr std::array<std::string_view, 2> NAMES{"red", "blue"};
    return read_json_variant(cursor, NAMES);
}

// Turns a result into a string, the reason alone with no position, so that success and failure can
// be compared in one EXPECT_EQ. The marker "(read fine)" matches no expected reason.
std::string reason_of(const auto& result)
{
    return result ? std::string("(read fine)") : result.error().reason;
}

// The cases show that keys may come in any order, that unknown keys are skipped however deeply
// nested, and that matching is case-sensitive. "Count" is an unknown key, not a duplicate of
// "count", so the later "count": 2 is read.
TEST(StrictJson, RecordObjectsFollowTheKeyTable)
{
    struct Case {
        const char* text;
        Sample expected;
    };
    const Case cases[] = {
        {R"({"count": 3})", {3, std::nullopt, 1.0f, "filled"}},
        {R"({"tag": "t", "scale": 2, "label": "x", "count": 0})", {0, "x", 2.0f, "t"}},
        {R"({"label": null, "count": 7, "other": {"deep": [1, {"x": null}]}, "more": "y"})",
         {7, std::nullopt, 1.0f, "filled"}},
        {R"({"Count": 1, "count": 2})", {2, std::nullopt, 1.0f, "filled"}},
    };
    for (const Case& c : cases) {
        auto result = parse_json_document<visit_sample>(c.text);
        // ASSERT_TRUE stops at the first failing case; text() adds the line and column to the
        // reason.
        ASSERT_TRUE(result) << c.text << ": " << result.error().text();
        EXPECT_EQ(*result, c.expected) << c.text;
    }
}

// In the array form only trailing Defaulted elements may be left off. [4, "l"] reads, but [4]
// fails even though label is Optional, because Optional only allows null. A fifth element gives
// "too many values".
TEST(StrictJson, RecordArrayFormLeavesOnlyDefaultedValuesOff)
{
    struct Case {
        const char* text;
        std::optional<Sample> expected;
        const char* reason;
    };
    const Case cases[] = {
        {R"([4, "l"])", Sample{4, "l", 1.0f, "filled"}, ""},
        {R"([4, null, 0.5, "t"])", Sample{4, std::nullopt, 0.5f, "t"}, ""},
        {R"([4])", std::nullopt, "invalid length 1, expected struct Sample with 4 elements"},
        {R"([])", std::nullopt, "invalid length 0, expected struct Sample with 4 elements"},
        {R"([4, null, 0.5, "t", 9])", std::nullopt, "too many values, expected struct Sample with 4 elements"},
    };
    for (const Case& c : cases) {
        auto result = parse_json_document<visit_sample>(c.text);
        if (c.expected) {
            ASSERT_TRUE(result) << c.text << ": " << result.error().text();
            EXPECT_EQ(*result, *c.expected) << c.text;
        } else {
            EXPECT_EQ(reason_of(result), c.reason) << c.text;
        }
    }
}

TEST(StrictJson, RecordFailuresNameTheKeyOrTheRecord)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    // Duplicates are caught for Defaulted keys such as tag as well as for Required ones. A wrong
    // top-level value names its JSON type and quotes the literal. An error inside a field takes
    // the reason of that field's reader, such as "a string" or "f32".
    const Case cases[] = {
        {R"({})", "missing field `count`"},
        {R"({"label": "x"})", "missing field `count`"},
        {R"({"count": 1, "count": 1})", "duplicate field `count`"},
        {R"({"count": 1, "tag": "a", "tag": "a"})", "duplicate field `tag`"},
        {R"(null)", "invalid type: null, expected struct Sample"},
        {R"(5)", "invalid type: integer `5`, expected struct Sample"},
        {R"("text")", "invalid type: string \"text\", expected struct Sample"},
        {R"(true)", "invalid type: boolean `true`, expected struct Sample"},
        {R"({"count": 1, "tag": null})", "invalid type: null, expected a string"},
        {R"({"count": 1, "label": 2})", "invalid type: integer `2`, expected a string"},
        {R"({"count": 1, "scale": "2"})", "invalid type: string \"2\", expected f32"},
        {R"({"count": 1, "scale": null})", "invalid type: null, expected f32"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reason_of(parse_json_document<visit_sample>(c.text)), c.reason) << c.text;
}

TEST(StrictJson, IntegersMustBeWholeAndInRange)
{
    struct Case {
        const char* text;
        const char* reason; // empty: reads fine
    };
    // The cases separate two kinds of error. "-1" and 4294967296 (2^32) are integers out of range
    // and give "invalid value". A decimal point or exponent makes the number "floating point" even
    // when it is whole, as with 1.0 and 1e2. 18446744073709551616 (2^64) is past u64, so it is
    // also classed as floating point. "-0" reads as 0.
    const Case u32_cases[] = {
        {"0", ""},
        {"4294967295", ""},
        {"-0", ""},
        {"4294967296", "invalid value: integer `4294967296`, expected u32"},
        {"-1", "invalid value: integer `-1`, expected u32"},
        {"1.0", "invalid type: floating point `1.0`, expected u32"},
        {"1e2", "invalid type: floating point `1e2`, expected u32"},
        {"18446744073709551616", "invalid type: floating point `18446744073709551616`, expected u32"},
        {"\"1\"", "invalid type: string \"1\", expected u32"},
        {"true", "invalid type: boolean `true`, expected u32"},
    };
    // An empty reason means the read must succeed, so the expected string becomes the reason_of
    // marker.
    for (const Case& c : u32_cases)
        EXPECT_EQ(reason_of(parse_json_document<read_json_u32>(c.text)), *c.reason ? c.reason : "(read fine)")
            << c.text;

    // The bounds are -2^31 and 2^31-1; one step past either side gives "invalid value".
    const Case i32_cases[] = {
        {"-2147483648", ""},
        {"2147483647", ""},
        {"2147483648", "invalid value: integer `2147483648`, expected i32"},
        {"-2147483649", "invalid value: integer `-2147483649`, expected i32"},
        {"2.5", "invalid type: floating point `2.5`, expected i32"},
    };
    for (const Case& c : i32_cases)
        EXPECT_EQ(reason_of(parse_json_document<read_json_i32>(c.text)), *c.reason ? c.reason : "(read fine)")
            << c.text;

    // The largest u64, 2^64-1, reads exactly, and a negative value is out of range and not a type
    // error.
    auto big = parse_json_document<read_json_u64>("18446744073709551615");
    ASSERT_TRUE(big);
    EXPECT_EQ(*big, 18446744073709551615ull);
    EXPECT_EQ(reason_of(parse_json_document<read_json_u64>("-5")), "invalid value: integer `-5`, expected u64");
}

// Integers convert to f32. Magnitudes beyond f32 but within double, such as 1e300, become signed
// infinity instead of failing. 2^64-1 becomes its nearest f32.
TEST(StrictJson, NumbersBecomeFloats)
{
    struct Case {
        const char* text;
        f32 expected;
    };
    const Case cases[] = {
        {"1", 1.0f},
        {"-3", -3.0f},
        {"0.25", 0.25f},
        {"2e1", 20.0f},
        {"1e300", std::numeric_limits<f32>::infinity()},
        {"-1e300", -std::numeric_limits<f32>::infinity()},
        {"18446744073709551615", 18446744073709551615.0f},
    };
    for (const Case& c : cases) {
        auto value = parse_json_document<read_json_f32>(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(*value, c.expected) << c.text;
    }
    // A number too large even for a double is refused by the parser itself.
    EXPECT_FALSE(parse_json_document<read_json_f32>("1e400"));
}

TEST(StrictJson, NamesAreMatchedExactlyInBothForms)
{
    struct Case {
        const char* text;
        std::optional<std::size_t> index;
        const char* reason;
    };
    // A name may be a bare string or a single-member object whose value is null. A non-null value
    // gives "expected unit variant", two members give "too many members", and an empty object is
    // length 0. Matching is case-sensitive, so "Red" is unknown.
    const Case cases[] = {
        {R"("red")", 0, ""},
        {R"({"blue": null})", 1, ""},
        {R"("Red")", std::nullopt, "unknown variant `Red`, expected one of `red`, `blue`"},
        {R"({"green": null})", std::nullopt, "unknown variant `green`, expected one of `red`, `blue`"},
        {R"({"red": 1})", std::nullopt, "invalid type: integer `1`, expected unit variant"},
        {R"({"red": null, "blue": null})", std::nullopt, "too many members, expected a map with a single key"},
        {R"({})", std::nullopt, "invalid length 0, expected variant identifier"},
        {R"(3)", std::nullopt, "invalid type: integer `3`, expected variant identifier"},
        {R"(null)", std::nullopt, "invalid type: null, expected variant identifier"},
    };
    for (const Case& c : cases) {
        auto result = parse_json_document<read_colour>(c.text);
        if (c.index) {
            ASSERT_TRUE(result) << c.text << ": " << result.error().text();
            EXPECT_EQ(*result, *c.index);
        } else {
            EXPECT_EQ(reason_of(result), c.reason) << c.text;
        }
    }
}

TEST(StrictJson, ListsAndPairs)
{
    // read_json_list applies the element reader to each item. The first bad element fails the
    // whole list with that element's own reason, as -2 does here.
    auto list = parse_json_document<read_json_list<read_json_u32>>("[1, 2, 3]");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<u32>{1, 2, 3}));
    EXPECT_EQ(reason_of(parse_json_document<read_json_list<read_json_u32>>("[1, -2]")),
              "invalid value: integer `-2`, expected u32");
    EXPECT_EQ(reason_of(parse_json_document<read_json_list<read_json_u32>>("{}")),
              "invalid type: map, expected a sequence");
    EXPECT_EQ(reason_of(parse_json_document<read_json_list<read_json_u32>>("null")),
              "invalid type: null, expected a sequence");

    // The string "a pair" is the description that read_json_pair puts after "expected" in its
    // length and type errors.
    auto read_pair = [](JsonCursor& cursor) { return read_json_pair<read_json_i32>(cursor, "a pair"); };
    // Builds a cursor over the text and calls the reader directly instead of going through
    // parse_json_document.
    auto pair_of = [&](std::string_view text) {
        JsonCursor cursor(text);
        return read_pair(cursor);
    };
    auto pair = pair_of("[-1, 2]");
    ASSERT_TRUE(pair);
    EXPECT_EQ(*pair, (std::pair<i32, i32>{-1, 2}));
    EXPECT_EQ(reason_of(pair_of("[]")), "invalid length 0, expected a pair");
    EXPECT_EQ(reason_of(pair_of("[1]")), "invalid length 1, expected a pair");
    EXPECT_EQ(reason_of(pair_of("[1, 2, 3]")), "too many values, expected a pair");
    EXPECT_EQ(reason_of(pair_of("{\"a\": 1}")), "invalid type: map, expected a pair");
}

TEST(StrictJson, DocumentHoldsExactlyOneValue)
{
    struct Case {
        const char* text;
        bool reads;
    };
    // Whitespace around the value is allowed. Any other trailing text fails, and so do empty or
    // blank input, an unclosed object, a trailing comma, a comment, single quotes and a raw
    // control character (\x01) inside a string.
    const Case cases[] = {
        {R"({"count": 1})", true},
        {" \n\t{\"count\": 1}\r\n  ", true},
        {R"({"count": 1} x)", false},
        {R"({"count": 1} {})", false},
        {R"({"count": 1},)", false},
        {"", false},
        {"   ", false},
        {R"({"count": 1)", false},
        {R"({"count": 1,})", false},
        {R"({"count": 1} // note)", false},
        {R"({'count': 1})", false},
        {"{\"count\": 1, \"tag\": \"a\x01\"}", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(parse_json_document<visit_sample>(c.text)), c.reads) << c.text;
}

TEST(StrictJson, ErrorsCarryLineAndColumn)
{
    auto missing = parse_json_document<visit_sample>("{\n  \"label\": \"x\"\n}");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().line, 3u);
    EXPECT_EQ(missing.error().column, 1u);
    EXPECT_EQ(missing.error().text(), "missing field `count` at line 3 column 1");

    // Column 8 of " \"count\": 2}" is the closing quote of the repeated key, so duplicates are
    // reported once the key has been read.
    auto duplicate = parse_json_document<visit_sample>("{\"count\": 1,\n \"count\": 2}");
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().line, 2u);
    EXPECT_EQ(duplicate.error().column, 8u);

    auto trailing = parse_json_document<visit_sample>("{\"count\": 1}\n\n  x");
    ASSERT_FALSE(trailing);
    EXPECT_EQ(trailing.error().line, 3u);
    EXPECT_EQ(trailing.error().column, 3u);
    EXPECT_NE(trailing.error().reason.find("expected end of input"), std::string::npos) << trailing.error().reason;
}

// Reading and parsing go forward together. The u32 reader refuses "one" before the parser reaches
// the missing value after "label":, so the type error is the one reported.
TEST(StrictJson, AFaultEarlierInTheTextIsReportedBeforeALaterSyntaxError)
{
    // The reader sees the wrong type before the parser reaches the broken tail.
    auto result = parse_json_document<visit_sample>(R"({"count": "one", "label": })");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().reason, "invalid type: string \"one\", expected u32");

    // A broken value under a key that is skipped still fails the read.
    auto skipped = parse_json_document<visit_sample>(R"({"count": 1, "other": [1, 2,]})");
    ASSERT_FALSE(skipped);
    EXPECT_NE(skipped.error().reason.find("syntax error"), std::string::npos) << skipped.error().reason;
}

// 100000 nested arrays under a skipped key are refused with a plain error instead of overflowing
// the stack, while 100 levels still read.
TEST(StrictJson, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    std::string deep = "{\"count\": 1, \"other\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    auto result = parse_json_document<visit_sample>(deep);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().reason, "recursion limit exceeded");

    std::string fine = "{\"count\": 1, \"other\": " + std::string(100, '[') + std::string(100, ']') + "}";
    EXPECT_TRUE(parse_json_document<visit_sample>(fine));
}

TEST(StrictJson, StringsResolveEscapesAndErrorsQuoteThemSafely)
{
    auto text = parse_json_document<read_json_string>(R"("a\"b\\c\n\u00e9\ud83d\ude00")");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "a\"b\\c\n\xc3\xa9\xf0\x9f\x98\x80");

    auto refused = parse_json_document<read_json_u32>(R"("line\nbreak")");
    ASSERT_FALSE(refused);
    // When a string is quoted in an error, a control character is written as \x0a instead of a raw
    // newline.
    EXPECT_EQ(refused.error().reason, "invalid type: string \"line\\x0abreak\", expected u32");

    // Text that is not UTF-8 is not JSON text.
    EXPECT_FALSE(parse_json_document<read_json_string>("\"\xff\xfe\""));
}

} // namespace
} // namespace morva
