// Which flavour line an item shows: the precedence of the rules as a table.
#include "client/assets/flavour_text.h"

#include <gtest/gtest.h>

#include <set>

namespace morva {
namespace {

// Builds an item with only kind, name and rarity set, so each case adds just the fields that one
// rule looks at.
Item item(ItemKind slot, std::string name, Rarity rarity = Rarity::Common)
{
    Item result;
    result.slot = slot;
    result.name = std::move(name);
    result.rarity = rarity;
    return result;
}

std::string shown(const Item& it)
{
    auto line = item_flavour_text(it);
    return line ? std::string(*line) : std::string("<none>");
}

TEST(ItemFlavourText, RulesApplyInOrder)
{
    Item tome = item(ItemKind::Tome, "Tome of Smoke");
    tome.tome_ability = TomeAbility::SmokeBomb;
    tome.soul_bound = true;
    tome.charges = std::pair<u32, u32>{2, 3};
    Item bound_tome = item(ItemKind::Tome, "Blank Tome");
    bound_tome.soul_bound = true;
    bound_tome.charges = std::pair<u32, u32>{2, 3};
    Item charged_tome = item(ItemKind::Tome, "Blank Tome");
    charged_tome.charges = std::pair<u32, u32>{2, 3};
    Item set_piece = item(ItemKind::Helmet, "Ironweave Cap");
    set_piece.set_name = GearSet::Voidsilk;
    // A health potion named like a weapon in the name table, so a match shows the set rule ran
    // before both the kind and name rules.
    Item set_potion = item(ItemKind::HealthPotion, "Iron Sword");
    set_potion.set_name = GearSet::Ironclad;
    Item ironweave_sigil = item(ItemKind::Sigil, "Ironweave Sigil");
    ironweave_sigil.affixes = {{AffixStat::Ward, 3}, {AffixStat::Agility, 1}};
    Item food = item(ItemKind::Food, "Iron Sword");
    food.food_kind = FoodKind::BreadLoaf;
    // A tome with no ability, binding or charges falls through to the name table.
    Item plain_tome = item(ItemKind::Tome, "Iron Sword");

    struct Case {
        const char* what;
        Item item;
        std::string line;
    };
    // Cases run from the highest rule down: tome ability, soul-bound, charges, gear set, sigil
    // affix, food kind, potion rarity, the weave names, then the name table.
    const Case cases[] = {
        {"ability beats soul-bound and charges", tome, "Vanish in a cough of grey. Reappear somewhere less fatal."},
        {"soul-bound tome", bound_tome, "Bound to your soul. Whatever is left of it."},
        {"tome with charges", charged_tome, "Every page spent is a page you won't get back."},
        {"set beats the Ironweave name", set_piece, "Soft as ash, cold as the deep. It whispers while you sleep."},
        {"set beats the kind and the name", set_potion, "Heavy, honest plate. Dying in it takes real effort."},
        {"sigil by its first affix beats the name", ironweave_sigil,
         "A sigil of the veil. Spells find you harder to reach."},
        {"sigil without affixes", item(ItemKind::Sigil, "Iron Sword"), "<none>"},
        {"food by kind beats the name", food, "Stale enough to stop a blade. Soft enough to eat. Barely."},
        {"common health potion", item(ItemKind::HealthPotion, "Potion"),
         "Tastes like copper and regret. Works anyway."},
        {"uncommon health potion", item(ItemKind::HealthPotion, "Potion", Rarity::Uncommon),
         "A finer brew. Closes wounds faster than you can open them."},
        {"Ironweave alone", item(ItemKind::Gloves, "Ironweave"),
         "Iron thread, tightly woven. Stops knives, not consequences."},
        {"Ironweav is only a name", item(ItemKind::Gloves, "Ironweav"), "<none>"},
        {"Wyrmweave prefix", item(ItemKind::Chest, "Wyrmweave Vest"),
         "Woven from shed wyrm scale. The wyrm wasn't done with it."},
        {"name table", item(ItemKind::Sword, "Iron Sword"),
         "Standard issue for those who don't plan to be remembered."},
        {"name table for a tome without state", plain_tome,
         "Standard issue for those who don't plan to be remembered."},
        {"name in lower case", item(ItemKind::Sword, "iron sword"), "<none>"},
        {"unknown name", item(ItemKind::Sword, "Nameless Blade"), "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.item), c.line) << c.what;
}

TEST(ItemFlavourText, EveryKeyHasItsOwnShortPrintableLine)
{
    std::vector<std::string_view> lines;
    // ASSERT_TRUE returns only from the lambda, so a missing line skips the push and the count
    // check below catches it.
    auto collect = [&](const Item& it) {
        auto line = item_flavour_text(it);
        ASSERT_TRUE(line) << it.name;
        lines.push_back(*line);
    };
    for (std::size_t i = 0; i < enum_count<TomeAbility>(); ++i) {
        Item it = item(ItemKind::Tome, "t");
        it.tome_ability = static_cast<TomeAbility>(i);
        collect(it);
    }
    for (std::size_t i = 0; i < enum_count<GearSet>(); ++i) {
        Item it = item(ItemKind::Chest, "c");
        it.set_name = static_cast<GearSet>(i);
        collect(it);
    }
    for (std::size_t i = 0; i < enum_count<FoodKind>(); ++i) {
        Item it = item(ItemKind::Food, "f");
        it.food_kind = static_cast<FoodKind>(i);
        collect(it);
    }
    for (std::size_t i = 0; i < enum_count<AffixStat>(); ++i) {
        Item it = item(ItemKind::Sigil, "s");
        it.affixes = {{static_cast<AffixStat>(i), 1}};
        collect(it);
    }
    // These kinds get a placeholder name, so any line they show must come from the kind itself.
    for (ItemKind kind : {ItemKind::CruxIngot, ItemKind::CruxFragment, ItemKind::Aether, ItemKind::VoidStone,
                          ItemKind::AetherCore, ItemKind::Food})
        collect(item(kind, "k"));
    for (Rarity rarity : {Rarity::Common, Rarity::Epic}) {
        collect(item(ItemKind::HealthPotion, "h", rarity));
        collect(item(ItemKind::StaminaPotion, "s", rarity));
    }
    const char* names[] = {
        "Iron Sword",       "Voidweaver",       "Worn Tunic",         "Worn Wraps",         "Worn Pants",
        "Worn Boots",       "Woven Sash",       "Steel Sword",        "Hunting Bow",        "Yew Longbow",
        "Stormstring",      "Runed Stave",      "Sturdy Helm",        "Woven Pouch",        "Carved Staff",
        "Leather Sash",     "Ranger's Fang",    "Gnarled Staff",      "Crystal Staff",      "Sturdy Gloves",
        "Sturdy Treads",    "Leather Pouch",    "Warlord's Edge",     "Reinforced Bow",     "Sturdy Greaves",
        "Woven Backpack",   "Canvas Backpack",  "Sash of Holding",    "Battered Buckler",   "Soldier's Shield",
        "Pouch of Holding", "Tempered Longsword", "Sturdy Breastplate", "Worn Helm",        "Backpack of Holding",
    };
    // The names are tried on a shield, so the name table applies whatever the item kind.
    for (const char* name : names)
        collect(item(ItemKind::Shield, name));
    EXPECT_EQ(*item_flavour_text_by_name("Hunting Bow"), "A stick with ambition.");

    // The sum is the enum counts plus 6 kinds, 4 potion lines and 35 names; adding a key without
    // its own line changes the total.
    EXPECT_EQ(lines.size(), 22u + 6 + 5 + 5 + 6 + 4 + 35);
    EXPECT_EQ(std::set<std::string_view>(lines.begin(), lines.end()).size(), lines.size()) << "a line is repeated";
    for (std::string_view line : lines) {
        // Each line is at most 66 bytes of printable ASCII, 32 to 126.
        EXPECT_LE(line.size(), 66u) << line;
        for (char c : line)
            EXPECT_TRUE(c >= 32 && c <= 126) << line;
    }
}

TEST(ItemFlavourTextByName, MatchesWholeNamesOnly)
{
    EXPECT_TRUE(item_flavour_text_by_name("Worn Helm"));            // 9 bytes, the shortest
    EXPECT_TRUE(item_flavour_text_by_name("Backpack of Holding"));  // 19 bytes, the longest
    // The match is on the whole name: an extra character, one dropped, one changed or an empty
    // name all give no line.
    EXPECT_FALSE(item_flavour_text_by_name("Backpack of Holding!"));
    EXPECT_FALSE(item_flavour_text_by_name("Worn Hel"));
    EXPECT_FALSE(item_flavour_text_by_name("Iron Swore"));
    EXPECT_FALSE(item_flavour_text_by_name(""));
}

} // namespace
} // namespace morva
