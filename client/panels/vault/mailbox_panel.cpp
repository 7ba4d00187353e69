// The mailbox's cursor, its claim replies and its screen.
#include "client/panels/vault/mailbox_panel.h"

#include "client/panels/vault/crucible_rows.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/text_box.h"
#include "client/render/ascii_case.h"
#include "client/render/icons/painted.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>

namespace morva {

namespace {

// A letter row is 51 pixels tall plus its 1-pixel divider, which gives the 52-pixel pitch.
constexpr i64 SECONDS_PER_DAY = 86400;
constexpr i32 LETTER_ROW_PITCH = 52;
constexpr i32 STYLE1_ADVANCE = 9; // style 1

// Width in pixels at 9 per character. The length is capped at 1000 characters so the product fits
// an i32.
i32 text_px(std::string_view text) { return STYLE1_ADVANCE * static_cast<i32>(std::min<std::size_t>(text.size(), 1000)); }

// Draws one letter 51 pixels tall: its icon, kind name and sender, then the message cut to the
// characters that fit between x 48 and 4 pixels short of the right edge. When the letter expires,
// the days left are right-aligned 6 pixels from the edge. The divider goes on the row's last line.
void draw_row(Framebuffer& fb, const MailboxEntry& entry, i32 y, bool selected, i64 now_unix)
{
    if (selected)
        draw_selection_band(fb, 0, y, SCREEN_WIDTH, 51);
    else
        panel_fill(fb, 0, y, SCREEN_WIDTH, 51, 0xFF120C0Au);
    paint_item_icon(fb, 8, y + 10, entry.item, item_tint_colour(entry.item));
    panel_text(fb, 48, y + 6, kind_name(entry.item.slot), TextStyle::Classic, item_text_colour(entry.item));
    draw_text_in_span(fb, {48, SCREEN_WIDTH - 6 - 48}, y + 18, "From: " + upper_ascii(entry.sender), TextStyle::Classic,
                      0xFF8C6E64u);
    const std::size_t message_chars = static_cast<std::size_t>((SCREEN_WIDTH - 52) / STYLE1_ADVANCE);
    panel_text(fb, 48, y + 29, std::string_view(entry.message).substr(0, message_chars), TextStyle::Classic,
               0xFF645046u);
    if (entry.expires_at) {
        const std::string left = mailbox_days_left(*entry.expires_at, now_unix);
        panel_text(fb, SCREEN_WIDTH - 6 - text_px(left), y + 6, left, TextStyle::Classic, 0xFF3C648Cu);
    }
    panel_fill(fb, 0, y + 51, SCREEN_WIDTH, 1, 0xFF1E1614u);
}

} // namespace

// Stops at the first entry. On an empty list the cursor stays 0.
void mailbox_cursor_up(MailboxPanel& mailbox)
{
    if (mailbox.cursor > 0)
        --mailbox.cursor;
}

// Stops at the last entry. The size_t arithmetic keeps cursor + 1 from wrapping at the u32
// maximum.
void mailbox_cursor_down(MailboxPanel& mailbox)
{
    if (static_cast<std::size_t>(mailbox.cursor) + 1 < mailbox.entries.size())
        ++mailbox.cursor;
}

// Returns null when the cursor is past the end, which includes every empty list.
const MailboxEntry* mailbox_selected_entry(const MailboxPanel& mailbox)
{
    if (mailbox.cursor < mailbox.entries.size())
        return &mailbox.entries[mailbox.cursor];
    return nullptr;
}

// Removes every entry with the id, duplicates included, then pulls the cursor back onto the new
// last entry. For example, with 3 entries and the cursor on the third, claiming it leaves the
// cursor at 1. The notice is set even when no entry matched.
void apply_mailbox_claim(MailboxPanel& mailbox, i64 entry_id)
{
    auto& entries = mailbox.entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [entry_id](const MailboxEntry& entry) { return entry.id == entry_id; }),
                  entries.end());
    const u32 last = entries.empty() ? 0 : static_cast<u32>(std::min<std::size_t>(entries.size() - 1,
                                                                                  std::numeric_limits<u32>::max()));
    mailbox.cursor = std::min(mailbox.cursor, last);
    mailbox.message = TownNotice{"CLAIMED!", MAILBOX_CLAIMED_SECONDS};
}

void apply_mailbox_bag_full(MailboxPanel& mailbox)
{
    mailbox.message = TownNotice{"BAG FULL", MAILBOX_BAG_FULL_SECONDS};
}

// The negated test clears the notice once its time reaches 0, goes negative or becomes NaN.
void tick_mailbox_message(MailboxPanel& mailbox, f32 dt)
{
    if (!mailbox.message)
        return;
    mailbox.message->seconds -= dt;
    if (!(mailbox.message->seconds > 0.0f))
        mailbox.message.reset();
}

