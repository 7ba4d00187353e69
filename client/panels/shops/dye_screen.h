// The dye shop: the dyeable pieces with their colour palettes, the screen's
// reducer, the paper-doll preview's gear, and the full-screen drawer.
#pragma once

#include "client/assets/gear_look.h"
#include "client/input/button.h"
#include "client/panels/panel_records.h"
#include "client/render/framebuffer.h"
#include "client/render/puny/library.h"
#include "client/render/sprite.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morva {

inline constexpr u32 DYE_APPLY_PRICE = 5; // Crux Ingots per application
inline constexpr u32 DYE_VISIBLE_PIECES = 13;
inline constexpr u32 DYE_GRID_COLUMNS = 7;
inline constexpr f32 DYE_LOCAL_MESSAGE_SECONDS = 1.5f;
inline constexpr Colour DYE_NO_SWATCH = 0xff6e826eu;

// The dye colours by colour id; bit k of the unlock mask unlocks colour k.
inline constexpr std::size_t DYE_COLOUR_COUNT = 20;
inline constexpr std::array<std::string_view, DYE_COLOUR_COUNT> DYE_COLORS = {
    "Bonewhite", "Hollowblue", "Petalight", "Bloodbloom", "Sunwilt",   "Void-violet", "Duskblack",
    "Mossgold",  "Verdance",   "Gravemist", "Emberwane",  "Wispteal",  "Winestain",   "Frostpetal",
    "Duskrose",  "Copperfall", "Nightmoss", "Ambergleam", "Stormgrey", "Deepmire"};

// The art sets that take dye, in the table's order.
inline constexpr std::size_t DYE_ART_SET_COUNT = 11;
inline constexpr std::array<std::string_view, DYE_ART_SET_COUNT> DYE_ART_SETS = {
    "bandana", "clothes", "esper-eye", "japan-4-step", "japan-6-step", "leather",
    "mage",    "metal",   "mongol-3-step", "musketeer", "tunic"};

// The row of an art set's palette-ramp image that holds a dye colour.
struct DyeArtRow {
    std::string_view art;
    u8 colour = 0;
    u8 row = 0;
};

namespace dye_detail {

// The dye rows follow an art set's standard rows in colour order; the leather
// ramps list Duskblack first and then the others in order.
constexpr std::array<DyeArtRow, DYE_ART_SET_COUNT * DYE_COLOUR_COUNT> make_dye_art_rows()
{
    constexpr u8 DUSKBLACK = 6;
    std::array<DyeArtRow, DYE_ART_SET_COUNT * DYE_COLOUR_COUNT> rows{};
    std::size_t k = 0;
    for (std::string_view art : DYE_ART_SETS) {
        const u32 standard = art_style_index(art);
        if (art == "leather") {
            rows[k++] = {art, DUSKBLACK, static_cast<u8>(standard)};
            for (u8 colour = 0; colour < DYE_COLOUR_COUNT; ++colour) {
                if (colour == DUSKBLACK)
                    continue;
                const u32 place = colour < DUSKBLACK ? colour + 1u : colour;
                rows[k++] = {art, colour, static_cast<u8>(standard + place)};
            }
        } else {
            for (u8 colour = 0; colour < DYE_COLOUR_COUNT; ++colour)
                rows[k++] = {art, colour, static_cast<u8>(standard + colour)};
        }
    }
    return rows;
}

} // namespace dye_detail

// 220 entries: each art set's 20 dye colours with their sheet rows.
inline constexpr std::array<DyeArtRow, DYE_ART_SET_COUNT * DYE_COLOUR_COUNT> DYE_ART_ROWS =
    dye_detail::make_dye_art_rows();

// Names of the variant looks by GearSet; "VARIANT LOOK" for an item without a set.
inline constexpr std::array<std::string_view, 6> VARIANT_LOOK_NAMES = {
    "Khaan's Spire", "Valkyrie's Wing", "Musketeer's Feather", "Shogun's Crown", "Esper's Crest", "Esper's Veil"};

// One colour on offer: a standard row (no name) or an unlocked dye colour.
struct DyePaletteEntry {
    u8 row = 0;
    std::optional<std::string_view> name;
    bool operator==(const DyePaletteEntry&) const = default;
};

using DyePalette = std::vector<DyePaletteEntry>;

// The art set's standard rows, then its unlocked dye colours in table order.
DyePalette dye_colors_for_art(std::string_view art, u32 unlock_mask);

enum class DyeLayer : u8 { Main, Accent };

// The row an undyed layer shows: from the item id's hash word, bits 8 to 15 for
// MAIN and bits 12 to 15 for ACCENT, modulo the set's standard row count n
// (n of 0 counts as 1).
u8 default_dye_row(u64 item_id, u32 n, DyeLayer layer);

struct DyePiece {
    Item item;
    std::string main_art;
    std::optional<std::string> accent_art;
    std::vector<Colour> main_swatches;   // one per MAIN palette entry as built at opening
    std::vector<Colour> accent_swatches; // empty without accent art
    bool worn = false;
};

struct DyeScreen {
    std::optional<u32> return_to;
    std::vector<DyePiece> pieces; // worn pieces first, then carried ones
    std::vector<Item> gear;       // the worn items, the preview's base
    std::optional<TownNotice> message;
    std::optional<Sprite> preview; // the paper-doll sheet, 928 pixels wide
    u32 cursor = 0;
    u32 scroll = 0;
    u32 main_cursor = 0;
    u32 accent_cursor = 0;
    u32 ingots = 0;
    bool main_changed = false;
    u8 main_row = 0;
    bool accent_changed = false;
    u8 accent_row = 0;
    bool pick_mode = false;
    bool accent_selected = false;
    bool dirty = false;
};

// What a button asks of the town.
struct DyeAction {
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    struct Leave {
        bool operator==(const Leave&) const = default;
    };
    struct Apply {
        u64 item_id = 0;
        bool main_changed = false;
        u8 main_row = 0;
        bool accent_changed = false;
        u8 accent_row = 0;
        bool operator==(const Apply&) const = default;
    };
    struct VariantLook {
        u64 item_id = 0;
        bool on = false;
        bool operator==(const VariantLook&) const = default;
    };
    using Value = std::variant<Nothing, Leave, Apply, VariantLook>;
    Value value;
    bool operator==(const DyeAction&) const = default;
};

// The row a layer of the item shows now: its dye, else the default row.
u8 current_dye_row(const Item& item, std::string_view art, DyeLayer layer);

// Copies of the items whose equipment slot differs from the reference's; the
// weapons share one slot. The preview's gear without the piece being dyed.
std::vector<Item> collect_other_slot_items(std::span<const Item> items, const Item& reference);

// The screen as it opens: every worn, then every carried helmet, chest piece,
// pair of gloves and boots with a paper-doll art set, with its swatches.
DyeScreen open_dye_screen(std::span<const Item> worn, std::span<const Item> bag, u32 ingots,
                          std::optional<u32> return_to, PunyLibrary& library, u32 unlock_mask);

// One press.
DyeAction dye_screen_input(DyeScreen& screen, Button button, u32 unlock_mask);

// The gear the paper doll shows: the worn items with the selected piece in
// place, coloured as the player is choosing.
GearVisual build_dye_preview(const DyeScreen& screen, u32 unlock_mask);

// A DyeResult's item replaces every piece and worn item with its id; the
// choices count as saved.
void apply_dye_result(DyeScreen& screen, const Item& item);

void draw_dye_screen(Framebuffer& framebuffer, const DyeScreen& dye, u32 unlocked_colours);

} // namespace morva
