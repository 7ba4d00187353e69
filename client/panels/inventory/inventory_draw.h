// Drawing the inventory and loadout screen, its item detail pane and its
// inspect overlay, straight from the screen's state every frame.
#pragma once

#include "client/panels/inventory/inventory_state.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace morva {

struct SlotPosition {
    i32 x = 0;
    i32 y = 0;
};

// Top-left corners of the ten 64×64 equipment slots, indexed like EQUIP_SLOTS.
inline constexpr std::array<SlotPosition, EQUIP_SLOT_COUNT> LOADOUT_SLOT_POSITIONS = {{
    {288, 72}, {288, 160}, {204, 248}, {288, 248}, {372, 248},
    {204, 160}, {372, 160}, {568, 168}, {568, 272}, {568, 376}}};

// The kind whose shape and name stand in for each empty equipment slot.
inline constexpr std::array<ItemKind, EQUIP_SLOT_COUNT> SLOT_PLACEHOLDER_KINDS = {
    ItemKind::Helmet, ItemKind::Chest, ItemKind::Gloves, ItemKind::Leggings, ItemKind::Boots,
    ItemKind::Sword, ItemKind::Tome, ItemKind::Sash, ItemKind::Pouch, ItemKind::Backpack};

struct QuickSlotLook {
    i32 y = 0;
    std::string_view number;     // "SLOT 1"
    std::string_view label;      // "STAMINA"
    ItemKind kind{};
    std::string_view empty_name; // the caption of the empty slot
};

inline constexpr std::array<QuickSlotLook, QUICK_SLOT_COUNT> QUICK_SLOT_KINDS = {{
    {168, "SLOT 1", "STAMINA", ItemKind::StaminaPotion, "STAMINA POTION"},
    {272, "SLOT 2", "HEALTH", ItemKind::HealthPotion, "HEALTH POTION"},
    {376, "SLOT 3", "FOOD", ItemKind::Food, "FOOD"},
}};

struct ClassBaseStats {
    i64 health = 0;
    i64 stamina = 0;
};

// Indexed by CharacterClass.
inline constexpr std::array<ClassBaseStats, 3> CLASS_BASE_STATS = {{{120, 100}, {90, 130}, {70, 75}}};

// The whole screen; changes nothing and plays nothing.
void draw_inventory_screen(const InventoryState& state, Framebuffer& framebuffer);

// The INVENTORY tab's description of one bag item, at x 370.
void draw_item_detail_pane(Framebuffer& framebuffer, const Item& item, u8 character_class);

// The centred inspect panel over the whole screen.
void draw_inspect_overlay(Framebuffer& framebuffer, const Item& item, u8 character_class);

// How an inspect overlay differs where it shows someone else's item: without
// the class line and the set bonus, its texts wrapped narrower and further in.
struct InspectOverlayLook {
    bool class_line = true;
    bool set_bonus = true;
    std::size_t wrap = 57;
    i32 text_x = 12; // from the panel's left edge
};
void draw_inspect_overlay(Framebuffer& framebuffer, const Item& item, u8 character_class,
                          const InspectOverlayLook& look);

// One equipment slot of the loadout at its place, empty or filled, with the
// selection border.
void draw_equipment_slot_cell(Framebuffer& framebuffer, std::size_t slot, const std::optional<Item>& item,
                              bool selected);

// The class allowed to use the item (its CharacterClass), when the item names one.
std::optional<u8> item_class_restriction(const Item& item);

// One coloured line of an item's description.
struct ItemDetailLine {
    std::string_view text;
    Colour colour = 0;
};
// "Warrior Only" and its kin, green when `character_class` is the class named, else red.
std::optional<ItemDetailLine> item_class_line(const Item& item, u8 character_class);
// "Physical" or "Arcane" for a sword, bow or staff.
std::optional<ItemDetailLine> item_damage_line(const Item& item);

} // namespace morva
