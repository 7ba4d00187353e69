// Ground loot: the icon tints, the on-screen test, atlas and painted icons, and a golden frame with a label pill.
#include "client/tiles/loot.h"

#include "client/render/rect.h"
#include "client/tiles/objects.h"
#include "tests/client/render/render_test_support.h"
#include "tests/client/tiles/tileset_fixture.h"

#include <gtest/gtest.h>

namespace morva::test {
namespace {

// Builds an Item with only its slot, rarity and icon column set; all other fields keep their
// defaults.
Item item_of(ItemKind kind, Rarity rarity, u8 icon_col = 0)
{
    Item item;
    item.slot = kind;
    item.rarity = rarity;
    item.icon_col = icon_col;
    return item;
}

// An item's kind, rarity and icon column, and the exact tint icon_tint must return for them.
struct TintCase {
    ItemKind kind;
    Rarity rarity;
    u8 icon_col;
    Colour expected;
};

class IconTintTest : public testing::TestWithParam<TintCase> {};

TEST_P(IconTintTest, CombinesTheTables)
{
    const TintCase& c = GetParam();
    EXPECT_EQ(icon_tint(item_of(c.kind, c.rarity, c.icon_col)), c.expected);
}

// The kind and the rarity both affect the tint (compare Pouch Common with Pouch Rare), while the
// icon column does not for a common flower (9 and 255 match). Out-of-range enum values give the
// common sword's grey.
INSTANTIATE_TEST_SUITE_P(
    Kinds, IconTintTest,
    testing::Values(TintCase{ItemKind::Sword, Rarity::Common, 0, 0xFF8C8C8Cu},
                    TintCase{ItemKind::Sword, Rarity::Legendary, 0, 0xFFFFB414u},
                    TintCase{ItemKind::Helmet, Rarity::Contraband, 0, 0xFF9E161Cu},
                    TintCase{ItemKind::Sash, Rarity::Common, 0, 0xFFB48246u},
                    TintCase{ItemKind::Pouch, Rarity::Common, 0, 0xFFC87832u},
                    TintCase{ItemKind::Pouch, Rarity::Rare, 0, 0xFF3246C8u},
                    TintCase{ItemKind::Backpack, Rarity::Common, 0, 0xFF648C46u},
                    TintCase{ItemKind::Backpack, Rarity::Epic, 0, 0xFFB428B4u},
                    TintCase{ItemKind::HealthPotion, Rarity::Epic, 0, 0xFFC83232u},
                    TintCase{ItemKind::StaminaPotion, Rarity::Common, 0, 0xFF0F968Cu},
                    TintCase{ItemKind::Food, Rarity::Uncommon, 0, 0xFF9B5523u},
                    TintCase{ItemKind::Flower, Rarity::Legendary, 0, 0xFFEBEBEBu},
                    TintCase{ItemKind::Flower, Rarity::Common, 9, 0xFFC63C36u},
                    TintCase{ItemKind::Flower, Rarity::Common, 255, 0xFFC63C36u},
                    TintCase{static_cast<ItemKind>(200), static_cast<Rarity>(77), 0, 0xFF8C8C8Cu}));

// A corner is accepted from −32 to 640 across and −32 to 480 down, both ends included, so a cell
// one 32-pixel step past the top or left still counts.
TEST(LootCornerShown, KeepsOneCellBeyondTheTopAndLeftEdges)
{
    EXPECT_TRUE(loot_corner_shown({-32, 0}));
    EXPECT_FALSE(loot_corner_shown({-33, 0}));
    EXPECT_TRUE(loot_corner_shown({0, -32}));
    EXPECT_FALSE(loot_corner_shown({0, -33}));
    EXPECT_TRUE(loot_corner_shown({640, 480}));
    EXPECT_FALSE(loot_corner_shown({641, 0}));
    EXPECT_FALSE(loot_corner_shown({0, 481}));
}

// Flat art colours let the tests count drawn icon pixels by their exact word.
constexpr Colour FLOWER_ART = 0xFFFF00FFu;
constexpr Colour POTION_ART = 0xFF00FFFFu;

// A 32×16 atlas: "flower.growing.3" is plain magenta, "potion.health_vial" plain cyan.
IconAtlas small_atlas()
{
    IconAtlas atlas;
    atlas.width = 32;
    atlas.height = 16;
    atlas.pixels.resize(32 * 16 * 4);
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            store_pixel(atlas.pixels.data() + (y * 32 + x) * 4, x < 16 ? FLOWER_ART : POTION_ART);
        }
    }
    atlas.cells.emplace("flower.growing.3", IconCellOrigin{0, 0});
    atlas.cells.emplace("potion.health_vial", IconCellOrigin{16, 0});
    return atlas;
}

// Counts exact matches of word in the w × h rectangle at (x0, y0); it does not clip, so callers
// keep the rectangle on screen.
std::size_t count_word(const Framebuffer& framebuffer, Colour word, int x0, int y0, int w, int h)
{
    std::size_t count = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            count += pixel(framebuffer, x, y) == word;
        }
    }
    return count;
}

// Cell (2, 1) with the camera at (0, 0) has its corner at (384, 272).
constexpr int CORNER_X = 384;
constexpr int CORNER_Y = 272;

