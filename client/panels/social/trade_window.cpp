// The player trade: the steps of presses and server messages, and the window's drawing.
#include "client/panels/social/trade_window.h"

#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/text_box.h"
#include "client/render/ascii_case.h"
#include "client/render/icons/painted.h"
#include "client/render/text.h"

#include <algorithm>
#include <cstdio>

namespace morva {
namespace {

// Half the screen width: the left column (your offer) and the right column (theirs) split here,
// with a 2-pixel divider drawn from HALF - 1.
constexpr i32 HALF = SCREEN_WIDTH / 2;
// Each offer row is 50 pixels tall; the selection border sits at y + 48 and the row separator at y
// + 49.
constexpr i32 TRADE_ROW_HEIGHT = 50;

using CM = ClientMessage;

// The left column lists the offered items, then the add row while the offer has room, then the
// lock row, which is always last. So the count is the lock row's index plus one: 2 items with room
// give rows 0-1 items, 2 add, 3 lock, 4 in all.
u32 row_count(const TradeOpen& open) { return trade_lock_row(open) + 1; }

// Matches by item id; open_trade_picker uses it to leave items already in the offer out of the bag
// list.
bool is_offered(const TradeOpen& open, u64 id)
{
    return std::any_of(open.your_items.begin(), open.your_items.end(), [id](const Item& item) { return item.id == id; });
}

// Moves a cursor one step and keeps it within 0..count - 1, and at 0 for an empty list. Up from a
// cursor past the end is clamped first: cursor 5 with count 3 goes to 1. Buttons other than Up and
// Down leave it as it is.
u32 step_cursor(u32 cursor, Button button, u32 count)
{
    if (count == 0)
        return 0;
    if (button == Button::Up)
        return cursor == 0 ? 0 : std::min(cursor, count - 1) - 1;
    if (button == Button::Down)
        return std::min(cursor + 1, count - 1);
    return cursor;
}

// Presses go to the open picker first, which takes every button including B. Only with no picker
// do they reach the offer column, where B cancels and every other press stops once you are locked.
TradeCommand open_press(TradeOpen& open, Button button)
{
    if (auto* items = std::get_if<PickerItems>(&open.picker)) {
        const u32 count = static_cast<u32>(items->items.size());
        switch (button) {
        case Button::Up:
        case Button::Down: items->cursor = step_cursor(items->cursor, button, count); break;
        case Button::A: {
            if (items->cursor >= count)
                break;
            // The item's id and amount are copied out before the picker is reassigned, because
            // replacing the variant destroys the list this reference points into.
            const Item& item = items->items[items->cursor];
            if (item.amount < 2) {
                const u64 id = item.id;
                open.picker = PickerNone{};
                return {CM::AddTradeItem{open.trade_id, id, 1}, false};
            }
            const u32 amount = item.amount;
            // A stack goes to the amount picker, which starts at the whole stack. The list and
            // cursor move along with it so that B can return to the same place in the list.
            open.picker = PickerAmount{amount, std::move(items->items), items->cursor};
            break;
        }
        case Button::B: open.picker = PickerNone{}; break;
        default: break;
        }
        return {};
    }
    if (auto* picker = std::get_if<PickerAmount>(&open.picker)) {
        // The stack size of the chosen item, or 1 when the cursor is out of range. `most` is at
        // least 1, so `most - 1` below cannot wrap.
        const u32 stack = picker->cursor < picker->items.size() ? picker->items[picker->cursor].amount : 1;
        const u32 most = std::max<u32>(stack, 1);
        u32& amount = picker->amount;
        switch (button) {
        case Button::Up:
        // Adds one, up to the stack size. With most 5 and amount 5: min(5, 4) + 1 = 5.
        case Button::Right: amount = std::min(amount, most - 1) + 1; break;
        case Button::Down:
        case Button::Left: amount = amount > 1 ? amount - 1 : 1; break;
        // L1 adds ten, jumping to the whole stack once it is within ten of it. With most 25,
        // amount 14 becomes 24 and amount 15 becomes 25; with most 8 the threshold is 0, so L1
        // always goes to 8.
        case Button::L1: amount = amount >= most - std::min<u32>(most, 10) ? most : amount + 10; break;
        // R1 takes ten away, but never below 1: 12 becomes 2, and 11 or less becomes 1.
        case Button::R1: amount = amount > 11 ? amount - 10 : 1; break;
        case Button::A: {
            const u64 id = picker->cursor < picker->items.size() ? picker->items[picker->cursor].id : 0;
            // The amount is clamped to 1..stack again before sending. The picker closes either
            // way, but a message goes out only when the cursor still names an item.
            const u32 chosen = std::clamp<u32>(amount, 1, most);
            const bool valid = picker->cursor < picker->items.size();
            open.picker = PickerNone{};
            if (valid)
                return {CM::AddTradeItem{open.trade_id, id, chosen}, false};
            break;
        }
        case Button::B: open.picker = PickerItems{std::move(picker->items), picker->cursor}; break;
        default: break;
        }
        return {};
    }
    // B cancels the trade from the column even after locking in. This step leaves the local state
    // unchanged.
    if (button == Button::B)
        return {CM::CancelTrade{open.trade_id}, false};
    // Once you are locked, nothing but B acts; there is no press that unlocks.
    if (open.you_locked)
        return {};
    switch (button) {
    case Button::Up:
    case Button::Down: open.cursor = step_cursor(open.cursor, button, row_count(open)); break;
    case Button::A:
        // trade_add_row returns an optional, so this matches only when the add row exists and is
        // selected. It is the one return that sets the command's second field; every other return
        // leaves it false.
        if (trade_add_row(open) == open.cursor)
            return {std::nullopt, true};
        if (trade_lock_row(open) == open.cursor) {
            // The lock shows at once, before the server answers. apply_trade_updated later
            // overwrites you_locked with the server's value.
            open.you_locked = true;
            return {CM::LockTrade{open.trade_id}, false};
        }
        break;
    case Button::X:
        // X acts only on item rows; on the add or lock row it does nothing.
        if (open.cursor < open.your_items.size())
            return {CM::RemoveTradeItem{open.trade_id, open.your_items[open.cursor].id}, false};
        break;
    default: break;
    }
    return {};
}

// A line of a request box with the other player's name upper-cased in it, the
// name cut so that the line keeps 6 pixels inside either side of the box.
std::string name_in_line(std::string_view before, std::string_view name, std::string_view after, i32 box_width)
{
    // box_width - 12 leaves 6 pixels on each side.
    return line_with_name(before, upper_ascii(name), after, TextStyle::Classic, box_width - 12);
}

// Dims the screen and draws a request box centred on it; returns its top-left corner.
std::pair<i32, i32> request_box(Framebuffer& fb, i32 width)
{
    panel_dim(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 3);
    const i32 x0 = (SCREEN_WIDTH - width) / 2;
    // Every request box is 80 pixels tall and centred vertically.
    const i32 y0 = (SCREEN_HEIGHT - 80) / 2;
    panel_box(fb, x0, y0, width, 80, 0xff160e0au, 2, 0xffdca050u);
    return {x0, y0};
}

void draw_requested(Framebuffer& fb, const TradeRequested& trade)
{
    const auto [x0, y0] = request_box(fb, 320);
    const std::string text = name_in_line("WAITING FOR ", trade.their_name,
                                          " (" + std::string(class_name(static_cast<u8>(trade.their_class))) + ") ...", 320);
    // Centring can push a line that is nearly as wide as the box past its left edge, so the x is
    // kept at least 6 pixels inside the frame.
    panel_text(fb, std::max(x0 + 6, centred_text_x(0, SCREEN_WIDTH, text.size(), CLASSIC_ADVANCE)), y0 + 10, text, TextStyle::Classic,
               0xffffd2b4u);
    panel_text(fb, (SCREEN_WIDTH - 72) / 2, y0 + 26, "B:CANCEL", TextStyle::Classic, 0xff917364u);
}

void draw_incoming(Framebuffer& fb, const TradeIncoming& trade)
{
    const auto [x0, y0] = request_box(fb, 300);
    (void)x0;
    const std::string text = name_in_line("", trade.their_name,
                                          " (" + std::string(class_name(static_cast<u8>(trade.their_class))) + ") WANTS TO TRADE",
                                          300);
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, text.size(), CLASSIC_ADVANCE), y0 + 10, text, TextStyle::Classic, 0xffffdcc8u);
    panel_text(fb, (SCREEN_WIDTH - 171) / 2, y0 + 26, "A:ACCEPT  B:DECLINE", TextStyle::Classic, 0xffaa8c78u);
}

