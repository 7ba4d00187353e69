// One item instance and one character of the account, with the enumerations they carry.
#pragma once

#include "model/record.h"
#include "model/wire.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morva {

MORVA_ENUM(ItemKind, Helmet, Chest, Gloves, Leggings, Boots, Sword, Bow, Staff, Shield, Tome, Sash, Pouch,
           Backpack, CruxIngot, CruxFragment, Aether, HealthPotion, StaminaPotion, Food, VoidStone, AetherCore,
           Sigil, Keepsake, Flower)
MORVA_ENUM(Rarity, Common, Uncommon, Rare, Epic, Legendary, Contraband)
MORVA_ENUM(AffixStat, AttackFlat, PhysDefense, Ward, Agility, MaxHealth)
MORVA_ENUM(DamageType, Physical, Arcane)
MORVA_ENUM(GearSet, Ironclad, Voidguard, Shadowthread, Voidstitched, ArcanicMantle, Voidsilk)
MORVA_ENUM(FoodKind, ChickenLeg, HeartyStew, FieldRation, BlackthornAle, BreadLoaf)
MORVA_ENUM(TomeAbility, SmokeBomb, BearTrap, Grasp, Watcher, GaleForce, PoisonBlade, Webs, MarkOfDoom, VineWall,
           FaeSteps, MoltenPool, VenomCloud, RainOfArrows, Sanctuary, GazersRay, Owlbear, Golem, AncientsRoar,
           FireElemental, FrostElemental, PoisonElemental, Returned)
MORVA_ENUM(CharacterClass, Warrior, Ranger, Arcanist)
MORVA_ENUM(PortalMode, Unstable, Stable, Empowered)
MORVA_ENUM(Currency, Ingots, Aether)

struct Affix {
    AffixStat stat{};
    i32 value = 0;
    MORVA_FIELDS(Affix, stat, value)
};

struct SigilEntry {
    AffixStat stat{};
    i32 value = 0;
    Rarity rarity{};
    MORVA_FIELDS(SigilEntry, stat, value, rarity)
};

struct Item {
    u64 id = 0;
    std::string name;
    ItemKind slot{};
    Rarity rarity{};
    std::vector<Affix> affixes;
    u8 augment_slots = 0; // sigil sockets
    u8 icon_sheet = 0;
    u8 icon_col = 0;
    u8 icon_row = 0;
    u8 weapon_base = 0;
    DamageType damage_type{};
    std::optional<u8> dye;        // main dye colour number, absent when undyed
    std::optional<u8> accent_dye; // accent dye colour number
    bool bloomed = false;
    bool bloom_shown = false;
    u32 amount = 0; // stack size
    std::optional<FoodKind> food_kind;
    std::optional<TomeAbility> tome_ability;
    u32 crux_fragment_value = 0;
    std::optional<GearSet> set_name;
    bool soul_bound = false;
    std::optional<std::string> description;
    std::vector<std::optional<SigilEntry>> sigils; // one per socket; absent = empty socket
    std::optional<std::pair<u32, u32>> charges;    // uses left, uses in all
    MORVA_FIELDS(Item, id, name, slot, rarity, affixes, augment_slots, icon_sheet, icon_col, icon_row, weapon_base,
                 damage_type, dye, accent_dye, bloomed, bloom_shown, amount, food_kind, tome_ability,
                 crux_fragment_value, set_name, soul_bound, description, sigils, charges)
};

// The body appearance as layer choices for the paper-doll builder; every byte value is accepted.
struct CharacterRecipe {
    u8 skin_tone = 0;
    u8 hair = 0;
    u8 hair_color = 0;
    u8 facial_hair = 0;
    u8 facial_color = 0;
    u8 eye_color = 0;
    u8 eyelashes = 0;
    MORVA_FIELDS(CharacterRecipe, skin_tone, hair, hair_color, facial_hair, facial_color, eye_color, eyelashes)
};

// The look a new character starts from, and the town's look for a character
// that has none.
inline constexpr CharacterRecipe DEFAULT_RECIPE{.skin_tone = 1,
                                                .hair = 4,
                                                .hair_color = 0,
                                                .facial_hair = 255,
                                                .facial_color = 0,
                                                .eye_color = 0,
                                                .eyelashes = 255};

// The worn-gear appearance for the paper-doll builder; every byte value is accepted.
struct GearVisual {
    u8 headwear = 0;
    u8 headwear_dye = 0;
    u8 clothes = 0;
    u8 clothes_dye = 0;
    u8 gloves = 0;
    u8 gloves_dye = 0;
    u8 boots = 0;
    u8 boots_dye = 0;
    u8 headwear_row = 0;
    u8 clothes_row = 0;
    u8 gloves_row = 0;
    u8 boots_row = 0;
    u8 headwear_accent_row = 0;
    u8 weapon = 0;
    MORVA_FIELDS(GearVisual, headwear, headwear_dye, clothes, clothes_dye, gloves, gloves_dye, boots, boots_dye,
                 headwear_row, clothes_row, gloves_row, boots_row, headwear_accent_row, weapon)
};

// Nothing worn: every piece and its row 255, which the paper-doll builder
// leaves out, and no dye; `weapon` 0 holds none.
constexpr GearVisual bare_gear(u8 weapon)
{
    GearVisual gear;
    gear.headwear = gear.clothes = gear.gloves = gear.boots = 255;
    gear.headwear_row = gear.clothes_row = gear.gloves_row = gear.boots_row = gear.headwear_accent_row = 255;
    gear.weapon = weapon;
    return gear;
}

// The weapon byte a class holds in its plain look: a sword, a bow, a staff.
constexpr u8 class_weapon(CharacterClass class_) { return static_cast<u8>(static_cast<u8>(class_) + 1); }

struct CharacterSummary {
    u32 id = 0;
    std::string name;
    CharacterClass class_{};
    u32 sprite = 0; // sprite style number
    std::optional<CharacterRecipe> recipe;
    static constexpr std::string_view wire_name = "CharacterSummary";
    static constexpr std::array<std::string_view, 5> field_names{"id", "name", "class", "sprite", "recipe"};
    template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(id, name, class_, sprite, recipe); }
    template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(id, name, class_, sprite, recipe); }
    bool operator==(const CharacterSummary&) const = default;
};

// Three optional items back to back with no count: the quick-slot contents.
using QuickSlotItems = std::array<std::optional<Item>, 3>;

Expected<Item, WireError> read_item(WireReader& r);
Expected<std::vector<Item>, WireError> read_item_list(WireReader& r);
Expected<QuickSlotItems, WireError> read_quick_slot_items(WireReader& r);
Expected<Affix, WireError> read_affix(WireReader& r);
Expected<SigilEntry, WireError> read_sigil_entry(WireReader& r);
Expected<CharacterSummary, WireError> read_character_summary(WireReader& r);
Expected<CharacterRecipe, WireError> read_character_recipe(WireReader& r);
Expected<GearVisual, WireError> read_gear_visual(WireReader& r);
Expected<ItemKind, WireError> read_item_kind(WireReader& r);
Expected<TomeAbility, WireError> read_tome_ability(WireReader& r);
Expected<DamageType, WireError> read_damage_type(WireReader& r);
Expected<PortalMode, WireError> read_portal_mode(WireReader& r);

// Reads one value of any protocol shape from the reader's position.
template <class T>
Expected<T, WireError> read_wire_value(WireReader& r)
{
    T value{};
    wire_read(r, value);
    if (!r.ok())
        return unexpected(*r.error());
    return value;
}

} // namespace morva
