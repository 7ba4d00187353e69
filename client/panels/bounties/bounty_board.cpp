// The board's and the journal's lists, countdowns and button reducers.
#include "client/panels/bounties/bounty_board.h"

#include "client/core/log.h"
#include "client/panels/bounties/bounty_texts.h"

#include <algorithm>
#include <cstdio>

namespace morva {

namespace {

bool pressed(const RawInput& event, Button button)
{
    return event.kind == RawInput::Kind::Pressed && event.button == button;
}

// Opens the job panel of a posting and loads its poster's portrait. A portrait
// without width cannot be scaled, so it is not kept.
void open_job(BountyBoardView& view, std::span<const BountyStatus> postings, u32 index,
              const PortraitLoader& load_portrait)
{
    // Both the index and the key are kept, so open_bounty_posting can find the posting again if
    // the list has changed since.
    view.job = index;
    view.job_key = postings[index].def.key;
    view.mode = BountyViewMode::Job;
    view.portrait.reset();
    if (load_portrait) {
        std::optional<Sprite> portrait = load_portrait(postings[index].def.poster);
        if (portrait && portrait->width > 0)
            view.portrait = std::move(portrait);
    }
}

// Dropping the portrait here means the next open_job loads it afresh.
void back_to_list(BountyBoardView& view)
{
    view.mode = BountyViewMode::List;
    view.portrait.reset();
}

void close_view(BountyBoardView& view, BountyPanelRequests& requests)
{
    view.mode = BountyViewMode::Closed;
    view.portrait.reset();
    requests.closed = true;
}

// Up and Down keep the cursor on the list's entries, so no press is spent on a
// row past the end that the drawing would show as the last one.
void move_cursor(BountyBoardView& view, const RawInput& event, u32 length)
{
    // The cursor is clamped first because the list may have shrunk since the last press. For
    // example, cursor 5 with length 3 becomes 2, and Down then stays at 2.
    view.cursor = clamp_bounty_cursor(view.cursor, length);
    if (pressed(event, Button::Up) && view.cursor > 0)
        --view.cursor;
    else if (pressed(event, Button::Down) && view.cursor + 1 < length)
        ++view.cursor;
}

} // namespace

// The board shows postings not yet accepted. The journal shows accepted ones not yet claimed. A
// claimed posting appears in neither list.
bool in_bounty_list(const BountyStatus& posting, BountyList list)
{
    return list == BountyList::Board ? !posting.accepted : posting.accepted && !posting.claimed;
}

u32 bounty_list_length(std::span<const BountyStatus> postings, BountyList list)
{
    return static_cast<u32>(std::count_if(postings.begin(), postings.end(),
                                          [list](const BountyStatus& p) { return in_bounty_list(p, list); }));
}

// Maps the nth member of a list to its index in the full vector. For example, with [accepted,
// open, open], Board entry 1 is index 2.
std::optional<u32> bounty_list_entry(std::span<const BountyStatus> postings, BountyList list, u32 n)
{
    u32 seen = 0;
    for (std::size_t i = 0; i < postings.size(); ++i) {
        if (!in_bounty_list(postings[i], list))
            continue;
        if (seen == n)
            return static_cast<u32>(i);
        ++seen;
    }
    return std::nullopt;
}

// An empty list yields 0, so the cursor never goes below zero.
u32 clamp_bounty_cursor(u32 cursor, u32 length)
{
    return length == 0 ? 0 : std::min(length - 1, cursor);
}

// Uses the stored index when its key still matches. Otherwise it takes the first posting with that
// key, and yields nothing once the key is gone.
std::optional<u32> open_bounty_posting(const BountyBoardView& view, std::span<const BountyStatus> postings)
{
    if (view.job < postings.size() && postings[view.job].def.key == view.job_key)
        return view.job;
    for (std::size_t i = 0; i < postings.size(); ++i)
        if (postings[i].def.key == view.job_key)
            return static_cast<u32>(i);
    return std::nullopt;
}

BountyCountdowns bounty_countdowns(u64 daily_reset_in, u64 weekly_reset_in, u64 elapsed_seconds)
{
    // Subtraction saturates at zero. For example, daily 3600 with 4000 elapsed gives 0 instead of
    // wrapping around.
    const auto left = [elapsed_seconds](u64 reset_in) { return reset_in > elapsed_seconds ? reset_in - elapsed_seconds : 0; };
    return {left(daily_reset_in), left(weekly_reset_in)};
}

u64 posting_countdown(const BountyCountdowns& countdowns, u8 slot)
{
    // Slot 3 counts down to the weekly reset; every other slot counts down to the daily reset.
    return slot == 3 ? countdowns.weekly : countdowns.daily;
}

// 3700 s gives "1H 01M". 90061 s (a day or more) gives "1D 1H". Minutes are dropped once a day is
// reached.
std::string bounty_countdown_text(u64 seconds)
{
    constexpr u64 DAY = 86'400;
    char text[48];
    if (seconds < DAY)
        std::snprintf(text, sizeof text, "%lluH %02lluM", static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds % 3600 / 60));
    else
        std::snprintf(text, sizeof text, "%lluD %lluH", static_cast<unsigned long long>(seconds / DAY),
                      static_cast<unsigned long long>(seconds % DAY / 3600));
    return text;
}

