// Gear looks: which paper-doll piece each worn item shows, chosen by its set
// first and by the maker's name at the front of its display name otherwise.
#include "client/assets/gear_look.h"

#include <array>

namespace morva {

namespace {

// The maker read from the front of a display name; Other covers every name that has none of the
// four prefixes.
enum class NameMaker { Other, Worn, Sturdy, Ironweave, Wyrmweave };

// The prefixes are case-sensitive and none is a prefix of another, so the order of the tests does
// not change the result.
NameMaker name_maker(std::string_view name)
{
    // starts_with never matches a name shorter than the prefix.
    if (name.starts_with("Worn"))
        return NameMaker::Worn;
    if (name.starts_with("Sturdy"))
        return NameMaker::Sturdy;
    if (name.starts_with("Ironweave"))
        return NameMaker::Ironweave;
    if (name.starts_with("Wyrmweave"))
        return NameMaker::Wyrmweave;
    return NameMaker::Other;
}

u8 headwear_look(const Item& item)
{
    // A set piece with an in-range set uses 4 + set, or 10 + set when both bloomed and bloom_shown
    // are true. A set value of 2 gives 6 ("musketeer"), or 12 when bloomed. A look of 16 or more
    // has no entry in HELMET_STYLES, and style_at then returns nothing.
    if (item.set_name && enum_in_range(*item.set_name)) {
        auto set = static_cast<u8>(*item.set_name);
        return static_cast<u8>((item.bloomed && item.bloom_shown ? 10 : 4) + set);
    }
    // Without a set only the maker counts: Sturdy gives 1 ("leather"), Ironweave 2 and Wyrmweave 3
    // (both "metal"), and anything else, Worn included, gives 0 ("bandana").
    switch (name_maker(item.name)) {
    case NameMaker::Sturdy: return 1;
    case NameMaker::Ironweave: return 2;
    case NameMaker::Wyrmweave: return 3;
    default: return 0;
    }
}

u8 clothes_look(const Item& item)
{
    // Set chests map to 4 ("metal"), 5 ("musketeer") or 0 ("clothes"), and look 0 is reached only
    // this way.
    if (item.set_name && enum_in_range(*item.set_name)) {
        switch (*item.set_name) {
        case GearSet::Ironclad:
        case GearSet::Voidguard: return 4;
        case GearSet::Shadowthread: return 5;
        default: return 0; // Voidstitched, ArcanicMantle, Voidsilk
        }
    }
    switch (name_maker(item.name)) {
    case NameMaker::Sturdy: return 1;
    case NameMaker::Ironweave: return 2;
    // Worn, Wyrmweave and unknown makers all share look 3, which is "bandana" in CHEST_STYLES.
    default: return 3;
    }
}

u8 gloves_look(const Item& item)
{
    // Set gloves give 1 ("metal"), 2 ("clothes") or 0 ("leather"). Without a set, only Wyrmweave
    // differs from leather.
    if (item.set_name && enum_in_range(*item.set_name)) {
        switch (*item.set_name) {
        case GearSet::Ironclad:
        case GearSet::Voidguard: return 1;
        case GearSet::ArcanicMantle:
        case GearSet::Voidsilk: return 2;
        default: return 0; // Shadowthread, Voidstitched
        }
    }
    return name_maker(item.name) == NameMaker::Wyrmweave ? 2 : 0;
}

u8 boots_look(const Item& item)
{
    // Only two set values are compared, so no range check is needed; a boot's name never matters.
    const bool plate = item.set_name && (*item.set_name == GearSet::Ironclad || *item.set_name == GearSet::Voidguard);
    return plate ? 1 : 0;
}

constexpr std::array<std::string_view, 16> HELMET_STYLES = {
    "bandana", "leather", "metal",        "metal", "metal", "metal", "musketeer", "japan-6-step",
    "mage",    "clothes", "metal",        "metal", "musketeer", "japan-6-step", "mage", "mage",
};
constexpr std::array<std::string_view, 6> CHEST_STYLES = {"clothes", "tunic", "japan-6-step",
                                                          "bandana", "metal", "musketeer"};
constexpr std::array<std::string_view, 3> GLOVES_STYLES = {"leather", "metal", "clothes"};
constexpr std::array<std::string_view, 2> BOOTS_STYLES = {"leather", "metal"};

// Accent art for headwear looks 3 to 15.
constexpr std::array<std::string_view, 13> HELMET_ACCENT_STYLES = {
    "mongol-3-step", "clothes", "", "", "", "", "", "mongol-3-step", "metal", "metal", "metal", "esper-eye",
    "esper-eye",
};

// A look at or past the table's end gives nothing rather than an out-of-bounds read.
template <std::size_t N>
std::optional<std::string_view> style_at(const std::array<std::string_view, N>& table, u8 look)
{
    if (look >= N)
        return std::nullopt;
    return table[look];
}

} // namespace

// Unlike compute_gear_look and gear_material_name, this does not skip Contraband items.
std::optional<u8> gear_piece_look(const Item& item)
{
    switch (item.slot) {
    case ItemKind::Helmet: return headwear_look(item);
    case ItemKind::Chest: return clothes_look(item);
    case ItemKind::Gloves: return gloves_look(item);
    case ItemKind::Boots: return boots_look(item);
    default: return std::nullopt;
    }
}

GearVisual compute_gear_look(std::span<const Item> worn_items)
{
    GearVisual look;
    // Every piece and row starts as NO_GEAR_PIECE, so a slot with no shown item stays marked
    // empty. The weapon and the dye bytes are not reset here.
    look.headwear = look.clothes = look.gloves = look.boots = NO_GEAR_PIECE;
    look.headwear_row = look.clothes_row = look.gloves_row = look.boots_row = NO_GEAR_PIECE;
    look.headwear_accent_row = NO_GEAR_PIECE;

    // Items are applied in order, so a later item of the same slot overwrites all of that slot's
    // fields; with two helmets, the second one's look, dye and rows remain.
    for (const Item& item : worn_items) {
        // Contraband is skipped before any field is written, so it neither shows nor clears an
        // earlier item of its slot.
        if (item.rarity == Rarity::Contraband)
            continue;
        // An undyed item's row is NO_GEAR_PIECE.
        const u8 row = item.dye.value_or(NO_GEAR_PIECE);
        switch (item.slot) {
        case ItemKind::Helmet:
            look.headwear = headwear_look(item);
            // The dye byte depends on the item id alone, so the same id always gives the same
            // byte.
            look.headwear_dye = gear_id_hash(item.id);
            look.headwear_row = row;
            look.headwear_accent_row = item.accent_dye.value_or(NO_GEAR_PIECE);
            break;
        case ItemKind::Chest:
            look.clothes = clothes_look(item);
            look.clothes_dye = gear_id_hash(item.id);
            look.clothes_row = row;
            break;
        case ItemKind::Gloves:
            look.gloves = gloves_look(item);
            look.gloves_dye = gear_id_hash(item.id);
            look.gloves_row = row;
            break;
        case ItemKind::Boots:
            look.boots = boots_look(item);
            look.boots_dye = gear_id_hash(item.id);
            look.boots_row = row;
            break;
        case ItemKind::Sword: look.weapon = 1; break;
        case ItemKind::Bow: look.weapon = 2; break;
        case ItemKind::Staff: look.weapon = 3; break;
        default: break;
        }
    }
    return look;
}

std::optional<std::string_view> gear_material_name(const Item& item)
{
    // Contraband is never given a style, matching compute_gear_look.
    if (item.rarity == Rarity::Contraband)
        return std::nullopt;
    auto look = gear_piece_look(item);
    if (!look)
        return std::nullopt;
    switch (item.slot) {
    case ItemKind::Helmet: return style_at(HELMET_STYLES, *look);
    case ItemKind::Chest: return style_at(CHEST_STYLES, *look);
    case ItemKind::Gloves: return style_at(GLOVES_STYLES, *look);
    case ItemKind::Boots: return style_at(BOOTS_STYLES, *look);
    default: return std::nullopt;
    }
}

std::optional<std::string_view> gear_art_name(const Item& item)
{
    if (item.slot != ItemKind::Helmet || item.rarity == Rarity::Contraband)
        return std::nullopt;
    const u8 look = headwear_look(item);
    // Looks 0 to 2 have no accent entry, and testing first keeps look - 3 from going below zero.
    // For example, a Wyrmweave helmet (look 3) maps to index 0, "mongol-3-step", and look 11 maps
    // to index 8, "metal".
    if (look < 3)
        return std::nullopt;
    return style_at(HELMET_ACCENT_STYLES, static_cast<u8>(look - 3));
}

} // namespace morva
