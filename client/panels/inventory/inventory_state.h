// The inventory and loadout screen's state, shared by the town and the run, and
// the reducer that turns a frame's button presses into state changes and one
// action for the mode that owns the screen.
#pragma once

#include "client/input/button.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morva {

inline constexpr u32 BAG_COLUMNS = 5;
inline constexpr u32 BAG_VISIBLE_ROWS = 6;
inline constexpr u32 BAG_MAX_CELLS = 100;
inline constexpr std::size_t EQUIP_SLOT_COUNT = 10;
inline constexpr std::size_t QUICK_SLOT_COUNT = 3;
inline constexpr u32 FIRST_QUICK_LOADOUT_SLOT = 10;
inline constexpr u32 LOADOUT_SLOT_COUNT = 13;

enum class InventoryTab : u8 { Inventory = 0, Loadout = 1 };

struct InventoryState {
    std::optional<u64> pending_equip_id;    // the run's EquipItem in flight
    std::optional<u32> pending_equip_index; // bag index the equipped item came from
    std::array<std::optional<Item>, EQUIP_SLOT_COUNT> equipped;
    std::array<std::optional<Item>, QUICK_SLOT_COUNT> quick; // stamina, health, food
    std::optional<Item> inspect;
    std::vector<Item> bag;
    std::string name;
    u32 grid_col = 0;
    u32 grid_row = 0;
    u32 grid_scroll = 0;
    u32 loadout_cursor = 0; // 0 to 9 equipment, 10 to 12 quick slots
    InventoryTab tab = InventoryTab::Inventory;
    bool no_unequip = false;
    u8 character_class = 0;
    u8 capacity = 0;
};

// The equipment slot of each item kind, indexed by ItemKind; none for SHIELD
// and every kind from CRUX INGOT on.
inline constexpr std::array<std::optional<u8>, 24> EQUIP_SLOTS = {
    0, 1, 2, 3, 4, 5, 5, 5, std::nullopt, 6, 7, 8, 9,
    std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
    std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};

// The equipment slot of a kind; none for a kind without one or out of range.
std::optional<u8> equip_slot_of(ItemKind kind);

// Target loadout slot per (slot, direction Up, Down, Left, Right); none = no move.
inline constexpr u8 NO_MOVE = 0xFF;
inline constexpr std::array<std::array<u8, 4>, LOADOUT_SLOT_COUNT> LOADOUT_NAV = {{
    {NO_MOVE, 1, 5, 6},        // 0 HELMET
    {0, 3, 5, 6},              // 1 CHEST
    {5, NO_MOVE, 11, 3},       // 2 GLOVES
    {1, NO_MOVE, 2, 4},        // 3 LEGS
    {6, NO_MOVE, 3, 8},        // 4 BOOTS
    {NO_MOVE, 2, 10, 1},       // 5 weapon
    {NO_MOVE, 4, 1, 7},        // 6 TOME
    {NO_MOVE, 8, 6, NO_MOVE},  // 7 SASH
    {7, 9, 4, NO_MOVE},        // 8 POUCH
    {8, NO_MOVE, 4, NO_MOVE},  // 9 BACKPACK
    {NO_MOVE, 11, NO_MOVE, 5}, // 10 SLOT 1
    {10, 12, NO_MOVE, 2},      // 11 SLOT 2
    {11, NO_MOVE, NO_MOVE, 2}, // 12 SLOT 3
}};

// What one frame of input asks the owning mode to do. The variants' order is fixed.
struct InventoryAction {
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    struct Close {
        bool operator==(const Close&) const = default;
    };
    struct Equip {
        u64 item_id = 0;
        bool operator==(const Equip&) const = default;
    };
    struct SetQuickSlot {
        u64 item_id = 0;
        u32 bag_index = 0; // the entry asked for, among entries that may share its id
        bool operator==(const SetQuickSlot&) const = default;
    };
    struct Drop {
        Item item;
        u32 bag_index = 0; // the entry dropped, among entries that may share its id
        bool operator==(const Drop&) const = default;
    };
    struct Unequip {
        u64 item_id = 0;
        bool operator==(const Unequip&) const = default;
    };
    struct ClearQuickSlot {
        u8 slot = 0; // 0 to 2
        bool operator==(const ClearQuickSlot&) const = default;
    };
    using Value = std::variant<Nothing, Close, Equip, SetQuickSlot, Drop, Unequip, ClearQuickSlot>;
    Value value;
    bool operator==(const InventoryAction&) const = default;
};

// Plays a named sound cue; the program passes the audio system's play_cue, tests a recorder.
using InventoryCuePlayer = std::function<void(std::string_view)>;

// A fresh screen over the given bag and worn items: every worn item goes to its
// slot (a later one of the same slot wins, one without a slot is dropped), the
// quick slots are empty, the INVENTORY tab is shown with every cursor at 0.
InventoryState open_inventory(std::vector<Item> bag, std::span<const Item> equipped_items, u8 capacity,
                              const CharacterSummary& character);

// Number of grid cells: the larger of the bag's length and capacity, at most 100.
u32 bag_cell_count(const InventoryState& state);
// The bag index under the grid cursor.
u32 selected_bag_index(const InventoryState& state);

// Applies the frame's presses in order; the first one that yields an action
// other than Nothing ends the frame's handling.
InventoryAction inventory_input(InventoryState& state, std::span<const RawInput> presses,
                                const InventoryCuePlayer& play_cue);

} // namespace morva
