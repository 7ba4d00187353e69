// The trade between two players: its five states, the item picker, the steps
// one press and one server message take, and the window's drawers.
#pragma once

#include "client/input/button.h"
#include "client/render/framebuffer.h"
#include "model/client_message.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/server_message.h"

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace morva {

inline constexpr std::size_t TRADE_MAX_OFFER = 8;
inline constexpr f32 TRADE_COMPLETE_SECONDS = 4.0f;
inline constexpr f32 TRADE_STATUS_SECONDS = 4.0f;
inline constexpr std::string_view TRADE_OFFER_CHANGED = "THEIR OFFER CHANGED - LOCK IN AGAIN";

struct TradeNone {
    bool operator==(const TradeNone&) const = default;
};

// This player asked; waiting for the other one.
struct TradeRequested {
    std::string their_name;
    u32 trade_id = 0;
    CharacterClass their_class{};
    bool operator==(const TradeRequested&) const = default;
};

// The other player asks.
struct TradeIncoming {
    std::string their_name;
    u32 trade_id = 0;
    u32 from_hub_id = 0;
    CharacterClass their_class{};
    bool operator==(const TradeIncoming&) const = default;
};

// Choosing which bag item to offer, then how many of its stack.
struct PickerNone {
    bool operator==(const PickerNone&) const = default;
};
struct PickerItems {
    std::vector<Item> items; // bag items not yet offered, in bag order
    u32 cursor = 0;
    bool operator==(const PickerItems&) const = default;
};
struct PickerAmount {
    u32 amount = 0;
    std::vector<Item> items;
    u32 cursor = 0;
    bool operator==(const PickerAmount&) const = default;
};
using TradePicker = std::variant<PickerNone, PickerItems, PickerAmount>;

struct TradeStatus {
    std::string text;
    f32 seconds = 0.0f;
    bool operator==(const TradeStatus&) const = default;
};

struct TradeOpen {
    TradePicker picker;
    std::string their_name;
    std::vector<Item> your_items;
    std::vector<Item> their_items;
    std::optional<TradeStatus> status;
    u32 trade_id = 0;
    u32 cursor = 0; // row of the left column
    bool you_locked = false;
    bool they_locked = false;
    CharacterClass their_class{};
    bool operator==(const TradeOpen&) const = default;
};

struct TradeCompleted {
    std::vector<Item> received;
    f32 seconds = 0.0f;
    bool mailbox_overflow = false;
    bool operator==(const TradeCompleted&) const = default;
};

// NoTrade first: a town starts without a trade.
using TradeState = std::variant<TradeNone, TradeRequested, TradeIncoming, TradeOpen, TradeCompleted>;

// The left column's rows: the offered items, "+ ADD ITEM" while fewer than 8
// are offered, then "[ LOCK IN ]".
std::optional<u32> trade_add_row(const TradeOpen& open);
u32 trade_lock_row(const TradeOpen& open);

// What one press asks the town to do: send a request, or fetch the bag for
// the picker (then hand it to open_trade_picker).
struct TradeCommand {
    std::optional<ClientMessage> send;
    bool fetch_bag = false;
};

TradeCommand trade_press(TradeState& trade, Button button);
// The picker on the bag items not already offered; stays closed when none remain.
void open_trade_picker(TradeState& trade, std::span<const Item> bag);
// Counts the Open state's status and the Completed state's time down.
void age_trade(TradeState& trade, f32 dt);

// The server's trade messages, one step each.
void apply_trade_request(TradeState& trade, ServerMessage::TradeRequest& message);
void apply_trade_requested(TradeState& trade, ServerMessage::TradeRequested& message);
void apply_trade_opened(TradeState& trade, ServerMessage::TradeOpened& message);
void apply_trade_updated(TradeState& trade, ServerMessage::TradeUpdated& message);
void apply_trade_complete(TradeState& trade, ServerMessage::TradeComplete& message);

void draw_trade_window(Framebuffer& framebuffer, const TradeState& trade);
// One offer row with its top at y in the column starting at x.
void draw_trade_item_list(Framebuffer& framebuffer, const Item& item, i32 y, i32 x, bool selected);

} // namespace morva
