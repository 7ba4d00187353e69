// The words, colours and small text builders every screen that describes an
// item shares: kind, rarity, class and stat names, sigil names, set bonuses,
// quick-use texts, the sockets line, the word wrap and a decimal writer.
#pragma once

#include "client/render/framebuffer.h"
#include "client/tiles/loot.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// Indexed by ItemKind.
inline constexpr std::array<std::string_view, 24> KIND_NAMES = {
    "HELMET", "CHEST", "GLOVES", "LEGS", "BOOTS", "SWORD", "BOW", "STAFF",
    "SHIELD", "TOME", "SASH", "POUCH", "BACKPACK", "CRUX INGOT", "CRUX FRAGMENT", "AETHER",
    "HEALTH POTION", "STAMINA POTION", "FOOD", "VOID STONE", "AETHER CORE", "SIGIL", "MEMENTO", "FLOWERS"};

// Indexed by Rarity.
inline constexpr std::array<std::string_view, 6> RARITY_NAMES = {"COMMON", "UNCOMMON", "RARE",
                                                                 "EPIC", "LEGENDARY", "CONTRABAND"};

// Indexed by CharacterClass.
inline constexpr std::array<std::string_view, 3> CLASS_NAMES = {"WARRIOR", "RANGER", "ARCANIST"};

// Indexed by AffixStat.
inline constexpr std::array<std::string_view, 5> STAT_LABELS = {"ATK", "DEF", "WARD", "AGI", "HP"};
inline constexpr std::array<Colour, 5> STAT_COLOURS = {0xFFDC6E00u, 0xFF4682C8u, 0xFF6400A0u, 0xFFBE9600u,
                                                       0xFFC81E32u};

// Name colours of the materials and consumables, CRUX INGOT to AETHER CORE in kind order.
inline constexpr std::array<Colour, 8> KIND_TEXT_COLOURS = {0xFF7696B9u, 0xFF7696B9u, 0xFFE63CA0u, 0xFFC83232u,
                                                            0xFF0F968Cu, 0xFF9B5523u, 0xFF6400A0u, 0xFFE63CA0u};

// Sigil names by stat (rows) and rarity RARE, EPIC, LEGENDARY (columns).
inline constexpr std::array<std::array<std::string_view, 3>, 5> SIGIL_NAMES = {{
    {"Warbrand", "Deathmark", "Ashen Seal"},
    {"Ironmark", "Bulwark Brand", "Stoneheart Seal"},
    {"Nullmark", "Aetherveil", "Voidbrand"},
    {"Swiftmark", "Phantom Brand", "Wraithseal"},
    {"Bloodmark", "Sanguine Brand", "Soul Seal"},
}};

// Set bonus texts by GearSet (rows) and tier RARE, EPIC, LEGENDARY (columns).
inline constexpr std::array<std::array<std::string_view, 3>, 6> SET_BONUS_TEXTS = {{
    {"+10 phys defense", "hits taken build stacking damage resist", "once per run, survive a killing blow at 1 hp"},
    {"+10 ward", "taking hits hastens second wind", "second wind also grants a 20% max-hp shield"},
    {"+5 agility", "arrow kills hasten echo step", "combo chain decays far slower"},
    {"+8 phys defense, +4 ward", "bleed procs restore stamina", "much higher bleed chance"},
    {"+10 ward", "taking a hit fires a bolt back", "arcane ward holds 4 charges"},
    {"+10 phys defense", "bolt kills hasten void shift", "bolt hits restore your shield"},
}};

struct FoodEffect {
    u32 hp_per_second = 0;
    u32 sp_per_second = 0;
    u32 seconds = 0;
};

// Indexed by FoodKind.
inline constexpr std::array<FoodEffect, 5> FOOD_EFFECTS = {{
    {2, 1, 8}, {3, 3, 12}, {2, 2, 10}, {2, 2, 10}, {2, 1, 10}}};

// A value read from a table by a kind, rarity, class or stat the server sent:
// an index outside the table gives the fallback instead of reading past it.
std::string_view kind_name(ItemKind kind);
std::string_view rarity_name(Rarity rarity);
std::string_view class_name(u8 character_class);
std::string_view stat_label(AffixStat stat);
Colour stat_colour(AffixStat stat);
Colour rarity_colour(Rarity rarity);
// "Sigil" for COMMON, UNCOMMON and CONTRABAND (and anything unknown).
std::string_view sigil_name(AffixStat stat, Rarity rarity);

// The colour of an item's name: the kind's colour for the materials and
// consumables, else the rarity colour.
Colour item_text_colour(const Item& item);
// The tint handed to the icon painters.
Colour item_tint_colour(const Item& item);

// A name broken for a column of n characters: the first line ends at the last
// blank among its first n characters (else after n); the second line drops the
// blanks, tabs and line breaks it would start with and keeps at most n
// characters; empty when the name fits.
struct ItemNameLines {
    std::string_view first;
    std::string_view second;
};
ItemNameLines break_item_name(std::string_view name, std::size_t n);

// The class a piece is made for: a sword, bow or staff by its kind, anything
// else by its gear set; none for a shield or a piece of no set.
std::optional<CharacterClass> gear_class(const Item& item);

// The quick-use text of consumables and crystal-ball tomes, when the item has one.
std::optional<std::string> item_use_text(const Item& item);

// Writes the decimal digits of value at the start of buffer and returns how
// many were written; needs room for ten. Writes nothing into a smaller buffer.
std::size_t write_decimal(char* buffer, std::size_t length, u32 value);

// Cuts text into lines of at most width characters at blanks; a word longer
// than the width is cut at the width. A width of 0 is taken as 1.
std::vector<std::string_view> wrap_at_blank(std::string_view text, std::size_t width);

// The SET BONUS block of a set item at (x, y), lines drawn only while their
// y + 8 stays within bottom_limit; returns the next free y.
i32 draw_set_bonus_block(Framebuffer& framebuffer, i32 x, i32 y, std::size_t width, i32 bottom_limit,
                         Rarity rarity, std::optional<GearSet> set_name);

// The one-line socket summary at (x, y).
void draw_socket_line(Framebuffer& framebuffer, i32 x, i32 y, u8 augment_slots,
                      std::span<const std::optional<SigilEntry>> sigils);

} // namespace morva
