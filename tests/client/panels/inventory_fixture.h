// Small items and screens for the inventory tests.
#pragma once

#include "client/panels/inventory/inventory_state.h"
#include "model/records/item.h"

#include <string>
#include <string_view>
#include <vector>

namespace morva::test {

inline Item make_item(u64 id, ItemKind kind, Rarity rarity = Rarity::Common, u32 amount = 1,
                      std::string_view name = "Thing")
{
    // Sets only id, kind, rarity, amount and name; every other field keeps Item's defaults.
    Item item;
    item.id = id;
    item.slot = kind;
    item.rarity = rarity;
    item.amount = amount;
    item.name = std::string(name);
    return item;
}

// A common stack named "Stack".
inline Item named_stack(u64 id, ItemKind kind, u32 amount) { return make_item(id, kind, Rarity::Common, amount, "Stack"); }

inline CharacterSummary make_character(std::string_view name = "Kestrel",
                                       CharacterClass character_class = CharacterClass::Warrior)
{
    CharacterSummary character;
    // Every character built here has id 7.
    character.id = 7;
    character.name = std::string(name);
    character.class_ = character_class;
    return character;
}

// A bag of `count` distinct helmets with ids 1, 2, ...
inline std::vector<Item> helmets(u32 count)
{
    std::vector<Item> bag;
    // Ids start at 1, so the bag's first helmet is id 1 and the last is id count.
    for (u32 i = 0; i < count; ++i)
        bag.push_back(make_item(i + 1, ItemKind::Helmet));
    return bag;
}

inline InventoryState screen_with(std::vector<Item> bag, u8 capacity)
{
    // Passes an empty second argument, and the character is always the default Warrior named
    // Kestrel.
    return open_inventory(std::move(bag), {}, capacity, make_character());
}

} // namespace morva::test
