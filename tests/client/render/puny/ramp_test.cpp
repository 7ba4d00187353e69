// Palette ramps: colour maps, the built-in colourways, loading ramp images and the dye swatch.
#include "client/render/puny/library.h"
#include "client/render/puny/ramp.h"
#include "client/render/puny/sheet.h"
#include "tests/client/render/puny_art_fixture.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::PunyArtFolder;

// Opaque colours whose channels all differ, so each is easy to spot in an expected map; CLEAR and
// CLEAR_RED are fully transparent and differ only in their colour channels.
constexpr PunyPixel A = puny_pixel(10, 20, 30);
constexpr PunyPixel B = puny_pixel(40, 50, 60);
constexpr PunyPixel C = puny_pixel(70, 80, 90);
constexpr PunyPixel X = puny_pixel(200, 0, 0);
constexpr PunyPixel Y = puny_pixel(0, 200, 0);
constexpr PunyPixel Z = puny_pixel(0, 0, 200);
constexpr PunyPixel W = puny_pixel(9, 9, 9);
constexpr PunyPixel P = puny_pixel(1, 2, 3);
constexpr PunyPixel CLEAR = puny_pixel(0, 0, 0, 0);
constexpr PunyPixel CLEAR_RED = puny_pixel(255, 0, 0, 0);

struct RampMapCase {
    const char* name;
    std::size_t row_count;
    std::uint32_t chosen_row;
    RampMap expected;
};

// The chosen row wraps by the count (4 mod 3 = 1; 3 mod 3 = 0 maps each entry to itself). A column
// is skipped when either row is transparent there, so C drops out for row 1. A repeated row-0
// entry keeps its first partner, so A maps to X, not W. A shorter row maps only its own columns,
// and a count past the rows is cut to them.
TEST(PunyRampMap, MapsRowZeroOntoTheChosenRow)
{
    // Row 0 repeats A (the first column wins) and has a transparent entry;
    // row 1 is transparent where row 0 has C; row 2 is shorter than row 0.
    const std::vector<RampRow> rows = {
        {A, B, C, CLEAR, A},
        {X, Y, CLEAR_RED, Z, W},
        {P},
    };
    const RampMapCase cases[] = {
        {"row 1", 3, 1, {{A, X}, {B, Y}}},
        {"row wraps to 1", 3, 4, {{A, X}, {B, Y}}},
        {"row wraps to 0", 3, 3, {{A, A}, {B, B}, {C, C}}},
        {"short row maps only shared columns", 3, 2, {{A, P}}},
        {"count 1 means row 0", 1, 1, {{A, A}, {B, B}, {C, C}}},
        {"count 0 counts as 1", 0, 2, {}},
        {"count past the rows is cut to them", 10, 4, {{A, X}, {B, Y}}},
    };
    for (const RampMapCase& c : cases)
        EXPECT_EQ(make_ramp_map(rows, c.row_count, c.chosen_row), c.expected) << c.name;
    EXPECT_TRUE(make_ramp_map({}, 5, 1).empty());
}

TEST(PunyRampMap, RowShorterThanRowZeroIsNeverReadPastItsEnd)
{
    // Under AddressSanitizer a read past the one-entry row would stop the test.
    std::vector<RampRow> rows = {RampRow(64, A), RampRow{X}};
    // Column 0 holds the only distinct entry, so the one expected pair is B to X; the other 63
    // columns have no partner in the one-entry row.
    rows[0][0] = B;
    EXPECT_EQ(make_ramp_map(rows, 2, 1), (RampMap{{B, X}}));
}

struct BuiltinShape {
    const char* ramp;
    std::size_t rows;
    std::size_t entries;
};

