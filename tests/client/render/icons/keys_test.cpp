// Item icon keys: every kind at every rarity, and the fields that change a key
// (armour sets and materials, tomes, potions, foods, sigils, keepsakes).
#include "client/render/icons/keys.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace morva::test {
namespace {

// One expected key per rarity, Common to Contraband; "" means no key.
using KeysByRarity = std::array<std::string, 6>;

// The six slots are indexed by the Rarity value, so they follow its order. The sixth, Contraband,
// is empty, meaning weapons and bags have no key there.
KeysByRarity per_rarity(const std::string& prefix)
{
    return {prefix + "common", prefix + "uncommon", prefix + "rare", prefix + "epic", prefix + "legendary", ""};
}

// The same key at all six rarities, Contraband included. same("") states that a bare item of the
// kind has no key at any rarity.
KeysByRarity same(const std::string& key) { return {key, key, key, key, key, key}; }

// A bare armour piece has a key only at Common and Uncommon. From Rare on, the key needs a set or
// a material word in the name, as ArmourBySetAndMaterial checks.
KeysByRarity armour(const std::string& slot)
{
    return {"armor." + slot + ".common", "armor." + slot + ".uncommon", "", "", "", ""};
}

// Common is the vial key, and every other rarity, Contraband included, shares the tonic key.
KeysByRarity potion(const std::string& name)
{
    const std::string tonic = "potion." + name + "_tonic";
    return {"potion." + name + "_vial", tonic, tonic, tonic, tonic, tonic};
}

// Turns a missing key into "" so it compares with the table entries. A real key of "" would look
// the same, which is why ValuesOutsideTheirEnumerationHaveNoKey compares with std::nullopt
// directly.
std::string shown(const std::optional<std::string>& key) { return key.value_or(""); }

// Defaults to Common, unlike the item helpers of the other icon test files, which default to Rare.
Item keys_item(ItemKind kind, Rarity rarity = Rarity::Common)
{
    Item item;
    item.slot = kind;
    item.rarity = rarity;
    return item;
}

// A bare item of each kind: no name, set, affix, food, tome field or charges.
TEST(ItemIconKey, EveryKindAtEveryRarity)
{
    // Shield, Tome, Food and Sigil get no key when bare: the later tests show their keys come from
    // fields a bare item leaves unset.
    const std::vector<std::pair<ItemKind, KeysByRarity>> table = {
        {ItemKind::Helmet, armour("helmet")},
        {ItemKind::Chest, armour("chest")},
        {ItemKind::Gloves, armour("gloves")},
        {ItemKind::Leggings, armour("leggings")},
        {ItemKind::Boots, armour("boots")},
        {ItemKind::Sword, per_rarity("weapon.sword.")},
        {ItemKind::Bow, per_rarity("weapon.bow.")},
        {ItemKind::Staff, per_rarity("weapon.staff.")},
        {ItemKind::Shield, same("")},
        {ItemKind::Tome, same("")},
        {ItemKind::Sash, per_rarity("bag.sash.")},
        {ItemKind::Pouch, per_rarity("bag.pouch.")},
        {ItemKind::Backpack, per_rarity("bag.backpack.")},
        {ItemKind::CruxIngot, same("currency.crux_ingot")},
        {ItemKind::CruxFragment, same("currency.crux_fragment")},
        {ItemKind::Aether, same("currency.aether")},
        {ItemKind::HealthPotion, potion("health")},
        {ItemKind::StaminaPotion, potion("stamina")},
        {ItemKind::Food, same("")},
        {ItemKind::VoidStone, same("currency.void_stone")},
        {ItemKind::AetherCore, same("currency.aether_core")},
        {ItemKind::Sigil, same("")},
        {ItemKind::Keepsake, same("keepsake.01")},
        {ItemKind::Flower, same("currency.flower")},
    };
    // Keeps the table complete: an ItemKind without a row here fails before any key is checked.
    ASSERT_EQ(table.size(), enum_count<ItemKind>());
    for (const auto& [kind, keys] : table) {
        for (std::size_t rarity = 0; rarity < enum_count<Rarity>(); ++rarity) {
            const Item item = keys_item(kind, static_cast<Rarity>(rarity));
            // Each failure names the kind and the rarity, since one table row covers six checks.
            EXPECT_EQ(shown(item_icon_key(item)), keys[rarity])
                << enum_name(kind) << " " << enum_name(static_cast<Rarity>(rarity));
        }
    }
}

TEST(ItemIconKey, ArmourBySetAndMaterial)
{
    struct Case {
        ItemKind kind;
        Rarity rarity;
        std::string name;
        std::optional<GearSet> set;
        std::string expected;
    };
    const Case cases[] = {
        // Common and Uncommon look at neither the set nor the name.
        {ItemKind::Helmet, Rarity::Common, "Ironweave Cap", std::nullopt, "armor.helmet.common"},
        {ItemKind::Leggings, Rarity::Uncommon, "Plain", GearSet::ArcanicMantle, "armor.leggings.uncommon"},
        // Rare and above: the set first, then the material word with its space.
        {ItemKind::Helmet, Rarity::Rare, "Ironweave Cap", std::nullopt, "armor.helmet.ironweave"},
        {ItemKind::Boots, Rarity::Epic, "Wyrmweave Treads", std::nullopt, "armor.boots.wyrmweave"},
        {ItemKind::Chest, Rarity::Legendary, "Ironweave Coat", GearSet::Voidsilk, "armor.chest.voidsilk"},
        {ItemKind::Helmet, Rarity::Rare, "Steel Cap", std::nullopt, ""},
        {ItemKind::Helmet, Rarity::Rare, "Ironweave", std::nullopt, ""},
        {ItemKind::Helmet, Rarity::Rare, "Ironweave-Cap", std::nullopt, ""},
        {ItemKind::Helmet, Rarity::Rare, "ironweave cap", std::nullopt, ""},
        {ItemKind::Gloves, Rarity::Rare, "", std::nullopt, ""},
        // Contraband armour keeps its set and material art.
        {ItemKind::Helmet, Rarity::Contraband, "Stolen Helm", GearSet::Ironclad, "armor.helmet.ironclad"},
        {ItemKind::Gloves, Rarity::Contraband, "Wyrmweave Grips", std::nullopt, "armor.gloves.wyrmweave"},
    };
    // The material is the name's first word, matched only when a space follows it and only in its
    // capitalised spelling. That is why "Ironweave" alone, "Ironweave-Cap" and "ironweave cap" all
    // give no key.
    for (const Case& c : cases) {
        Item item = keys_item(c.kind, c.rarity);
        item.name = c.name;
        item.set_name = c.set;
        EXPECT_EQ(shown(item_icon_key(item)), c.expected) << c.name;
    }

    // One word per GearSet in enumeration order. The key joins the slot word given to
    // armour_icon_key with the set word; no name is set.
    const char* set_words[] = {"ironclad", "voidguard", "shadowthread", "voidstitched", "arcanic_mantle", "voidsilk"};
    for (std::size_t set = 0; set < enum_count<GearSet>(); ++set) {
        Item item = keys_item(ItemKind::Boots, Rarity::Epic);
        item.set_name = static_cast<GearSet>(set);
        // Calls armour_icon_key with the slot word directly, so the set words are checked without
        // going through item_icon_key.
        EXPECT_EQ(shown(armour_icon_key(item, "boots")), std::string("armor.boots.") + set_words[set]);
    }
}

TEST(ItemIconKey, TomesByWhatTheyHold)
{
    struct Case {
        bool soul_bound;
        bool charged;
        std::optional<TomeAbility> ability;
        Rarity rarity;
        std::string expected;
    };
    // These cases fix a precedence. A soul-bound tome wins over charges and ability, charges win
    // over an ability, and then the ability's own key applies. Contraband keeps a tome's key, and
    // a tome with none of the three has no key.
    const Case cases[] = {
        {true, true, std::nullopt, Rarity::Rare, "tome.crystal_ball.flawless"},
        {true, false, TomeAbility::Golem, Rarity::Rare, "tome.crystal_ball.flawless"},
        {false, true, TomeAbility::Golem, Rarity::Rare, "tome.crystal_ball.clouded"},
        {false, false, TomeAbility::GazersRay, Rarity::Epic, "tome.gazers_ray.inv"},
        {false, false, TomeAbility::SmokeBomb, Rarity::Contraband, "tome.smoke_bomb.inv"},
        {false, false, std::nullopt, Rarity::Legendary, ""},
    };
    for (const Case& c : cases) {
        Item item = keys_item(ItemKind::Tome, c.rarity);
        item.soul_bound = c.soul_bound;
        // With no soul binding, the presence of this {0, 3} pair alone turns the key into the
        // clouded ball, even when an ability is set.
        if (c.charged)
            item.charges = std::pair<u32, u32>{0, 3};
        item.tome_ability = c.ability;
        EXPECT_EQ(shown(item_icon_key(item)), c.expected);
    }
}

TEST(ItemIconKey, FoodsSigilsAndKeepsakes)
{
    // Listed in FoodKind order starting at kind 0. Every food is made Contraband, and foods still
    // keep their key there, unlike weapons, bags and sigils.
    const char* foods[] = {"food.chicken_leg", "food.hearty_stew", "food.field_ration", "food.blackthorn_ale",
                           "food.bread_loaf"};
    for (std::size_t food = 0; food < enum_count<FoodKind>(); ++food) {
        Item item = keys_item(ItemKind::Food, Rarity::Contraband);
        item.food_kind = static_cast<FoodKind>(food);
        EXPECT_EQ(shown(item_icon_key(item)), foods[food]);
    }

    const char* stats[] = {"attack", "defense", "ward", "agility", "health"};
    for (std::size_t stat = 0; stat < enum_count<AffixStat>(); ++stat) {
        Item item = keys_item(ItemKind::Sigil, Rarity::Epic);
        // The trailing Ward affix never changes the key, so the stat comes from the first affix,
        // and the key ends with the rarity name.
        item.affixes = {{static_cast<AffixStat>(stat), 4}, {AffixStat::Ward, 1}};
        EXPECT_EQ(shown(item_icon_key(item)), std::string("sigil.") + stats[stat] + ".epic");
        item.rarity = Rarity::Contraband;
        // A Contraband sigil has no key at all.
        EXPECT_EQ(shown(item_icon_key(item)), "");
    }

    // The expectations fit row modulo 4 plus one: row 6 gives 6 % 4 + 1 = 3, and row 255 gives 255
    // % 4 + 1 = 4.
    const std::pair<u8, const char*> keepsakes[] = {{0, "keepsake.01"}, {1, "keepsake.02"}, {3, "keepsake.04"},
                                                    {4, "keepsake.01"}, {6, "keepsake.03"}, {255, "keepsake.04"}};
    for (const auto& [row, expected] : keepsakes) {
        Item item = keys_item(ItemKind::Keepsake);
        item.icon_row = row;
        EXPECT_EQ(shown(item_icon_key(item)), expected) << int{row};
    }
}

TEST(ItemIconKey, ValuesOutsideTheirEnumerationHaveNoKey)
{
    // Out-of-range values give std::nullopt rather than a fallback key. This is checked for the
    // kind, the rarity on both the weapon and the armour path, the food kind and the gear set of
    // Rare-and-above armour.
    EXPECT_EQ(item_icon_key(keys_item(static_cast<ItemKind>(200))), std::nullopt);
    EXPECT_EQ(item_icon_key(keys_item(ItemKind::Sword, static_cast<Rarity>(9))), std::nullopt);
    EXPECT_EQ(item_icon_key(keys_item(ItemKind::Helmet, static_cast<Rarity>(9))), std::nullopt);
    Item food = keys_item(ItemKind::Food);
    food.food_kind = static_cast<FoodKind>(77);
    EXPECT_EQ(item_icon_key(food), std::nullopt);
    Item boots = keys_item(ItemKind::Boots, Rarity::Epic);
    boots.set_name = static_cast<GearSet>(40);
    EXPECT_EQ(item_icon_key(boots), std::nullopt);
    // tome_icon_name returns an empty string, not an optional. 22 is the first value past the 22
    // words listed in TomeIconName.
    EXPECT_EQ(tome_icon_name(static_cast<TomeAbility>(22)), "");
}

TEST(TomeIconName, EveryAbility)
{
    const char* words[] = {"smoke_bomb",     "bear_trap",      "grasp",           "watcher",
                           "gale_force",     "poison_blade",   "webs",            "mark_of_doom",
                           "vine_wall",      "fae_steps",      "molten_pool",     "venom_cloud",
                           "rain_of_arrows", "sanctuary",      "gazers_ray",      "owlbear",
                           "golem",          "ancients_roar",  "fire_elemental",  "frost_elemental",
                           "poison_elemental", "returned"};
    // Checks the list's length, so a new TomeAbility fails here until its word is added.
    ASSERT_EQ(std::size(words), enum_count<TomeAbility>());
    for (std::size_t ability = 0; ability < std::size(words); ++ability)
        EXPECT_EQ(tome_icon_name(static_cast<TomeAbility>(ability)), words[ability]);
}

} // namespace
} // namespace morva::test
