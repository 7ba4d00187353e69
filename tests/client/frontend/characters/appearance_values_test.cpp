// The appearance editor's value rules: stepping every recipe row both ways at
// the edges of its range, and the text each value is shown as.
#include "client/frontend/characters/character_create.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

// One step of one editor row: row indexes the recipe fields in the order row_value uses, from is
// the byte set before the step, and to and shown are the byte and the text expected after it.
struct StepCase {
    std::uint32_t row;
    std::uint8_t from;
    StepDirection direction;
    std::uint8_t to;
    std::string shown; // the value text after the step
};

// Names a case in gtest output by its row, start byte and direction; int{c.from} prints the byte
// as a number rather than as a character.
std::ostream& operator<<(std::ostream& out, const StepCase& c)
{
    return out << "row " << c.row << " from " << int{c.from} << (c.direction == StepDirection::Forward ? " +" : " -");
}

class AppearanceStep : public ::testing::TestWithParam<StepCase> {};

// Rows 0 to 6 map to the recipe fields in label order, so row 2 reads hair_color; row must be
// below 7, because std::array's operator[] does not check it.
std::uint8_t row_value(const CharacterRecipe& recipe, std::uint32_t row)
{
    const std::array<std::uint8_t, 7> bytes = {recipe.skin_tone,    recipe.hair,      recipe.hair_color,
                                               recipe.facial_hair,  recipe.facial_color, recipe.eye_color,
                                               recipe.eyelashes};
    return bytes[row];
}

// Writes through pointers in the same row order as row_value, so the two helpers agree on which
// field each row means.
void set_row_value(CharacterRecipe& recipe, std::uint32_t row, std::uint8_t value)
{
    std::array<std::uint8_t*, 7> bytes = {&recipe.skin_tone,    &recipe.hair,         &recipe.hair_color,
                                          &recipe.facial_hair,  &recipe.facial_color, &recipe.eye_color,
                                          &recipe.eyelashes};
    *bytes[row] = value;
}

// The copy is taken after the start byte is set, so the last check fails if the step touched any
// field other than the stepped row.
TEST_P(AppearanceStep, StepsWithinTheRowsRange)
{
    const StepCase& c = GetParam();
    CharacterRecipe recipe = DEFAULT_RECIPE;
    set_row_value(recipe, c.row, c.from);
    CharacterRecipe others = recipe;

    step_appearance_value(recipe, c.row, c.direction);

    EXPECT_EQ(row_value(recipe, c.row), c.to);
    EXPECT_EQ(appearance_value_text(recipe, c.row), c.shown);
    set_row_value(others, c.row, c.to);
    EXPECT_EQ(recipe, others) << "only the stepped row changes";
}

constexpr auto F = StepDirection::Forward;
constexpr auto B = StepDirection::Back;

// Wrapping rows show value + 1 over the count: hair colour 7 forward becomes 8, shown "9/17". Rows
// with a none state hold 255 for it and cycle none, STYLE 1 up to the last style, then none again,
// so hair 12 forward gives 255 and hair 255 back gives 12, shown "STYLE 13".
INSTANTIATE_TEST_SUITE_P(
    EveryRow, AppearanceStep,
    ::testing::Values(
        // SKIN TONE 0 to 6, wrapping.
        StepCase{0, 0, B, 6, "7/7"}, StepCase{0, 6, F, 0, "1/7"}, StepCase{0, 1, F, 2, "3/7"},
        StepCase{0, 3, B, 2, "3/7"},
        // HAIR: none, 0 to 12.
        StepCase{1, 12, F, 255, "NONE"}, StepCase{1, 255, F, 0, "STYLE 1"}, StepCase{1, 0, B, 255, "NONE"},
        StepCase{1, 255, B, 12, "STYLE 13"}, StepCase{1, 4, F, 5, "STYLE 6"},
        // HAIR COLOR 0 to 16, wrapping.
        StepCase{2, 16, F, 0, "1/17"}, StepCase{2, 0, B, 16, "17/17"}, StepCase{2, 7, F, 8, "9/17"},
        // FACIAL HAIR: none, 0 to 2.
        StepCase{3, 2, F, 255, "NONE"}, StepCase{3, 255, F, 0, "STYLE 1"}, StepCase{3, 255, B, 2, "STYLE 3"},
        StepCase{3, 0, B, 255, "NONE"},
        // FACIAL COLOR 0 to 16, wrapping.
        StepCase{4, 16, F, 0, "1/17"}, StepCase{4, 0, B, 16, "17/17"},
        // EYES 0 to 9, wrapping.
        StepCase{5, 9, F, 0, "1/10"}, StepCase{5, 0, B, 9, "10/10"}, StepCase{5, 4, F, 5, "6/10"},
        // EYELASHES: none, 0 to 7.
        StepCase{6, 7, F, 255, "NONE"}, StepCase{6, 255, F, 0, "STYLE 1"}, StepCase{6, 255, B, 7, "STYLE 8"},
        StepCase{6, 0, B, 255, "NONE"},
        // Bytes the editor never produces (a look saved elsewhere) restart the range.
        StepCase{0, 200, F, 1, "2/7"}, StepCase{1, 13, F, 0, "STYLE 1"}, StepCase{5, 10, B, 9, "10/10"}));

