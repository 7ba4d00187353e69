// Artefacts, not checks: contact sheets of every painted item icon, at 32 and at
// 64 pixels, written as PNGs (and at twice their size for a closer look) for a
// person to judge.
#include "client/render/icons/painted.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva::test {
namespace {

// Fixed colours for the sheet: the backdrop, the square drawn under each icon so its cell edges
// show, and the label text.
constexpr Colour ICON_SHEET_BACKGROUND = 0xFF1E2430;
constexpr Colour CELL = 0xFF2C3444;
constexpr Colour ICON_SHEET_LABEL = 0xFF8C96A0;

// Pairs a rarity heading with the colour that every icon in its band is painted in.
struct RarityInk {
    const char* name;
    Colour colour;
};

// The order sets the band order on the small sheet, top to bottom. It also sets which colour
// picture i gets on the large sheet, through i modulo 5.
constexpr RarityInk RARITY_INKS[] = {
    {"COMMON", 0xFFC8C8C8}, {"UNCOMMON", 0xFF5AC85A}, {"RARE", 0xFF508CF0},
    {"EPIC", 0xFFB45AE6},   {"LEGENDARY", 0xFFF0A028},
};

struct Picture {
    std::string label;
    Item item;
};

// Every picture is Rare unless the caller says otherwise. The colour passed to the paint call sets
// the ink, not this rarity.
Item sheet_item(ItemKind kind, Rarity rarity = Rarity::Rare)
{
    Item item;
    item.slot = kind;
    item.rarity = rarity;
    return item;
}

// Every painted picture: each kind's own, then the ones an item's fields choose.
std::vector<Picture> every_sheet_picture()
{
    const char* kind_labels[] = {"HELM", "CHEST", "GLOVE", "LEGS", "BOOTS", "SWORD", "BOW", "STAFF",
                                 "SHLD", "TOME", "SASH", "POUCH", "PACK", "INGOT", "FRAG", "AETHR",
                                 "HPOT", "SPOT", "FOOD", "VOID", "CORE", "SIGIL", "KEEP", "FLOWR"};
    std::vector<Picture> pictures;
    // One picture per ItemKind in enumeration order, so kind_labels needs one entry per kind, in
    // that order.
    for (std::size_t kind = 0; kind < enum_count<ItemKind>(); ++kind)
        pictures.push_back({kind_labels[kind], sheet_item(static_cast<ItemKind>(kind))});

    // A soul-bound tome paints as the crystal ball instead of the book, as the painted tests
    // check.
    Item ball = sheet_item(ItemKind::Tome);
    ball.soul_bound = true;
    pictures.push_back({"BALL", ball});
    // A Common stamina potion is the vial; other rarities keep the kind's flask.
    pictures.push_back({"VIAL", sheet_item(ItemKind::StaminaPotion, Rarity::Common)});
    const char* food_labels[] = {"LEG", "STEW", "RATN", "ALE", "BREAD"};
    // Food kind 0 is the Food kind's own picture, already on the sheet. The loop therefore starts
    // at 1, and food_labels[0] is never read.
    for (std::size_t food = 1; food < enum_count<FoodKind>(); ++food) {
        Item item = sheet_item(ItemKind::Food);
        item.food_kind = static_cast<FoodKind>(food);
        pictures.push_back({food_labels[food], item});
    }
    const char* stat_labels[] = {"ATK", "DEF", "WARD", "AGIL", "HLTH"};
    // A sigil's picture follows its first affix, so one affix per stat gives each stat's picture.
    for (std::size_t stat = 0; stat < enum_count<AffixStat>(); ++stat) {
        Item item = sheet_item(ItemKind::Sigil);
        item.affixes.push_back({static_cast<AffixStat>(stat), 5});
        pictures.push_back({stat_labels[stat], item});
    }
    return pictures;
}

// The picture at twice its size, for looking at single pixels.
std::vector<std::uint8_t> doubled(const Framebuffer& framebuffer)
{
    // Four bytes per pixel times four output pixels per source pixel gives the factor 16.
    std::vector<std::uint8_t> out(std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT * 16);
    const std::size_t out_width = SCREEN_WIDTH * 2;
    // Each output pixel copies source pixel (x / 2, y / 2). For example, output (5, 3) reads
    // source (2, 1), so every source pixel becomes a 2 by 2 block.
    for (std::size_t y = 0; y < SCREEN_HEIGHT * 2; ++y)
        for (std::size_t x = 0; x < out_width; ++x)
            std::memcpy(&out[(y * out_width + x) * 4], &framebuffer.back[((y / 2) * SCREEN_WIDTH + x / 2) * 4], 4);
    return out;
}

void save_sheet(const Framebuffer& framebuffer, const std::string& name)
{
    // ASSERT_TRUE inside a void helper returns from save_sheet on failure, so a failed first write
    // skips the doubled one.
    ASSERT_TRUE(write_bgra_png_opaque(output_path(name + ".png"), framebuffer.back.data(), SCREEN_WIDTH,
                                      SCREEN_HEIGHT));
    const std::vector<std::uint8_t> big = doubled(framebuffer);
    ASSERT_TRUE(write_bgra_png_opaque(output_path(name + "_x2.png"), big.data(), SCREEN_WIDTH * 2,
                                      SCREEN_HEIGHT * 2));
}

// The atlas is null, so every icon on this sheet is painted rather than taken from atlas art; the
// ink is the rarity colour of the band.
TEST(IconsContactSheetArtefact, WritesEveryPaintedIconAt32PixelsInEveryRarityColour)
{
    Framebuffer framebuffer;
    clear(framebuffer, ICON_SHEET_BACKGROUND);
    const std::vector<Picture> pictures = every_sheet_picture();
    // A pitch of 33 is a 32-pixel cell plus a one-pixel gap. The last column ends at 4 + 18 × 33 +
    // 32 = 630.
    constexpr int PER_ROW = 19;
    constexpr int PITCH = 33;
    int y = 2;
    for (const RarityInk& ink : RARITY_INKS) {
        draw_text(framebuffer, 4, y, ink.name, TextStyle::PixelSmall, ink.colour);
        // The heading takes 9 pixels before the band's first icon row.
        y += 9;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const int x = 4 + static_cast<int>(i % PER_ROW) * PITCH;
            const int row_y = y + static_cast<int>(i / PER_ROW) * 33;
            fill_rect(framebuffer, x, row_y, 32, 32, CELL);
            paint_item_icon(nullptr, framebuffer, x, row_y, pictures[i].item, ink.colour);
        }
        // Rounds the row count up. For example, 35 pictures need (35 + 18) / 19 = 2 rows, making
        // the band 2 × 33 + 1 = 67 pixels tall.
        y += static_cast<int>((pictures.size() + PER_ROW - 1) / PER_ROW) * 33 + 1;
    }
    // Labels once, under the last colour's rows.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int x = 4 + static_cast<int>(i % PER_ROW) * PITCH;
        // Labels use the icons' columns but are stacked one 10-pixel text line per grid row, so a
        // label is found by column, not directly under its icon.
        draw_text(framebuffer, x, y + static_cast<int>(i / PER_ROW) * 10, pictures[i].label, TextStyle::PixelSmall,
                  ICON_SHEET_LABEL);
    }
    save_sheet(framebuffer, "icons_contact_small");
}

TEST(IconsContactSheetArtefact, WritesEveryPaintedIconAt64Pixels)
{
    Framebuffer framebuffer;
    clear(framebuffer, ICON_SHEET_BACKGROUND);
    const std::vector<Picture> pictures = every_sheet_picture();
    // Nine 64-pixel cells at a pitch of 70 leave a 6-pixel gap. The row pitch of 78 leaves room
    // for the label drawn 66 pixels below the cell top.
    constexpr int PER_ROW = 9;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int x = 4 + static_cast<int>(i % PER_ROW) * 70;
        const int y = 2 + static_cast<int>(i / PER_ROW) * 78;
        fill_rect(framebuffer, x, y, 64, 64, CELL);
        // Colours cycle through the five rarity inks by position: picture 7 uses index 7 % 5 = 2,
        // the RARE colour.
        const Colour colour = RARITY_INKS[i % std::size(RARITY_INKS)].colour;
        paint_item_icon_large(nullptr, framebuffer, x, y, pictures[i].item, colour);
        draw_text(framebuffer, x, y + 66, pictures[i].label, TextStyle::PixelSmall, ICON_SHEET_LABEL);
    }
    save_sheet(framebuffer, "icons_contact_large");
}

} // namespace
} // namespace morva::test
