// Item and character records: sizes, golden bytes and the documented edge cases.
#include "model/records/item.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

// Sets every field of an Item to a non-default value, so a field the encoder or reader skips or
// misplaces shows up as a mismatch in the round trip and in the prefix test below.
Item full_item()
{
    Item item;
    // Each of the id's eight bytes differs, so bytes read in the wrong order decode to a different
    // id.
    item.id = 0x0102030405060708ull;
    item.name = "Ember Blade";
    item.slot = ItemKind::Sword;
    item.rarity = Rarity::Epic;
    // The negative Ward value checks that affix values keep their sign through the encoding.
    item.affixes = {{AffixStat::AttackFlat, 12}, {AffixStat::Ward, -3}};
    item.augment_slots = 2;
    item.icon_sheet = 1;
    item.icon_col = 4;
    item.icon_row = 7;
    item.weapon_base = 3;
    item.damage_type = DamageType::Arcane;
    item.dye = 9;
    item.accent_dye = 200;
    item.bloomed = true;
    item.amount = 1;
    item.food_kind = FoodKind::BreadLoaf;
    item.tome_ability = TomeAbility::Returned;
    item.crux_fragment_value = 40;
    item.set_name = GearSet::Voidsilk;
    item.soul_bound = true;
    item.description = "warm to the touch";
    // An empty socket sits ahead of a filled one, and the decoded list must keep both, in place.
    item.sigils = {std::nullopt, SigilEntry{AffixStat::Agility, 2, Rarity::Rare}};
    item.charges = std::pair<u32, u32>{3, 5};
    return item;
}

// From 67 bytes, setting charges adds 8 (two u32), food_kind adds 4 and dye adds 1. Each
// optional's absent form is already counted in the 67, so setting one adds only its value's bytes.
TEST(ItemRecords, MinimalItemIs67BytesAndOptionalsAddTheirSizes)
{
    Item item;
    EXPECT_EQ(encode_value(item).size(), 67u);
    item.charges = std::pair<u32, u32>{1, 2};
    EXPECT_EQ(encode_value(item).size(), 75u);
    item.food_kind = FoodKind::ChickenLeg;
    EXPECT_EQ(encode_value(item).size(), 79u);
    item.dye = 3;
    EXPECT_EQ(encode_value(item).size(), 80u);
}

// Reading with read_item and finding remaining() at 0 shows the reader consumes exactly the bytes
// the encoder wrote, neither fewer nor more.
TEST(ItemRecords, EveryRecordRoundTrips)
{
    auto item = full_item();
    auto bytes = encode_value(item);
    WireReader r(bytes);
    auto back = read_item(r);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, item);
    EXPECT_EQ(r.remaining(), 0u);

    CharacterSummary summary{7, "Ash", CharacterClass::Arcanist, 2, CharacterRecipe{1, 2, 3, 4, 5, 6, 7}};
    EXPECT_EQ(decode_value<CharacterSummary>(encode_value(summary)).value(), summary);

    // Empty slots on both sides of a filled one exercise both presence states in one value.
    QuickSlotItems quick{std::nullopt, item, std::nullopt};
    EXPECT_EQ(decode_value<QuickSlotItems>(encode_value(quick)).value(), quick);
}

TEST(ItemRecords, SigilSocketsKeepTheirPositions)
{
    auto item = full_item();
    auto decoded = decode_value<Item>(encode_value(item));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->sigils.size(), 2u);
    EXPECT_FALSE(decoded->sigils[0].has_value());
    ASSERT_TRUE(decoded->sigils[1].has_value());
    EXPECT_EQ(decoded->sigils[1]->rarity, Rarity::Rare);
}

TEST(ItemRecords, SlotIndexIsChecked)
{
    Item item;
    auto bytes = encode_value(item);
    // slot starts after id (8) and the empty name (8).
    bytes[16] = 23;
    // Index 23 is the last accepted ItemKind; 24, one past the count, fails with a text naming the
    // valid range.
    EXPECT_EQ(decode_value<Item>(bytes).value().slot, ItemKind::Flower);
    bytes[16] = 24;
    auto failed = decode_value<Item>(bytes);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text, "invalid value: integer `24`, expected variant index 0 <= i < 24");
}

TEST(ItemRecords, EnumerationCountsAppearInTheirFailureTexts)
{
    // Feeds each reader the four bytes 200, 0, 0, 0, which read as the integer 200. It returns the
    // failure text, or "<decoded>" if the value was accepted.
    auto text = [](auto reader) {
        std::vector<u8> bytes{200, 0, 0, 0};
        WireReader r(bytes);
        auto result = reader(r);
        return result ? std::string("<decoded>") : result.error().text;
    };
    EXPECT_EQ(text(read_item_kind), "invalid value: integer `200`, expected variant index 0 <= i < 24");
    EXPECT_EQ(text(read_tome_ability), "invalid value: integer `200`, expected variant index 0 <= i < 22");
    EXPECT_EQ(text(read_damage_type), "invalid value: integer `200`, expected variant index 0 <= i < 2");
    EXPECT_EQ(text(read_portal_mode), "invalid value: integer `200`, expected variant index 0 <= i < 3");
    EXPECT_EQ(text(read_wire_value<Rarity>), "invalid value: integer `200`, expected variant index 0 <= i < 6");
    EXPECT_EQ(text(read_wire_value<AffixStat>), "invalid value: integer `200`, expected variant index 0 <= i < 5");
}

TEST(ItemRecords, CharacterSummarySizesAndAbsentRecipe)
{
    // With the two-byte name "Bo", the 21 fixed bytes include the recipe's presence byte; a
    // present recipe adds 7 bytes, one for each of its seven values.
    CharacterSummary plain{1, "Bo", CharacterClass::Ranger, 0, std::nullopt};
    EXPECT_EQ(encode_value(plain).size(), 21u + 2u);
    CharacterSummary with_recipe = plain;
    with_recipe.recipe = CharacterRecipe{};
    EXPECT_EQ(encode_value(with_recipe).size(), 28u + 2u);

    // A recipe presence byte of 0 consumes no recipe bytes: what follows stays unread.
    auto bytes = encode_value(plain);
    // A trailing byte after the summary lets the remaining count show where reading stopped.
    bytes.push_back(0xAB);
    WireReader r(bytes);
    auto decoded = read_character_summary(r);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->recipe);
    EXPECT_EQ(r.remaining(), 1u);
}

TEST(ItemRecords, AppearanceBytesAcceptEveryValue)
{
    // Fourteen bytes of 255 decode as both GearVisual and CharacterRecipe, so none of their
    // appearance bytes is range-checked.
    std::vector<u8> all255(14, 255);
    auto gear = decode_value<GearVisual>(all255);
    ASSERT_TRUE(gear);
    EXPECT_EQ(gear->weapon, 255);
    auto recipe = decode_value<CharacterRecipe>(all255);
    ASSERT_TRUE(recipe);
    EXPECT_EQ(recipe->eyelashes, 255);
}

TEST(ItemRecords, EveryStrictPrefixOfAnItemFails)
{
    // Cutting the full item short anywhere, from empty up to one byte short, must fail rather than
    // decode a partial item.
    auto bytes = encode_value(full_item());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        auto prefix = std::span<const u8>(bytes.data(), n);
        EXPECT_FALSE(decode_value<Item>(prefix)) << n;
    }
}

} // namespace
} // namespace morva
