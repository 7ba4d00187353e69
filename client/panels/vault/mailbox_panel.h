// The mailbox: the items the server holds for the player, its cursor and
// claim replies, and its full-screen drawing.
#pragma once

#include "client/panels/panel_records.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/town_records.h"

#include <optional>
#include <vector>

namespace morva {

inline constexpr f32 MAILBOX_CLAIMED_SECONDS = 2.0f;
inline constexpr f32 MAILBOX_BAG_FULL_SECONDS = 2.5f;
// Rows the screen shows at once, and where the cursor sits while the list scrolls.
inline constexpr u32 MAILBOX_VISIBLE_ROWS = 7;
inline constexpr u32 MAILBOX_CURSOR_ROW = 3;

struct MailboxPanel {
    std::vector<MailboxEntry> entries; // in the server's order
    u32 cursor = 0;
    std::optional<TownNotice> message; // "CLAIMED!", "BAG FULL" or the slow-connection text
};

// Up and Down, one step per press, kept within the entries.
void mailbox_cursor_up(MailboxPanel& mailbox);
void mailbox_cursor_down(MailboxPanel& mailbox);

// The entry under the cursor, when there is one.
const MailboxEntry* mailbox_selected_entry(const MailboxPanel& mailbox);

// MailboxClaimResult: the entry leaves the list (the item reaches the bag
// through the next bag refresh), the cursor stays within what is left.
void apply_mailbox_claim(MailboxPanel& mailbox, i64 entry_id);

// MailboxClaimBagFull: the entry and the cursor stay.
void apply_mailbox_bag_full(MailboxPanel& mailbox);

// Counts the message down; it goes at 0 or below.
void tick_mailbox_message(MailboxPanel& mailbox, f32 dt);

// The first entry shown: the cursor stays on the fourth row while the list can scroll.
u32 mailbox_first_row(u32 count, u32 cursor);

// "{}d left", or "<1d left" below one whole day and once it has expired.
std::string mailbox_days_left(i64 expires_at, i64 now_unix);

// The whole screen; `now_unix` is the wall clock in Unix seconds for the days left.
void draw_mailbox_panel(Framebuffer& framebuffer, const MailboxPanel& mailbox, i64 now_unix);
// The same on the system's wall clock.
void draw_mailbox_panel(Framebuffer& framebuffer, const MailboxPanel& mailbox);

} // namespace morva
