// The atlas key of an item: which named 16x16 cell shows it.
#pragma once

#include "model/records/item.h"

#include <optional>
#include <string>
#include <string_view>

namespace morva {

// "common" ... "legendary"; none for Contraband, which has no rarity art of its own.
std::optional<std::string_view> rarity_icon_word(Rarity rarity);

// The key of the item's cell, or none when the item has no atlas art (a shield,
// a Contraband weapon or bag, a tome with nothing to show, an unknown material).
std::optional<std::string> item_icon_key(const Item& item);

// The armour branch of item_icon_key for the slot word ("helmet", "chest",
// "gloves", "leggings", "boots"): Common and Uncommon by rarity alone; Rare and
// above by the gear set, else by the material word the name starts with.
std::optional<std::string> armour_icon_key(const Item& item, std::string_view slot_word);

// The lower-case icon word of a tome ability ("smoke_bomb" ... "returned"); an
// index outside the table gives the empty word, which names no cell.
std::string_view tome_icon_name(TomeAbility ability);

} // namespace morva
