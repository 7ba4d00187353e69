// The worn-gear appearance derived from a character's items, and the art
// styles of the paper-doll pieces.
#pragma once

#include "model/records/item.h"

#include <optional>
#include <span>
#include <string_view>

namespace morva {

inline constexpr u8 NO_GEAR_PIECE = 255; // headwear/clothes/gloves/boots and their rows when none is worn

// The look number of one item worn as its kind (headwear, clothes, gloves or
// boots); nothing for other kinds.
std::optional<u8> gear_piece_look(const Item& item);

// The folded id times 31161, kept to 16 bits: the halves of the id and two
// shifted copies folded into 32 bits. Undyed layers take their colour from it.
constexpr u32 gear_id_hash_word(u64 item_id)
{
    const auto x = static_cast<u32>(item_id ^ (item_id >> 17) ^ (item_id >> 41));
    // Unsigned arithmetic wraps by definition; the low 16 bits do not depend on the wrap.
    return (x * 31161u) & 0xffffu;
}

// The item's default colour byte: bits 8 to 15 of the hash word.
constexpr u8 gear_id_hash(u64 item_id)
{
    return static_cast<u8>(gear_id_hash_word(item_id) >> 8);
}

// The appearance of the worn items; later items of a kind replace earlier
// ones, Contraband items are never shown.
GearVisual compute_gear_look(std::span<const Item> worn_items);

// The art style a Helmet, Chest, Gloves or Boots piece is drawn with.
std::optional<std::string_view> gear_material_name(const Item& item);

// The accent art style of a Helmet (the empty text for looks without accent art).
std::optional<std::string_view> gear_art_name(const Item& item);

// How many colour rows an art style's ramps have; 1 for an unknown style.
// Constant so that the dye shop's colour table can be built from it.
constexpr u32 art_style_index(std::string_view art_style)
{
    struct Rows {
        std::string_view name;
        u32 rows;
    };
    constexpr Rows TABLE[] = {
        {"japan-4-step", 2}, {"mage", 3},         {"leather", 3}, {"musketeer", 3},    {"esper-eye", 3},
        {"metal", 4},        {"mongol-3-step", 4}, {"tunic", 5},   {"japan-6-step", 5}, {"bandana", 6},
        {"clothes", 7},
    };
    for (const Rows& entry : TABLE)
        if (entry.name == art_style)
            return entry.rows;
    return 1;
}

} // namespace morva
