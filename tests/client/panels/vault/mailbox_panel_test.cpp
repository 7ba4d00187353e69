// The mailbox: its window over the entries, the days left, claim replies, the
// layout by drawing calls and a golden picture.
#include "client/panels/vault/mailbox_panel.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <limits>

namespace morva {
namespace {

using test::DrawRecorder;
using test::make_item;

// A fixed now, so the days left never depend on the clock.
constexpr i64 NOW = 1'700'000'000;

// An entry whose item id is its own id plus 100: a stack of two potions.
MailboxEntry entry(i64 id, std::string sender = "courier", std::string message = "Delivered from the portal")
{
    MailboxEntry e;
    e.id = id;
    e.item = make_item(static_cast<u64>(id) + 100, ItemKind::HealthPotion, Rarity::Common, 2, "Health Potion");
    e.sender = std::move(sender);
    e.message = std::move(message);
    return e;
}

// Entries with ids 0 to count − 1, with the cursor set directly.
MailboxPanel mailbox_of(u32 count, u32 cursor)
{
    MailboxPanel mailbox;
    for (u32 i = 0; i < count; ++i)
        mailbox.entries.push_back(entry(i));
    mailbox.cursor = cursor;
    return mailbox;
}

TEST(MailboxWindow, FirstRowKeepsTheCursorOnTheFourthRowWhileTheListCanScroll)
{
    struct Case {
        u32 count, cursor, first;
    };
    // Seven rows show, and the first is cursor − 3 held between 0 and count − 7. So 10 entries
    // with the cursor on 9 give min(6, 3) = 3, and 20 entries with the cursor on 10 give 7. Counts
    // up to 7 start at 0, and the largest u32 does not wrap.
    const Case cases[] = {
        {10, 9, 3}, {10, 4, 1}, {10, 0, 0}, {10, 3, 0}, {7, 6, 0}, {3, 2, 0}, {0, 0, 0}, {20, 10, 7},
        {std::numeric_limits<u32>::max(), std::numeric_limits<u32>::max(), std::numeric_limits<u32>::max() - 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailbox_first_row(c.count, c.cursor), c.first) << c.count << " " << c.cursor;
}

TEST(MailboxWindow, DaysLeftCountWholeDaysAndSayLessThanOneBelowADay)
{
    struct Case {
        i64 expires_at;
        const char* text;
    };
    // Days are whole and rounded down, so 3 days and 86399 seconds still read 3d. Anything under a
    // day, including an expired entry or the smallest i64, reads <1d.
    const Case cases[] = {
        {NOW + 23 * 3600, "<1d left"},
        {NOW - 5, "<1d left"},
        {NOW + 86400, "1d left"},
        {NOW + 3 * 86400 + 86399, "3d left"},
        {std::numeric_limits<i64>::min(), "<1d left"},
        {std::numeric_limits<i64>::max(), "106751991147624d left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailbox_days_left(c.expires_at, NOW), c.text) << c.expires_at;
    // With the largest expiry against the smallest now, the difference does not wrap. It stops at
    // the largest i64, giving 9223372036854775807 / 86400 = 106751991167300; against NOW the same
    // expiry gives 106751991147624.
    EXPECT_EQ(mailbox_days_left(std::numeric_limits<i64>::max(), std::numeric_limits<i64>::min()),
              "106751991167300d left");
}

TEST(MailboxClaims, ClaimingTheLastEntryLeavesTheCursorAtZeroAndSaysClaimed)
{
    MailboxPanel mailbox = mailbox_of(1, 0);
    // Claiming removes the entry, so claiming a sole entry leaves an empty list, the cursor at 0
    // and a two-second notice.
    apply_mailbox_claim(mailbox, 0);
    EXPECT_TRUE(mailbox.entries.empty());
    EXPECT_EQ(mailbox.cursor, 0u);
    EXPECT_EQ(mailbox.message, (TownNotice{"CLAIMED!", 2.0f}));

    MailboxPanel longer = mailbox_of(3, 2);
    // Claiming the last of three entries pulls the cursor back from 2 onto the new last entry, 1.
    apply_mailbox_claim(longer, 2);
    EXPECT_EQ(longer.entries.size(), 2u);
    EXPECT_EQ(longer.cursor, 1u);
}

TEST(MailboxClaims, BagFullKeepsTheEntryAndTheCursor)
{
    MailboxPanel mailbox = mailbox_of(3, 1);
    // A full bag removes nothing and keeps the cursor; only the notice is set, held for 2.5.
    apply_mailbox_bag_full(mailbox);
    EXPECT_EQ(mailbox.entries.size(), 3u);
    EXPECT_EQ(mailbox.cursor, 1u);
    EXPECT_EQ(mailbox.message, (TownNotice{"BAG FULL", 2.5f}));
}

TEST(MailboxClaims, CursorStaysWithinTheEntriesAndTheMessageRunsOut)
{
    MailboxPanel mailbox = mailbox_of(2, 0);
    // The cursor goes neither below 0 nor past the last entry; on an empty list it stays at 0 with
    // no selected entry.
    mailbox_cursor_up(mailbox);
    EXPECT_EQ(mailbox.cursor, 0u);
    mailbox_cursor_down(mailbox);
    mailbox_cursor_down(mailbox);
    EXPECT_EQ(mailbox.cursor, 1u);
    MailboxPanel empty;
    mailbox_cursor_down(empty);
    EXPECT_EQ(empty.cursor, 0u);
    EXPECT_EQ(mailbox_selected_entry(empty), nullptr);

    // The notice outlives the first 0.05 tick and is cleared once the second tick has used up its
    // 0.1.
    mailbox.message = TownNotice{"CLAIMED!", 0.1f};
    tick_mailbox_message(mailbox, 0.05f);
    EXPECT_TRUE(mailbox.message);
    tick_mailbox_message(mailbox, 0.05f);
    EXPECT_FALSE(mailbox.message);
}

// The entries whose rows were drawn, by the sender line's y.
std::vector<i32> drawn_rows(const DrawRecorder& recorder)
{
    // Each text starting with "From: " marks one drawn entry; rfind at position 0 is a prefix
    // test.
    std::vector<i32> rows;
    for (const auto& call : recorder.calls())
        if (call.text.rfind("From: ", 0) == 0)
            rows.push_back(call.y);
    return rows;
}

TEST(MailboxLayout, TenEntriesWithTheCursorOnTheLastShowEntriesThreeToNine)
{
    // Cursor 9 of 10 puts the first row at 3, so entries 3 to 9 are drawn, with senders shown in
    // upper case.
    MailboxPanel mailbox = mailbox_of(10, 9);
    for (i64 i = 0; i < 10; ++i)
        mailbox.entries[static_cast<std::size_t>(i)].sender = "s" + std::to_string(i);
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_mailbox_panel(framebuffer, mailbox, NOW);
    EXPECT_EQ(drawn_rows(recorder).size(), 7u);
    EXPECT_TRUE(recorder.text("From: S3"));
    EXPECT_TRUE(recorder.text("From: S9"));
    EXPECT_FALSE(recorder.text("From: S2"));
    // An up mark shows because entries lie above the window; there is no down mark because the
    // last entry is drawn.
    EXPECT_TRUE(recorder.text("^"));
    EXPECT_FALSE(recorder.text("v"));
    // The selected row is the last one drawn.
    EXPECT_TRUE(recorder.has_fill(0, 32 + 52 * 6, 640, 51, 0xFF193746u));

    // Cursor 4 moves the first row to 1, so entries 1 to 7 are drawn, with marks both ways and the
    // down mark at (624, 450).
    mailbox.cursor = 4;
    recorder.clear();
    draw_mailbox_panel(framebuffer, mailbox, NOW);
    EXPECT_TRUE(recorder.text("From: S1"));
    EXPECT_TRUE(recorder.text("From: S7"));
    EXPECT_FALSE(recorder.text("From: S8"));
    EXPECT_TRUE(recorder.text("^"));
    const auto down = recorder.text("v");
    ASSERT_TRUE(down);
    EXPECT_EQ(std::tie(down->x, down->y), std::make_tuple(624, 450));
}

TEST(MailboxLayout, RowTextsSitWhereTheScreenPutsThem)
{
    MailboxPanel mailbox = mailbox_of(1, 0);
    mailbox.entries[0].sender = "Grim-7";
    // Two days and five seconds ahead reads 2d left.
    mailbox.entries[0].expires_at = NOW + 2 * 86400 + 5;
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_mailbox_panel(framebuffer, mailbox, NOW);
    const auto title = recorder.text("BOUNTY BOARD");
    ASSERT_TRUE(title);
    // Twelve large characters at 13 pixels give (640 − 156) / 2 = 242.
    EXPECT_EQ(std::tie(title->x, title->y, title->style), std::make_tuple(242, 8, TextStyle::ClassicLarge));
    const auto sender = recorder.text("From: GRIM-7");
    ASSERT_TRUE(sender);
    EXPECT_EQ(std::tie(sender->x, sender->y), std::make_tuple(48, 50));
    const auto days = recorder.text("2d left");
    ASSERT_TRUE(days);
    // "2d left" is seven 9-pixel characters, right-aligned 6 pixels from the screen's edge.
    EXPECT_EQ(std::tie(days->x, days->y, days->colour), std::make_tuple(640 - 6 - 63, 38, 0xFF3C648Cu));
    EXPECT_TRUE(recorder.text("HEALTH POTION"));
    EXPECT_TRUE(recorder.text("A:CLAIM  B:CLOSE"));
}

TEST(MailboxLayout, AnEmptyMailboxSaysSoOnlyOnceTheMessageHasRunOut)
{
    MailboxPanel mailbox;
    mailbox.message = TownNotice{"CLAIMED!", 1.0f};
    Framebuffer framebuffer;
    DrawRecorder recorder;
    // While a notice runs, it takes the place of the empty-list text, centred at (640 − 72) / 2 =
    // 284.
    draw_mailbox_panel(framebuffer, mailbox, NOW);
    EXPECT_FALSE(recorder.text("YOUR MAILBOX IS EMPTY"));
    const auto claimed = recorder.text("CLAIMED!");
    ASSERT_TRUE(claimed);
    EXPECT_EQ(std::tie(claimed->x, claimed->y, claimed->colour), std::make_tuple(284, 444, 0xFF50C846u));
    EXPECT_TRUE(recorder.text("B:CLOSE"));

    mailbox.message.reset();
    recorder.clear();
    draw_mailbox_panel(framebuffer, mailbox, NOW);
    const auto empty = recorder.text("YOUR MAILBOX IS EMPTY");
    ASSERT_TRUE(empty);
    // 21 characters of 9 pixels give (640 − 189) / 2 = 225 once the division drops the half.
    EXPECT_EQ(std::tie(empty->x, empty->y), std::make_tuple(225, 242));
}

TEST(MailboxGolden, EightEntriesWithABagFullMessage)
{
    MailboxPanel mailbox;
    const ItemKind kinds[] = {ItemKind::Helmet, ItemKind::CruxIngot, ItemKind::Sigil, ItemKind::Bow,
                              ItemKind::Flower, ItemKind::Food, ItemKind::Aether, ItemKind::Backpack};
    const Rarity rarities[] = {Rarity::Rare, Rarity::Common, Rarity::Epic, Rarity::Legendary,
                               Rarity::Uncommon, Rarity::Common, Rarity::Common, Rarity::Contraband};
    for (int i = 0; i < 8; ++i) {
        // Senders alternate between two names, and every entry carries the same long message.
        MailboxEntry e = entry(i, i % 2 ? "portal courier" : "trade overflow",
                               "Left behind at the portal when your bag was full; claim it before it expires.");
        e.item = make_item(static_cast<u64>(i) + 1, kinds[i], rarities[i], 1, "Thing");
        // Entry 3 keeps the default expiry; each other entry expires i days and 100 seconds after
        // now.
        if (i != 3)
            e.expires_at = NOW + i * 86400 + 100;
        mailbox.entries.push_back(e);
    }
    // Cursor 4 of 8 puts the first row at 1, so entries 1 to 7 are drawn along with the bag-full
    // notice.
    mailbox.cursor = 4;
    mailbox.message = TownNotice{"BAG FULL", 2.5f};
    Framebuffer framebuffer;
    draw_mailbox_panel(framebuffer, mailbox, NOW);
    test::save_screen(framebuffer, "mailbox_panel.png");
    EXPECT_EQ(test::picture_hash(framebuffer.back), 10418442386971527822ull);
}

} // namespace
} // namespace morva
