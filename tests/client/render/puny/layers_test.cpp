// The layer list of a character: order, skipped layers, gear colour and accent rows, headwear offsets, townsfolk layers.
#include "client/render/puny/layers.h"
#include "client/render/puny/sheet.h"
#include "tests/client/render/puny_art_fixture.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::ArtImage;
using test::PunyArtFolder;

// Collects each layer's category in list order, so one vector comparison checks both the stacking
// order and which layers were left out.
std::vector<std::string> categories_of(const std::vector<PunyLayer>& layers)
{
    std::vector<std::string> categories;
    for (const PunyLayer& layer : layers)
        categories.push_back(layer.category);
    return categories;
}

// Returns the first layer with the given category, or nullptr when none has it; the pointer refers
// into `layers` and is only good while that vector is alive and unchanged.
const PunyLayer* find_layer(const std::vector<PunyLayer>& layers, std::string_view category)
{
    for (const PunyLayer& layer : layers)
        if (layer.category == category)
            return &layer;
    return nullptr;
}

// Sets every piece byte and row byte to 255, which the cases below treat as no piece and no chosen
// row; the weapon byte defaults to 0, which adds no weapon overlay, while 1, 3 or 255 do.
GearVisual no_gear(std::uint8_t weapon = 0)
{
    GearVisual gear;
    gear.headwear = gear.clothes = gear.gloves = gear.boots = 255;
    gear.headwear_row = gear.clothes_row = gear.gloves_row = gear.boots_row = gear.headwear_accent_row = 255;
    gear.weapon = weapon;
    return gear;
}

// Worked numbers from the expectations: skin tone 9 gives row 2 (9 mod 7), eye colour 13 gives row
// 3 (13 mod 10), and hair colour 200 stays unreduced on the layer; metal boots get row 0 because
// this folder holds no metal ramp image.
TEST(PunyLayerList, StacksEveryPieceInItsOrder)
{
    PunyArtFolder art;
    PunyLibrary library = art.library();
    CharacterRecipe recipe{.skin_tone = 9, .hair = 13, .hair_color = 200, .facial_hair = 2, .facial_color = 7,
                           .eye_color = 13, .eyelashes = 7};
    GearVisual gear{.headwear = 15, .clothes = 5, .gloves = 2, .boots = 1, .weapon = 3};
    const auto layers = build_puny_layers(library, recipe, gear);
    EXPECT_EQ(categories_of(layers),
              (std::vector<std::string>{"race", "shoes", "clothes", "gloves", "hair", "facial-hair", "eyes",
                                        "eyelashes", "headwear", "weapon-overlay"}));
    struct LayerExpectation {
        const char* asset;
        std::optional<std::string> ramp;
        std::uint32_t colour_row;
    };
    const LayerExpectation expected[] = {
        {"human", "skin", 2},         // skin tone 9 mod 7
        {"metal-boots", "metal", 0},  // no ramp image: row 0
        {"musketeer", "musketeer", 0},
        {"leather-gloves", "clothes", 0},
        {"f3-streak", "hair", 200},   // reduced only when the map is made
        {"mustache", "hair", 7},
        {"eyes", "eyes", 3},          // eye colour 13 mod 10
        {"n3", std::nullopt, 0},
        {"esper-hood", "mage", 0},
        {"weapon-overlay", std::nullopt, 0},
    };
    ASSERT_EQ(layers.size(), std::size(expected));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(layers[i].asset, expected[i].asset) << i;
        EXPECT_EQ(layers[i].ramp, expected[i].ramp) << i;
        EXPECT_EQ(layers[i].colour_row, expected[i].colour_row) << i;
        // Only the headwear layer gets per-frame offsets; every other category is drawn where its
        // art sits.
        EXPECT_EQ(layers[i].frame_offsets.has_value(), layers[i].category == "headwear") << i;
    }
    // Index 3 is the gloves layer: leather gloves on the clothes ramp carry the whole
    // BROWNS_TO_REDS list, in its order.
    EXPECT_EQ(layers[3].substitutions, std::vector<ColourSubstitution>(BROWNS_TO_REDS.begin(), BROWNS_TO_REDS.end()));
    // Index 8 is the headwear: the esper hood adds an accent ramp and one fixed accent colour
    // beside its main ramp.
    EXPECT_EQ(layers[8].accent_ramp, "esper-eye");
    EXPECT_EQ(layers[8].accent_colours, (std::vector<Rgb>{{255, 232, 0}}));
}