// Hair has 6 rows and every other listed ramp 20, each entry fully opaque; names without built-in
// colourways, the empty name included, give no rows.
TEST(PunyBuiltinRamps, EveryListedRampHasItsRowsOfOpaqueEntries)
{
    const BuiltinShape shapes[] = {
        {"hair", 6, 5},      {"tunic", 20, 3},        {"musketeer", 20, 9},    {"mongol-3-step", 20, 3},
        {"metal", 20, 7},    {"mage", 20, 7},         {"leather", 20, 3},      {"japan-6-step", 20, 6},
        {"japan-4-step", 20, 7}, {"esper-eye", 20, 1}, {"clothes", 20, 5},     {"bandana", 20, 4},
    };
    for (const BuiltinShape& shape : shapes) {
        const std::vector<RampRow> rows = builtin_ramp_rows(shape.ramp);
        ASSERT_EQ(rows.size(), shape.rows) << shape.ramp;
        for (const RampRow& row : rows) {
            ASSERT_EQ(row.size(), shape.entries) << shape.ramp;
            for (PunyPixel entry : row)
                EXPECT_EQ(puny_alpha(entry), 255) << shape.ramp;
        }
    }
    for (const char* other : {"skin", "eyes", "", "unknown"})
        EXPECT_TRUE(builtin_ramp_rows(other).empty()) << other;
}

// Spot checks pin exact colours of a few rows, so reordering or retuning a built-in table shows up
// here.
TEST(PunyBuiltinRamps, TellingRowsHoldTheirColours)
{
    const auto tunic = builtin_ramp_rows("tunic");
    EXPECT_EQ(tunic[0], (RampRow{puny_pixel(180, 177, 166), puny_pixel(144, 140, 126), puny_pixel(111, 105, 91)}));
    EXPECT_EQ(tunic[3], (RampRow{puny_pixel(198, 60, 54), puny_pixel(146, 34, 38), puny_pixel(98, 20, 29)}));
    EXPECT_EQ(tunic[6], (RampRow{puny_pixel(75, 75, 75), puny_pixel(50, 50, 50), puny_pixel(33, 33, 33)}));
    EXPECT_EQ(builtin_ramp_rows("hair")[0],
              (RampRow{puny_pixel(146, 74, 43), puny_pixel(130, 62, 37), puny_pixel(110, 49, 29),
                       puny_pixel(88, 38, 23), puny_pixel(72, 30, 18)}));
    EXPECT_EQ(builtin_ramp_rows("esper-eye")[0], (RampRow{puny_pixel(204, 199, 184)}));
}

// Leather row 0 is tunic row 6, leather rows 1 to 6 are tunic rows 0 to 5, and from row 7 on both
// agree index for index.
TEST(PunyBuiltinRamps, LeatherListsDuskblackFirstLikeTheDyeShop)
{
    // Leather and tunic take the same shades of each dye, so their rows line up
    // once leather's Duskblack is moved back to the seventh place.
    const auto tunic = builtin_ramp_rows("tunic");
    const auto leather = builtin_ramp_rows("leather");
    EXPECT_EQ(leather[0], tunic[6]);
    for (std::size_t dye = 0; dye < 6; ++dye)
        EXPECT_EQ(leather[dye + 1], tunic[dye]) << dye;
    for (std::size_t dye = 7; dye < 20; ++dye)
        EXPECT_EQ(leather[dye], tunic[dye]) << dye;
}

TEST(PunyBuiltinRamps, DyeRowsAreTellableApart)
{
    // Two dyes of one ramp that a player could not tell apart on the panel
    // would make the dye shop sell the same colour twice.
    for (const char* ramp : {"tunic", "metal", "clothes", "bandana", "esper-eye"}) {
        const auto rows = builtin_ramp_rows(ramp);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                // Sums the absolute differences of the three low bytes (shifts 0, 8, 16) over
                // every entry; the top byte is not read.
                int distance = 0;
                for (std::size_t k = 0; k < rows[i].size(); ++k)
                    for (int shift = 0; shift < 24; shift += 8)
                        distance += std::abs(static_cast<int>((rows[i][k] >> shift) & 0xFF) -
                                             static_cast<int>((rows[j][k] >> shift) & 0xFF));
                // Integer division gives the mean per entry: three entries each 10 apart in all
                // three channels give 90 / 3 = 30, which passes.
                EXPECT_GE(distance / static_cast<int>(rows[i].size()), 24) << ramp << " rows " << i << ", " << j;
            }
        }
    }
}

