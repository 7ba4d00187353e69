// What the town and the run do with the inventory screen's actions, as pure
// steps: each step changes the screen and the mode's own inventory records and
// says which message to send and whether to wait for a reply. The town's steps
// await their replies (the town frame sends, waits and feeds the reply back);
// the run's are fire-and-forget. Only the owning mode touches the connection.
#pragma once

#include "client/assets/config.h"
#include "client/input/button.h"
#include "client/panels/inventory/inventory_state.h"
#include "model/client_message.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/server_message.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace morva {

// Extra bag cells one worn item gives: a SASH or POUCH 5 (10 at LEGENDARY), a
// BACKPACK 10 (20 at LEGENDARY), anything else none.
u32 bag_bonus_of(const Item& item);
// Extra bag cells from the worn SASH and POUCH (5 each, 10 at LEGENDARY) and BACKPACK (10, 20 at LEGENDARY).
u32 bag_slot_bonus(std::span<const std::optional<Item>> equipped);
// 10 plus the bonus, at most 255.
u8 bag_capacity_for(std::span<const std::optional<Item>> equipped);

// The quick slot an item of this kind goes to: STAMINA POTION 0, HEALTH POTION 1, FOOD 2.
std::optional<u8> quick_slot_for_kind(ItemKind kind);

// ---- The town ----

// The town's own inventory records, kept in TownState.
struct TownInventorySide {
    QuickSlotItems quick_slots;
    u8 bag_capacity = 0;
    bool skip_hub_drop_warning = false;
};

// The town's drop warning: the item about to be deleted, waiting outside every list.
struct DropWarning {
    Item item;
    u32 bag_index = 0;       // the screen's entry it was dropped from
    bool never_show = false; // the "Never show this warning" checkbox
};

// The reply a town step waits for, and what it is for.
enum class TownInventoryAwait : u8 {
    EquipReply,           // EquipResult or EquipRejected, 0.5 s
    UnequipReply,         // UnequipResult or UnequipRejected, 0.5 s
    QuickSlotsAfterSet,   // QuickSlotsContents, 0.5 s, then the bag
    QuickSlotsAfterClear, // QuickSlotsContents, 0.5 s, then the bag
    BagAfterSet,          // BagContents, 0.5 s; the cursor follows its item
    BagAfterClear,        // BagContents, 0.5 s; the cursor stays
};

inline constexpr f32 TOWN_INVENTORY_REPLY_SECONDS = 0.5f;
inline constexpr f32 TOWN_INVENTORY_NOTICE_SECONDS = 2.5f;

// What the town frame does next.
struct TownInventoryStep {
    struct Done {};
    struct CloseScreen {};
    // Send, then wait up to TOWN_INVENTORY_REPLY_SECONDS for a reply that
    // town_inventory_reply_matches accepts and hand it (or none) to
    // apply_town_inventory_reply.
    struct SendAndAwait {
        ClientMessage message;
        TownInventoryAwait await{};
    };
    // Send without waiting.
    struct Send {
        ClientMessage message;
    };
    struct OpenDropWarning {
        DropWarning warning;
    };
    using Value = std::variant<Done, CloseScreen, SendAndAwait, Send, OpenDropWarning>;
    Value value;
    // A notice for the town to show (the server's reason upper-cased) for TOWN_INVENTORY_NOTICE_SECONDS.
    std::optional<std::string> notice;
    // What the reply applied could not keep, for the town to say once a second.
    enum class LeftOut : u8 {
        Nothing,
        BagFull,        // an item for a bag at BAG_ENTRIES_MAX entries
        UnknownUnequip, // UnequipResult for an item no equipment slot holds
    };
    LeftOut left_out = LeftOut::Nothing;
};

// The first step of an action in the town; `screen` is the open screen the action came from.
TownInventoryStep town_inventory_step(InventoryState& screen, const TownInventorySide& town,
                                      const InventoryAction& action);

// Whether a message is the reply the step waits for.
bool town_inventory_reply_matches(TownInventoryAwait await, const ServerMessage& message);

// Applies the awaited reply (none after a time-out) to the screen, when it is
// still open, and to the town's records; returns the next step.
TownInventoryStep apply_town_inventory_reply(std::optional<InventoryState>& screen, TownInventorySide& town,
                                             TownInventoryAwait await, const ServerMessage* reply);

// The screen the town opens from the replies to RequestBag and RequestEquipped
// (absent after a time-out), with the town's quick slots copied in.
InventoryState open_town_inventory(const server_messages::BagContents* bag,
                                   const server_messages::EquippedContents* equipped,
                                   const CharacterSummary& character, TownInventorySide& town);

// The drop warning's buttons: A confirms, B cancels, X toggles the checkbox.
enum class DropWarningAnswer : u8 { Waiting, Confirmed, Cancelled };
DropWarningAnswer drop_warning_input(DropWarning& warning, std::span<const RawInput> presses);

// Writes the configuration somewhere lasting; the program passes save_config.
using ConfigSaver = std::function<void(const ClientConfig&)>;

// A confirmed drop: the item leaves the open screen's bag and DeleteBagItem
// goes out without waiting. With the checkbox ticked the town stops warning
// and the running program's own configuration takes the choice and is saved,
// so every later save of that configuration keeps it.
TownInventoryStep confirm_town_drop(const DropWarning& warning, std::optional<InventoryState>& screen,
                                    TownInventorySide& town, ClientConfig& config, const ConfigSaver& save);

// ---- The run ----

// The run's own lists that its inventory actions change.
struct RunInventorySide {
    std::vector<Item>& bag; // the run's bag list
    u16 tile_x = 0;         // the map cell under the player, where a drop lands
    u16 tile_y = 0;
};

// What the run does next: nothing asks for a wait.
struct RunInventoryStep {
    enum class Dialog : u8 { None, CloseScreen, SoulBoundConfirm, DropQuantity };
    std::optional<ClientMessage> send;
    Dialog dialog = Dialog::None;
};

RunInventoryStep run_inventory_step(InventoryState& screen, RunInventorySide run, const InventoryAction& action);

} // namespace morva