// The first row shown in the left column: the column scrolls only as far as
// the cursor needs, so the LOCK IN row can be seen when it is reached.
u32 first_left_row(const TradeOpen& open, u32 visible)
{
    // Example: with 8 rows visible and the cursor on row 9, the first row shown is 2, so rows 2..9
    // are drawn with the cursor on the last one.
    return open.cursor >= visible ? open.cursor - visible + 1 : 0;
}

void draw_left_column(Framebuffer& fb, const TradeOpen& open)
{
    if (open.you_locked)
        panel_text(fb, std::max(6, (HALF - 180) / 2), 8, "YOUR OFFER  [LOCKED]", TextStyle::Classic, 0xff64c850u);
    else
        panel_text(fb, std::max(6, (HALF - 90) / 2), 8, "YOUR OFFER", TextStyle::Classic, 0xffdcb4a0u);
    panel_fill(fb, 0, 28, HALF, 1, 0xff462819u);

    u32 visible = 0;
    // Stops at the first count whose rows would reach below SCREEN_HEIGHT - 18. Each row counted
    // ends by that line, which keeps them clear of the hint at SCREEN_HEIGHT - 14.
    while (TRADE_ROW_HEIGHT * static_cast<i32>(visible) + 80 <= SCREEN_HEIGHT - 18)
        ++visible;
    const u32 rows = row_count(open);
    const u32 first = first_left_row(open, visible);
    for (u32 k = 0; k < visible && first + k < rows; ++k) {
        const u32 row = first + k;
        const i32 y = 30 + TRADE_ROW_HEIGHT * static_cast<i32>(k);
        // A locked column draws no highlight, matching open_press ignoring movement while locked.
        const bool selected = !open.you_locked && open.cursor == row;
        if (selected) {
            panel_fill(fb, 0, y, HALF - 1, TRADE_ROW_HEIGHT, 0xff193746u);
            panel_fill(fb, 0, y, 4, TRADE_ROW_HEIGHT, 0xffffc85au);
            panel_fill(fb, 0, y, HALF - 1, 1, 0xff966e3cu);
            panel_fill(fb, 0, y + 48, HALF - 1, 1, 0xff966e3cu);
        }
        panel_fill(fb, 0, y + 49, HALF - 1, 1, 0xff231812u);
        if (row < open.your_items.size())
            draw_trade_item_list(fb, open.your_items[row], y, 0, selected);
        else if (trade_add_row(open) == row)
            panel_text(fb, 6, y + 21, "+ ADD ITEM", TextStyle::Classic, selected ? 0xffffc88cu : 0xff825a3cu);
        else
            panel_text(fb, (HALF - 99) / 2, y + 21, "[ LOCK IN ]", TextStyle::Classic,
                       selected ? 0xff78dc50u : 0xff508c32u);
    }
    // The hint follows open_press: X:REMOVE shows only on item rows, and only B is offered while
    // locked.
    std::string_view hint = "A:SELECT  B:CANCEL";
    if (open.you_locked)
        hint = "B:CANCEL  (waiting...)";
    else if (open.cursor < open.your_items.size())
        hint = "X:REMOVE  B:CANCEL";
    panel_text(fb, 6, SCREEN_HEIGHT - 14, hint, TextStyle::Classic, 0xff6e5a50u);
    // The status keeps left of the divider; a status too long for one line
    // rises a line above H - 26, into the room under the last row.
    if (open.status) {
        constexpr TextSpan column{6, HALF - 1 - 6};
        const i32 lines = std::clamp(wrapped_line_count(open.status->text, TextStyle::Classic, column.width), 1, 2);
        // One line sits at SCREEN_HEIGHT - 26 in an 8-pixel-tall box; two lines start at
        // SCREEN_HEIGHT - 38 in a 20-pixel box. Longer text is held to two lines.
        const i32 top = SCREEN_HEIGHT - 26 - 12 * (lines - 1);
        draw_wrapped_text_in_box(fb, {column.left, top, column.width, SCREEN_HEIGHT - 18 - top}, 12, open.status->text,
                                 TextStyle::Classic, 0xff5096dcu);
    }
}

