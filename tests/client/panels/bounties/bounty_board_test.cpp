/*
 * Drives the bounty board and journal controllers with synthetic button taps, and checks the view
 * state and BountyPanelRequests they return. It also covers the countdown texts and the hand-in
 * path. Each test opens a BountyBoardView, then calls update_bounty_board or update_bounty_journal
 * with the postings, a batch of taps and a portrait loader. PortraitLog's loader records each
 * portrait id asked for, so tests can count loads. The postings vector is shared, mutable state:
 * taking a job marks it accepted in place, and tests reorder or erase postings between updates to
 * check that the open job follows its posting rather than its index.
 */
#include "client/panels/bounties/bounty_board.h"
#include "tests/client/panels/bounty_fixture.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::posting;
namespace bk = bounty_kind;

// Each button becomes a pressed event then a released event, in order, so taps({Down, A}) gives
// four events: Down pressed, Down released, A pressed, A released.
std::vector<RawInput> taps(std::initializer_list<Button> buttons)
{
    std::vector<RawInput> events;
    for (Button b : buttons) {
        events.push_back(RawInput::pressed(b));
        events.push_back(RawInput::released(b));
    }
    return events;
}

// Remembers which portraits were asked for and hands out a 2x2 sprite (or one
// without width when told to).
struct PortraitLog {
    // Ids in call order, duplicates kept, so a test can assert exactly one load per opened job.
    std::vector<std::string> asked;
    bool zero_width = false;
    // The lambda captures this, so the PortraitLog must outlive every update that is given this
    // loader.
    PortraitLoader loader()
    {
        return [this](std::string_view id) -> std::optional<Sprite> {
            asked.emplace_back(id);
            Sprite sprite;
            sprite.width = zero_width ? 0 : 2;
            sprite.height = 2;
            // Sixteen bytes fill a 2x2 sprite at four bytes per pixel.
            sprite.pixels.assign(16, 0xff);
            return sprite;
        };
    }
};

// The last argument is the slot: only w1-d sits in slot 3, and d1-e, posted by pell, is the fifth
// and last entry.
std::vector<BountyStatus> five_postings()
{
    return {posting("d1-a", bk::Slay{}, 5, "grim", 0), posting("d1-b", bk::OpenChests{}, 3, "crowe", 1),
            posting("d1-c", bk::PickupFrags{}, 9, "mira", 2), posting("w1-d", bk::Extract{}, 4, "mirel", 3),
            posting("d1-e", bk::Breakables{}, 12, "pell", 0)};
}