// Row 7 is DONE; rows 8 and 1000 check that no index past it reaches a recipe field or yields
// value text.
TEST(AppearanceValues, DoneAndRowsPastItChangeNothingAndShowNoValue)
{
    for (std::uint32_t row : {7u, 8u, 1000u}) {
        CharacterRecipe recipe = DEFAULT_RECIPE;
        step_appearance_value(recipe, row, StepDirection::Forward);
        step_appearance_value(recipe, row, StepDirection::Back);
        EXPECT_EQ(recipe, DEFAULT_RECIPE) << row;
        EXPECT_EQ(appearance_value_text(recipe, row), "") << row;
    }
    EXPECT_EQ(appearance_row_label(7), "DONE");
}

// Read back through the value rules, the default recipe holds skin tone 1, hair 4, hair colour 0,
// no facial hair, facial colour 0, eye colour 0 and no eyelashes.
TEST(AppearanceValues, TheDefaultLookAsTheEditorShowsIt)
{
    const std::array<std::string, 7> shown = {"2/7", "STYLE 5", "1/17", "NONE", "1/17", "1/10", "NONE"};
    const std::array<std::string_view, 8> labels = {"SKIN TONE",    "HAIR", "HAIR COLOR", "FACIAL HAIR",
                                                    "FACIAL COLOR", "EYES", "EYELASHES",  "DONE"};
    for (std::uint32_t row = 0; row < 7; ++row)
        EXPECT_EQ(appearance_value_text(DEFAULT_RECIPE, row), shown[row]) << row;
    for (std::uint32_t row = 0; row < 8; ++row)
        EXPECT_EQ(appearance_row_label(row), labels[row]) << row;
}

// Tick t picks PREVIEW_FRAMES[(t / 10) % 4]: ticks 0 to 9 give column 2, 10 gives 3, 20 gives 4,
// 30 gives 3, and 40 starts the cycle again at 2.
TEST(AppearanceValues, ThePreviewCyclesColumnsTwoThreeFourThreeEveryTenUpdates)
{
    const std::array<std::uint32_t, 9> at = {2, 2, 3, 4, 3, 2, 3, 4, 3};
    const std::array<std::uint32_t, 9> ticks = {0, 9, 10, 20, 30, 40, 50, 60, 70};
    for (std::size_t k = 0; k < at.size(); ++k)
        EXPECT_EQ(preview_column(ticks[k]), at[k]) << ticks[k];
    // The largest tick follows the same formula: 4294967295 / 10 is 429496729, which is 1 mod 4,
    // so the expected column is PREVIEW_FRAMES[1], which is 3.
    EXPECT_EQ(preview_column(UINT32_MAX), PREVIEW_FRAMES[(UINT32_MAX / 10) % 4]);
}

} // namespace
} // namespace morva