void draw_right_column(Framebuffer& fb, const TradeOpen& open)
{
    // The header is the other player's upper-cased name followed by "S OFFER", cut to fit the
    // column less 6 pixels on each side.
    const std::string header = line_with_name("", upper_ascii(open.their_name),
                                              open.they_locked ? "S OFFER  [LOCKED]" : "S OFFER", TextStyle::Classic,
                                              HALF - 12);
    panel_text(fb, HALF + std::max(6, centred_text_x(0, HALF, header.size(), CLASSIC_ADVANCE)), 8, header, TextStyle::Classic,
               open.they_locked ? 0xff64c850u : 0xffdcb4a0u);
    panel_fill(fb, HALF + 1, 28, HALF - 1, 1, 0xff462819u);
    if (open.their_items.empty()) {
        panel_text(fb, HALF + (HALF - 189) / 2, 44, "(nothing offered yet)", TextStyle::Classic, 0xff503c32u);
        return;
    }
    for (std::size_t k = 0; k < open.their_items.size(); ++k) {
        // The right column does not scroll. Rows are drawn until a row's separator at 79 + offset
        // would pass SCREEN_HEIGHT - 18, and later items are left undrawn. The min keeps the
        // multiplication within i32.
        const i32 offset = TRADE_ROW_HEIGHT * static_cast<i32>(std::min<std::size_t>(k, 1000));
        if (79 + offset + 1 > SCREEN_HEIGHT - 18)
            break;
        panel_fill(fb, HALF + 1, 79 + offset, HALF - 1, 1, 0xff231812u);
        draw_trade_item_list(fb, open.their_items[k], 30 + offset, HALF + 1, false);
    }
}

