// Item icon keys: the fixed words of kinds, rarities, sets, foods, sigil stats and tome abilities.
#include "client/render/icons/keys.h"

#include <array>
#include <initializer_list>

namespace morva {
namespace {

// Indexed by the Rarity value itself through word_of, so the order must match the enumeration; a
// value of 5 or more gets no word and no rarity key.
constexpr std::array<std::string_view, 5> RARITY_WORDS = {"common", "uncommon", "rare", "epic", "legendary"};

// Indexed by the item's set_name value; a set value of 6 or more makes armour_icon_key give no key
// at all.
constexpr std::array<std::string_view, 6> SET_WORDS = {"ironclad",     "voidguard",      "shadowthread",
                                                       "voidstitched", "arcanic_mantle", "voidsilk"};

// Indexed by the FoodKind value; a food past the fifth gets no "food." key.
constexpr std::array<std::string_view, 5> FOOD_WORDS = {"chicken_leg", "hearty_stew", "field_ration",
                                                        "blackthorn_ale", "bread_loaf"};

// Indexed by the stat of the item's first affix only; a stat value of 5 or more gives the sigil no
// key.
constexpr std::array<std::string_view, 5> SIGIL_STAT_WORDS = {"attack", "defense", "ward", "agility", "health"};

// Indexed by the TomeAbility value; tome_icon_name turns a value of 22 or more into the empty
// word.
constexpr std::array<std::string_view, 22> TOME_WORDS = {
    "smoke_bomb",   "bear_trap",      "grasp",           "watcher",          "gale_force", "poison_blade",
    "webs",         "mark_of_doom",   "vine_wall",       "fae_steps",        "molten_pool", "venom_cloud",
    "rain_of_arrows", "sanctuary",    "gazers_ray",      "owlbear",          "golem",      "ancients_roar",
    "fire_elemental", "frost_elemental", "poison_elemental", "returned"};

// The word at the enumeration's index, or none for an index past the table
// (a value that did not come through the decoder).
template <class E, std::size_t N>
std::optional<std::string_view> word_of(const std::array<std::string_view, N>& words, E value)
{
    // A negative underlying value wraps to a huge size_t here, so the bound check below rejects it
    // as well.
    const auto index = static_cast<std::size_t>(value);
    if (index >= words.size())
        return std::nullopt;
    return words[index];
}

// Sums the part lengths first so one reservation holds the whole key: {"armor.", "helmet", "."}
// reserves 13 characters and builds "armor.helmet.".
std::string join(std::initializer_list<std::string_view> parts)
{
    std::size_t length = 0;
    for (std::string_view part : parts)
        length += part.size();
    std::string key;
    key.reserve(length);
    for (std::string_view part : parts)
        key.append(part);
    return key;
}

// "{prefix}{rarity word}", or none for Contraband.
std::optional<std::string> with_rarity(std::string_view prefix, Rarity rarity)
{
    // For example prefix "weapon.sword." with Rare gives "weapon.sword.rare"; any rarity without a
    // word gives no key, so the item falls back to its painted picture.
    auto word = rarity_icon_word(rarity);
    if (!word)
        return std::nullopt;
    return join({prefix, *word});
}

// The checks run in order: soul_bound wins over charges, and charges win over the ability. An
// ability past the table gives "tome..inv", which names no cell.
std::optional<std::string> tome_key(const Item& item)
{
    if (item.soul_bound)
        return std::string("tome.crystal_ball.flawless");
    if (item.charges)
        return std::string("tome.crystal_ball.clouded");
    if (item.tome_ability)
        return join({"tome.", tome_icon_name(*item.tome_ability), ".inv"});
    return std::nullopt;
}

// Builds "sigil.{stat}.{rarity}" from the first affix; a sigil without affixes, or with a stat or
// rarity that has no word, gets no key.
std::optional<std::string> sigil_key(const Item& item)
{
    if (item.affixes.empty())
        return std::nullopt;
    auto stat = word_of(SIGIL_STAT_WORDS, item.affixes.front().stat);
    auto rarity = rarity_icon_word(item.rarity);
    if (!stat || !rarity)
        return std::nullopt;
    return join({"sigil.", *stat, ".", *rarity});
}

std::string keepsake_key(const Item& item)
{
    // For a non-negative row the number cycles through 1 to 4: icon_row 6 gives 6 % 4 + 1 = 3, so
    // "keepsake.03".
    const int number = item.icon_row % 4 + 1;
    return "keepsake.0" + std::to_string(number);
}

} // namespace

std::optional<std::string_view> rarity_icon_word(Rarity rarity) { return word_of(RARITY_WORDS, rarity); }

// An unknown ability yields "" rather than none, so callers always get a word to splice into a
// key.
std::string_view tome_icon_name(TomeAbility ability) { return word_of(TOME_WORDS, ability).value_or(""); }

std::optional<std::string> armour_icon_key(const Item& item, std::string_view slot_word)
{
    // For example the slot word "gloves" gives the prefix "armor.gloves.".
    const std::string prefix = join({"armor.", slot_word, "."});
    // Common and Uncommon return here; Rare through Contraband break out to the set or name
    // lookup; a value outside the six gives no key.
    switch (item.rarity) {
    case Rarity::Common:
    case Rarity::Uncommon:
        return with_rarity(prefix, item.rarity);
    case Rarity::Rare:
    case Rarity::Epic:
    case Rarity::Legendary:
    // Contraband reaches the set and name lookup here, although with_rarity alone would give it no
    // key.
    case Rarity::Contraband:
        break;
    default:
        return std::nullopt;
    }
    // A set takes precedence over the name, and a set with no word ends the lookup without trying
    // the name.
    if (item.set_name) {
        auto set = word_of(SET_WORDS, *item.set_name);
        if (!set)
            return std::nullopt;
        return join({prefix, *set});
    }
    const std::string_view name = item.name;
    // The trailing space is part of the match: "Ironweave Gloves" of rarity Rare gives
    // "armor.gloves.ironweave", while "Ironweaver Gloves" gives none.
    if (name.starts_with("Ironweave "))
        return join({prefix, "ironweave"});
    if (name.starts_with("Wyrmweave "))
        return join({prefix, "wyrmweave"});
    return std::nullopt;
}

std::optional<std::string> item_icon_key(const Item& item)
{
    switch (item.slot) {
    case ItemKind::Helmet:
        return armour_icon_key(item, "helmet");
    case ItemKind::Chest:
        return armour_icon_key(item, "chest");
    case ItemKind::Gloves:
        return armour_icon_key(item, "gloves");
    case ItemKind::Leggings:
        return armour_icon_key(item, "leggings");
    case ItemKind::Boots:
        return armour_icon_key(item, "boots");
    case ItemKind::Sword:
        return with_rarity("weapon.sword.", item.rarity);
    case ItemKind::Bow:
        return with_rarity("weapon.bow.", item.rarity);
    case ItemKind::Staff:
        return with_rarity("weapon.staff.", item.rarity);
    case ItemKind::Shield:
        return std::nullopt;
    case ItemKind::Tome:
        return tome_key(item);
    case ItemKind::Sash:
        return with_rarity("bag.sash.", item.rarity);
    case ItemKind::Pouch:
        return with_rarity("bag.pouch.", item.rarity);
    case ItemKind::Backpack:
        return with_rarity("bag.backpack.", item.rarity);
    case ItemKind::CruxIngot:
        return std::string("currency.crux_ingot");
    case ItemKind::CruxFragment:
        return std::string("currency.crux_fragment");
    case ItemKind::Aether:
        return std::string("currency.aether");
    case ItemKind::HealthPotion:
        // Every rarity other than Common, Contraband included, gets the tonic key.
        return std::string(item.rarity == Rarity::Common ? "potion.health_vial" : "potion.health_tonic");
    case ItemKind::StaminaPotion:
        return std::string(item.rarity == Rarity::Common ? "potion.stamina_vial" : "potion.stamina_tonic");
    case ItemKind::Food: {
        if (!item.food_kind)
            return std::nullopt;
        auto food = word_of(FOOD_WORDS, *item.food_kind);
        if (!food)
            return std::nullopt;
        return join({"food.", *food});
    }
    case ItemKind::VoidStone:
        return std::string("currency.void_stone");
    case ItemKind::AetherCore:
        return std::string("currency.aether_core");
    case ItemKind::Sigil:
        return sigil_key(item);
    case ItemKind::Keepsake:
        return keepsake_key(item);
    case ItemKind::Flower:
        return std::string("currency.flower");
    }
    // Reached only for a slot value outside the enumerators listed above.
    return std::nullopt;
}

} // namespace morva