// Scrolls so that the cursor sits on MAILBOX_CURSOR_ROW, but never further than the point where
// the last page is full. Both limits are floored at 0, and the smaller one is taken.
u32 mailbox_first_row(u32 count, u32 cursor)
{
    // Signed, so that short lists and a cursor near the top give 0 rather than wrapping.
    const i64 by_count = std::max<i64>(static_cast<i64>(count) - MAILBOX_VISIBLE_ROWS, 0);
    const i64 by_cursor = std::max<i64>(static_cast<i64>(cursor) - MAILBOX_CURSOR_ROW, 0);
    return static_cast<u32>(std::min(by_count, by_cursor));
}

// Days are whole days rounded down. For example, 90000 seconds left gives "1d left", while 86399
// seconds, or an expiry already past, gives "<1d left".
std::string mailbox_days_left(i64 expires_at, i64 now_unix)
{
    // Both values come from outside; a difference past the i64 range saturates.
    i64 left = 0;
    // __builtin_sub_overflow is the GCC/Clang builtin. It reports whether the difference fell
    // outside the i64 range.
    if (__builtin_sub_overflow(expires_at, now_unix, &left))
        left = expires_at > now_unix ? std::numeric_limits<i64>::max() : 0;
    const i64 days = std::max<i64>(left, 0) / SECONDS_PER_DAY;
    if (days < 1)
        return "<1d left";
    return std::to_string(days) + "d left";
}

void draw_mailbox_panel(Framebuffer& fb, const MailboxPanel& mailbox, i64 now_unix)
{
    panel_fill(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF0C0808u);
    panel_fill(fb, 0, 0, SCREEN_WIDTH, 28, 0xFF16100Eu);
    panel_fill(fb, 0, 26, SCREEN_WIDTH, 2, 0xFF50AAC8u);
    panel_text(fb, (SCREEN_WIDTH - 156) / 2, 8, "BOUNTY BOARD", TextStyle::ClassicLarge, 0xFF50AAC8u);

    const std::size_t count = mailbox.entries.size();
    const u32 count32 = static_cast<u32>(std::min<std::size_t>(count, std::numeric_limits<u32>::max()));
    // Rows are drawn from the scrolled start, 52 pixels apart from y 32. The arrows appear only
    // when rows are hidden above or below.
    if (count > 0) {
        const u32 start = mailbox_first_row(count32, mailbox.cursor);
        for (u32 k = 0; k < MAILBOX_VISIBLE_ROWS && static_cast<std::size_t>(start) + k < count; ++k) {
            const u32 index = start + k;
            draw_row(fb, mailbox.entries[index], 32 + LETTER_ROW_PITCH * static_cast<i32>(k), index == mailbox.cursor,
                     now_unix);
        }
        if (start > 0)
            panel_text(fb, SCREEN_WIDTH - 16, 34, "^", TextStyle::Classic, 0xFFA08C8Cu);
        if (static_cast<std::size_t>(start) + MAILBOX_VISIBLE_ROWS < count)
            panel_text(fb, SCREEN_WIDTH - 16, SCREEN_HEIGHT - 30, "v", TextStyle::Classic, 0xFFA08C8Cu);
    } else if (!mailbox.message) {
        panel_text(fb, (SCREEN_WIDTH - 189) / 2, (SCREEN_HEIGHT - 52) / 2 + 28, "YOUR MAILBOX IS EMPTY", TextStyle::Classic, 0xFF645050u);
    }

    if (mailbox.message) {
        const std::string& text = mailbox.message->text;
        panel_fill(fb, 8, SCREEN_HEIGHT - 37, SCREEN_WIDTH - 16, 10, 0xFF1E1414u);
        // The notice is centred by its 9-pixel-per-character width. "CLAIMED!" gets one colour and
        // any other text gets another.
        panel_text(fb, (SCREEN_WIDTH - text_px(text)) / 2, SCREEN_HEIGHT - 36, text, TextStyle::Classic,
                   text == "CLAIMED!" ? 0xFF50C846u : 0xFF5050C8u);
    }

    panel_fill(fb, 0, SCREEN_HEIGHT - 20, SCREEN_WIDTH, 1, 0xFF2D201Eu);
    // The claim hint is offered only while there is an entry to claim.
    if (count > 0)
        panel_text(fb, (SCREEN_WIDTH - 144) / 2, SCREEN_HEIGHT - 14, "A:CLAIM  B:CLOSE", TextStyle::Classic, 0xFF73585Au);
    else
        panel_text(fb, (SCREEN_WIDTH - 63) / 2, SCREEN_HEIGHT - 14, "B:CLOSE", TextStyle::Classic, 0xFF73585Au);
}

// Reads the wall clock with std::time. The other overload takes the time as an argument, so its
// output can be fixed.
void draw_mailbox_panel(Framebuffer& framebuffer, const MailboxPanel& mailbox)
{
    draw_mailbox_panel(framebuffer, mailbox, static_cast<i64>(std::time(nullptr)));
}

} // namespace morva