std::string padded_amount(u32 amount, u32 stack)
{
    char text[40];
    // The amount is right-aligned in 3 places and the stack left-aligned in 3, so for values up to
    // 999 the text keeps one width: amount 5 of 20 gives "<   5 / 20  >". The 40-byte buffer holds
    // any two u32 values.
    std::snprintf(text, sizeof text, "< %3u / %-3u >", amount, stack);
    return text;
}

// Both picker states draw the item list. The amount state adds a small box over its middle, and no
// picker draws nothing.
void draw_picker(Framebuffer& fb, const TradePicker& picker)
{
    const std::vector<Item>* items = nullptr;
    u32 cursor = 0;
    const PickerAmount* amount = std::get_if<PickerAmount>(&picker);
    if (const auto* list = std::get_if<PickerItems>(&picker)) {
        items = &list->items;
        cursor = list->cursor;
    } else if (amount) {
        items = &amount->items;
        cursor = amount->cursor;
    } else {
        return;
    }
    panel_dim(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 3);
    const i32 e = (SCREEN_WIDTH - 608) / 2;
    const i32 d = (SCREEN_HEIGHT - 450) / 2;
    panel_box(fb, e, d, 608, 450, 0xff140c0au, 2, 0xffb4643cu);
    panel_text(fb, e + 8, d + 8, "SELECT ITEM TO OFFER", TextStyle::Classic, 0xffdcb48cu);
    panel_fill(fb, e + 4, d + 26, 600, 1, 0xff50321eu);
    const std::size_t count = items->size();
    // Eleven rows fit. Once the cursor passes row 10, the list scrolls so the cursor stays on the
    // last row: cursor 15 shows rows 5..15.
    const std::size_t first = cursor > 10 ? cursor - 10 : 0;
    for (std::size_t k = 0; k < 11 && first + k < count; ++k) {
        const std::size_t index = first + k;
        const Item& item = (*items)[index];
        const i32 y = d + 28 + 34 * static_cast<i32>(k);
        if (index == cursor) {
            panel_fill(fb, e + 2, y, 604, 34, 0xff193746u);
            panel_fill(fb, e + 2, y, 4, 34, 0xffffc85au);
        }
        paint_item_icon(fb, e + 10, y + 5, item, item_tint_colour(item));
        panel_text(fb, e + 44, y + 13, std::string_view(item.name).substr(0, 61), TextStyle::Classic,
                   item_text_colour(item));
        if (item.amount >= 2) {
            const std::string stack = "x" + std::to_string(item.amount);
            panel_text(fb, e + 598 - CLASSIC_ADVANCE * static_cast<i32>(stack.size()), y + 13, stack, TextStyle::Classic,
                       0xffc8b4aau);
        }
    }
    // The position counter appears only when the list holds more items than the 11 rows can show.
    if (count >= 12) {
        const std::string position = std::to_string(cursor + 1) + "/" + std::to_string(count);
        panel_text(fb, e + 598 - CLASSIC_ADVANCE * static_cast<i32>(position.size()), d + 8, position, TextStyle::Classic,
                   0xff8c6e5au);
    }
    if (!amount) {
        panel_text(fb, e + 236, d + 436, "A:ADD  B:CANCEL", TextStyle::Classic, 0xff8c6450u);
        return;
    }
    // The 220x72 amount box is centred in the 608x450 picker: (608 - 220) / 2 = 194 and (450 - 72)
    // / 2 = 189.
    const i32 bx = e + 194;
    const i32 by = d + 189;
    panel_box(fb, bx, by, 220, 72, 0xff1c0e08u, 2, 0xffc88250u);
    // With the cursor out of range, the box shows no name and a stack of 0.
    const Item* chosen = cursor < count ? &(*items)[cursor] : nullptr;
    const std::string_view name = chosen ? std::string_view(chosen->name).substr(0, 24) : std::string_view{};
    panel_text(fb, centred_text_x(bx, 220, name.size(), CLASSIC_ADVANCE), d + 196, name, TextStyle::Classic, 0xfff0c8b4u);
    const std::string choice = padded_amount(amount->amount, chosen ? chosen->amount : 0);
    panel_text(fb, centred_text_x(bx, 220, choice.size(), CLASSIC_ADVANCE), d + 211, choice, TextStyle::Classic, 0xff64dcf0u);
    panel_text(fb, e + 227, d + 247, "A:CONFIRM  B:BACK", TextStyle::Classic, 0xff8c6450u);
}

