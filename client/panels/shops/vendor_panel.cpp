// The vendor and the buyback: reducers for their buttons and replies, and their drawers.
#include "client/panels/shops/vendor_panel.h"

#include "client/assets/flavour_text.h"
#include "client/core/log.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/ascii_case.h"
#include "client/render/icons/painted.h"
#include "client/render/text_box.h"
#include "model/numeric.h"

#include <algorithm>
#include <limits>
#include <string>

namespace morva {

namespace {


// A stock row's name: from x 48 to 4 pixels short of the divider at x 310.
constexpr TextSpan VENDOR_ROW_NAME_SPAN{48, 310 - 4 - 48};

// The buyback's list runs from y 36 to its footer; rows are 38 to 60 pixels high.
constexpr i32 BUYBACK_LIST_TOP = 36;
// The list ends 22 pixels above the bottom (36 + SCREEN_HEIGHT - 58), which is where the footer
// bar drawn by draw_buyback_panel begins.
constexpr i32 BUYBACK_LIST_HEIGHT = SCREEN_HEIGHT - 58;
// The lower bound that shared_row_height raises a crowded buyback list's rows to; more rows than
// fit are then reached by scrolling.
constexpr i32 BUYBACK_ROW_MIN = 38;
constexpr i32 BUYBACK_ROW_MAX = 60;


// Caps a container size to u32 so that the u32 cursor arithmetic below never wraps; an empty list
// gives 0.
u32 row_count(std::size_t rows)
{
    return static_cast<u32>(std::min<std::size_t>(rows, std::numeric_limits<u32>::max()));
}

// The list area shared out among the rows, within the bounds given. The
// comparisons are written out so that crossed bounds could never reach
// std::clamp.
i32 shared_row_height(i32 area, std::size_t rows, i32 low, i32 high)
{
    // Zero rows count as one, so the division is never by zero and an empty list just gets the
    // upper bound.
    const i64 count = static_cast<i64>(std::max<std::size_t>(rows, 1));
    // Example with an area of 400: 5 rows give 80, lowered to the maximum; 20 rows give 20, raised
    // to the minimum.
    i64 height = area / count;
    if (height < low)
        height = low;
    if (height > high)
        height = high;
    return static_cast<i32>(height);
}

// The height is floored at 1 before dividing and the answer at 1, so a list always shows at least
// one row. With an area of 400 and rows 36 high, this gives 11 (400 / 36 = 11.1).
u32 whole_rows(i32 area, i32 row_height)
{
    return static_cast<u32>(std::max(area / std::max(row_height, 1), 1));
}

// Keeps the cursor inside the rows and on one of the `visible` rows from scroll.
void keep_cursor_shown(u32& cursor, u32& scroll, std::size_t rows, u32 visible)
{
    // The clamped count keeps count - 1 in range for the u32 cursor.
    const u32 count = row_count(rows);
    // An empty list has no row to select, so both values go back to the top.
    if (count == 0) {
        cursor = 0;
        scroll = 0;
        return;
    }
    // A cursor past the end, as after rows are removed, moves to the last row.
    cursor = std::min(cursor, count - 1);
    // Scrolls up when the cursor sits above the first shown row; afterwards scroll <= cursor, so
    // the subtraction below cannot wrap.
    if (cursor < scroll)
        scroll = cursor;
    // Scrolls down just far enough that the cursor is the last shown row. With cursor 12 and 11
    // visible rows, scroll becomes 2 and rows 2..12 are drawn.
    if (cursor - scroll >= visible)
        scroll = cursor - visible + 1;
}

// Uses the same height rule as buyback_visible_rows, so the scroll kept here matches what
// draw_buyback_panel shows.
void keep_buyback_cursor_shown(BuybackPanel& buyback)
{
    keep_cursor_shown(buyback.cursor, buyback.scroll, buyback.rows.size(),
                      whole_rows(BUYBACK_LIST_HEIGHT,
                                 shared_row_height(BUYBACK_LIST_HEIGHT, buyback.rows.size(), BUYBACK_ROW_MIN,
                                                   BUYBACK_ROW_MAX)));
}

// Up and Down of both lists: one step, never past either end.
void step_cursor(u32& cursor, std::size_t rows, Button button)
{
    // Down widens to u64 so that cursor + 1 cannot wrap at the u32 maximum; on an empty list, 1 <
    // 0 fails and nothing moves.
    if (button == Button::Up && cursor > 0)
        --cursor;
    else if (button == Button::Down && static_cast<u64>(cursor) + 1 < rows)
        ++cursor;
}


// The unit carries its own leading space: 12 with " ingots" gives "12 ingots".
std::string ingots_text(u32 value, std::string_view unit)
{
    return std::to_string(value) + std::string(unit);
}

// The x that centres a text of `length` characters of `advance` pixels in [left, left + width).
i32 centred_x(i32 left, i32 width, std::size_t length, i32 advance)
{
    // The length is capped so the product stays well inside i64. A text wider than the span gives
    // an x left of `left`. Example: left 0, width 100, 10 characters of 9 pixels gives 0 + (100 -
    // 90) / 2 = 5.
    const i64 text_width = static_cast<i64>(std::min<std::size_t>(length, 100'000)) * advance;
    return static_cast<i32>(left + (width - text_width) / 2);
}

// The extra line of the bag kinds and two materials in the vendor's detail pane.
std::optional<std::string_view> kind_benefit_text(ItemKind kind)
{
    // Kinds not listed get no extra line; Sash and Pouch share one text.
    switch (kind) {
    case ItemKind::Sash:
    case ItemKind::Pouch: return "+5 bag slots";
    case ItemKind::Backpack: return "+10 bag slots";
    case ItemKind::Aether: return "60 Aether";
    case ItemKind::VoidStone: return "Crafting Material";
    default: return std::nullopt;
    }
}

// A block of wrapped text in the detail pane; returns the next free y. Lines
// stop above the price block; a block that drew anything is followed by one
// empty line.
i32 draw_detail_block(Framebuffer& framebuffer, std::string_view text, i32 y)
{
    // The wrap width in characters: the screen past x 330 split into 9-pixel characters, never
    // fewer than 8.
    const std::size_t width = static_cast<std::size_t>(std::max(8, (SCREEN_WIDTH - 330) / 9));
    bool drawn = false;
    for (std::string_view line : wrap_at_blank(text, width)) {
        // An 8-pixel line must end by SCREEN_HEIGHT - 88, two pixels above the rule of the price
        // block at SCREEN_HEIGHT - 86; the remaining lines are dropped.
        if (y + 8 > SCREEN_HEIGHT - 88)
            break;
        panel_text(framebuffer, 322, y, line, TextStyle::Classic, 0xff8c786eu);
        y += 10;
        drawn = true;
    }
    // A block that drew nothing takes no space at all, not even its empty line.
    return drawn ? y + 10 : y;
}

void draw_vendor_detail(Framebuffer& framebuffer, const VendorPanel& vendor, const TradeItem& row)
{
    const Item& item = row.item;
    const Colour tint = item_tint_colour(item);
    constexpr i32 PANE_LEFT = 310;
    constexpr i32 PANE_WIDTH = SCREEN_WIDTH - PANE_LEFT;
    // (SCREEN_WIDTH - 374) / 2 equals (pane width - 64) / 2, so this x centres a 64-pixel-wide box
    // in the pane.
    panel_gear_icon(framebuffer, (SCREEN_WIDTH - 374) / 2 + PANE_LEFT, 46, item, tint);
    // The title is centred in the pane and cut 4 pixels inside its edges, so
    // that it neither starts in the list nor runs off the screen.
    draw_text_in_span(framebuffer, {PANE_LEFT + 4, PANE_WIDTH - 8}, 114, item.name, TextStyle::ClassicLarge, tint,
                      TextAlign::Centre);

    // The first line sits at 132; the benefit line takes that place when there is one and pushes
    // everything below to 144.
    i32 y = 132;
    if (auto benefit = kind_benefit_text(item.slot)) {
        // The Classic style is centred with a 9-pixel advance and ClassicLarge with 13, matching
        // the styles the lines are drawn in.
        panel_text(framebuffer, centred_x(PANE_LEFT, PANE_WIDTH, benefit->size(), 9), 132, *benefit,
                   TextStyle::Classic, 0xff826950u);
        y = 144;
    }
    for (const Affix& affix : item.affixes) {
        // Each affix gets one centred line such as a stat label followed by " +5", 15 pixels
        // apart.
        const std::string line = std::string(stat_label(affix.stat)) + " +" + std::to_string(affix.value);
        panel_text(framebuffer, centred_x(PANE_LEFT, PANE_WIDTH, line.size(), 13), y, line, TextStyle::ClassicLarge,
                   0xffc8b9afu);
        y += 15;
    }
    y += 4;

    // The use text takes the place of the description, so at most one of the two is shown; the
    // flavour line can follow either.
    if (auto use = item_use_text(item))
        y = draw_detail_block(framebuffer, *use, y);
    else if (item.description)
        y = draw_detail_block(framebuffer, *item.description, y);
    if (auto flavour = item_flavour_text(item))
        y = draw_detail_block(framebuffer, "\"" + std::string(*flavour) + "\"", y);

    // The rule that separates the price block from the text above it; draw_detail_block stops
    // above it.
    panel_fill(framebuffer, 314, SCREEN_HEIGHT - 86, SCREEN_WIDTH - 318, 1, 0xff372a1eu);
    paint_kind_icon(framebuffer, (SCREEN_WIDTH - 342) / 2 + 290, SCREEN_HEIGHT - 80, ItemKind::CruxIngot, INGOT_BLUE);
    // The price starts 36 pixels right of the ingot icon drawn at (SCREEN_WIDTH - 342) / 2 + 290.
    const i32 price_x = (SCREEN_WIDTH - 342) / 2 + 326;
    // A price of more digits than the block has room for is cut at the screen's edge.
    draw_text_in_span(framebuffer, {price_x, SCREEN_WIDTH - 4 - price_x}, SCREEN_HEIGHT - 76,
                      ingots_text(row.price_ingots, " INGOTS"), TextStyle::ClassicLarge, INGOT_BLUE);
    // The same test as vendor_press: red when the ingots held are below the price, green
    // otherwise.
    panel_text(framebuffer, price_x, SCREEN_HEIGHT - 62, "have " + std::to_string(vendor.ingots), TextStyle::Classic,
               vendor.ingots < row.price_ingots ? 0xffdc3c50u : 0xff50dc50u);
}

void draw_vendor_rows(Framebuffer& framebuffer, const VendorPanel& vendor)
{
    // Height and visible count come from the stock size, as in vendor_press, so the rows drawn
    // agree with the scroll it keeps.
    const i32 rh = vendor_row_height(vendor.stock.size());
    const u32 visible = vendor_visible_rows(vendor.stock.size());
    // Computed in size_t so that scroll + visible cannot wrap, then cut to the stock's end.
    const std::size_t end = std::min<std::size_t>(vendor.stock.size(), static_cast<std::size_t>(vendor.scroll) + visible);
    for (std::size_t i = vendor.scroll; i < end; ++i) {
        const TradeItem& row = vendor.stock[i];
        const i32 y = VENDOR_LIST_TOP + static_cast<i32>(i - vendor.scroll) * rh;
        // The selected row gets a fill, a 4-pixel bar on the left, and lines at its top and one
        // pixel above its bottom; the last pixel row stays free for the separator.
        if (i == vendor.cursor) {
            panel_fill(framebuffer, 0, y, 310, rh - 1, 0xff193746u);
            panel_fill(framebuffer, 0, y, 4, rh - 1, 0xffffc85au);
            panel_fill(framebuffer, 0, y, 310, 1, 0xff966e3cu);
            panel_fill(framebuffer, 0, y + rh - 2, 310, 1, 0xff966e3cu);
        } else {
            panel_fill(framebuffer, 0, y, 310, rh - 1, 0xff120c0au);
        }
        // The same comparison as vendor_press's refusal: a row is greyed exactly when A on it
        // would show "NOT ENOUGH INGOTS".
        const bool greyed = row.price_ingots > vendor.ingots;
        paint_item_icon(framebuffer, 8, y + (rh - 32) / 2, row.item, greyed ? 0xff443732u : item_tint_colour(row.item));
        // The 22-pixel block of name and price line is centred in the row; the price line sits 14
        // pixels below the name.
        const i32 name_y = y + (rh - 22) / 2;
        draw_text_in_span(framebuffer, VENDOR_ROW_NAME_SPAN, name_y, row.item.name, TextStyle::ClassicLarge,
                          greyed ? 0xff584641u : item_text_colour(row.item));
        panel_text(framebuffer, 48, name_y + 14, ingots_text(row.price_ingots, " ingots"), TextStyle::Classic,
                   greyed ? 0xff5f4b46u : INGOT_BLUE);
        panel_fill(framebuffer, 0, y + rh - 1, 310, 1, 0xff1e1612u);
    }
}

// A new message replaces the shown one and restarts its seconds.
void set_message(std::optional<TownNotice>& message, std::string text, f32 seconds)
{
    message = TownNotice{std::move(text), seconds};
}

// The row a SellResult is about: the cursor's row when it carries the id, else the first that does.
std::optional<std::size_t> sold_row(const BuybackPanel& buyback, u64 item_id)
{
    // Preferring the cursor's row means that when several rows carry the same id, the one the
    // player sold from is the one updated.
    if (buyback.cursor < buyback.rows.size() && buyback.rows[buyback.cursor].item.id == item_id)
        return buyback.cursor;
    for (std::size_t i = 0; i < buyback.rows.size(); ++i)
        if (buyback.rows[i].item.id == item_id)
            return i;
    return std::nullopt;
}

} // namespace

// The cursor, scroll and message keep their defaults: 0, 0 and none.
VendorPanel open_vendor_panel(std::string title, std::vector<TradeItem> stock, u32 ingots,
                              std::optional<u32> return_to)
{
    VendorPanel vendor;
    vendor.return_to = return_to;
    vendor.stock = std::move(stock);
    vendor.title = std::move(title);
    vendor.ingots = ingots;
    return vendor;
}

i32 vendor_row_height(std::size_t rows)
{
    return shared_row_height(VENDOR_LIST_HEIGHT, rows, VENDOR_ROW_MIN, VENDOR_ROW_MAX);
}

u32 vendor_visible_rows(std::size_t rows)
{
    return whole_rows(VENDOR_LIST_HEIGHT, vendor_row_height(rows));
}

i32 buyback_row_height(std::size_t rows)
{
    return shared_row_height(BUYBACK_LIST_HEIGHT, rows, BUYBACK_ROW_MIN, BUYBACK_ROW_MAX);
}

u32 buyback_visible_rows(std::size_t rows)
{
    return whole_rows(BUYBACK_LIST_HEIGHT, buyback_row_height(rows));
}

VendorRequest vendor_press(VendorPanel& vendor, Button button)
{
    switch (button) {
    case Button::Up:
    case Button::Down:
        // Up and Down step first and then re-scroll, so the selected row stays on screen.
        step_cursor(vendor.cursor, vendor.stock.size(), button);
        keep_cursor_shown(vendor.cursor, vendor.scroll, vendor.stock.size(), vendor_visible_rows(vendor.stock.size()));
        return {VendorRequest::Nothing{}};
    case Button::A: {
        // An empty stock leaves the cursor at 0 with no row under it; A then asks nothing.
        if (vendor.cursor >= vendor.stock.size())
            return {VendorRequest::Nothing{}};
        const TradeItem& row = vendor.stock[vendor.cursor];
        // The refusal only shows a banner; no request goes out.
        if (vendor.ingots < row.price_ingots) {
            set_message(vendor.message, "NOT ENOUGH INGOTS", SHOP_CONFIRM_SECONDS);
            return {VendorRequest::Nothing{}};
        }
        // The shown ingots stay as they are until apply_trade_buy_result takes the price off.
        return {VendorRequest::Buy{row.item.slot, row.item.food_kind, row.price_ingots}};
    }
    case Button::B: return {VendorRequest::Close{}};
    default: return {VendorRequest::Nothing{}};
    }
}

void apply_trade_buy_result(VendorPanel& vendor, const Item& item, u32 price)
{
    // Subtraction floored at 0: a price equal to or above the held ingots leaves 0.
    vendor.ingots = vendor.ingots > price ? vendor.ingots - price : 0;
    // The "BOUGHT" prefix is what makes draw_vendor_panel colour the banner green.
    set_message(vendor.message, "BOUGHT: " + upper_ascii(item.name), SHOP_CONFIRM_SECONDS);
}

void apply_trade_buy_failed(VendorPanel& vendor, std::string_view reason)
{
    // The reason is shown longer than a confirmation, and red, since it does not start with
    // "BOUGHT".
    set_message(vendor.message, upper_ascii(reason), SHOP_REFUSAL_SECONDS);
}

std::optional<u32> buyback_unit_price(const Item& item)
{
    switch (item.slot) {
    case ItemKind::HealthPotion:
    // COMMON potions fetch 3 and any other rarity 6, for both potion kinds.
    case ItemKind::StaminaPotion: return item.rarity == Rarity::Common ? 3u : 6u;
    case ItemKind::Food:
        // Among foods, only the chicken leg has a price; every other food gets no row.
        if (item.food_kind == FoodKind::ChickenLeg)
            return 4u;
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::vector<TradeItem> buyback_rows(std::span<const Item> bag)
{
    std::vector<TradeItem> rows;
    // Unpriced items are skipped and the rest keep bag order; each row holds its own clone of the
    // item.
    for (const Item& item : bag)
        if (auto price = buyback_unit_price(item))
            rows.push_back(TradeItem{clone_item(item), *price});
    return rows;
}

BuybackPanel open_buyback_panel(std::span<const Item> bag, std::optional<u32> return_to)
{
    BuybackPanel buyback;
    buyback.return_to = return_to;
    buyback.rows = buyback_rows(bag);
    // The ingots shown are the bag's total of Crux Ingots.
    buyback.ingots = bag_total_of_kind(bag, ItemKind::CruxIngot);
    return buyback;
}

BuybackRequest buyback_press(BuybackPanel& buyback, Button button)
{
    switch (button) {
    case Button::Up:
    case Button::Down:
        step_cursor(buyback.cursor, buyback.rows.size(), button);
        keep_buyback_cursor_shown(buyback);
        return {BuybackRequest::Nothing{}};
    case Button::A:
    case Button::Y: {
        // On an empty list the cursor has no row, so selling asks nothing.
        if (buyback.cursor >= buyback.rows.size())
            return {BuybackRequest::Nothing{}};
        const Item& item = buyback.rows[buyback.cursor].item;
        // A sells one and Y the row's whole amount, as the row shows it.
        return {BuybackRequest::Sell{item.id, button == Button::A ? 1u : item.amount}};
    }
    case Button::B: return {BuybackRequest::Close{}};
    default: return {BuybackRequest::Nothing{}};
    }
}

void apply_sell_result(BuybackPanel& buyback, InventoryState* inventory, const ServerMessage::SellResult& result)
{
    // Added with saturation, so a large gain cannot wrap the count.
    buyback.ingots = saturating_add(buyback.ingots, result.ingots_gained);
    std::string name;
    if (auto row = sold_row(buyback, result.item_id)) {
        Item& item = buyback.rows[*row].item;
        name = upper_ascii(item.name);
        // A partial sale keeps the row: an amount of 5 with 2 sold leaves 3.
        if (item.amount > result.amount_sold) {
            item.amount -= result.amount_sold;
        } else {
            // Selling the row's whole amount or more removes the row.
            buyback.rows.erase(buyback.rows.begin() + static_cast<std::ptrdiff_t>(*row));
            // A cursor left past the new end moves to the new last row, or to 0 when the list is
            // empty. With 3 rows, cursor 2 and row 2 sold, the cursor becomes 1.
            if (buyback.cursor >= buyback.rows.size() && buyback.cursor > 0)
                buyback.cursor = buyback.rows.empty() ? 0 : row_count(buyback.rows.size()) - 1;
            // The row count changed, and with it possibly the row height and visible count, so the
            // scroll is recomputed.
            keep_buyback_cursor_shown(buyback);
        }
    } else {
        // The ingots above are still added when no row matches; only the row update is skipped.
        log_line("[hub] sold item " + std::to_string(result.item_id) + " is not on the buyback list");
    }
    if (inventory) {
        // The open inventory loses the sold amount only when its bag has the item; its name is
        // used only if no row supplied one.
        if (auto at = find_bag_entry(inventory->bag, result.item_id)) {
            if (name.empty())
                name = upper_ascii(inventory->bag[*at].name);
            bag_take_amount(*inventory, result.item_id, result.amount_sold);
        }
    }
    // Neither the list nor the bag knew the item, so the message uses a generic word.
    if (name.empty())
        name = "ITEM";
    // The message names the amount and the gain, e.g. "SOLD <NAME> x2 (+6 INGOTS)".
    set_message(buyback.message,
                "SOLD " + name + " x" + std::to_string(result.amount_sold) + " (+" +
                    std::to_string(result.ingots_gained) + " INGOTS)",
                SHOP_CONFIRM_SECONDS);
}

void refresh_buyback_rows(BuybackPanel& buyback, std::span<const Item> bag)
{
    // Old rows and their amounts are discarded; only the cursor index carries over.
    buyback.rows = buyback_rows(bag);
    buyback.ingots = bag_total_of_kind(bag, ItemKind::CruxIngot);
    const u32 count = row_count(buyback.rows.size());
    // The cursor is clamped to the new last row, or 0 when no rows are left.
    buyback.cursor = std::min(buyback.cursor, count > 0 ? count - 1 : 0);
    keep_buyback_cursor_shown(buyback);
    set_message(buyback.message, "LIST REFRESHED - TRY AGAIN", SHOP_CONFIRM_SECONDS);
}

void apply_sell_failed(BuybackPanel& buyback, std::string_view reason)
{
    set_message(buyback.message, upper_ascii(reason), SHOP_REFUSAL_SECONDS);
}

void draw_vendor_panel(Framebuffer& framebuffer, const VendorPanel& vendor)
{
    panel_fill(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xff0c0808u);
    panel_fill(framebuffer, 0, 0, SCREEN_WIDTH, 34, 0xff140e0cu);
    panel_fill(framebuffer, 0, 32, SCREEN_WIDTH, 2, 0xff5082b4u);
    // The title is centred with a 12-pixel advance for PixelMedium.
    panel_text(framebuffer, centred_x(0, SCREEN_WIDTH, vendor.title.size(), 12), 10, vendor.title, TextStyle::PixelMedium,
               0xff5082b4u);
    // The divider between list and detail pane, as tall as the list area (SCREEN_HEIGHT - 60).
    panel_fill(framebuffer, 310, 38, 1, SCREEN_HEIGHT - 60, 0xff372a1eu);

    if (vendor.stock.empty())
        panel_text(framebuffer, 8, 98, "OUT OF STOCK", TextStyle::ClassicLarge, 0xff645046u);
    else
        draw_vendor_rows(framebuffer, vendor);

    // The detail pane is only drawn when the cursor is on a row, so an empty stock shows none.
    const bool on_row = vendor.cursor < vendor.stock.size();
    if (on_row)
        draw_vendor_detail(framebuffer, vendor, vendor.stock[vendor.cursor]);

    if (vendor.message) {
        const std::string& text = vendor.message->text;
        // Green only for purchase messages; "NOT ENOUGH INGOTS" and failure reasons are red.
        const Colour colour = text.starts_with("BOUGHT") ? 0xff50c846u : 0xffc85050u;
        // A 24-pixel banner across the middle of the screen, with a 2-pixel line at its top and
        // bottom.
        panel_fill(framebuffer, 20, SCREEN_HEIGHT / 2 - 11, SCREEN_WIDTH - 40, 24, 0xff18100eu);
        panel_fill(framebuffer, 20, SCREEN_HEIGHT / 2 - 11, SCREEN_WIDTH - 40, 2, colour);
        panel_fill(framebuffer, 20, SCREEN_HEIGHT / 2 + 11, SCREEN_WIDTH - 40, 2, colour);
        draw_text_in_span(framebuffer, {28, SCREEN_WIDTH - 56}, SCREEN_HEIGHT / 2 - 6, text, TextStyle::ClassicLarge, colour,
                          TextAlign::Centre);
    }

    panel_fill(framebuffer, 0, SCREEN_HEIGHT - 22, SCREEN_WIDTH, 1, 0xff2a1e19u);
    // A is only offered when the same purchase vendor_press would allow is possible.
    const bool can_buy = on_row && vendor.stock[vendor.cursor].price_ingots <= vendor.ingots;
    const std::string_view hint = can_buy ? "A:BUY  B:CLOSE" : "B:CLOSE";
    panel_text(framebuffer, centred_x(0, SCREEN_WIDTH, hint.size(), 9), SCREEN_HEIGHT - 14, hint, TextStyle::Classic, 0xff73585au);
}

void draw_buyback_panel(Framebuffer& framebuffer, const BuybackPanel& buyback)
{
    panel_fill(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xff100a08u);
    panel_text(framebuffer, 12, 8, "PELL'S BUYBACK", TextStyle::PixelMedium, 0xffffc85au);
    const std::string ingots = ingots_text(buyback.ingots, " INGOTS");
    // Right-aligned 12 pixels from the edge, assuming the 9-pixel Classic advance.
    panel_text(framebuffer, SCREEN_WIDTH - 9 * static_cast<i32>(ingots.size()) - 12, 12, ingots, TextStyle::Classic, INGOT_BLUE);
    panel_fill(framebuffer, 8, 28, SCREEN_WIDTH - 16, 1, 0xff645028u);

    if (buyback.rows.empty()) {
        // The text is 52 characters of 9 pixels, so subtracting 468 centres it.
        panel_text(framebuffer, (SCREEN_WIDTH - 468) / 2, SCREEN_HEIGHT / 2, "NOTHING PELL WANTS - BRING VIALS, TONICS, OR CHICKEN",
                   TextStyle::Classic, 0xff78645au);
    } else {
        // The same height and visible count as keep_buyback_cursor_shown, so the drawn window
        // matches the kept scroll.
        const i32 rh = buyback_row_height(buyback.rows.size());
        const u32 visible = buyback_visible_rows(buyback.rows.size());
        const u32 first = buyback.scroll;
        const std::size_t end = std::min<std::size_t>(buyback.rows.size(), static_cast<std::size_t>(first) + visible);
        for (std::size_t i = first; i < end; ++i) {
            const Item& item = buyback.rows[i].item;
            const i32 y = BUYBACK_LIST_TOP + static_cast<i32>(i - first) * rh;
            // The highlight is inset 4 pixels at each side and leaves a 2-pixel gap below each
            // row.
            if (i == buyback.cursor) {
                panel_fill(framebuffer, 4, y, SCREEN_WIDTH - 8, rh - 2, 0xff193746u);
                panel_fill(framebuffer, 4, y, 4, rh - 2, 0xffffc85au);
            }
            paint_item_icon(framebuffer, 14, y + (rh - 32) / 2, item, item_tint_colour(item));
            // The price is right-aligned 14 pixels from the edge, and its x bounds the name.
            const std::string each = "+" + std::to_string(buyback.rows[i].price_ingots) + " EACH";
            const i32 each_x = SCREEN_WIDTH - 14 - 9 * static_cast<i32>(each.size());
            // The name runs up to 12 pixels short of the price and is cut
            // there; the amount after it always shows.
            const std::string amount = item.amount >= 2 ? " x" + std::to_string(item.amount) : std::string();
            // An amount of 1 is shown without " x1".
            const std::string label = item.name + amount;
            // The room from x 54 to 12 pixels short of the price.
            const i32 room = each_x - 12 - 54;
            const i32 label_y = y + (rh - 14) / 2;
            // When the whole label fits, it is drawn in one piece.
            if (text_width(label, TextStyle::PixelMedium) <= room) {
                panel_text(framebuffer, 54, label_y, label, TextStyle::PixelMedium, item_text_colour(item));
            } else {
                const i32 amount_width = text_width(amount, TextStyle::PixelMedium);
                // Otherwise the name is cut to leave the amount's width free, and the amount is
                // drawn right after the width the name actually took.
                const TextExtent name = draw_text_in_span(framebuffer, {54, room - amount_width}, label_y, item.name,
                                                          TextStyle::PixelMedium, item_text_colour(item));
                panel_text(framebuffer, 54 + name.width, label_y, amount, TextStyle::PixelMedium, item_text_colour(item));
            }
            panel_text(framebuffer, each_x, y + (rh - 8) / 2, each, TextStyle::Classic, INGOT_BLUE);
        }
    }

    // The message line sits above the footer bar and is centred across the screen.
    if (buyback.message) {
        const std::string& text = buyback.message->text;
        draw_text_in_span(framebuffer, {8, SCREEN_WIDTH - 16}, SCREEN_HEIGHT - 34, text, TextStyle::Classic, 0xff8cdc78u,
                          TextAlign::Centre);
    }

    panel_fill(framebuffer, 0, SCREEN_HEIGHT - 22, SCREEN_WIDTH, 22, 0xff140e0cu);
    panel_fill(framebuffer, 0, SCREEN_HEIGHT - 22, SCREEN_WIDTH, 1, 0xff645028u);
    // The hint is 34 characters of 9 pixels, so subtracting 306 centres it.
    panel_text(framebuffer, (SCREEN_WIDTH - 306) / 2, SCREEN_HEIGHT - 16, "A:SELL ONE   Y:SELL STACK   B:BACK", TextStyle::Classic,
               0xff9b8c8cu);
}

} // namespace morva
