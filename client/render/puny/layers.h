// The layers of a paper-doll character: the gear art tables, body part names, and the recipe-to-layers rules.
#pragma once

#include "client/render/puny/library.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// One layer of a character, in drawing order: later layers cover earlier ones.
struct PunyLayer {
    std::optional<std::vector<i32>> frame_offsets; // per-frame vertical shift, headwear only
    std::string category;                                   // art folder under "layers"
    std::string asset;                                      // art file name without ".png"
    std::optional<std::string> ramp;                        // none: drawn as painted
    u32 colour_row = 0;
    std::optional<std::string> accent_ramp;
    u32 accent_row = 0;
    std::vector<Rgb> accent_colours;                 // the art's accent shades; empty when none
    std::vector<ColourSubstitution> substitutions;   // applied when the art is loaded; empty when none
    bool operator==(const PunyLayer&) const = default;
};

// One wearable piece of the gear tables.
struct GearArt {
    std::string_view asset;
    std::string_view category;
    std::string_view ramp;
    std::optional<std::string_view> accent_ramp;
    std::span<const Rgb> accent_colours;
    std::span<const ColourSubstitution> substitutions;
};

// Browns to reds: leather gloves worn with the cloth ramp.
inline constexpr std::array<ColourSubstitution, 3> BROWNS_TO_REDS = {{
    {{157, 85, 45}, {216, 0, 0}},
    {{109, 62, 35}, {182, 0, 0}},
    {{73, 43, 26}, {119, 0, 0}},
}};

// Reds to browns: the rogue hood worn with the leather ramp.
inline constexpr std::array<ColourSubstitution, 5> REDS_TO_BROWNS = {{
    {{255, 45, 45}, {157, 85, 45}},
    {{216, 0, 0}, {109, 62, 35}},
    {{182, 0, 0}, {109, 62, 35}},
    {{119, 0, 0}, {73, 43, 26}},
    {{70, 0, 10}, {43, 26, 16}},
}};

inline constexpr std::array<Rgb, 5> VALKYRIE_ACCENT = {{{255, 45, 45}, {216, 0, 0}, {182, 0, 0}, {119, 0, 0}, {70, 0, 10}}};
inline constexpr std::array<Rgb, 3> MUSKETEER_ACCENT = {{{200, 193, 179}, {191, 183, 166}, {110, 108, 104}}};
inline constexpr std::array<Rgb, 4> SHOGUN_ACCENT = {{{250, 199, 68}, {209, 130, 24}, {135, 72, 13}, {76, 34, 9}}};
inline constexpr std::array<Rgb, 1> ESPER_ACCENT = {{{255, 232, 0}}};

// Indexed by the GearVisual bytes boots, clothes, gloves and headwear.
inline constexpr std::array<GearArt, 2> BOOTS_ART = {{
    {"leather-boots", "shoes", "leather", std::nullopt, {}, {}},
    {"metal-boots", "shoes", "metal", std::nullopt, {}, {}},
}};

inline constexpr std::array<GearArt, 6> CLOTHES_ART = {{
    {"basic", "clothes", "clothes", std::nullopt, {}, {}},
    {"tunic", "clothes", "tunic", std::nullopt, {}, {}},
    {"samurai", "clothes", "japan-6-step", std::nullopt, {}, {}},
    {"ninja", "clothes", "bandana", std::nullopt, {}, {}},
    {"metal-armour", "clothes", "metal", std::nullopt, {}, {}},
    {"musketeer", "clothes", "musketeer", std::nullopt, {}, {}},
}};

inline constexpr std::array<GearArt, 3> GLOVES_ART = {{
    {"leather-gloves", "gloves", "leather", std::nullopt, {}, {}},
    {"metal-gloves", "gloves", "metal", std::nullopt, {}, {}},
    {"leather-gloves", "gloves", "clothes", std::nullopt, {}, BROWNS_TO_REDS},
}};