void draw_open(Framebuffer& fb, const TradeOpen& open)
{
    // The open trade covers the whole screen with an opaque fill; the picker, drawn last, dims it
    // and lies on top.
    panel_fill(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xff100a08u);
    panel_fill(fb, HALF - 1, 0, 2, SCREEN_HEIGHT, 0xff50321eu);
    draw_left_column(fb, open);
    draw_right_column(fb, open);
    draw_picker(fb, open.picker);
}

void draw_completed(Framebuffer& fb, const TradeCompleted& done)
{
    panel_dim(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 3);
    // Only as many names as fit on the screen are listed.
    const i32 n = static_cast<i32>(std::min<std::size_t>(done.received.size(), 28));
    // The box grows 14 pixels per listed item, plus one line for the mailbox note. Three items
    // with overflow give 60 + 42 + 14 = 116.
    const i32 h = 60 + 14 * n + (done.mailbox_overflow ? 14 : 0);
    const i32 m = (SCREEN_WIDTH - 340) / 2;
    const i32 top = (SCREEN_HEIGHT - h) / 2;
    panel_box(fb, m, top, 340, h, 0xff160e08u, 2, 0xff64c83cu);
    panel_text(fb, m + 79, top + 8, "TRADE COMPLETE", TextStyle::ClassicLarge, 0xff8ce664u);
    panel_fill(fb, m + 4, top + 26, 332, 1, 0xff32501eu);
    i32 y = top + 32;
    if (n == 0) {
        panel_text(fb, m + 12, y, "(you received nothing)", TextStyle::Classic, 0xff6e5a50u);
        y += 14;
    }
    for (i32 i = 0; i < n; ++i, y += 14) {
        const Item& item = done.received[static_cast<std::size_t>(i)];
        panel_text(fb, m + 12, y, std::string_view(item.name).substr(0, 35), TextStyle::Classic,
                   item_text_colour(item));
    }
    // The overflow line is wider than the box; it goes on to a second line in
    // the room the box keeps below it, inside the frame.
    if (done.mailbox_overflow)
        draw_wrapped_text_in_box(fb, {m + 12, y + 4, 340 - 2 - 12, top + h - 2 - (y + 4)}, 14,
                                 "Some items sent to MAILBOX (bag full)", TextStyle::Classic, 0xff3caadcu);
}

} // namespace

