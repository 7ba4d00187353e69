// Small fixed lookups shared by several screens: monster sheets, item values,
// townsfolk ids and a dungeon map's overlay cells by position.
#pragma once

#include "model/records/dungeon_map.h"
#include "model/records/item.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace morva {

// "monster_07_sheet.png" for ids up to 110, "monster_dragon_111_sheet.png" above.
std::string monster_sheet_name(u32 monster_id);

struct ItemStackValue {
    u32 total = 0;
    u32 unit = 0;
    bool operator==(const ItemStackValue&) const = default;
};

// What an item is worth in crux fragments: the whole stack and one of it.
ItemStackValue item_stack_value(const Item& item);

// The townsperson's id by lower-case name ("grim" 0 to "garrick" 14).
std::optional<u8> npc_id_by_name(std::string_view name);

struct MapCellPosHash {
    std::size_t operator()(const MapCellPos& pos) const
    {
        return std::hash<u32>{}((static_cast<u32>(pos.first) << 16) | pos.second);
    }
};

using CellKindIndex = std::unordered_map<MapCellPos, u8, MapCellPosHash>;

// The map's overlay cells by (column, row) with their kind byte; a later
// overlay on the same cell replaces an earlier one.
CellKindIndex index_cells_by_position(const DungeonMap& map);

} // namespace morva
