// Item, bag and equipment messages.
#pragma once

#include "model/record.h"
#include "model/records/item.h"

#include <optional>
#include <string>
#include <vector>

namespace morva::server_messages {

// Reply to EquipItem: the item now worn and the item it took the place of, if any.
struct EquipResult {
    Item equipped;
    std::optional<Item> displaced;
    MORVA_FIELDS(EquipResult, equipped, displaced)
};

// Reply to UnequipItem: the item taken off.
struct UnequipResult {
    Item item;
    MORVA_FIELDS(UnequipResult, item)
};

// Reply to RequestBag: the whole bag.
struct BagContents {
    std::vector<Item> items;
    MORVA_FIELDS(BagContents, items)
};

// Reply to RequestQuickSlots, SetQuickSlot and ClearQuickSlot: the three quick slots in slot order, each
// empty or holding an item.
struct QuickSlotsContents {
    QuickSlotItems items;
    MORVA_FIELDS(QuickSlotsContents, items)
};

// Reply to RequestPortalEntry: the number of bagged stacks that cannot come into the dungeon, the fee in
// ingots for sending them to the mailbox, the ingots the player has, and whether the mailbox has room for
// them.
struct PortalEntryCheck {
    u32 blocked_stacks = 0;
    u32 fee = 0;
    u32 ingots = 0;
    bool mailbox_ok = false;
    MORVA_FIELDS(PortalEntryCheck, blocked_stacks, fee, ingots, mailbox_ok)
};

// Reply to DeliverConsumables: the number of stacks sent to the mailbox and the fee paid, or the reason it
// failed.
struct PortalDeliverResult {
    u32 delivered = 0;
    u32 fee_paid = 0;
    std::optional<std::string> error;
    MORVA_FIELDS(PortalDeliverResult, delivered, fee_paid, error)
};

// Reply to RequestEquipped: the worn items and the bag's capacity in slots.
struct EquippedContents {
    std::vector<Item> items;
    u8 bag_capacity = 0;
    MORVA_FIELDS(EquippedContents, items, bag_capacity)
};

// Reply to RequestPlayerLoadout: another player's worn items, for viewing that player's loadout.
struct PlayerLoadoutContents {
    u32 player_id = 0;
    std::string name;
    CharacterClass class_{};
    std::vector<Item> items;
    static constexpr std::string_view wire_name = "PlayerLoadoutContents";
    static constexpr std::array<std::string_view, 4> field_names{"player_id", "name", "class", "items"};
    template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(player_id, name, class_, items); }
    template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(player_id, name, class_, items); }
    bool operator==(const PlayerLoadoutContents&) const = default;
};

// Reply to UnequipItem when the server refuses; the reason.
struct UnequipRejected {
    std::string reason;
    MORVA_FIELDS(UnequipRejected, reason)
};

// Reply to EquipItem when the server refuses: the item and the reason.
struct EquipRejected {
    Item item;
    std::string reason;
    MORVA_FIELDS(EquipRejected, item, reason)
};

} // namespace morva::server_messages
