// The bounty board's and the journal's view state, the lists and countdowns they
// show, their button reducers, and the hand-in's bookkeeping. The town does the
// I/O: it sends what the reducers ask for and loads the portraits.
#pragma once

#include "client/input/button.h"
#include "client/render/sprite.h"
#include "model/ints.h"
#include "model/records/town_records.h"
#include "model/server_messages/town_world.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// The board opens from this tutorial step on; the journal lists bounties from the
// next (before it, the same view is the tutorial journal).
inline constexpr u8 BOUNTY_BOARD_STEP = 8;
inline constexpr u8 BOUNTY_JOURNAL_STEP = 9;

inline constexpr std::string_view BOUNTY_BOARD_LOCKED_NOTICE =
    "COME BACK WHEN YOU'VE PROVEN YOU CAN COME BACK - GRIM";
inline constexpr float BOUNTY_BOARD_LOCKED_SECONDS = 3.5f;
inline constexpr std::string_view BOUNTY_ACCEPT_CUE = "M4";
inline constexpr std::string_view BOUNTY_HAND_IN_CUE = "M6";

// List, job panel (the tutorial journal's mechanics page), closed.
enum class BountyViewMode : u32 { List = 0, Job = 1, Closed = 2 };

// The board's or the journal's panel state (the town keeps one of each).
struct BountyBoardView {
    BountyViewMode mode = BountyViewMode::Closed;
    // Where the open posting stood in the postings when it was opened. The panel
    // follows job_key, so a new BountyState that reorders the postings cannot make
    // it show or accept another one.
    u32 job = 0;
    std::string job_key;
    std::optional<Sprite> portrait; // the poster's, while a job panel is open
    u32 cursor = 0;                 // row of the list on screen
};

// Which postings a list shows: the board those not taken, the journal those
// taken and not yet paid.
enum class BountyList : u8 { Board, Journal };

bool in_bounty_list(const BountyStatus& posting, BountyList list);
u32 bounty_list_length(std::span<const BountyStatus> postings, BountyList list);
// The postings index of the list's entry n, or none past its end.
std::optional<u32> bounty_list_entry(std::span<const BountyStatus> postings, BountyList list, u32 n);
// The cursor as drawn: at most the last entry, 0 for an empty list.
u32 clamp_bounty_cursor(u32 cursor, u32 length);

// The posting the view's job panel shows, found by its key; none when the
// postings no longer hold it.
std::optional<u32> open_bounty_posting(const BountyBoardView& view, std::span<const BountyStatus> postings);

// Seconds until the daily and the weekly reset, as shown now.
struct BountyCountdowns {
    u64 daily = 0;
    u64 weekly = 0;
};

// The reset times of the last BountyState less the whole seconds since it came,
// never below 0.
BountyCountdowns bounty_countdowns(u64 daily_reset_in, u64 weekly_reset_in, u64 elapsed_seconds);
// The weekly countdown for slot 3, the daily one for every other slot.
u64 posting_countdown(const BountyCountdowns& countdowns, u8 slot);

// "5H 07M" below a day, "1D 1H" from a day on.
std::string bounty_countdown_text(u64 seconds);

// Loads the portrait of a posting NPC (by id), or none. The town supplies it.
using PortraitLoader = std::function<std::optional<Sprite>(std::string_view npc_id)>;

// What a frame of the board or journal asks the town to do.
struct BountyPanelRequests {
    // Send AcceptBounty with this key (when the socket is open) and play BOUNTY_ACCEPT_CUE.
    std::optional<std::string> accept_key;
    bool open_mailbox = false; // the board closed with Y
    bool closed = false;
};

// Resets the board as it opens (after RequestBounties is sent): no portrait,
// cursor 0, the list.
void open_bounty_board(BountyBoardView& view);

// The board's presses of a frame, in order. Taking a job marks the posting taken
// at once, so it leaves the board and joins the journal before the server's next
// BountyState confirms it.
BountyPanelRequests update_bounty_board(BountyBoardView& view, std::vector<BountyStatus>& postings,
                                        std::span<const RawInput> events, const PortraitLoader& load_portrait);

// The NPC whose portrait the tutorial journal shows at a step.
std::string_view tutorial_portrait_npc(u8 tutorial_step);

// Opens the journal (after RequestBounties is sent): the list or main page,
// cursor 0, and below the journal step the tutorial page's portrait, chosen now
// and kept while it stays open.
void open_bounty_journal(BountyBoardView& view, u8 tutorial_step, const PortraitLoader& load_portrait);

// The journal's presses of a frame: the tutorial journal's paging below the
// journal step, the bounty journal's list and job panel from it on.
BountyPanelRequests update_bounty_journal(BountyBoardView& view, std::span<const BountyStatus> postings,
                                          u8 tutorial_step, std::span<const RawInput> events,
                                          const PortraitLoader& load_portrait);

// Taken, not yet paid, and its count reached: the poster pays on the next talk.
bool bounty_ready_to_hand_in(const BountyStatus& posting);

// The first taken, unpaid posting of this NPC whose count is reached: the one a
// conversation with the NPC hands in.
std::optional<u32> bounty_ready_for_hand_in(std::span<const BountyStatus> postings, std::string_view npc_id);

// What the conversation shows after a successful hand-in.
struct BountyHandIn {
    std::string_view line;   // the poster's hand-in line
    std::string reward_line; // the reward in lower case
    u32 sweep_bonus = 0;     // ingots of the clean-sweep bonus
};

// Applies the reply to ClaimBounty for `sent_key`: with ok and the same key the
// posting is paid, the counter moves on and the hand-in is returned; otherwise
// nothing changes.
std::optional<BountyHandIn> apply_bounty_claimed(std::vector<BountyStatus>& postings, std::string_view sent_key,
                                                 const server_messages::BountyClaimed& reply, u32& hand_in_counter);

} // namespace morva