inline constexpr std::array<GearArt, 16> HEADWEAR_ART = {{
    {"thief-bandana", "headwear", "bandana", std::nullopt, {}, {}},
    {"rogue-hood", "headwear", "leather", std::nullopt, {}, REDS_TO_BROWNS},
    {"grunt-helm", "headwear", "metal", std::nullopt, {}, {}},
    {"kheshig-helm", "headwear", "metal", "mongol-3-step", {}, {}},
    {"soldier-helm", "headwear", "metal", "clothes", {}, {}},
    {"dark-knight-helm", "headwear", "metal", std::nullopt, {}, {}},
    {"hunter-hat", "headwear", "musketeer", std::nullopt, {}, {}},
    {"traveller-straw-hat", "headwear", "japan-6-step", std::nullopt, {}, {}},
    {"mage-hat", "headwear", "mage", std::nullopt, {}, {}},
    {"rogue-hood", "headwear", "clothes", std::nullopt, {}, {}},
    {"khaan-helm", "headwear", "metal", "mongol-3-step", {}, {}},
    {"valkyrie-helm", "headwear", "metal", "metal", VALKYRIE_ACCENT, {}},
    {"musketeer-hat", "headwear", "musketeer", "metal", MUSKETEER_ACCENT, {}},
    {"shogun-helm", "headwear", "japan-6-step", "metal", SHOGUN_ACCENT, {}},
    {"esper-hat", "headwear", "mage", "esper-eye", ESPER_ACCENT, {}},
    {"esper-hood", "headwear", "mage", "esper-eye", ESPER_ACCENT, {}},
}};

// Indexed by the CharacterRecipe bytes hair, facial_hair and eyelashes.
inline constexpr std::array<std::string_view, 14> HAIR_NAMES = {
    "f1", "f2", "f3", "f4", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "f3-streak"};
inline constexpr std::array<std::string_view, 3> FACIAL_HAIR_NAMES = {"beard1", "beard2", "mustache"};
inline constexpr std::array<std::string_view, 8> EYELASH_NAMES = {"f1", "f2", "f3", "m1", "m2", "n1", "n2", "n3"};

// A byte that means "the dye decides": the colour row comes from the dye byte.
inline constexpr u8 ROW_FROM_DYE = 255;

// The layer of one gear piece: colour row r (or, for 255, dye d modulo the
// ramp's image rows), accent row a (or, for 255, d's high nibble modulo the
// accent ramp's image rows), and the headwear offsets for headwear.
PunyLayer layer_visual_args(PunyLibrary& library, const GearArt& art, u8 dye, u8 row,
                            u8 accent);

// The most entries of the art cache a look's build asks for at once: its ten
// layers (body, boots, clothes, gloves, hair, facial hair, eyes, eyelashes,
// headwear, weapon), the headwear once more without its recolouring to measure
// its offsets, and eight ramps (skin, the boots', the clothes', the gloves',
// hair, eyes, the headwear's and its accent's). The library's cache always has
// room for them while the art is painted from ramps (255 colours at most), so
// no such look loses a layer for want of it; shaded art of more colours is
// charged its true size and fits as far as the bytes go (PUNY_LAYER_CACHE_LIMITS).
inline constexpr std::size_t PUNY_LOOK_LAYERS_AT_MOST = 10;
inline constexpr std::size_t PUNY_LOOK_ART_ENTRIES_AT_MOST = PUNY_LOOK_LAYERS_AT_MOST + 1 + 8;
static_assert(PUNY_LOOK_ART_ENTRIES_AT_MOST <= PUNY_LAYER_CACHE_LIMITS.entries);
static_assert(PUNY_LOOK_ART_ENTRIES_AT_MOST * PUNY_NARROW_ART_ENTRY_BYTES_AT_MOST <=
              PUNY_LAYER_CACHE_LIMITS.art_bytes);

// Body, boots, clothes, gloves, hair, facial hair, eyes, eyelashes, headwear
// and weapon overlay, in that order (PUNY_LOOK_LAYERS_AT_MOST); a byte outside
// its table leaves its layer out, while the body and the eyes are always
// present.
std::vector<PunyLayer> build_puny_layers(PunyLibrary& library, const CharacterRecipe& recipe,
                                         const GearVisual& gear);

} // namespace morva
