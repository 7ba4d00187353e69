// Painted item icons: atlas art first, the pictures each item's fields choose,
// exact shades and fixed colours, the doubled 64-pixel cell, and clipping.
#include "client/render/icons/painted.h"
#include "client/render/pixel.h"
#include "tests/client/render/render_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace morva::test {
namespace {

// Several tests count pixels that differ from this background, so painted ink must be told apart
// from untouched pixels.
constexpr Colour PAINTED_BACKGROUND = 0xFF203040;
constexpr Colour PAINTED_INK = 0xFFC08040;
// One fixed cell origin is shared by every comparison, so two pictures drawn with it can be
// compared pixel by pixel.
constexpr std::int32_t X = 200;
constexpr std::int32_t Y = 100;

// Defaults to Rare, so a potion is the flask unless Common is asked for.
Item painted_item(ItemKind kind, Rarity rarity = Rarity::Rare)
{
    Item item;
    item.slot = kind;
    item.rarity = rarity;
    return item;
}

// Builds a sigil whose only affix has the given stat; the picture follows that affix.
Item sigil_with(AffixStat stat)
{
    Item item = painted_item(ItemKind::Sigil);
    item.affixes.push_back({stat, 3});
    return item;
}

Item food_of(FoodKind kind)
{
    Item item = painted_item(ItemKind::Food);
    item.food_kind = kind;
    return item;
}

// Each picture gets its own framebuffer cleared to the background, so comparisons see only what
// draw changed.
Framebuffer drawn(const std::function<void(Framebuffer&)>& draw, Colour background = PAINTED_BACKGROUND)
{
    Framebuffer framebuffer;
    clear(framebuffer, background);
    draw(framebuffer);
    return framebuffer;
}

// A small atlas whose every pixel is opaque and different from the painted colours.
IconAtlas atlas_with(std::initializer_list<std::string> keys)
{
    IconAtlas atlas;
    atlas.width = 16;
    atlas.height = 16;
    // 256 pixels fill the 16 by 16 atlas. The first byte runs from 0 to 255, so no two pixels are
    // alike, and every alpha byte is 255.
    for (std::uint32_t i = 0; i < 256; ++i)
        atlas.pixels.insert(atlas.pixels.end(), {static_cast<std::uint8_t>(i), 7, 9, 255});
    // Every key points at origin (0, 0), so all keys share the same art. The tests tell cases
    // apart by which key draw_icon is given.
    for (const std::string& key : keys)
        atlas.cells.emplace(key, IconCellOrigin{0, 0});
    return atlas;
}

struct Named {
    std::string name;
    Item item;
};

// An item for every picture: each kind's own and those that fields choose.
std::vector<Named> every_picture()
{
    std::vector<Named> all;
    // Names come from enum_name, so the skip list in LargeCellIsTheSmallPictureDoubled must match
    // these exact spellings, such as AetherCore and MaxHealth.
    for (std::size_t kind = 0; kind < enum_count<ItemKind>(); ++kind)
        all.push_back({std::string(enum_name(static_cast<ItemKind>(kind))), painted_item(static_cast<ItemKind>(kind))});
    // Charges without soul binding choose the clouded crystal ball.
    Item ball = painted_item(ItemKind::Tome);
    ball.charges = std::pair<u32, u32>{1, 3};
    all.push_back({"crystal ball", ball});
    // A Common health potion is the vial; the kind entry above is the Rare flask.
    all.push_back({"vial", painted_item(ItemKind::HealthPotion, Rarity::Common)});
    // Food kind 0 is the kind picture already added, so the loop starts at 1.
    for (std::size_t food = 1; food < enum_count<FoodKind>(); ++food)
        all.push_back({std::string(enum_name(static_cast<FoodKind>(food))), food_of(static_cast<FoodKind>(food))});
    for (std::size_t stat = 0; stat < enum_count<AffixStat>(); ++stat)
        all.push_back({std::string(enum_name(static_cast<AffixStat>(stat))), sigil_with(static_cast<AffixStat>(stat))});
    return all;
}

TEST(PaintedIcons, ShadesOfTheBaseColour)
{
    // Each channel is scaled with truncation and the alpha is forced to 0xFF: 0xFF × 2 / 3 = 0xAA,
    // 0xFF / 2 = 0x7F and 0xFF / 3 = 0x55.
    EXPECT_EQ(icon_two_thirds(0x80FFFFFF), 0xFFAAAAAAu);
    EXPECT_EQ(icon_half(0x80FFFFFF), 0xFF7F7F7Fu);
    EXPECT_EQ(icon_third(0x80FFFFFF), 0xFF555555u);
    // Even from alpha 0x00 the result is opaque. Channel 0x34 = 52 gives 52 × 2 / 3 = 34 = 0x22,
    // 52 / 2 = 26 = 0x1A and 52 / 3 = 17 = 0x11.
    EXPECT_EQ(icon_two_thirds(0x00123456), 0xFF0C2239u);
    EXPECT_EQ(icon_half(0x00123456), 0xFF091A2Bu);
    EXPECT_EQ(icon_third(0x00123456), 0xFF06111Cu);
    // Black stays black; only the alpha could change.
    EXPECT_EQ(icon_two_thirds(0xFF000000), 0xFF000000u);
}

TEST(PaintedIcons, AtlasArtReplacesThePicture)
{
    const IconAtlas atlas = atlas_with({"weapon.sword.rare", "currency.crux_ingot"});
    const Item sword = painted_item(ItemKind::Sword);
    // An empty string from first_difference means the two framebuffers are identical. So when
    // atlas art exists, the painted picture is replaced, not drawn underneath.
    EXPECT_EQ(first_difference(drawn([&](Framebuffer& f) { draw_icon(&atlas, f, X, Y, 32, "weapon.sword.rare"); }),
                               drawn([&](Framebuffer& f) { paint_item_icon(&atlas, f, X, Y, sword, PAINTED_INK); })),
              "");
    // In the 64-pixel cell the art is drawn at 48 pixels and centred: (64 - 48) / 2 = 8 on each
    // side.
    EXPECT_EQ(
        first_difference(drawn([&](Framebuffer& f) { draw_icon(&atlas, f, X + 8, Y + 8, 48, "weapon.sword.rare"); }),
                         drawn([&](Framebuffer& f) { paint_item_icon_large(&atlas, f, X, Y, sword, PAINTED_INK); })),
        "");
    // The currencies find their art through the kind, with or without an item,
    // at 32 pixels even in the large cell.
    const Framebuffer ingot_art =
        drawn([&](Framebuffer& f) { draw_icon(&atlas, f, X, Y, 32, "currency.crux_ingot"); });
    // paint_kind_icon takes no Item, so the currency key must come from the kind alone.
    EXPECT_EQ(first_difference(ingot_art, drawn([&](Framebuffer& f) {
                                   paint_kind_icon(&atlas, f, X, Y, ItemKind::CruxIngot, PAINTED_INK);
                               })),
              "");
    // The same 32-pixel art at the same origin: unlike the sword, the currency is not moved in by
    // 8.
    EXPECT_EQ(first_difference(ingot_art, drawn([&](Framebuffer& f) {
                                   paint_kind_icon_large(&atlas, f, X, Y, ItemKind::CruxIngot, PAINTED_INK);
                               })),
              "");
}

TEST(PaintedIcons, AnAtlasWithoutTheKeyPaints)
{
    // The sword key here is Common while every_picture's items are Rare, so no item finds art, and
    // each must match its painting without an atlas.
    const IconAtlas atlas = atlas_with({"weapon.sword.common", "currency.aether"});
    for (const Named& picture : every_picture()) {
        // Aether is skipped because currency.aether is its key at every rarity, so the atlas art
        // would be drawn.
        if (picture.item.slot == ItemKind::Aether)
            continue;
        EXPECT_EQ(first_difference(drawn([&](Framebuffer& f) { paint_item_icon(nullptr, f, X, Y, picture.item, PAINTED_INK); }),
                                   drawn([&](Framebuffer& f) { paint_item_icon(&atlas, f, X, Y, picture.item, PAINTED_INK); })),
                  "")
            << picture.name;
    }
}

// Which picture an item gets, told apart by comparing with the kind pictures.
TEST(PaintedIcons, ItemFieldsChooseThePicture)
{
    // Both lambdas draw without an atlas, so only the painted pictures are compared.
    auto item_picture = [](const Item& item) {
        return drawn([&](Framebuffer& f) { paint_item_icon(nullptr, f, X, Y, item, PAINTED_INK); });
    };
    auto kind_picture = [](ItemKind kind) {
        return drawn([&](Framebuffer& f) { paint_kind_icon(nullptr, f, X, Y, kind, PAINTED_INK); });
    };
    struct Case {
        std::string what;
        Item item;
        ItemKind kind;
        bool kind_picture;
    };
    Item tome_with_ability = painted_item(ItemKind::Tome);
    tome_with_ability.tome_ability = TomeAbility::Golem;
    Item soul_bound_tome = painted_item(ItemKind::Tome);
    soul_bound_tome.soul_bound = true;
    Item food_without_kind = painted_item(ItemKind::Food);
    // kind_picture true means the item looks exactly like paint_kind_icon of its kind; false means
    // at least one pixel differs.
    const Case cases[] = {
        {"uncommon health potion is the flask", painted_item(ItemKind::HealthPotion, Rarity::Uncommon),
         ItemKind::HealthPotion, true},
        {"contraband stamina potion is the flask", painted_item(ItemKind::StaminaPotion, Rarity::Contraband),
         ItemKind::StaminaPotion, true},
        {"common health potion is the vial", painted_item(ItemKind::HealthPotion, Rarity::Common), ItemKind::HealthPotion,
         false},
        {"tome with only an ability is the book", tome_with_ability, ItemKind::Tome, true},
        {"soul-bound tome is the crystal ball", soul_bound_tome, ItemKind::Tome, false},
        {"chicken leg is the kind picture", food_of(FoodKind::ChickenLeg), ItemKind::Food, true},
        {"food without a kind is the chicken leg", food_without_kind, ItemKind::Food, true},
        {"stew is its own", food_of(FoodKind::HeartyStew), ItemKind::Food, false},
        {"sigil without affixes is the plus", painted_item(ItemKind::Sigil), ItemKind::Sigil, true},
        {"ward sigil is its own", sigil_with(AffixStat::Ward), ItemKind::Sigil, false},
        {"flower is the bloom", painted_item(ItemKind::Flower), ItemKind::Flower, true},
        {"shield is the kind picture", painted_item(ItemKind::Shield), ItemKind::Shield, true},
    };
    for (const Case& c : cases) {
        const bool same = first_difference(kind_picture(c.kind), item_picture(c.item)).empty();
        EXPECT_EQ(same, c.kind_picture) << c.what;
    }
    // The vial and the flask are not the same picture at all.
    EXPECT_GT(count_differences(item_picture(painted_item(ItemKind::HealthPotion, Rarity::Common)),
                                kind_picture(ItemKind::HealthPotion)),
              50u);
}

TEST(PaintedIcons, CrystalBallDiscsAtBothSizes)
{
    Item ball = painted_item(ItemKind::Tome);
    ball.soul_bound = true;
    ball.charges = std::pair<u32, u32>{2, 2};
    // The disc colours are fixed and do not follow the ink; only the stand uses the ink's shades.
    const Colour outer = 0xFFD2E1FF;
    const Colour inner = 0xFFA5C3F0;
    const Colour white = 0xFFFFFFFF;

    const Framebuffer small = drawn([&](Framebuffer& f) { paint_item_icon(nullptr, f, X, Y, ball, PAINTED_INK); });
    EXPECT_EQ(pixel(small, X + 16, Y + 3), outer); // radius 11 about (16, 14)
    // Each disc is checked at its rim. The top of the outer disc is row 14 - 11 = 3, so row 2 is
    // still background.
    EXPECT_EQ(pixel(small, X + 16, Y + 2), PAINTED_BACKGROUND);
    EXPECT_EQ(pixel(small, X + 24, Y + 16), inner); // radius 7 about (17, 16)
    // (25, 16) lies outside the inner disc but inside the outer one: 9² + 2² = 85 ≤ 11² = 121.
    EXPECT_EQ(pixel(small, X + 25, Y + 16), outer);
    EXPECT_EQ(pixel(small, X + 13, Y + 7), white); // radius 4 about (13, 11)
    EXPECT_EQ(pixel(small, X + 13, Y + 26), icon_half(PAINTED_INK)); // stand 6 x 2 over 10 x 2
    EXPECT_EQ(pixel(small, X + 11, Y + 28), icon_third(PAINTED_INK));
    EXPECT_EQ(pixel(small, X + 10, Y + 28), PAINTED_BACKGROUND);

    const Framebuffer large = drawn([&](Framebuffer& f) { paint_item_icon_large(nullptr, f, X, Y, ball, PAINTED_INK); });
    // The centre and radius of the outer disc double from the small ball: (16, 14) and 11 become
    // (32, 28) and 22.
    EXPECT_EQ(pixel(large, X + 32, Y + 6), outer); // radius 22 about (32, 28)
    EXPECT_EQ(pixel(large, X + 32, Y + 5), PAINTED_BACKGROUND);
    EXPECT_EQ(pixel(large, X + 48, Y + 32), inner); // radius 14 about (34, 32)
    EXPECT_EQ(pixel(large, X + 26, Y + 13), white); // radius 9 about (26, 22)
    EXPECT_EQ(pixel(large, X + 22, Y + 57), icon_third(PAINTED_INK));
}

TEST(PaintedIcons, WardRingsAlternateWithBlack)
{
    const Item ward = sigil_with(AffixStat::Ward);
    for (bool large : {false, true}) {
        const std::int32_t s = large ? 2 : 1;
        // A black background lets the ring checks and the colour scan below expect exactly two
        // colours.
        const Framebuffer picture = drawn(
            [&](Framebuffer& f) {
                if (large)
                    paint_item_icon_large(nullptr, f, X, Y, ward, PAINTED_INK);
                else
                    paint_item_icon(nullptr, f, X, Y, ward, PAINTED_INK);
            },
            0xFF000000);
        const std::int32_t cx = X + 16 * s;
        const std::int32_t cy = Y + 16 * s;
        // Radii 12, 9, 6, 3 (24, 18, 12, 6): c, black, c, black from the rim inwards.
        const std::pair<std::int32_t, Colour> along_the_radius[] = {
            {0, 0xFF000000}, {3 * s, 0xFF000000}, {3 * s + 1, PAINTED_INK}, {6 * s, PAINTED_INK}, {6 * s + 1, 0xFF000000},
            {9 * s, 0xFF000000}, {9 * s + 1, PAINTED_INK}, {12 * s, PAINTED_INK}, {12 * s + 1, 0xFF000000}};
        // Samples run right along x and up along y from the centre. For example, at s = 2 the ink
        // covers distances 7 to 12 and 19 to 24, with black at 0 to 6, 13 to 18 and from 25 out.
        for (const auto& [distance, colour] : along_the_radius) {
            EXPECT_EQ(pixel(picture, cx + distance, cy), colour) << "large " << large << " distance " << distance;
            EXPECT_EQ(pixel(picture, cx, cy - distance), colour) << "large " << large << " distance " << distance;
        }
        // On black only the base-colour rings show.
        std::set<Colour> colours;
        // Scans the whole cell, 32 × s pixels square.
        for (std::int32_t y = Y; y < Y + 32 * s; ++y)
            for (std::int32_t x = X; x < X + 32 * s; ++x)
                colours.insert(pixel(picture, x, y));
        EXPECT_EQ(colours, (std::set<Colour>{0xFF000000, PAINTED_INK}));
    }
}

TEST(PaintedIcons, ColoursAreStoredNotBlended)
{
    // A translucent ink: exact equality below holds only if the pixel is written as given rather
    // than mixed with the background.
    const Colour translucent = 0x40A0B0C0;
    const Framebuffer sword =
        drawn([&](Framebuffer& f) { paint_item_icon(nullptr, f, X, Y, painted_item(ItemKind::Sword), translucent); });
    EXPECT_EQ(pixel(sword, X + 15, Y + 10), translucent); // blade
    // The shades force alpha to 0xFF, as ShadesOfTheBaseColour shows, so the guard and grip come
    // out opaque though the blade does not.
    EXPECT_EQ(pixel(sword, X + 15, Y + 20), icon_two_thirds(translucent)); // guard
    EXPECT_EQ(pixel(sword, X + 15, Y + 25), icon_half(translucent));       // grip

    const Framebuffer vial = drawn(
        [&](Framebuffer& f) { paint_item_icon(nullptr, f, X, Y, painted_item(ItemKind::HealthPotion, Rarity::Common), PAINTED_INK); });
    EXPECT_EQ(pixel(vial, X + 13, Y + 15), 0x5AFFFFFFu); // the highlight keeps its alpha byte

    const Framebuffer chest =
        drawn([&](Framebuffer& f) { paint_kind_icon(nullptr, f, X, Y, ItemKind::Chest, PAINTED_INK); });
    // The neck opening is a fixed dark colour, not a shade of the ink.
    EXPECT_EQ(pixel(chest, X + 15, Y + 8), 0xFF0C0808u); // neck opening
}

// Rectangles double exactly; discs are redrawn at double radius, and the
// keepsake and the flower change at 64 pixels, so those are left out here.
TEST(PaintedIcons, LargeCellIsTheSmallPictureDoubled)
{
    // Entries are matched by exact name from every_picture; a misspelt entry would skip nothing
    // and that picture would fail the comparison.
    const std::set<std::string> not_doubled = {"AetherCore", "Keepsake", "Flower", "crystal ball", "Ward", "MaxHealth"};
    for (const Named& picture : every_picture()) {
        if (not_doubled.contains(picture.name))
            continue;
        const Framebuffer small =
            drawn([&](Framebuffer& f) { paint_item_icon(nullptr, f, X, Y, picture.item, PAINTED_INK); });
        const Framebuffer large =
            drawn([&](Framebuffer& f) { paint_item_icon_large(nullptr, f, X, Y, picture.item, PAINTED_INK); });
        std::size_t wrong = 0;
        // Large pixel (x, y) must equal small pixel (x / 2, y / 2); for example, large (37, 9) is
        // checked against small (18, 4).
        for (std::int32_t y = 0; y < 64; ++y)
            for (std::int32_t x = 0; x < 64; ++x)
                wrong += pixel(large, X + x, Y + y) != pixel(small, X + x / 2, Y + y / 2) ? 1 : 0;
        // Counts every mismatch instead of stopping at the first, so a failure reports how many
        // pixels differ.
        EXPECT_EQ(wrong, 0u) << picture.name;
    }
}

TEST(PaintedIcons, LargeKeepsakeAndFlowerDiffer)
{
    const Framebuffer keepsake = drawn(
        [&](Framebuffer& f) { paint_item_icon_large(nullptr, f, X, Y, painted_item(ItemKind::Keepsake), PAINTED_INK); });
    // The chain pixels along column 31 use the two-thirds shade of the ink.
    for (std::int32_t y : {0, 5, 11, 18, 25}) // the chain runs down from the top edge to the body
        EXPECT_EQ(pixel(keepsake, X + 31, Y + y), icon_two_thirds(PAINTED_INK)) << y;

    const Framebuffer flower =
        drawn([&](Framebuffer& f) { paint_kind_icon_large(nullptr, f, X, Y, ItemKind::Flower, PAINTED_INK); });
    std::set<Colour> colours;
    for (std::int32_t y = Y; y < Y + 64; ++y)
        for (std::int32_t x = X; x < X + 64; ++x)
            colours.insert(pixel(flower, x, y));
    // Fixed colours only: stems, three petal colours, the centres, pot and rim.
    EXPECT_EQ(colours, (std::set<Colour>{PAINTED_BACKGROUND, 0xFF347A3A, 0xFFEBEBEB, 0xFFC63C36, 0xFF789EC9, 0xFFEECC58,
                                         0xFF8D623F, 0xFF68462C}));
}

TEST(PaintedIcons, EveryPictureStaysInsideItsCellAndShows)
{
    for (const Named& picture : every_picture()) {
        for (bool large : {false, true}) {
            const std::int32_t size = large ? 64 : 32;
            const Framebuffer painted = drawn([&](Framebuffer& f) {
                if (large)
                    paint_item_icon_large(nullptr, f, X, Y, picture.item, PAINTED_INK);
                else
                    paint_item_icon(nullptr, f, X, Y, picture.item, PAINTED_INK);
            });
            // Outside the cell whole runs of the row are compared with the
            // background, which keeps the sanitizer build quick.
            const Framebuffer untouched = drawn([](Framebuffer&) {});
            std::size_t outside = 0;
            for (std::int32_t y = 0; y < SCREEN_HEIGHT; ++y) {
                // Each row is ROW_BYTES long; rows above or below the cell must match the clean
                // row in full.
                const std::uint8_t* row = painted.back.data() + std::size_t(y) * ROW_BYTES;
                const std::uint8_t* clean = untouched.back.data() + std::size_t(y) * ROW_BYTES;
                if (y < Y || y >= Y + size) {
                    outside += std::memcmp(row, clean, ROW_BYTES) != 0 ? 1 : 0;
                    continue;
                }
                // Byte offsets of the cell's left and right edges at four bytes per pixel: for a
                // 64-pixel cell at X = 200 they are 800 and 1056.
                const std::size_t left = std::size_t(X) * 4;
                const std::size_t right = std::size_t(X + size) * 4;
                outside += std::memcmp(row, clean, left) != 0 ? 1 : 0;
                // Counts differing row spans, not pixels: each row adds at most one for its left
                // span and one for its right.
                outside += std::memcmp(row + right, clean + right, ROW_BYTES - right) != 0 ? 1 : 0;
            }
            std::size_t inside = 0;
            for (std::int32_t y = Y; y < Y + size; ++y)
                for (std::int32_t x = X; x < X + size; ++x)
                    inside += pixel(painted, x, y) != PAINTED_BACKGROUND ? 1 : 0;
            EXPECT_EQ(outside, 0u) << picture.name << " large " << large;
            // More than a tenth of the cell must change: over 102 pixels at 32 and over 409 at 64.
            EXPECT_GT(inside, static_cast<std::size_t>(size * size / 10)) << picture.name << " large " << large;
        }
    }
}

TEST(PaintedIcons, CellsAnywhereAreClippedSafely)
{
    // The corners cover cells partly off each edge, wholly off the screen, and at the int32
    // limits. At those limits, adding a 32- or 64-pixel cell size to the corner leaves the int32
    // range.
    const std::pair<std::int32_t, std::int32_t> corners[] = {
        {-20, -20}, {620, 460}, {-64, 200}, {639, 479}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN},
        {INT32_MAX - 10, 0}, {0, INT32_MIN + 5}};
    // A kind value outside the enumeration is painted at every corner as well.
    Item unknown = painted_item(static_cast<ItemKind>(250));
    for (const auto& [x, y] : corners) {
        // The framebuffer is left uncleared because nothing in it is checked: the loop needs only
        // that every call returns.
        Framebuffer framebuffer;
        for (const Named& picture : every_picture()) {
            paint_item_icon(nullptr, framebuffer, x, y, picture.item, PAINTED_INK);
            paint_item_icon_large(nullptr, framebuffer, x, y, picture.item, PAINTED_INK);
        }
        paint_item_icon(nullptr, framebuffer, x, y, unknown, PAINTED_INK);
    }
    // A kind outside the enumeration still gets a plain square.
    const Framebuffer square =
        drawn([&](Framebuffer& f) { paint_kind_icon(nullptr, f, X, Y, static_cast<ItemKind>(250), PAINTED_INK); });
    // The cell centre shows the ink, so the unknown kind is painted rather than skipped.
    EXPECT_EQ(pixel(square, X + 16, Y + 16), PAINTED_INK);
}

} // namespace
} // namespace morva::test