TEST(DrawLoot, FlowerShowsItsGrowingIcon)
{
    const IconAtlas atlas = small_atlas();
    const std::vector<GroundLoot> loot = {{item_of(ItemKind::Flower, Rarity::Common, 3), 2, 1}};
    Framebuffer framebuffer;
    draw_loot(&atlas, framebuffer, loot, 0.0f, 0.0f);
    // The flower art covers exactly 400 pixels, as many as a 20 × 20 block, inside a 48 × 48 area
    // around the cell, and an atlas flower gets no outline.
    EXPECT_EQ(count_word(framebuffer, FLOWER_ART, CORNER_X - 8, CORNER_Y - 8, 48, 48), 400u);
    EXPECT_EQ(pixel(framebuffer, CORNER_X + 6, CORNER_Y + 12), FLOWER_ART);
    EXPECT_EQ(pixel(framebuffer, CORNER_X + 25, CORNER_Y + 31), FLOWER_ART);
    EXPECT_EQ(count_word(framebuffer, LOOT_OUTLINE_COLOUR, 0, 0, 640, 480), 0u);
}

TEST(DrawLoot, FlowerWithoutItsIconIsPaintedInItsColour)
{
    const IconAtlas atlas = small_atlas();
    // The atlas holds only growing stage 3, so stage 4 falls back to a painted icon in 0xFFEECC58
    // with an outline.
    const std::vector<GroundLoot> loot = {{item_of(ItemKind::Flower, Rarity::Common, 4), 2, 1}};
    Framebuffer framebuffer;
    draw_loot(&atlas, framebuffer, loot, 0.0f, 0.0f);
    EXPECT_GT(count_word(framebuffer, 0xFFEECC58u, CORNER_X, CORNER_Y, 32, 32), 0u);
    EXPECT_GT(count_word(framebuffer, LOOT_OUTLINE_COLOUR, CORNER_X - 1, CORNER_Y - 1, 34, 34), 0u);
    EXPECT_EQ(count_word(framebuffer, FLOWER_ART, 0, 0, 640, 480), 0u);
}

TEST(DrawLoot, AtlasIconIsDrawnWithoutOutline)
{
    const IconAtlas atlas = small_atlas();
    const std::vector<GroundLoot> loot = {{item_of(ItemKind::HealthPotion, Rarity::Common), 2, 1}};
    Framebuffer framebuffer;
    draw_loot(&atlas, framebuffer, loot, 0.0f, 0.0f);
    // The 16-pixel potion art fills the whole 32 × 32 cell, every pixel of it.
    EXPECT_EQ(count_word(framebuffer, POTION_ART, CORNER_X, CORNER_Y, 32, 32), 32u * 32u);
    EXPECT_EQ(count_word(framebuffer, LOOT_OUTLINE_COLOUR, 0, 0, 640, 480), 0u);
}

struct PaintedCase {
    Rarity rarity;
    Colour expected;
};

class PaintedPouchTest : public testing::TestWithParam<PaintedCase> {};

TEST_P(PaintedPouchTest, HasTheTintAndTheLightOutline)
{
    const std::vector<GroundLoot> loot = {{item_of(ItemKind::Pouch, GetParam().rarity), 2, 1}};
    Framebuffer framebuffer;
    // A null atlas forces the painted icon.
    draw_loot(nullptr, framebuffer, loot, 0.0f, 0.0f);
    EXPECT_GT(count_word(framebuffer, GetParam().expected, CORNER_X, CORNER_Y, 32, 32), 0u);
    EXPECT_GT(count_word(framebuffer, LOOT_OUTLINE_COLOUR, CORNER_X - 1, CORNER_Y - 1, 34, 34), 0u);
    // Nothing outside the outlined box.
    fill_rect(framebuffer, CORNER_X - 1, CORNER_Y - 1, 34, 34, 0);
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rarities, PaintedPouchTest,
                         testing::Values(PaintedCase{Rarity::Common, 0xFFC87832u},
                                         PaintedCase{Rarity::Rare, 0xFF3246C8u}));

TEST(DrawLoot, GoldenFloorWithPill)
{
    const IconAtlas atlas = small_atlas();
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF3C3C48u);
    const std::vector<GroundLoot> loot = {
        {item_of(ItemKind::Pouch, Rarity::Common), 9, 7},    {item_of(ItemKind::Sword, Rarity::Epic), 10, 7},
        {item_of(ItemKind::Flower, Rarity::Common, 3), 11, 7}, {item_of(ItemKind::Flower, Rarity::Common, 5), 12, 7},
        {item_of(ItemKind::HealthPotion, Rarity::Common), 9, 8}, {item_of(ItemKind::Food, Rarity::Common), 10, 8},
        {item_of(ItemKind::Backpack, Rarity::Legendary), 11, 8}, {item_of(ItemKind::Shield, Rarity::Rare), 12, 8},
    };
    // Camera (11, 8) puts cell (11, 8) at screen (320, 240), so the 4 × 2 block of loot sits
    // around the centre under the pill.
    draw_loot(&atlas, framebuffer, loot, 11.0f, 8.0f);
    draw_label_pill(framebuffer, 304, 224, "LOOT", 0xFFFFB414u);
    save_screen(framebuffer, "tiles_loot_pill.png");
    // The hash pins every pixel of the frame, and the saved picture lets a person see what changed
    // when it differs.
    EXPECT_EQ(picture_hash(framebuffer.back), 11485324421452686507ull);
}

} // namespace
} // namespace morva::test
