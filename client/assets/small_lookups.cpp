// Small fixed lookups, each a pure function of its input.
#include "client/assets/small_lookups.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace morva {

std::string monster_sheet_name(u32 monster_id)
{
    char name[48];
    // %02u pads only to two digits, so 7 gives "monster_07_sheet.png" while 110 gives
    // "monster_110_sheet.png"; from 111 up the dragon name is used. The longest name, with ten
    // digits, is 35 characters and fits the buffer.
    if (monster_id <= 110)
        std::snprintf(name, sizeof name, "monster_%02u_sheet.png", static_cast<unsigned>(monster_id));
    else
        std::snprintf(name, sizeof name, "monster_dragon_%u_sheet.png", static_cast<unsigned>(monster_id));
    return name;
}

ItemStackValue item_stack_value(const Item& item)
{
    switch (item.slot) {
    case ItemKind::CruxIngot:
    case ItemKind::Aether:
    case ItemKind::HealthPotion:
    case ItemKind::StaminaPotion:
    case ItemKind::Food:
    case ItemKind::VoidStone:
    case ItemKind::AetherCore:
    // These kinds are worth nothing. A crux fragment stack reports its amount both as the stack
    // total and as the unit.
    case ItemKind::Flower: return {0, 0};
    case ItemKind::CruxFragment: return {item.amount, item.amount};
    default: break;
    }
    static constexpr std::array<u32, enum_count<Rarity>()> RARITY_WEIGHT = {1, 2, 3, 4, 5, 1};
    const auto rarity = static_cast<std::size_t>(item.rarity);
    // A rarity past the end of the weight table counts as weight 1.
    const u32 unit = rarity < RARITY_WEIGHT.size() ? RARITY_WEIGHT[rarity] : 1;
    // A fragment value of 0 counts as 1. For example, weight 4 with value 0 gives {4, 4}, and
    // weight 4 with value 10 gives {40, 4}.
    const u32 fragments = item.crux_fragment_value == 0 ? 1 : item.crux_fragment_value;
    // A value from the server near the top of u32 must not wrap to a small total.
    const u64 total = u64{unit} * fragments;
    // The product is computed in 64 bits and then clamped to the largest u32.
    return {static_cast<u32>(std::min<u64>(total, std::numeric_limits<u32>::max())), unit};
}

std::optional<u8> npc_id_by_name(std::string_view name)
{
    static constexpr std::array<std::string_view, 15> NAMES = {
        "grim",   "crowe", "mira",  "veyra", "pell",   "elowen", "eldrin",  "lira",
        "thorne", "sable", "elias", "mirel", "thalor", "lirien", "garrick",
    };
    // A linear scan with exact, case-sensitive matching, so "Grim" or " grim" gives no id.
    for (std::size_t id = 0; id < NAMES.size(); ++id)
        if (NAMES[id] == name)
            return static_cast<u8>(id);
    return std::nullopt;
}

CellKindIndex index_cells_by_position(const DungeonMap& map)
{
    CellKindIndex cells;
    // The reservation is for one entry per overlay; overlays that share a cell leave fewer
    // entries.
    cells.reserve(map.overlays.size());
    for (const auto& [column, row, kind] : map.overlays)
        cells.insert_or_assign(MapCellPos{column, row}, static_cast<u8>(kind));
    return cells;
}

} // namespace morva
