// Item words, colours, quick-use texts, the word wrap and the small item drawers.
#include "client/panels/inventory/item_texts.h"

#include "client/panels/panel_draw.h"
#include "client/render/format_decimal.h"
#include "model/record.h"

#include <cstring>

namespace morva {
namespace {

// Maps item kinds, rarities, classes, stats, sets and food kinds to display words, colours and
// quick-use texts through fixed tables, wraps long texts into lines, and draws the set-bonus block
// and the socket row. The static_asserts tie each table's length to its enum's count, so an
// enumerator added without a table row fails the build. Lookups through table_entry fall back to
// "?" or the neutral grey past a table's end. tier_column turns a rarity into a column of the
// sigil and set-bonus tables.
static_assert(KIND_NAMES.size() == enum_count<ItemKind>());
static_assert(RARITY_NAMES.size() == enum_count<Rarity>());
static_assert(CLASS_NAMES.size() == enum_count<CharacterClass>());
static_assert(STAT_LABELS.size() == enum_count<AffixStat>());
static_assert(SIGIL_NAMES.size() == enum_count<AffixStat>());
static_assert(SET_BONUS_TEXTS.size() == enum_count<GearSet>());
static_assert(FOOD_EFFECTS.size() == enum_count<FoodKind>());

// What a value out of a table's range draws: a plain word and a neutral grey.
constexpr std::string_view UNKNOWN_NAME = "?";
constexpr Colour NEUTRAL_COLOUR = 0xFF8C8C8Cu;

// Casts the index to a size and returns the fallback once it reaches past the table, so a kind
// value of 30 against the 24 KIND_NAMES gives "?" rather than a read past the end.
template <class Table, class Index>
auto table_entry(const Table& table, Index index, typename Table::value_type fallback)
{
    const auto i = static_cast<std::size_t>(index);
    return i < table.size() ? table[i] : fallback;
}

// The tier column of a set or sigil table: RARE 0, EPIC 1, LEGENDARY 2.
std::optional<std::size_t> tier_column(Rarity rarity)
{
    switch (rarity) {
    case Rarity::Rare:
        return 0;
    case Rarity::Epic:
        return 1;
    case Rarity::Legendary:
        return 2;
    default:
        return std::nullopt;
    }
}

std::string decimal(u32 value)
{
    DecimalBuffer buffer;
    return std::string(format_decimal(value, buffer));
}

// Returns no text when the item has no food kind or its kind has no FOOD_EFFECTS row. The totals
// are rate times seconds, so row {3, 3, 12} reads "3 HP/s + 3 SP/s for 12s (36 HP + 36 SP total)".
std::optional<std::string> food_use_text(const Item& item)
{
    if (!item.food_kind)
        return std::nullopt;
    const auto index = static_cast<std::size_t>(*item.food_kind);
    if (index >= FOOD_EFFECTS.size())
        return std::nullopt;
    const FoodEffect& food = FOOD_EFFECTS[index];
    return "Quick use: " + decimal(food.hp_per_second) + " HP/s + " + decimal(food.sp_per_second) + " SP/s for " +
           decimal(food.seconds) + "s (" + decimal(food.hp_per_second * food.seconds) + " HP + " +
           decimal(food.sp_per_second * food.seconds) + " SP total).";
}

} // namespace

std::string_view kind_name(ItemKind kind) { return table_entry(KIND_NAMES, kind, UNKNOWN_NAME); }
std::string_view rarity_name(Rarity rarity) { return table_entry(RARITY_NAMES, rarity, UNKNOWN_NAME); }
std::string_view class_name(u8 character_class) { return table_entry(CLASS_NAMES, character_class, UNKNOWN_NAME); }
std::string_view stat_label(AffixStat stat) { return table_entry(STAT_LABELS, stat, UNKNOWN_NAME); }
Colour stat_colour(AffixStat stat) { return table_entry(STAT_COLOURS, stat, NEUTRAL_COLOUR); }
Colour rarity_colour(Rarity rarity) { return table_entry(RARITY_COLOURS, rarity, NEUTRAL_COLOUR); }

// Needs both a tier column for the rarity and a row for the stat. Stat index 1 with Rarity::Epic
// reads row 1, column 1, which is "Bulwark Brand".
std::string_view sigil_name(AffixStat stat, Rarity rarity)
{
    const auto column = tier_column(rarity);
    const auto row = static_cast<std::size_t>(stat);
    if (!column || row >= SIGIL_NAMES.size())
        return "Sigil";
    return SIGIL_NAMES[row][*column];
}

// item.slot holds the kind, which is taken relative to CruxIngot, and the kind >= first check
// stops the unsigned difference from wrapping. In KIND_NAMES order, HEALTH POTION (16) is 3 past
// CRUX INGOT (13) and takes KIND_TEXT_COLOURS[3]; any kind outside those eight uses the rarity
// colour.
Colour item_text_colour(const Item& item)
{
    const auto kind = static_cast<std::size_t>(item.slot);
    const auto first = static_cast<std::size_t>(ItemKind::CruxIngot);
    if (kind >= first && kind - first < KIND_TEXT_COLOURS.size())
        return KIND_TEXT_COLOURS[kind - first];
    return rarity_colour(item.rarity);
}

Colour item_tint_colour(const Item& item) { return icon_tint(item); }

// With n 10, "IRON HELM OF WARD" has its last blank among the first ten characters at 9, giving
// "IRON HELM" and "OF WARD". With no blank there, the cut falls at n and splits the word.
ItemNameLines break_item_name(std::string_view name, std::size_t n)
{
    if (name.size() <= n)
        return {name, {}};
    const std::size_t blank = name.substr(0, n).rfind(' ');
    const std::size_t cut = blank == std::string_view::npos ? n : blank;
    std::string_view rest = name.substr(cut);
    const std::size_t start = rest.find_first_not_of(" \t\n\f\r");
    rest = start == std::string_view::npos ? std::string_view{} : rest.substr(start);
    return {name.substr(0, cut), rest.substr(0, n)};
}

// The weapon kinds are checked before the set, so a shield gets none even when it has a set. Every
// other kind maps its set to a class, two sets per class, and an unlisted set value gets none.
std::optional<CharacterClass> gear_class(const Item& item)
{
    switch (item.slot) {
    case ItemKind::Sword:
        return CharacterClass::Warrior;
    case ItemKind::Bow:
        return CharacterClass::Ranger;
    case ItemKind::Staff:
        return CharacterClass::Arcanist;
    case ItemKind::Shield:
        return std::nullopt;
    default:
        break;
    }
    if (!item.set_name)
        return std::nullopt;
    switch (*item.set_name) {
    case GearSet::Ironclad:
    case GearSet::Voidguard:
        return CharacterClass::Warrior;
    case GearSet::Shadowthread:
    case GearSet::Voidstitched:
        return CharacterClass::Ranger;
    case GearSet::ArcanicMantle:
    case GearSet::Voidsilk:
        return CharacterClass::Arcanist;
    }
    return std::nullopt;
}

// A soul-bound tome gets the whole-run text whatever its charges; any other tome needs charges and
// uses charges->second as its use count. Potions restore 30 at Common and the larger amount at any
// other rarity.
std::optional<std::string> item_use_text(const Item& item)
{
    switch (item.slot) {
    case ItemKind::Tome:
        if (item.soul_bound)
            return "X: channel 5s to reveal the portal and crucibles for the whole run. 60s cooldown.";
        if (item.charges)
            return "X: channel 5s to reveal the portal and crucibles for 15s. 60s cooldown. Shatters after " +
                   decimal(item.charges->second) + " uses.";
        return std::nullopt;
    case ItemKind::HealthPotion:
        return "Quick use: restores " + decimal(item.rarity == Rarity::Common ? 30 : 60) + " HP. 2s cooldown.";
    case ItemKind::StaminaPotion:
        return "Quick use: restores " + decimal(item.rarity == Rarity::Common ? 30 : 55) +
               " SP and cures Disease. 2s cooldown.";
    case ItemKind::Food:
        return food_use_text(item);
    default:
        return std::nullopt;
    }
}

// Formats first and copies only when every digit fits, with no terminator added. Value 4096 with
// length 3 writes nothing and returns 0; with length 4 it writes four digits and returns 4.
std::size_t write_decimal(char* buffer, std::size_t length, u32 value)
{
    DecimalBuffer digits;
    const std::string_view text = format_decimal(value, digits);
    if (buffer == nullptr || length < text.size())
        return 0;
    std::memcpy(buffer, text.data(), text.size());
    return text.size();
}

// The lines are views into text, so text must outlive them. The blank at a break belongs to
// neither line, and the remainder is always pushed, so empty text gives one empty line. Width 4
// over "ab cd efgh" gives "ab", "cd", "efgh".
std::vector<std::string_view> wrap_at_blank(std::string_view text, std::size_t width)
{
    if (width == 0)
        width = 1;
    std::vector<std::string_view> lines;
    while (text.size() > width) {
        const std::size_t blank = text.substr(0, width).rfind(' ');
        if (blank != std::string_view::npos) {
            lines.push_back(text.substr(0, blank));
            text.remove_prefix(blank + 1);
        } else {
            lines.push_back(text.substr(0, width));
            text.remove_prefix(width);
            if (!text.empty() && text.front() == ' ')
                text.remove_prefix(1);
        }
    }
    lines.push_back(text);
    return lines;
}

// Without a set, a tier column or a set row, it draws nothing and returns y. Otherwise lines start
// at y + 11 and step 10, so two lines from y 100 land at 111 and 121 and 139 is returned. line
// stays alive through the loop because the wrapped parts point into it.
i32 draw_set_bonus_block(Framebuffer& framebuffer, i32 x, i32 y, std::size_t width, i32 bottom_limit,
                         Rarity rarity, std::optional<GearSet> set_name)
{
    const auto column = tier_column(rarity);
    if (!set_name || !column || static_cast<std::size_t>(*set_name) >= SET_BONUS_TEXTS.size())
        return y;
    const std::string_view bonus = SET_BONUS_TEXTS[static_cast<std::size_t>(*set_name)][*column];
    const Colour tier_colour = rarity_colour(rarity);
    panel_text(framebuffer, x, y, "SET BONUS", TextStyle::Classic, 0xFFE1D2C8u);
    const std::string line = std::string(rarity_name(rarity)) + ": " + std::string(bonus);
    i32 line_y = y + 11;
    for (std::string_view part : wrap_at_blank(line, width)) {
        if (line_y + 8 > bottom_limit)
            break;
        panel_text(framebuffer, x, line_y, part, TextStyle::Classic, tier_colour);
        line_y += 10;
    }
    return line_y + 8;
}

// Draws at most three sockets whatever augment_slots holds, 14 pixels apart from x + 110. A socket
// with a sigil is filled with its stat colour and framed in its rarity colour; a socket that is
// empty or past the sigils span keeps the plain colours.
void draw_socket_line(Framebuffer& framebuffer, i32 x, i32 y, u8 augment_slots,
                      std::span<const std::optional<SigilEntry>> sigils)
{
    if (augment_slots == 0) {
        panel_text(framebuffer, x, y, "no sockets", TextStyle::ClassicLarge, 0xFF3C302Au);
        return;
    }
    panel_text(framebuffer, x, y, "SOCKETS:", TextStyle::ClassicLarge, 0xFF6E5A50u);
    const std::size_t shown = augment_slots < 3 ? augment_slots : 3;
    for (std::size_t k = 0; k < shown; ++k) {
        const i32 sx = x + 110 + 14 * static_cast<i32>(k);
        Colour fill = 0xFF412D23u;
        Colour border = 0xFF8C6450u;
        if (k < sigils.size() && sigils[k]) {
            fill = stat_colour(sigils[k]->stat);
            border = rarity_colour(sigils[k]->rarity);
        }
        panel_fill(framebuffer, sx, y, 10, 10, border);
        panel_fill(framebuffer, sx + 1, y + 1, 8, 8, fill);
    }
}

} // namespace morva