// The add row sits right after the offered items, at index equal to their count. There is none
// once the offer holds TRADE_MAX_OFFER items.
std::optional<u32> trade_add_row(const TradeOpen& open)
{
    if (open.your_items.size() >= TRADE_MAX_OFFER)
        return std::nullopt;
    return static_cast<u32>(open.your_items.size());
}

// The lock row follows the add row when there is one (n + 1), else it follows the last item (n).
// The min keeps the size's conversion to u32 from wrapping.
u32 trade_lock_row(const TradeOpen& open)
{
    const u32 n = static_cast<u32>(std::min<std::size_t>(open.your_items.size(), 1'000'000));
    return n < TRADE_MAX_OFFER ? n + 1 : n;
}

// Presses are handled by trade state. While a request waits, only B acts: it cancels, and the
// state returns to none here at once. An incoming request takes A to accept or B to decline. An
// open trade goes to open_press. A completed trade, or none, ignores presses.
TradeCommand trade_press(TradeState& trade, Button button)
{
    if (auto* requested = std::get_if<TradeRequested>(&trade)) {
        if (button != Button::B)
            return {};
        const u32 id = requested->trade_id;
        trade = TradeNone{};
        return {CM::CancelTrade{id}, false};
    }
    if (auto* incoming = std::get_if<TradeIncoming>(&trade)) {
        const u32 id = incoming->trade_id;
        if (button == Button::A) {
            // Accepting builds the open trade locally from the request. When TradeOpened arrives
            // later, apply_trade_opened keeps this one and only sets its id.
            TradeOpen open;
            open.their_name = std::move(incoming->their_name);
            open.their_class = incoming->their_class;
            open.trade_id = id;
            trade = std::move(open);
            return {CM::AcceptTrade{id}, false};
        }
        if (button == Button::B) {
            trade = TradeNone{};
            return {CM::DeclineTrade{id}, false};
        }
        return {};
    }
    if (auto* open = std::get_if<TradeOpen>(&trade))
        return open_press(*open, button);
    return {};
}

// Acts only in an open trade. It copies the bag items whose ids are not already offered; when none
// are left, the current picker is kept and no empty list opens.
void open_trade_picker(TradeState& trade, std::span<const Item> bag)
{
    auto* open = std::get_if<TradeOpen>(&trade);
    if (!open)
        return;
    PickerItems picker;
    for (const Item& item : bag)
        if (!is_offered(*open, item.id))
            picker.items.push_back(item);
    if (!picker.items.empty())
        open->picker = std::move(picker);
}

// Counts down the open trade's status line and the completed summary. Writing `!(x > 0)` also ends
// a timer whose value is NaN. A finished summary returns the state to none, while waiting and
// incoming requests are not timed here.
void age_trade(TradeState& trade, f32 dt)
{
    if (auto* open = std::get_if<TradeOpen>(&trade)) {
        if (open->status) {
            open->status->seconds -= dt;
            if (!(open->status->seconds > 0.0f))
                open->status.reset();
        }
    } else if (auto* done = std::get_if<TradeCompleted>(&trade)) {
        done->seconds -= dt;
        if (!(done->seconds > 0.0f))
            trade = TradeNone{};
    }
}

// Replaces whatever state is current, an open trade included, with the incoming request.
void apply_trade_request(TradeState& trade, ServerMessage::TradeRequest& message)
{
    trade = TradeIncoming{std::move(message.from_name), message.trade_id, message.from_hub_id, message.from_class};
}

// Replaces the current state with the wait for the other player's answer.
void apply_trade_requested(TradeState& trade, ServerMessage::TradeRequested& message)
{
    trade = TradeRequested{std::move(message.their_name), message.trade_id, message.their_class};
}