// job and job_key are left as they were; open_job sets them before they are used.
void open_bounty_board(BountyBoardView& view)
{
    view.portrait.reset();
    view.cursor = 0;
    view.mode = BountyViewMode::List;
}

BountyPanelRequests update_bounty_board(BountyBoardView& view, std::vector<BountyStatus>& postings,
                                        std::span<const RawInput> events, const PortraitLoader& load_portrait)
{
    BountyPanelRequests requests;
    // Events are handled in order. Releases are ignored, and anything after a close in the same
    // batch is not handled.
    for (const RawInput& event : events) {
        if (view.mode == BountyViewMode::Closed)
            break;
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        if (view.mode == BountyViewMode::List) {
            // The length is recomputed for each event because accepting a posting in the job view
            // removes it from the board's list.
            const u32 length = bounty_list_length(postings, BountyList::Board);
            move_cursor(view, event, length);
            if (pressed(event, Button::A) && length > 0) {
                const u32 row = clamp_bounty_cursor(view.cursor, length);
                // The clamped row is below length, so bounty_list_entry always finds an entry
                // here.
                open_job(view, postings, *bounty_list_entry(postings, BountyList::Board, row), load_portrait);
            } else if (pressed(event, Button::B) || pressed(event, Button::R2)) {
                close_view(view, requests);
            } else if (pressed(event, Button::Y)) {
                close_view(view, requests);
                // Y leaves the board and asks the caller to open the mailbox in one step.
                requests.open_mailbox = true;
            }
            continue;
        }
        // A accepts the open posting only once. accept_key is set only on that first acceptance,
        // and the view returns to the list whether or not the posting was still there.
        if (pressed(event, Button::A)) {
            if (const std::optional<u32> index = open_bounty_posting(view, postings)) {
                BountyStatus& posting = postings[*index];
                if (!posting.accepted) {
                    posting.accepted = true;
                    requests.accept_key = posting.def.key;
                }
            }
            back_to_list(view);
        } else if (pressed(event, Button::B)) {
            back_to_list(view);
        }
    }
    return requests;
}

// Maps a tutorial step to the NPC whose portrait the journal shows; steps without a case use
// "grim".
std::string_view tutorial_portrait_npc(u8 tutorial_step)
{
    switch (tutorial_step) {
    case 2:
        return "mira";
    case 3:
        return "crowe";
    case 6:
        return "veyra";
    default:
        return "grim";
    }
}