// From these cases and the previous test, the last kept values are hair 13, facial hair 2,
// eyelashes 7, headwear 15, clothes 5, gloves 2 and boots 1, and one past each drops that layer
// alone; race and eyes stay in every case, even with eye colour 255.
TEST(PunyLayerList, BytesOutsideTheTablesLeaveTheirLayersOut)
{
    PunyArtFolder art;
    PunyLibrary library = art.library();
    struct Case {
        CharacterRecipe recipe;
        GearVisual gear;
        std::vector<std::string> categories;
    };
    const Case cases[] = {
        {{.hair = 14, .facial_hair = 3, .eyelashes = 8}, no_gear(), {"race", "eyes"}},
        {{.hair = 255, .facial_hair = 255, .eye_color = 255, .eyelashes = 255},
         GearVisual{.headwear = 16, .clothes = 6, .gloves = 3, .boots = 2},
         {"race", "eyes"}},
        {{.hair = 0, .facial_hair = 0, .eyelashes = 0},
         GearVisual{.headwear = 0, .clothes = 0, .gloves = 0, .boots = 0, .weapon = 255},
         {"race", "shoes", "clothes", "gloves", "hair", "facial-hair", "eyes", "eyelashes", "headwear",
          "weapon-overlay"}},
        {{.hair = 14, .facial_hair = 3, .eyelashes = 8}, GearVisual{.headwear = 255, .clothes = 1, .gloves = 255,
                                                                    .boots = 255, .weapon = 1},
         {"race", "clothes", "eyes", "weapon-overlay"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(categories_of(build_puny_layers(library, c.recipe, c.gear)), c.categories);
}

// One case: the piece's art, its dye, row and accent bytes, and the colour and accent rows the
// built layer must end with; 255 in the row or accent byte means none was chosen.
struct GearRowCase {
    const char* name;
    const GearArt* art;
    std::uint8_t dye;
    std::uint8_t row;
    std::uint8_t accent;
    std::uint32_t colour_row;
    std::uint32_t accent_row;
};

// The cases pin these rules: a row byte other than 255 wraps over image plus built-in rows (30 mod
// 24 = 6 on metal); with row 255 the dye picks among image rows only (23 mod 4 = 3); and a ramp or
// accent ramp with no image gives row 0 whatever the bytes say.
TEST(PunyGearRows, RowByteOrDyeChoosesTheColourway)
{
    // "metal": 4 image rows + 20 built-in = 24. "clothes": 7 + 20 = 27.
    // "mongol-3-step" and "mage" have no image here.
    PunyArtFolder art;
    // The row counts are what the cases depend on; every entry is the same colour.
    art.put_ramp("metal", std::vector<RampRow>(4, RampRow(7, puny_pixel(1, 1, 1))));
    art.put_ramp("clothes", std::vector<RampRow>(7, RampRow(5, puny_pixel(2, 2, 2))));
    PunyLibrary library = art.library();
    const GearArt* metal_boots = &BOOTS_ART[1];
    const GearArt* valkyrie = &HEADWEAR_ART[11];
    const GearArt* soldier = &HEADWEAR_ART[4];
    const GearArt* kheshig = &HEADWEAR_ART[3];
    const GearArt* mage_hat = &HEADWEAR_ART[8];
    const GearRowCase cases[] = {
        {"row 20 picks built-in row 16", metal_boots, 0, 20, 255, 20, 0},
        {"row wraps over all rows", metal_boots, 0, 30, 255, 6, 0},
        {"dye picks among image rows only", metal_boots, 23, 255, 255, 3, 0},
        {"dye 0", metal_boots, 0, 255, 255, 0, 0},
        {"accent from the dye's high nibble", valkyrie, 0x37, 255, 255, 3, 3},
        {"accent high nibble wraps over image rows", valkyrie, 0xF0, 255, 255, 0, 3},
        {"accent byte wraps over all rows", valkyrie, 0, 1, 50, 1, 2},
        {"accent ramp of its own", soldier, 0x9A, 255, 255, 2, 2},
        {"accent byte on another ramp", soldier, 0, 4, 26, 4, 26},
        {"missing accent ramp gives row 0", kheshig, 0x53, 255, 255, 3, 0},
        {"missing accent ramp ignores the accent byte", kheshig, 0, 7, 9, 7, 0},
        {"missing ramp gives row 0", mage_hat, 0xFF, 255, 255, 0, 0},
        {"missing ramp ignores the row byte", mage_hat, 0, 12, 255, 0, 0},
    };
    for (const GearRowCase& c : cases) {
        PunyLayer layer = layer_visual_args(library, *c.art, c.dye, c.row, c.accent);
        EXPECT_EQ(layer.colour_row, c.colour_row) << c.name;
        EXPECT_EQ(layer.accent_row, c.accent_row) << c.name;
    }
}

// Boots dye 5 over leather's 3 image rows gives row 2; the gloves' row byte 22 wins over their dye
// 0xFF and stays 22, which is built-in row 19 after the 3 image rows.
TEST(PunyGearRows, BootsClothesAndGlovesTakeTheirRowsFromTheGearVisual)
{
    PunyArtFolder art;
    art.put_ramp("leather", std::vector<RampRow>(3, RampRow(3, puny_pixel(1, 1, 1))));
    PunyLibrary library = art.library();
    GearVisual gear = no_gear();
    gear.boots = 0;
    gear.boots_dye = 5;        // 5 mod 3 image rows
    gear.gloves = 0;
    gear.gloves_dye = 0xFF;
    gear.gloves_row = 22;      // built-in row 19
    const auto layers = build_puny_layers(library, CharacterRecipe{}, gear);
    ASSERT_NE(find_layer(layers, "shoes"), nullptr);
    ASSERT_NE(find_layer(layers, "gloves"), nullptr);
    EXPECT_EQ(find_layer(layers, "shoes")->colour_row, 2u);
    EXPECT_EQ(find_layer(layers, "gloves")->colour_row, 22u);
}

// Body art whose figure's top sits at `top` in the given frame.
void paint_top(ArtImage& image, std::uint32_t frame, std::uint32_t top, PunyPixel colour)
{
    // Frames run left to right across PUNY_SHEET_COLUMNS, then down a row; frame 5 starts at x = 5
    // * PUNY_FRAME_SIZE, y = 0.
    const std::uint32_t x = frame % PUNY_SHEET_COLUMNS * PUNY_FRAME_SIZE;
    const std::uint32_t y = frame / PUNY_SHEET_COLUMNS * PUNY_FRAME_SIZE;
    // Paints 8 pixels wide, 12 in from the frame's left, from `top` to the frame's bottom, so the
    // first opaque row is exactly `top`.
    image.fill(x + 12, y + top, 8, PUNY_FRAME_SIZE - top, colour);
}

// Column 1 of each sheet row is the reference: an offset is how far the body's top moved against
// column 1 minus how far the hat's top moved. Frame 3: body unmoved, hat 6 against 4, so -2; frame
// 5: body 9 against 8, hat unmoved, so +1. Frames without hat art, and rows missing either
// reference frame, keep 0.
TEST(PunyHeadwearOffsets, HatFollowsTheHeadAgainstColumnOne)
{
    const PunyPixel skin = puny_pixel(200, 150, 120);
    const PunyPixel felt = puny_pixel(40, 40, 90);
    ArtImage body = test::sheet_art();
    ArtImage hat = test::sheet_art();
    for (std::uint32_t column = 0; column < PUNY_SHEET_COLUMNS; ++column)
        paint_top(body, column, column == 5 ? 9 : 8, skin); // row 0: the head moves only in frame 5
    hat.fill(12, 4, 8, 3, felt);                    // frame 0: top 4
    hat.fill(32 + 12, 4, 8, 3, felt);               // frame 1 (reference): top 4
    hat.fill(3 * 32 + 12, 6, 8, 3, felt);           // frame 3: 2 lower than the reference
    hat.fill(5 * 32 + 12, 4, 8, 3, felt);           // frame 5: body one lower
    // Sheet row 1: the hat has no reference frame, so the row keeps zeros.
    for (std::uint32_t column = 0; column < PUNY_SHEET_COLUMNS; ++column)
        paint_top(body, PUNY_SHEET_COLUMNS + column, 8, skin);
    hat.fill(12, 32 + 9, 8, 3, felt);
    // Sheet row 2: the body has no reference frame.
    paint_top(body, 2 * PUNY_SHEET_COLUMNS + 2, 3, skin);
    hat.fill(32 + 12, 64 + 1, 8, 3, felt);
    hat.fill(2 * 32 + 12, 64 + 5, 8, 3, felt);

    PunyArtFolder art;
    art.put_layer("race", "human", body);
    art.put_layer("headwear", "mage-hat", hat);
    PunyLibrary library = art.library();

    // Yields one optional per frame: the first opaque row inside that frame, or nullopt when the
    // frame has no opaque pixel.
    const auto tops = frame_top_rows(library, "headwear", "mage-hat");
    EXPECT_EQ(tops[0], 4);
    EXPECT_EQ(tops[3], 6);
    EXPECT_EQ(tops[2], std::nullopt);

    const auto offsets = headwear_frame_offsets(library, "headwear", "mage-hat");
    ASSERT_EQ(offsets.size(), PUNY_FRAME_COUNT);
    std::vector<std::int32_t> expected(PUNY_FRAME_COUNT, 0);
    expected[3] = -2; // drawn 2 pixels higher
    expected[5] = 1;  // follows the head one lower
    EXPECT_EQ(offsets, expected);
}

// Frames are floor(width / 32) by floor(height / 32), cut to the sheet's 29 by 8: 1000 by 300
// gives 232, so frame 231 is the last with a top row, and a 31-pixel width gives none.
TEST(PunyHeadwearOffsets, FramesOutsideTheArtHaveNoTopRow)
{
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        std::vector<std::uint32_t> present; // frames that must have a top row
    };
    const Case cases[] = {
        {31, 256, {}},                          // narrower than a frame: nothing
        {40, 40, {0}},                          // one whole frame
        {1000, 300, {28, 7 * 29 + 28}},         // past the sheet: only 29 x 8 frames
    };
    for (const Case& c : cases) {
        ArtImage image(c.width, c.height);
        image.fill(0, 0, c.width, c.height, puny_pixel(1, 2, 3));
        PunyArtFolder art;
        art.put_layer("headwear", "cap", image);
        PunyLibrary library = art.library();
        const auto tops = frame_top_rows(library, "headwear", "cap");
        std::size_t count = 0;
        for (const auto& top : tops)
            count += top.has_value();
        const std::size_t frames = std::min(c.width / 32, 29u) * std::min(c.height / 32, 8u);
        EXPECT_EQ(count, frames) << c.width << "x" << c.height;
        for (std::uint32_t frame : c.present)
            EXPECT_EQ(tops[frame], 0) << frame;
    }
    // Art absent from the library gives a full list of 232 zero offsets, not an empty list.
    PunyArtFolder empty;
    PunyLibrary library = empty.library();
    EXPECT_EQ(headwear_frame_offsets(library, "headwear", "missing"), std::vector<std::int32_t>(232, 0));
}

// Seven entries give six layers, because the hair entry with no asset is dropped. "skin" becomes
// the race layer, and rows pass through unwrapped (40 stays 40). Substitution lists depend on
// category and ramp together, both headwear layers get frame offsets, and the cape keeps no main
// ramp, its accent ramp with row 77, and no accent colours.
TEST(PunyTownsfolkLayers, TakeTheFileEntriesWithTheirFixedRecolourings)
{
    PunyArtFolder art;
    PunyLibrary library = art.library();
    const std::vector<NpcPunyLayer> entries = {
        {"skin", "human", "skin", 3, std::nullopt, 0},
        {"hair", std::nullopt, "hair", 2, std::nullopt, 0},
        {"gloves", "leather-gloves", "clothes", 40, std::nullopt, 0},
        {"gloves", "leather-gloves", "leather", 1, std::nullopt, 0},
        {"headwear", "rogue-hood", "leather", 1, std::nullopt, 0},
        {"headwear", "rogue-hood", "clothes", 1, std::nullopt, 0},
        {"cape", "long-cape", std::nullopt, 9, "metal", 77},
    };
    const auto layers = npc_puny_layers(library, entries);
    ASSERT_EQ(layers.size(), 6u);
    const std::vector<ColourSubstitution> list_a(BROWNS_TO_REDS.begin(), BROWNS_TO_REDS.end());
    const std::vector<ColourSubstitution> list_b(REDS_TO_BROWNS.begin(), REDS_TO_BROWNS.end());
    EXPECT_EQ(layers[0].category, "race");
    EXPECT_EQ(layers[0].colour_row, 3u);
    EXPECT_EQ(layers[1].colour_row, 40u);
    EXPECT_EQ(layers[1].substitutions, list_a);
    EXPECT_TRUE(layers[2].substitutions.empty());
    EXPECT_EQ(layers[3].substitutions, list_b);
    EXPECT_TRUE(layers[4].substitutions.empty());
    EXPECT_TRUE(layers[3].frame_offsets.has_value());
    EXPECT_TRUE(layers[4].frame_offsets.has_value());
    EXPECT_FALSE(layers[0].frame_offsets.has_value());
    EXPECT_EQ(layers[5].ramp, std::nullopt);
    EXPECT_EQ(layers[5].accent_ramp, "metal");
    EXPECT_EQ(layers[5].colour_row, 9u);
    EXPECT_EQ(layers[5].accent_row, 77u);
    EXPECT_TRUE(layers[5].accent_colours.empty());
}

} // namespace
} // namespace morva
