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

// The item's default colour byte: bits 8 to 15 of the folded id times 31161.
u8 gear_id_hash(u64 item_id);

// The appearance of the worn items; later items of a kind replace earlier
// ones, Contraband items are never shown.
GearVisual compute_gear_look(std::span<const Item> worn_items);

// The art style a Helmet, Chest, Gloves or Boots piece is drawn with.
std::optional<std::string_view> gear_material_name(const Item& item);

// The accent art style of a Helmet (the empty text for looks without accent art).
std::optional<std::string_view> gear_art_name(const Item& item);

// How many colour rows an art style's ramps have; 1 for an unknown style.
u32 art_style_index(std::string_view art_style);

} // namespace morva