void open_bounty_journal(BountyBoardView& view, u8 tutorial_step, const PortraitLoader& load_portrait)
{
    view.mode = BountyViewMode::List;
    view.cursor = 0;
    view.portrait.reset();
    // A portrait is loaded only while the tutorial runs. The ordinary journal loads each poster's
    // portrait in open_job instead.
    if (tutorial_step < BOUNTY_JOURNAL_STEP && load_portrait) {
        std::optional<Sprite> portrait = load_portrait(tutorial_portrait_npc(tutorial_step));
        if (portrait && portrait->width > 0)
            view.portrait = std::move(portrait);
    }
}

BountyPanelRequests update_bounty_journal(BountyBoardView& view, std::span<const BountyStatus> postings,
                                          u8 tutorial_step, std::span<const RawInput> events,
                                          const PortraitLoader& load_portrait)
{
    BountyPanelRequests requests;
    // Decided once per batch from the step passed in, so every event in the batch takes the same
    // branch.
    const bool tutorial = tutorial_step < BOUNTY_JOURNAL_STEP;
    for (const RawInput& event : events) {
        if (view.mode == BountyViewMode::Closed)
            break;
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        const bool close = pressed(event, Button::B) || pressed(event, Button::R2);
        if (tutorial) {
            // The tutorial journal keeps its portrait across its two pages.
            if (view.mode == BountyViewMode::List && pressed(event, Button::A)) {
                // The tutorial's second page is always job 0, whatever the cursor is.
                view.mode = BountyViewMode::Job;
                view.job = 0;
            } else if (view.mode == BountyViewMode::Job && (pressed(event, Button::A) || close)) {
                view.mode = BountyViewMode::List;
            } else if (view.mode == BountyViewMode::List && close) {
                close_view(view, requests);
            }
            continue;
        }
        if (view.mode == BountyViewMode::List) {
            const u32 length = bounty_list_length(postings, BountyList::Journal);
            move_cursor(view, event, length);
            // move_cursor has just clamped the cursor, so this check only fails on an empty list.
            if (pressed(event, Button::A) && view.cursor < length)
                open_job(view, postings, *bounty_list_entry(postings, BountyList::Journal, view.cursor), load_portrait);
            else if (close)
                close_view(view, requests);
        } else if (pressed(event, Button::A) || pressed(event, Button::B)) {
            back_to_list(view);
        }
    }
    return requests;
}

bool bounty_ready_to_hand_in(const BountyStatus& posting)
{
    // Ready means accepted, not yet claimed, and progress at least the posting's required count.
    return posting.accepted && !posting.claimed && posting.progress >= posting.def.count;
}

// Returns the first ready posting that the given NPC posted, when there is one.
std::optional<u32> bounty_ready_for_hand_in(std::span<const BountyStatus> postings, std::string_view npc_id)
{
    for (std::size_t i = 0; i < postings.size(); ++i) {
        const BountyStatus& p = postings[i];
        if (p.def.poster == npc_id && bounty_ready_to_hand_in(p))
            return static_cast<u32>(i);
    }
    return std::nullopt;
}

std::optional<BountyHandIn> apply_bounty_claimed(std::vector<BountyStatus>& postings, std::string_view sent_key,
                                                 const server_messages::BountyClaimed& reply, u32& hand_in_counter)
{
    // A refused claim changes nothing, so the caller can retry or show the refusal.
    if (!reply.ok)
        return std::nullopt;
    if (reply.key != sent_key) {
        log_line("[hub] BountyClaimed for another bounty; the hand-in stays open");
        return std::nullopt;
    }
    const auto posting = std::find_if(postings.begin(), postings.end(),
                                      [&](const BountyStatus& p) { return p.def.key == sent_key; });
    if (posting == postings.end())
        return std::nullopt;
    // The posting is marked claimed only after the reply's key matches the key that was sent. The
    // counter goes up only on such a claim, after it was passed to bounty_completion_line.
    posting->claimed = true;
    BountyHandIn hand_in{bounty_completion_line(posting->def.poster, hand_in_counter),
                         bounty_reward_string(reply.reward), reply.sweep_bonus};
    ++hand_in_counter;
    return hand_in;
}

} // namespace morva
