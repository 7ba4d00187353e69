// Gear looks, art styles and the small lookup tables.
#include "client/assets/gear_look.h"
#include "client/assets/small_lookups.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

// Builds a bare Item with the given slot and name. The set defaults to none and the id to 1, and
// every other field keeps its default, so each case changes only the field it tests.
Item piece(ItemKind slot, std::string name, std::optional<GearSet> set = std::nullopt, u64 id = 1)
{
    Item it;
    it.id = id;
    it.slot = slot;
    it.name = std::move(name);
    it.set_name = set;
    return it;
}

// The ids cover zero, values below and above 16 bits, a bit past 32, a mixed 64-bit value and all
// bits set, so both halves of the fold are exercised.
TEST(GearIdHash, FoldsTheIdAndTakesBitsEightToFifteen)
{
    struct Case {
        u64 id;
        u8 hash;
    };
    const Case cases[] = {{0, 0},        {1, 121},   {0x1234, 187},         {0x20000, 121},
                          {(1ull << 41) + 5, 230}, {0xDEADBEEFCAFEF00Dull, 173}, {~0ull, 134}};
    // The failing id is printed in hex after the mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(gear_id_hash(c.id), c.hash) << std::hex << c.id;
}

TEST(GearPieceLook, FollowsTheSetThenTheNamePrefix)
{
    // Both items start from the same Voidsilk hood. Bloomed alone gives look 9, and with
    // bloom_shown also set it gives 15, so the flag pair is checked on top of the set.
    Item bloomed = piece(ItemKind::Helmet, "Voidsilk Hood", GearSet::Voidsilk);
    bloomed.bloomed = true;
    Item bloom_shown = bloomed;
    bloom_shown.bloom_shown = true;
    struct Case {
        Item item;
        u8 look;
    };
    // A set outranks the name, as "Sturdy Helm" gives 1 alone but 4 in Ironclad. Names match on a
    // whole prefix, so "Ironweav" falls back to 0 while "Ironweave Cap" gives 2. The same set or
    // name can mean a different look in each slot: Shadowthread is 5 on a chest but 0 on gloves.
    const Case cases[] = {
        {piece(ItemKind::Helmet, "Worn Helm"), 0},
        {piece(ItemKind::Helmet, "Feathered Cap"), 0},
        {piece(ItemKind::Helmet, "Sturdy Helm"), 1},
        {piece(ItemKind::Helmet, "Ironweave Cap"), 2},
        {piece(ItemKind::Helmet, "Ironweav"), 0},
        {piece(ItemKind::Helmet, "Wyrmweave Hood"), 3},
        {piece(ItemKind::Helmet, "Sturdy Helm", GearSet::Ironclad), 4},
        {piece(ItemKind::Helmet, "x", GearSet::ArcanicMantle), 8},
        {bloomed, 9},
        {bloom_shown, 15},
        {piece(ItemKind::Chest, "x", GearSet::Voidstitched), 0},
        {piece(ItemKind::Chest, "Sturdy Breastplate"), 1},
        {piece(ItemKind::Chest, "Ironweave Vest"), 2},
        {piece(ItemKind::Chest, "Worn Tunic"), 3},
        {piece(ItemKind::Chest, "Wyrmweave Vest"), 3},
        {piece(ItemKind::Chest, "x", GearSet::Voidguard), 4},
        {piece(ItemKind::Chest, "x", GearSet::Shadowthread), 5},
        {piece(ItemKind::Gloves, "Sturdy Gloves"), 0},
        {piece(ItemKind::Gloves, "x", GearSet::Shadowthread), 0},
        {piece(ItemKind::Gloves, "x", GearSet::Ironclad), 1},
        {piece(ItemKind::Gloves, "x", GearSet::Voidsilk), 2},
        {piece(ItemKind::Gloves, "Wyrmweave Grips"), 2},
        {piece(ItemKind::Boots, "Wyrmweave Boots"), 0},
        {piece(ItemKind::Boots, "x", GearSet::Voidguard), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gear_piece_look(c.item), c.look) << c.item.name << " kind " << int(c.item.slot);
    // Leggings have no look at all: the result is nullopt rather than 0, which lets
    // compute_gear_look pass over them.
    EXPECT_EQ(gear_piece_look(piece(ItemKind::Leggings, "Worn Pants")), std::nullopt);
}

TEST(ComputeGearLook, StartsEmptyThenLaterItemsWinAndContrabandIsHidden)
{
    // An empty list gives the defaults: 255 for each look, each dye row and the accent row, and 0
    // for each hash and the weapon.
    GearVisual empty = compute_gear_look({});
    EXPECT_EQ(empty, (GearVisual{255, 0, 255, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255, 0}));

    Item contraband = piece(ItemKind::Helmet, "Sturdy Helm");
    contraband.rarity = Rarity::Contraband;
    // Contraband is left out even when it is the only helmet, so headwear stays at 255.
    EXPECT_EQ(compute_gear_look(std::vector{contraband}).headwear, 255);

    Item first_helmet = piece(ItemKind::Helmet, "Sturdy Helm", std::nullopt, 1);
    Item second_helmet = piece(ItemKind::Helmet, "Ironweave Cap", std::nullopt, 0x1234);
    second_helmet.dye = 2;
    second_helmet.accent_dye = 1;
    Item chest = piece(ItemKind::Chest, "Worn Tunic", GearSet::Shadowthread, 0x20000);
    Item gloves = piece(ItemKind::Gloves, "Wyrmweave Grips", std::nullopt, 0);
    gloves.dye = 4;
    Item boots = piece(ItemKind::Boots, "Ironclad Sabatons", GearSet::Ironclad, ~0ull);
    Item legs = piece(ItemKind::Leggings, "Worn Pants");
    Item bow = piece(ItemKind::Bow, "Hunting Bow");
    Item staff = piece(ItemKind::Staff, "Carved Staff");
    Item hidden_sword = piece(ItemKind::Sword, "Iron Sword");
    hidden_sword.rarity = Rarity::Contraband;

    // Traced in order: the helmets give looks 1 and then 2, and the later one wins with id 0x1234
    // hashing to 187 and dyes 2 and 1. The Shadowthread chest gives 5 with 0x20000 hashing to 121,
    // the gloves give 2 with id 0 hashing to 0, and the Ironclad boots give 1 with all-ones
    // hashing to 134. The leggings change nothing. The staff comes after the bow and sets weapon
    // 3, and the hidden sword does not replace it.
    std::vector worn{first_helmet, chest, gloves, boots, legs, bow, second_helmet, staff, hidden_sword};
    GearVisual look = compute_gear_look(worn);
    EXPECT_EQ(look, (GearVisual{
                        2, 187, // headwear: the later helmet, its id hash
                        5, 121, // clothes: Shadowthread
                        2, 0,   // gloves: Wyrmweave
                        1, 134, // boots: Ironclad
                        2, 255, 4, 255, // rows: dyes or none
                        1,      // headwear accent row
                        3,      // weapon: the staff came after the bow; the sword is hidden
                    }));
}

TEST(GearArtStyles, MaterialAndAccentNamesWithTheirRowCounts)
{
    // A plain Worn Tunic would have a material, but as contraband it gets neither a material nor
    // an accent.
    Item contraband = piece(ItemKind::Chest, "Worn Tunic");
    contraband.rarity = Rarity::Contraband;
    // With both bloom flags set, the Voidsilk hood maps to "mage" and "esper-eye" instead of its
    // set's usual styles.
    Item bloom = piece(ItemKind::Helmet, "x", GearSet::Voidsilk);
    bloom.bloomed = bloom.bloom_shown = true;
    struct Case {
        Item item;
        std::optional<std::string_view> material;
        std::optional<std::string_view> accent;
    };
    // Here nullopt means no style name at all. Weapons and contraband get neither name, and chest,
    // gloves and boots never get an accent.
    const Case cases[] = {
        {piece(ItemKind::Helmet, "Worn Helm"), "bandana", std::nullopt},
        {piece(ItemKind::Helmet, "Ironweave Cap"), "metal", std::nullopt},
        {piece(ItemKind::Helmet, "Wyrmweave Hood"), "metal", "mongol-3-step"},
        {piece(ItemKind::Helmet, "x", GearSet::Ironclad), "metal", "clothes"},
        {piece(ItemKind::Helmet, "x", GearSet::Voidguard), "metal", ""},
        {piece(ItemKind::Helmet, "x", GearSet::Shadowthread), "musketeer", ""},
        {bloom, "mage", "esper-eye"},
        {piece(ItemKind::Chest, "Sturdy Breastplate"), "tunic", std::nullopt},
        {piece(ItemKind::Chest, "x", GearSet::Shadowthread), "musketeer", std::nullopt},
        {piece(ItemKind::Gloves, "x", GearSet::Voidsilk), "clothes", std::nullopt},
        {piece(ItemKind::Boots, "x", GearSet::Voidguard), "metal", std::nullopt},
        {piece(ItemKind::Sword, "Iron Sword"), std::nullopt, std::nullopt},
        {contraband, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gear_material_name(c.item), c.material) << c.item.name;
        EXPECT_EQ(gear_art_name(c.item), c.accent) << c.item.name;
    }

    // Each art style name maps to its row count. The lookup is case-sensitive: "Metal" gets 1
    // while "metal" gets 4.
    const std::pair<const char*, u32> rows[] = {
        {"japan-4-step", 2}, {"mage", 3},  {"leather", 3},      {"musketeer", 3}, {"esper-eye", 3},
        {"metal", 4},        {"mongol-3-step", 4}, {"tunic", 5}, {"japan-6-step", 5}, {"bandana", 6},
        {"clothes", 7},      {"Metal", 1}, {"", 1},
    };
    for (const auto& [name, count] : rows)
        EXPECT_EQ(art_style_index(name), count) << name;
}

TEST(MonsterSheetName, PadsSmallIdsAndNamesDragonsAbove110)
{
    // Ids below 10 are padded to two digits. Up to 110 the plain name is used, and from 111 on the
    // dragon name is used, up to the largest u32 without wrapping.
    EXPECT_EQ(monster_sheet_name(0), "monster_00_sheet.png");
    EXPECT_EQ(monster_sheet_name(7), "monster_07_sheet.png");
    EXPECT_EQ(monster_sheet_name(110), "monster_110_sheet.png");
    EXPECT_EQ(monster_sheet_name(111), "monster_dragon_111_sheet.png");
    EXPECT_EQ(monster_sheet_name(4294967295u), "monster_dragon_4294967295_sheet.png");
}

TEST(ItemStackValue, ByKindAndRarityWeight)
{
    // An Epic sword weighs 4. A fragment value of 3 gives 12, and a value of 0 still gives 4, as
    // if it were 1. Contraband drops to 1 and 1.
    Item sword = piece(ItemKind::Sword, "Iron Sword");
    sword.rarity = Rarity::Epic;
    sword.crux_fragment_value = 3;
    EXPECT_EQ(item_stack_value(sword), (ItemStackValue{12, 4}));
    sword.crux_fragment_value = 0;
    EXPECT_EQ(item_stack_value(sword), (ItemStackValue{4, 4}));
    sword.rarity = Rarity::Contraband;
    EXPECT_EQ(item_stack_value(sword), (ItemStackValue{1, 1}));
    sword.rarity = Rarity::Legendary;
    sword.crux_fragment_value = 0xFFFFFFFFu; // saturates instead of wrapping
    // The second field, 5, is Legendary's weight on its own.
    EXPECT_EQ(item_stack_value(sword), (ItemStackValue{0xFFFFFFFFu, 5}));

    Item fragments = piece(ItemKind::CruxFragment, "Crux Fragment");
    fragments.amount = 17;
    fragments.rarity = Rarity::Rare;
    // A fragment stack counts by amount, 17 and 17, and its Rare rarity is not applied.
    EXPECT_EQ(item_stack_value(fragments), (ItemStackValue{17, 17}));
    // Each of these stack kinds is worth 0 and 0, whatever its amount or fragment value.
    for (ItemKind kind : {ItemKind::CruxIngot, ItemKind::Aether, ItemKind::HealthPotion, ItemKind::StaminaPotion,
                          ItemKind::Food, ItemKind::VoidStone, ItemKind::AetherCore, ItemKind::Flower}) {
        Item stack = piece(kind, "stack");
        stack.amount = 9;
        stack.crux_fragment_value = 9;
        EXPECT_EQ(item_stack_value(stack), (ItemStackValue{0, 0})) << int(kind);
    }
}

TEST(NpcIdByName, ExactLowerCaseNames)
{
    // Each expected id is the name's position in this array, 0 to 14.
    const char* names[] = {"grim",  "crowe", "mira",  "veyra",  "pell",   "elowen", "eldrin", "lira",
                           "thorne", "sable", "elias", "mirel", "thalor", "lirien", "garrick"};
    for (u8 id = 0; id < 15; ++id)
        EXPECT_EQ(npc_id_by_name(names[id]), id) << names[id];
    // Matching is exact: a capital letter or a trailing space is enough to fail.
    EXPECT_EQ(npc_id_by_name("Grim"), std::nullopt);
    EXPECT_EQ(npc_id_by_name("grim "), std::nullopt);
    EXPECT_EQ(npc_id_by_name(""), std::nullopt);
}

TEST(IndexCellsByPosition, LaterOverlayOnACellReplacesTheEarlier)
{
    DungeonMap map;
    // Two overlays share cell (3, 4), and the later Undergrowth entry replaces the Core one, so
    // three cells remain and (3, 4) holds 2. The cell at x 65535 checks the top of the coordinate
    // range.
    map.overlays = {{3, 4, OverlayKind::OvergrowthCore},
                    {4, 3, OverlayKind::OvergrowthMidgrowth},
                    {3, 4, OverlayKind::OvergrowthUndergrowth},
                    {65535, 0, OverlayKind::OvergrowthMidgrowth}};
    CellKindIndex cells = index_cells_by_position(map);
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells.at({3, 4}), 2);
    EXPECT_EQ(cells.at({4, 3}), 1);
    EXPECT_EQ(cells.at({65535, 0}), 1);
    // A map with no overlays gives an empty index.
    EXPECT_TRUE(index_cells_by_position(DungeonMap{}).empty());
}

} // namespace
} // namespace morva
