// The bounty panels' drawers: the list screen of the board and both journals,
// the job panel, and the town's and the run's choice between them.
#pragma once

#include "client/panels/bounties/bounty_board.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "model/ints.h"
#include "model/records/town_records.h"

#include <span>
#include <string>
#include <string_view>

namespace morva {

// A townsfolk's display label by id, as the town's townsfolk table gives it.
// Both views are borrowed from the town for the call.
struct NpcLabel {
    std::string_view id;
    std::string_view label;
};

// The label of the id, or the id upper-cased when the table has no such NPC.
std::string npc_label(std::span<const NpcLabel> townsfolk, std::string_view id);

// What a list screen says around its rows.
struct BountyListScreen {
    std::string_view title;
    std::string_view hint_left;
    std::string_view hint_right;
    std::string_view empty_text;
    bool show_cursor = true;
    u32 cursor = 0; // already clamped to the list
    bool board = false; // the board: titles, NEW and the notice; else a journal: objectives and progress
};

// The town's list screen: the board's postings not taken, or a journal's taken and
// unpaid ones (by the board flag), at most four rows; names from the townsfolk.
void draw_bounty_board(Framebuffer& framebuffer, std::span<const BountyStatus> postings,
                       const BountyCountdowns& countdowns, std::span<const NpcLabel> townsfolk,
                       const BountyListScreen& screen);

// The same screen in a run, where names come from npc_display_name.
void draw_run_bounty_journal(Framebuffer& framebuffer, std::span<const BountyStatus> postings,
                             const BountyCountdowns& countdowns, const BountyListScreen& screen);

// One posting in detail. A missing portrait, or one without width, widens the quote.
void draw_bounty_job(Framebuffer& framebuffer, const BountyStatus& posting, std::string_view display_name,
                     const Sprite* portrait, u64 countdown);

// The framed portrait at the top right with the caption (ASCII upper-cased)
// centred under it; nothing for a portrait without width. Shared with the
// tutorial journal.
void draw_portrait_box(Framebuffer& framebuffer, const Sprite& portrait, std::string_view caption);
bool portrait_drawable(const Sprite* portrait);

// Width of a progress bar of `full` pixels: full for a count of 0, else
// min(progress, count)·full / count.
i32 bounty_progress_width(u32 progress, u32 count, i32 full);

// The job panel's PROGRESS text and its footer hint.
std::string bounty_job_progress_text(const BountyStatus& posting, std::string_view display_name);
std::string bounty_job_hint(const BountyStatus& posting, std::string_view display_name);

// The town's board while its view is open: the job panel of the open posting,
// else the list.
void draw_town_bounty_board(Framebuffer& framebuffer, const BountyBoardView& view,
                            std::span<const BountyStatus> postings, const BountyCountdowns& countdowns,
                            std::span<const NpcLabel> townsfolk);

// The town's journal while its view is open: the tutorial journal below the
// journal step, else the job panel of the open posting or the list.
void draw_town_bounty_journal(Framebuffer& framebuffer, const BountyBoardView& view,
                              std::span<const BountyStatus> postings, const BountyCountdowns& countdowns,
                              std::span<const NpcLabel> townsfolk, u8 tutorial_step);

// The run's journal: the job panel without a portrait, or the list.
void draw_run_bounty_view(Framebuffer& framebuffer, const BountyBoardView& view,
                          std::span<const BountyStatus> postings, const BountyCountdowns& countdowns);

} // namespace morva
