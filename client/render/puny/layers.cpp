// Turning a character's recipe and worn gear into the ordered list of paper-doll layers.
#include "client/render/puny/layers.h"
#include "model/ints.h"

namespace morva {

namespace {

// A ramp that is missing, or has fewer than two rows, offers only row 0.
u32 usable_count(u32 count)
{
    // The result serves as a modulus in layer_visual_args, so a count of 0 or 1 becomes 1 and
    // never divides by zero; 5 stays 5.
    return count < 2 ? 1 : count;
}

// Counts every row the ramp holds: the image's rows followed by the built-in ones
// keep_palette_ramp appends.
u32 total_rows(const PaletteRamp* ramp)
{
    return ramp ? usable_count(static_cast<u32>(ramp->rows.size())) : 1;
}

// Counts only the rows taken from the ramp image (file_rows), leaving out the built-in rows.
u32 image_rows(const PaletteRamp* ramp)
{
    return ramp ? usable_count(ramp->file_rows) : 1;
}

// Frame offsets and accent fields stay empty, and colour_row is stored unreduced; each caller
// decides whether to reduce it.
PunyLayer body_part_layer(std::string_view category, std::string_view asset, std::optional<std::string_view> ramp,
                          u32 colour_row)
{
    PunyLayer layer;
    layer.category = category;
    layer.asset = asset;
    if (ramp)
        layer.ramp = std::string(*ramp);
    layer.colour_row = colour_row;
    return layer;
}

} // namespace

PunyLayer layer_visual_args(PunyLibrary& library, const GearArt& art, u8 dye, u8 row,
                            u8 accent)
{
    PunyLayer layer;
    // A chosen row can reach the built-in colourways; the dye byte alone only
    // picks among the colourways painted in the ramp image.
    const PaletteRamp* ramp = load_palette_ramp(library, art.ramp);
    // Example: row 255 with dye 9 and a ramp of 4 image rows gives 9 % 4 = 1; row 6 with 5 rows in
    // all gives 1.
    layer.colour_row = row != ROW_FROM_DYE ? row % total_rows(ramp) : dye % image_rows(ramp);

    if (art.accent_ramp) {
        const PaletteRamp* accent_ramp = load_palette_ramp(library, *art.accent_ramp);
        // Example: dye 0x37 (55) gives accent 3 modulo the accent ramp's image rows, while the
        // colour row takes all of 55 modulo its own ramp.
        const u32 dye_high_nibble = dye >> 4;
        layer.accent_row =
            accent != ROW_FROM_DYE ? accent % total_rows(accent_ramp) : dye_high_nibble % image_rows(accent_ramp);
    }

    // Loads the body and this hat's art to measure them, so it can add cache entries during the
    // build.
    if (art.category == "headwear")
        layer.frame_offsets = headwear_frame_offsets(library, art.category, art.asset);

    layer.asset = art.asset;
    layer.category = art.category;
    layer.ramp = std::string(art.ramp);
    if (art.accent_ramp)
        layer.accent_ramp = std::string(*art.accent_ramp);
    layer.accent_colours.assign(art.accent_colours.begin(), art.accent_colours.end());
    layer.substitutions.assign(art.substitutions.begin(), art.substitutions.end());
    return layer;
}

std::vector<PunyLayer> build_puny_layers(PunyLibrary& library, const CharacterRecipe& recipe,
                                         const GearVisual& gear)
{
    // The build keeps every ramp and art loaded for this look cached until it ends, so a later
    // load cannot let go of an earlier one.
    const PunyBuild build(library);
    std::vector<PunyLayer> layers;
    // Ten pushes at most, one for each layer below.
    layers.reserve(PUNY_LOOK_LAYERS_AT_MOST);
    // Skin tone is reduced modulo 7 here, while the hair colours below are passed unreduced.
    layers.push_back(body_part_layer("race", "human", "skin", recipe.skin_tone % 7u));
    if (gear.boots < BOOTS_ART.size())
        layers.push_back(layer_visual_args(library, BOOTS_ART[gear.boots], gear.boots_dye, gear.boots_row,
                                           ROW_FROM_DYE));
    if (gear.clothes < CLOTHES_ART.size())
        layers.push_back(layer_visual_args(library, CLOTHES_ART[gear.clothes], gear.clothes_dye, gear.clothes_row,
                                           ROW_FROM_DYE));
    if (gear.gloves < GLOVES_ART.size())
        layers.push_back(layer_visual_args(library, GLOVES_ART[gear.gloves], gear.gloves_dye, gear.gloves_row,
                                           ROW_FROM_DYE));
    if (recipe.hair < HAIR_NAMES.size())
        layers.push_back(body_part_layer("hair", HAIR_NAMES[recipe.hair], "hair", recipe.hair_color));
    if (recipe.facial_hair < FACIAL_HAIR_NAMES.size())
        layers.push_back(
            body_part_layer("facial-hair", FACIAL_HAIR_NAMES[recipe.facial_hair], "hair", recipe.facial_color));
    layers.push_back(body_part_layer("eyes", "eyes", "eyes", recipe.eye_color % 10u));
    if (recipe.eyelashes < EYELASH_NAMES.size())
        layers.push_back(body_part_layer("eyelashes", EYELASH_NAMES[recipe.eyelashes], std::nullopt, 0));
    // Headwear is the only piece with its own accent row byte; the other pieces pass ROW_FROM_DYE.
    if (gear.headwear < HEADWEAR_ART.size())
        layers.push_back(layer_visual_args(library, HEADWEAR_ART[gear.headwear], gear.headwear_dye,
                                           gear.headwear_row, gear.headwear_accent_row));
    // Only whether a weapon is held matters: one overlay serves every weapon.
    if (gear.weapon != 0)
        layers.push_back(body_part_layer("weapon-overlay", "weapon-overlay", std::nullopt, 0));
    return layers;
}

} // namespace morva
