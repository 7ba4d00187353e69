// The vendor's stock and Pell's buyback: their states, what a button press asks
// of the town, what each reply changes, and the two full-screen drawers.
//
// The panels only keep state: the town reads the buttons, sends the request the
// reducer returns, waits for the reply and hands it back to the panel.
#pragma once

#include "client/input/button.h"
#include "client/panels/inventory/inventory_state.h"
#include "client/panels/panel_records.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/records/town_records.h"
#include "model/server_message.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morva {

inline constexpr f32 SHOP_CONFIRM_SECONDS = 2.0f;
inline constexpr f32 SHOP_REFUSAL_SECONDS = 2.5f;

// The vendor's list area runs from y 38 down to the hint line 22 pixels above
// the bottom; rows are between 36 and 64 pixels high.
inline constexpr i32 VENDOR_LIST_TOP = 38;
inline constexpr i32 VENDOR_LIST_HEIGHT = SCREEN_HEIGHT - 60;
inline constexpr i32 VENDOR_ROW_MIN = 36;
inline constexpr i32 VENDOR_ROW_MAX = 64;

struct VendorPanel {
    std::optional<u32> return_to;      // the conversation to reopen on close
    std::vector<TradeItem> stock;      // already kept to the shop's kinds
    std::optional<TownNotice> message; // the banner and its seconds
    std::string title;
    u32 cursor = 0;
    // The first row drawn. A long stock scrolls so that the selected row is
    // always one of the rows on screen.
    u32 scroll = 0;
    u32 ingots = 0; // only lowered by this shop's own purchases
};

struct BuybackPanel {
    std::optional<u32> return_to;
    std::vector<TradeItem> rows; // price_ingots is what Pell pays for one
    std::optional<TownNotice> message;
    u32 cursor = 0;
    u32 scroll = 0; // the first row drawn, kept so that the selected row is on screen
    u32 ingots = 0;
};

// What a vendor button asks the town to do.
struct VendorRequest {
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    struct Close {
        bool operator==(const Close&) const = default;
    };
    // BuyTradeItem for the row's kind and food kind; the price is what the
    // purchase takes off the shown ingots when it goes through.
    struct Buy {
        ItemKind kind{};
        std::optional<FoodKind> food_kind;
        u32 price = 0;
        bool operator==(const Buy&) const = default;
    };
    using Value = std::variant<Nothing, Close, Buy>;
    Value value;
    bool operator==(const VendorRequest&) const = default;
};

// What a buyback button asks the town to do.
struct BuybackRequest {
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    struct Close {
        bool operator==(const Close&) const = default;
    };
    struct Sell {
        u64 item_id = 0;
        u32 amount = 0;
        bool operator==(const Sell&) const = default;
    };
    using Value = std::variant<Nothing, Close, Sell>;
    Value value;
    bool operator==(const BuybackRequest&) const = default;
};


// The vendor as it opens: cursor 0, no message.
VendorPanel open_vendor_panel(std::string title, std::vector<TradeItem> stock, u32 ingots,
                              std::optional<u32> return_to);

// The row height for a number of rows: the list area shared out, kept within 36..64.
i32 vendor_row_height(std::size_t rows);
// How many whole rows the list area shows at that height (at least 1).
u32 vendor_visible_rows(std::size_t rows);

// The same two for the buyback's list (38..60 pixels a row).
i32 buyback_row_height(std::size_t rows);
u32 buyback_visible_rows(std::size_t rows);

// One press. Up and Down move the cursor; A on a row the ingots cover asks to
// buy it, on a row they do not cover shows "NOT ENOUGH INGOTS" and asks
// nothing; B asks to close.
VendorRequest vendor_press(VendorPanel& vendor, Button button);

// TradeBuyResult: the price comes off the shown ingots (not below 0) and the
// banner names the item. The town adds the item to an open inventory itself.
void apply_trade_buy_result(VendorPanel& vendor, const Item& item, u32 price);
// TradeBuyFailed: the reason in capitals.
void apply_trade_buy_failed(VendorPanel& vendor, std::string_view reason);

// The unit price Pell pays for an item: 3 for a COMMON potion, 6 for any other
// potion, 4 for a chicken leg; none for everything he does not take.
std::optional<u32> buyback_unit_price(const Item& item);

// The bag's potions and chicken legs, in bag order, with Pell's unit prices.
std::vector<TradeItem> buyback_rows(std::span<const Item> bag);

// The buyback as it opens from a bag: rows, ingots, cursor 0, no message.
BuybackPanel open_buyback_panel(std::span<const Item> bag, std::optional<u32> return_to);

// One press. Up and Down move the cursor; A asks to sell one of the row, Y the
// whole stack; B asks to close.
BuybackRequest buyback_press(BuybackPanel& buyback, Button button);

// SellResult: the ingots grow, the sold row (the cursor's row first, when it
// carries the id) loses what was sold or goes, and the message says what was
// sold. An open inventory's bag loses the same amount of that item.
void apply_sell_result(BuybackPanel& buyback, InventoryState* inventory, const ServerMessage::SellResult& result);

// The stale-list answer: the rows and ingots are rebuilt from a fresh bag (an
// empty one when the bag did not come), the cursor stays inside the new rows.
void refresh_buyback_rows(BuybackPanel& buyback, std::span<const Item> bag);
// SellFailed for any other reason: the reason in capitals.
void apply_sell_failed(BuybackPanel& buyback, std::string_view reason);

// The reason that makes the buyback refresh its rows instead of showing it.
inline constexpr std::string_view SELL_STALE_REASON = "Item not in bag";

// Whole-screen drawers.
void draw_vendor_panel(Framebuffer& framebuffer, const VendorPanel& vendor);
void draw_buyback_panel(Framebuffer& framebuffer, const BuybackPanel& buyback);

} // namespace morva