// Two image rows then tunic's 20 built-ins make 22 rows, and file_rows counts only the image's 2,
// so row 2 is built-in row 0 and row 21 is built-in row 19.
TEST(PunyRampLoading, ImageRowsComeFirstThenTheBuiltInRows)
{
    PunyArtFolder art;
    art.put_ramp("tunic", {{A, B, C}, {X, Y, Z}});
    PunyLibrary library = art.library();
    const PaletteRamp* ramp = load_palette_ramp(library, "tunic");
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->file_rows, 2u);
    ASSERT_EQ(ramp->rows.size(), 22u);
    EXPECT_EQ(ramp->rows[0], (RampRow{A, B, C}));
    EXPECT_EQ(ramp->rows[1], (RampRow{X, Y, Z}));
    EXPECT_EQ(ramp->rows[2], builtin_ramp_rows("tunic")[0]);
    EXPECT_EQ(ramp->rows[21], builtin_ramp_rows("tunic")[19]);
}

// Each image row is tagged by its red channel, so rows[i][0] tells which image row survived. Skin
// keeps rows 0 to 6 and 11 of 12, eyes keeps 0 to 8, 12 and 14 of 15, and "hat" keeps all of them;
// none of the three gains built-in rows.
TEST(PunyRampLoading, SkinAndEyesDropTheirSpareRows)
{
    struct Case {
        const char* ramp;
        std::uint32_t image_rows;
        std::vector<std::uint8_t> kept;
    };
    const Case cases[] = {
        {"skin", 12, {0, 1, 2, 3, 4, 5, 6, 11}},
        {"eyes", 15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 14}},
        {"hat", 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    PunyArtFolder art;
    for (const Case& c : cases) {
        std::vector<RampRow> rows;
        for (std::uint32_t y = 0; y < c.image_rows; ++y)
            rows.push_back({puny_pixel(static_cast<std::uint8_t>(y), 0, 0), A});
        art.put_ramp(c.ramp, rows);
        PunyLibrary library = art.library();
        const PaletteRamp* ramp = load_palette_ramp(library, c.ramp);
        ASSERT_NE(ramp, nullptr) << c.ramp;
        EXPECT_EQ(ramp->file_rows, c.kept.size()) << c.ramp;
        ASSERT_EQ(ramp->rows.size(), c.kept.size()) << c.ramp;
        for (std::size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(ramp->rows[i][0], puny_pixel(c.kept[i], 0, 0)) << c.ramp << " row " << i;
    }
}

// A missing file and an unreadable one both give nullptr and leave the cache empty, so a later
// good file is still read; after a success the same pointer returns even when the file changes,
// still holding the first rows.
TEST(PunyRampLoading, FailuresAreNotCachedAndSuccessesAre)
{
    PunyArtFolder art;
    PunyLibrary library = art.library();
    EXPECT_EQ(load_palette_ramp(library, "metal"), nullptr);
    art.put_bytes("palettes/metal-ramps.png", "not a png");
    EXPECT_EQ(load_palette_ramp(library, "metal"), nullptr);
    EXPECT_EQ(library.art.entry_count(), 0u);

    art.put_ramp("metal", {{A}, {B}});
    const PaletteRamp* first = load_palette_ramp(library, "metal");
    ASSERT_NE(first, nullptr);
    art.put_ramp("metal", {{C}});
    EXPECT_EQ(load_palette_ramp(library, "metal"), first);
    EXPECT_EQ(first->rows[0], RampRow{A});
}

TEST(PunyRampLoading, NamesThatAreNotPlainFileNamesAreRefused)
{
    // The file exists, so a null result below comes from refusing the name, not from a missing
    // file.
    PunyArtFolder art;
    // A real file the traversal would reach: puny/palettes/../x-ramps.png.
    art.put_ramp("../x", {{A}});
    PunyLibrary library = art.library();
    // Refused: parent steps, both kinds of separator, the empty name, a leading dot and a space;
    // hyphens, digits, underscores and inner dots are accepted.
    for (const char* name : {"../x", "a/b", "", ".hidden", "x y", "a\\b"})
        EXPECT_EQ(load_palette_ramp(library, name), nullptr) << name;
    EXPECT_TRUE(is_plain_puny_name("f3-streak"));
    EXPECT_TRUE(is_plain_puny_name("mongol-3-step"));
    EXPECT_TRUE(is_plain_puny_name("weapon_overlay.v2"));
}

// Changed entries are non-transparent ones 49 or more away from row 0 (the blue channel tests 48
// and 49); their median by brightness wins, or the middle entry when none changed. Row 1 orders
// four changed entries as in the case comment and takes index 2; row 2 has only its first entry;
// row 3 moved by 1, so its middle; row 4 is past the rows.
TEST(PunySwatch, PicksTheMiddleOrTheMedianOfTheChangedEntries)
{
    const PunyPixel grey = puny_pixel(100, 100, 100);
    PunyArtFolder art;
    art.put_ramp("cloak", {
                              {grey, grey, grey, grey, grey},
                              // 48 away from row 0 (ignored), then four changed entries.
                              {puny_pixel(100, 100, 148), puny_pixel(200, 0, 0), puny_pixel(0, 200, 0),
                               puny_pixel(0, 0, 200), puny_pixel(10, 10, 10)},
                              // Exactly 49 away counts; a transparent entry never does.
                              {puny_pixel(100, 100, 149), CLEAR, grey, grey, grey},
                              // Nothing changed: the middle entry.
                              {grey, grey, puny_pixel(101, 101, 101), grey, grey},
                          });
    PunyLibrary library = art.library();
    struct Case {
        std::uint32_t row;
        std::optional<Colour> expected;
    };
    const Case cases[] = {
        {0, 0xFF646464u},  // row 0: its middle entry
        {1, 0xFFC80000u},  // by brightness: (10,10,10), blue, red, green; index 2
        {2, 0xFF646495u},
        {3, 0xFF656565u},
        {4, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ramp_swatch_colour(library, "cloak", c.row), c.expected) << c.row;
    EXPECT_EQ(ramp_swatch_colour(library, "missing", 0), std::nullopt);
}

// Row 1 + 3 is built-in row 3, compared over its own three entries only; all three change, so the
// middle by brightness wins. Row 21 is one past the 21 rows.
TEST(PunySwatch, BuiltInRowShorterThanTheImageIsComparedOverItsOwnLength)
{
    // A tunic image five entries wide against built-in rows three long.
    const PunyPixel grey = puny_pixel(128, 128, 128);
    PunyArtFolder art;
    art.put_ramp("tunic", {{grey, grey, grey, grey, grey}});
    PunyLibrary library = art.library();
    // Built-in row 3 is Bloodbloom: (198,60,54), (146,34,38), (98,20,29).
    EXPECT_EQ(ramp_swatch_colour(library, "tunic", 1 + 3), 0xFF922226u);
    EXPECT_EQ(ramp_swatch_colour(library, "tunic", 21), std::nullopt);
}

// Yields the second row's entries that differ from the first row's at the same column, over the
// shorter length only: four A against one X gives X, one X against four A gives just A, and an
// empty first row gives nothing.
TEST(PunySwatch, DistinctEntriesWalkOnlyTheSharedColumns)
{
    const RampRow row0 = {A, A, A, A};
    EXPECT_EQ(distinct_ramp_entries(row0, {X}), std::vector<PunyPixel>{X});
    EXPECT_EQ(distinct_ramp_entries({X}, row0), std::vector<PunyPixel>{A});
    EXPECT_TRUE(distinct_ramp_entries({}, row0).empty());
}

} // namespace
} // namespace morva