void apply_trade_opened(TradeState& trade, ServerMessage::TradeOpened& message)
{
    // An existing open trade keeps its cursor, picker and offers; only the id is taken from the
    // message.
    if (auto* open = std::get_if<TradeOpen>(&trade)) {
        open->trade_id = message.trade_id;
        return;
    }
    TradeOpen open;
    open.their_name = std::move(message.their_name);
    open.their_class = message.their_class;
    open.trade_id = message.trade_id;
    trade = std::move(open);
}

// Ignored unless a trade is open. The server's lists and locks replace the local ones.
void apply_trade_updated(TradeState& trade, ServerMessage::TradeUpdated& message)
{
    auto* open = std::get_if<TradeOpen>(&trade);
    if (!open)
        return;
    // This must be checked before you_locked is overwritten: a local lock that the server reports
    // as released shows the offer-changed status.
    if (open->you_locked && !message.you_locked)
        open->status = TradeStatus{std::string(TRADE_OFFER_CHANGED), TRADE_STATUS_SECONDS};
    open->your_items = std::move(message.your_items);
    open->their_items = std::move(message.their_items);
    open->you_locked = message.you_locked;
    open->they_locked = message.they_locked;
    // The cursor is held at most at the item count. Example: with 3 items the cursor on the lock
    // row is 4; after one item goes, it becomes 2, now the add row.
    const u32 offered = static_cast<u32>(std::min<std::size_t>(open->your_items.size(), 1'000'000));
    if (open->cursor > offered)
        open->cursor = offered;
}

void apply_trade_complete(TradeState& trade, ServerMessage::TradeComplete& message)
{
    // Replaces any state with the summary of received items, shown for TRADE_COMPLETE_SECONDS.
    trade = TradeCompleted{std::move(message.received), TRADE_COMPLETE_SECONDS, message.mailbox_overflow};
}

void draw_trade_window(Framebuffer& framebuffer, const TradeState& trade)
{
    // Draws by trade state; with no trade nothing is drawn.
    if (const auto* requested = std::get_if<TradeRequested>(&trade))
        draw_requested(framebuffer, *requested);
    else if (const auto* incoming = std::get_if<TradeIncoming>(&trade))
        draw_incoming(framebuffer, *incoming);
    else if (const auto* open = std::get_if<TradeOpen>(&trade))
        draw_open(framebuffer, *open);
    else if (const auto* done = std::get_if<TradeCompleted>(&trade))
        draw_completed(framebuffer, *done);
}

// Serves both columns, with x shifting the row into the right half. The second line shows the
// stack count, else the first affix, else the socket count, in that order. The name is cut to the
// characters that fit in HALF - 46 pixels.
void draw_trade_item_list(Framebuffer& framebuffer, const Item& item, i32 y, i32 x, bool selected)
{
    Framebuffer& fb = framebuffer;
    paint_item_icon(fb, x + 6, y + 9, item, item_tint_colour(item));
    const std::size_t name_limit = static_cast<std::size_t>((HALF - 46) / CLASSIC_ADVANCE);
    panel_text(fb, x + 44, y + 6, std::string_view(item.name).substr(0, name_limit), TextStyle::Classic,
               item_text_colour(item));
    if (item.amount >= 2) {
        panel_text(fb, x + 44, y + 16, "x" + std::to_string(item.amount), TextStyle::Classic, 0xffaa968cu);
    } else if (!item.affixes.empty()) {
        const Affix& affix = item.affixes.front();
        const std::string line = "+" + std::to_string(affix.value) + "  " + std::string(stat_label(affix.stat));
        panel_text(fb, x + 44, y + 16, line, TextStyle::Classic, 0xffbea082u);
    } else if (item.augment_slots > 0) {
        const std::string line =
            std::to_string(item.augment_slots) + " socket" + (item.augment_slots == 1 ? "" : "s");
        panel_text(fb, x + 44, y + 16, line, TextStyle::Classic, 0xffb46482u);
    }
    if (selected)
        panel_text(fb, x + HALF - 78, y + 16, "X:REMOVE", TextStyle::Classic, 0xff5050c8u);
}

} // namespace morva