TEST(BountyCountdown, Texts)
{
    // Under a day the text is hours and zero-padded minutes, with seconds dropped, so 3599 shows
    // 0H 59M. From 86'400 on it switches to days and hours, so 90'061 (1 day, 1 hour, 1 minute, 1
    // second) shows 1D 1H. The largest u64 checks that the day count prints in full.
    const std::pair<u64, std::string> cases[] = {
        {0, "0H 00M"},        {3599, "0H 59M"},   {3600, "1H 00M"}, {86'399, "23H 59M"},
        {86'400, "1D 0H"},    {90'061, "1D 1H"},  {18446744073709551615ull, "213503982334601D 7H"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(bounty_countdown_text(seconds), text) << seconds;
}

TEST(BountyCountdown, SubtractsTheTimeSinceArrivalSaturating)
{
    // Daily 100 minus 250 elapsed saturates at 0 instead of wrapping, and weekly 10'000 minus 250
    // gives 9'750.
    const BountyCountdowns c = bounty_countdowns(100, 10'000, 250);
    EXPECT_EQ(c.daily, 0u);
    EXPECT_EQ(c.weekly, 9'750u);
    EXPECT_EQ(posting_countdown(c, 3), 9'750u);
    EXPECT_EQ(posting_countdown(c, 9), 0u) << "only slot 3 counts down to the weekly reset";
}

TEST(BountyBoard, CursorStaysOnTheListAndATakesTheJob)
{
    std::vector<BountyStatus> postings = five_postings();
    BountyBoardView view;
    open_bounty_board(view);
    PortraitLog portraits;

    // Six Downs over five postings: the cursor stops at index 4 instead of wrapping.
    update_bounty_board(view, postings, taps({Button::Down, Button::Down, Button::Down, Button::Down, Button::Down,
                                                  Button::Down}),
                        portraits.loader());
    EXPECT_EQ(view.cursor, 4u) << "the fifth entry is the last the cursor reaches";

    // A on the list opens the job under the cursor and loads its poster's portrait once.
    update_bounty_board(view, postings, taps({Button::A}), portraits.loader());
    EXPECT_EQ(view.mode, BountyViewMode::Job);
    EXPECT_EQ(view.job, 4u);
    EXPECT_EQ(portraits.asked, std::vector<std::string>{"pell"});
    ASSERT_TRUE(view.portrait);

    // A in the job view takes it. The request carries the key, the posting is marked accepted at
    // once, and the view returns to the list without a portrait. The board then counts four
    // untaken postings, and the journal's first entry is posting 4.
    const BountyPanelRequests take = update_bounty_board(view, postings, taps({Button::A}), portraits.loader());
    EXPECT_EQ(take.accept_key, "d1-e");
    EXPECT_TRUE(postings[4].accepted) << "taken locally before the server confirms";
    EXPECT_EQ(view.mode, BountyViewMode::List);
    EXPECT_FALSE(view.portrait);
    EXPECT_EQ(bounty_list_length(postings, BountyList::Board), 4u);
    EXPECT_EQ(bounty_list_entry(postings, BountyList::Journal, 0), 4u);

    // Reading a taken job again and pressing A takes nothing twice.
    update_bounty_board(view, postings, taps({Button::Up, Button::A}), portraits.loader());
    // Only this batch's requests are checked: B leaves the job view for the list with no
    // accept_key.
    const BountyPanelRequests again = update_bounty_board(view, postings, taps({Button::B}), portraits.loader());
    EXPECT_FALSE(again.accept_key);
    EXPECT_EQ(view.mode, BountyViewMode::List);
}

TEST(BountyBoard, TheJobPanelFollowsItsPostingAcrossANewBountyState)
{
    std::vector<BountyStatus> postings = five_postings();
    BountyBoardView view;
    open_bounty_board(view);
    PortraitLog portraits;
    update_bounty_board(view, postings, taps({Button::Down, Button::A}), portraits.loader());
    ASSERT_EQ(open_bounty_posting(view, postings), 1u);

    // A new BountyState puts another posting where the open one stood.
    std::swap(postings[0], postings[1]);
    // The open job is found at its new index 0, and A takes d1-b; postings[1], now d1-a, stays
    // untaken.
    EXPECT_EQ(open_bounty_posting(view, postings), 0u);
    const BountyPanelRequests take = update_bounty_board(view, postings, taps({Button::A}), portraits.loader());
    EXPECT_EQ(take.accept_key, "d1-b");
    EXPECT_FALSE(postings[1].accepted);

    // A posting that is gone is neither shown nor taken.
    update_bounty_board(view, postings, taps({Button::Down, Button::A}), portraits.loader());
    // Erases whichever posting is open, so the view's posting no longer exists.
    postings.erase(postings.begin() + static_cast<std::ptrdiff_t>(*open_bounty_posting(view, postings)));
    EXPECT_FALSE(open_bounty_posting(view, postings));
    EXPECT_FALSE(update_bounty_board(view, postings, taps({Button::A}), portraits.loader()).accept_key);
}

TEST(BountyBoard, YClosesForTheMailboxAndLaterPressesAreIgnored)
{
    std::vector<BountyStatus> postings = five_postings();
    BountyBoardView view;
    open_bounty_board(view);
    PortraitLog portraits;
    // Y and A arrive in one batch: Y asks for the mailbox and closes, and the A after it is
    // ignored, so no job opens and no portrait loads.
    const BountyPanelRequests r = update_bounty_board(view, postings, taps({Button::Y, Button::A}), portraits.loader());
    EXPECT_TRUE(r.open_mailbox);
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(view.mode, BountyViewMode::Closed);
    EXPECT_TRUE(portraits.asked.empty());
}

TEST(BountyBoard, APortraitWithoutWidthIsNotKept)
{
    std::vector<BountyStatus> postings = five_postings();
    BountyBoardView view;
    open_bounty_board(view);
    PortraitLog portraits;
    portraits.zero_width = true;
    update_bounty_board(view, postings, taps({Button::A}), portraits.loader());
    EXPECT_EQ(view.mode, BountyViewMode::Job);
    EXPECT_FALSE(view.portrait);
}

TEST(BountyJournal, TutorialPagingBeforeTheJournalStep)
{
    // Each step here asks for exactly one portrait on open, that step's NPC.
    const std::pair<u8, std::string> portraits_by_step[] = {{0, "grim"}, {2, "mira"}, {3, "crowe"}, {4, "grim"},
                                                            {5, "grim"}, {6, "veyra"}, {7, "grim"}, {8, "grim"}};
    for (const auto& [step, npc] : portraits_by_step) {
        PortraitLog portraits;
        BountyBoardView view;
        open_bounty_journal(view, step, portraits.loader());
        EXPECT_EQ(portraits.asked, std::vector<std::string>{npc}) << int(step);
    }

    PortraitLog portraits;
    BountyBoardView view;
    open_bounty_journal(view, 3, portraits.loader());
    const std::vector<BountyStatus> none;
    update_bounty_journal(view, none, 3, taps({Button::A}), portraits.loader());
    EXPECT_EQ(view.mode, BountyViewMode::Job) << "the mechanics page";
    update_bounty_journal(view, none, 3, taps({Button::B}), portraits.loader());
    EXPECT_EQ(view.mode, BountyViewMode::List) << "B on the mechanics page goes back, not out";
    EXPECT_TRUE(view.portrait) << "the tutorial portrait stays while the journal is open";
    // R2 closes, the A after it is ignored and the portrait is dropped. Across the session the
    // loader ran only at open, so paging never reloads it.
    const BountyPanelRequests r = update_bounty_journal(view, none, 3, taps({Button::R2, Button::A}), portraits.loader());
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(view.mode, BountyViewMode::Closed) << "presses after the close are ignored";
    EXPECT_FALSE(view.portrait);
    EXPECT_EQ(portraits.asked.size(), 1u);
}

TEST(BountyJournal, ListsTakenJobsFromTheJournalStep)
{
    std::vector<BountyStatus> postings = five_postings();
    postings[1].accepted = true;
    postings[3].accepted = true;
    postings[4].accepted = true;
    postings[4].claimed = true;
    PortraitLog portraits;
    BountyBoardView view;
    // From step 9 the journal lists taken jobs and loads nothing until one is opened.
    open_bounty_journal(view, 9, portraits.loader());
    EXPECT_TRUE(portraits.asked.empty()) << "no portrait until a job is opened";
    update_bounty_journal(view, postings, 9, taps({Button::Down, Button::Down, Button::A}), portraits.loader());
    EXPECT_EQ(view.mode, BountyViewMode::Job);
    // view.job holds the index in the postings vector, here mirel's posting 3, not the row number.
    EXPECT_EQ(view.job, 3u);
    EXPECT_EQ(portraits.asked, std::vector<std::string>{"mirel"});
    // In the journal, A in the job view goes back to the list instead of taking.
    update_bounty_journal(view, postings, 9, taps({Button::A}), portraits.loader());
    EXPECT_EQ(view.mode, BountyViewMode::List);
    EXPECT_FALSE(view.portrait);
}

TEST(BountyHandIn, PaysTheReachedPostingAndRotatesLines)
{
    std::vector<BountyStatus> postings = five_postings();
    postings[2].accepted = true;
    postings[2].progress = 9;
    // Posting 2 is accepted with progress 9 of count 9, so it is ready for mira; grim's posting is
    // not taken.
    EXPECT_EQ(bounty_ready_for_hand_in(postings, "mira"), 2u);
    EXPECT_FALSE(bounty_ready_for_hand_in(postings, "grim")) << "not taken";

    u32 counter = 8;
    // The fields are key, reward, ok flag and sweep bonus; the reward's last field is one void
    // stone.
    server_messages::BountyClaimed reply{"d1-c", {0, 0, 0, 1}, false, 0};
    EXPECT_FALSE(apply_bounty_claimed(postings, "d1-c", reply, counter));
    reply.ok = true;
    reply.key = "d1-a";
    EXPECT_FALSE(apply_bounty_claimed(postings, "d1-c", reply, counter)) << "a reply for another key";
    reply.key = "d1-c";
    reply.sweep_bonus = 40;
    // Only a reply with ok set and the matching key pays. counter goes from 8 to 9 over the three
    // calls, and the posting is marked claimed, so it is no longer ready.
    const std::optional<BountyHandIn> paid = apply_bounty_claimed(postings, "d1-c", reply, counter);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->line, "Everything accounted for. I do love a clean ledger. Here's your side of it.");
    EXPECT_EQ(paid->reward_line, "1 void stone");
    EXPECT_EQ(paid->sweep_bonus, 40u);
    EXPECT_EQ(counter, 9u);
    EXPECT_TRUE(postings[2].claimed);
    EXPECT_FALSE(bounty_ready_for_hand_in(postings, "mira"));
}

} // namespace
} // namespace morva
