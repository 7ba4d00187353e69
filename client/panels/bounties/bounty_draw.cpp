// Draws the bounty board, the journals and the job panel.
#include "client/panels/bounties/bounty_draw.h"

#include "client/panels/bounties/bounty_style.h"
#include "client/panels/bounties/bounty_texts.h"
#include "client/panels/bounties/tutorial_journal.h"
#include "client/panels/wrap_text.h"
#include "client/render/text_box.h"
#include "client/render/ascii_case.h"
#include "client/render/blit.h"
#include "client/render/rect.h"
#include "client/render/text.h"

#include <algorithm>
#include <array>

namespace morva {

namespace {

using namespace bounty_style;

// Colours used only by the list and job screens; the shared ones come from bounty_style. Every
// value here has 0xff as its top byte, as in bounty_style.
constexpr Colour TITLE = 0xffebc878;
constexpr Colour ROW = 0xff3e3226;
constexpr Colour ROW_SELECTED = 0xff4e4032;
constexpr Colour SELECTION_FRAME = 0xffebc878;
constexpr Colour HINT_RIGHT = 0xffd2c8be;
constexpr Colour REWARD = 0xff96c8be;
constexpr Colour EMPTY_TEXT = 0xffb4aaa0;
constexpr Colour NOTICE = 0xffa5916e;
constexpr Colour TRACK = 0xff241c14;
constexpr Colour DONE = 0xffebbe46;
// A claimed posting's bar and label use these greys instead of its slot colour.
constexpr Colour CLAIMED_BAR = 0xff6e645a;
constexpr Colour CLAIMED_TEXT = 0xff82786e;
constexpr Colour COUNT_TEXT = 0xffdcdcdc;
constexpr Colour NEW_TEXT = 0xff5abeeb;
constexpr Colour PORTRAIT_FRAME = 0xff283c50;
constexpr Colour SECTION_BOX = 0xff34281e;
constexpr Colour SECTION_LABEL = 0xffafa08c;

// The list screen draws at most four rows. List entries after the fourth are not drawn at all.
constexpr u32 MAX_ROWS = 4;
// Each row is 90 pixels tall with a 6-pixel gap. Row i starts at y = 46 + 96·i, so row 3 starts at
// 334 and ends at 424.
constexpr i32 POSTER_ROW_PITCH = 96;
// The bar runs from x = 30 to 250, leaving 10 pixels before the count or status text at x = 260.
constexpr i32 BAR_WIDTH = 220;

// The x at which a text in the 8x8 font ends 16 pixels from the right edge.
i32 right_aligned_x(std::string_view text)
{
    // For a text 80 pixels wide this gives W − 96.
    return W - text_width(text, TextStyle::Classic) - 16;
}

void draw_footer(Framebuffer& fb, std::string_view left, Colour left_colour, std::string_view right)
{
    // The footer is a 26-pixel band at the bottom; its texts sit 7 pixels below the band's top.
    fill_rect(fb, 0, H - 26, W, 26, BAND);
    draw_text(fb, 16, H - 19, left, TextStyle::Classic, left_colour);
    if (!right.empty())
        draw_text(fb, right_aligned_x(right), H - 19, right, TextStyle::Classic, HINT_RIGHT);
}

// A count of 0 is reached at once.
bool progress_reached(const BountyStatus& posting)
{
    return posting.progress >= posting.def.count;
}

// `i` is the row's place on screen (0 to 3), not the posting's index. `board` chooses the board's
// title and NEW tag over the journal's objective, progress bar and status.
void draw_row(Framebuffer& fb, const BountyStatus& posting, std::string_view name, u32 i, bool selected, bool board)
{
    const i32 y = 46 + POSTER_ROW_PITCH * static_cast<i32>(i);
    const Colour slot = bounty_slot_colour(posting.def.slot);
    fill_rect(fb, 16, y, W - 32, 90, selected ? ROW_SELECTED : ROW);
    // The frame draws the top, bottom and right edges only. The 4-pixel slot stripe drawn next
    // covers the left edge.
    if (selected) {
        fill_rect(fb, 16, y, W - 32, 1, SELECTION_FRAME);
        fill_rect(fb, 16, y + 89, W - 32, 1, SELECTION_FRAME);
        fill_rect(fb, W - 17, y, 1, 90, SELECTION_FRAME);
    }
    fill_rect(fb, 16, y, 4, 90, slot);
    draw_text(fb, 30, y + 8, bounty_slot_label(posting.def.slot), TextStyle::PixelSmall, slot);
    // The row's texts keep 4 pixels inside its right edge; a target or a
    // poster the server names at length is cut there.
    const TextSpan row_text{30, W - 16 - 4 - 30};
    if (board)
        draw_text_in_span(fb, row_text, y + 20, bounty_title_text(posting.def), TextStyle::PixelMedium, PAGE_TITLE);
    else
        draw_text_in_span(fb, row_text, y + 20, bounty_target_text(posting.def), TextStyle::PixelMedium, PAGE_TITLE);
    // Upper-cased once here, because both the POSTED BY line and the DONE - SEE text use it.
    const std::string upper_name = upper_ascii(name);
    draw_text_in_span(fb, row_text, y + 42, "POSTED BY " + upper_name, TextStyle::Classic, SUBTITLE);

    if (board) {
        draw_text(fb, 30, y + 62, "NEW", TextStyle::Classic, NEW_TEXT);
    } else {
        // Claimed postings get grey, postings still counting get their slot colour, and postings
        // that have reached their count get DONE's gold.
        const Colour bar = posting.claimed ? CLAIMED_BAR : !progress_reached(posting) ? slot : DONE;
        fill_rect(fb, 30, y + 62, BAR_WIDTH, 10, TRACK);
        // For example, 3 of 10 fills 66 of the 220 pixels; a count of 0 fills the whole bar.
        fill_rect(fb, 30, y + 62, bounty_progress_width(posting.progress, posting.def.count, BAR_WIDTH), 10, bar);
        // The claimed test comes first, so a paid posting whose count was reached shows CLAIMED
        // rather than DONE.
        if (posting.claimed)
            draw_text(fb, 260, y + 60, "CLAIMED", TextStyle::Classic, CLAIMED_TEXT);
        else if (!progress_reached(posting))
            draw_text(fb, 260, y + 60, std::to_string(posting.progress) + " / " + std::to_string(posting.def.count),
                      TextStyle::Classic, COUNT_TEXT);
        else
            draw_text_in_span(fb, {260, W - 16 - 4 - 260}, y + 60, "DONE - SEE " + upper_name, TextStyle::Classic, DONE);
    }
    draw_text(fb, 30, y + 78, "REWARD: " + bounty_reward_text(posting.def.reward), TextStyle::Classic, REWARD);
}

// The list screen; `name_of` gives a poster's display name.
template <typename NameOf>
void draw_list_screen(Framebuffer& fb, std::span<const BountyStatus> postings, const BountyCountdowns& countdowns,
                      const BountyListScreen& screen, NameOf name_of)
{
    fill_rect(fb, 0, 0, W, H, SCREEN);
    fill_rect(fb, 0, 0, W, 38, BAND);
    draw_text(fb, 16, 10, screen.title, TextStyle::PixelLarge, TITLE);
    const std::string header =
        "NEW IN " + bounty_countdown_text(countdowns.daily) + "   WEEKLY IN " + bounty_countdown_text(countdowns.weekly);
    draw_text(fb, right_aligned_x(header), 16, header, TextStyle::Classic, MUTED);

    const BountyList list = screen.board ? BountyList::Board : BountyList::Journal;
    u32 shown = 0;
    // Walks the postings in order and counts only those in this list, so `shown` is both the
    // screen row and the list position. The cursor therefore counts list entries, not postings
    // indices.
    for (std::size_t i = 0; i < postings.size() && shown < MAX_ROWS; ++i) {
        if (!in_bounty_list(postings[i], list))
            continue;
        // With show_cursor false, no row is drawn as selected.
        const bool selected = screen.show_cursor && screen.cursor == shown;
        draw_row(fb, postings[i], name_of(postings[i].def.poster), shown, selected, screen.board);
        ++shown;
    }
    if (shown == 0)
        draw_text(fb, 16, 60, screen.empty_text, TextStyle::PixelMedium, EMPTY_TEXT);

    // Only the board shows a notice. It is chosen from a one-posting span holding the first
    // posting on the board, and nothing is drawn when the board has no entries or no notice comes
    // back.
    if (screen.board) {
        if (const std::optional<u32> first = bounty_list_entry(postings, BountyList::Board, 0))
            if (const auto notice = bounty_notice_of_day(postings.subspan(*first, 1)))
                draw_text_in_span(fb, {8, W - 16}, H - 44, *notice, TextStyle::Classic, NOTICE, TextAlign::Centre);
    }
    draw_footer(fb, screen.hint_left, MUTED, screen.hint_right);
}

// The journal lists only postings that are taken and not yet paid. If any posting is paid, an
// empty journal gets the all-paid text; otherwise it gets `none_taken`.
std::string_view journal_empty_text(std::span<const BountyStatus> postings, std::string_view none_taken)
{
    const bool any_claimed =
        std::any_of(postings.begin(), postings.end(), [](const BountyStatus& p) { return p.claimed; });
    return any_claimed ? "ALL JOBS DONE AND PAID. NEW POSTINGS AT DAWN." : none_taken;
}

// The job panel of the view's open posting; false when no job panel is open or
// its posting is gone, and the list is drawn instead.
template <typename NameOf>
bool draw_open_job(Framebuffer& fb, const BountyBoardView& view, std::span<const BountyStatus> postings,
                   const BountyCountdowns& countdowns, const Sprite* portrait, NameOf name_of)
{
    // When this returns false, the callers draw the list instead. That covers a posting dropped by
    // a newer BountyState while its panel was open.
    if (view.mode != BountyViewMode::Job)
        return false;
    const std::optional<u32> index = open_bounty_posting(view, postings);
    if (!index)
        return false;
    const BountyStatus& posting = postings[*index];
    // The countdown is chosen by slot: weekly for slot 3, daily otherwise.
    draw_bounty_job(fb, posting, name_of(posting.def.poster), portrait, posting_countdown(countdowns, posting.def.slot));
    return true;
}

} // namespace

// Linear scan where the first matching id wins. An unknown id falls back to its upper-cased form,
// so "thorne" becomes "THORNE".
std::string npc_label(std::span<const NpcLabel> townsfolk, std::string_view id)
{
    for (const NpcLabel& npc : townsfolk)
        if (npc.id == id)
            return std::string(npc.label);
    return upper_ascii(id);
}

void draw_bounty_board(Framebuffer& framebuffer, std::span<const BountyStatus> postings,
                       const BountyCountdowns& countdowns, std::span<const NpcLabel> townsfolk,
                       const BountyListScreen& screen)
{
    // The lambda captures the span by value, which copies only the view, not the table.
    draw_list_screen(framebuffer, postings, countdowns, screen,
                     [townsfolk](std::string_view id) { return npc_label(townsfolk, id); });
}

void draw_run_bounty_journal(Framebuffer& framebuffer, std::span<const BountyStatus> postings,
                             const BountyCountdowns& countdowns, const BountyListScreen& screen)
{
    draw_list_screen(framebuffer, postings, countdowns, screen,
                     [](std::string_view id) { return npc_display_name(id); });
}

// A null pointer or a zero width means no portrait. Callers then give the quote and the title
// lines the full width.
bool portrait_drawable(const Sprite* portrait)
{
    return portrait != nullptr && portrait->width > 0;
}

void draw_portrait_box(Framebuffer& framebuffer, const Sprite& portrait, std::string_view caption)
{
    // Returning here on zero width also keeps the division below from dividing by zero.
    if (portrait.width == 0)
        return;
    // The 100 × 100 frame sits 2 pixels outside the 96 × 96 image drawn at (W − 120, 56).
    fill_rect(framebuffer, W - 122, 54, 100, 100, PORTRAIT_FRAME);
    // The height follows from the pixels, so a sprite whose height field
    // disagrees with its bytes is still read only within them.
    const u64 row_bytes = u64{portrait.width} * 4;
    const u32 height = static_cast<u32>(std::max<u64>(1, std::min<u64>(portrait.pixels.size() / row_bytes, UINT32_MAX)));
    // The whole source is scaled into 96 × 96, whatever its proportions.
    blit_scaled(framebuffer, portrait.pixels, portrait.width, {0, 0, portrait.width, height}, {W - 120, 56, 96, 96});
    // Centred under the portrait, the caption may be wider than it; a name
    // longer than the 128 pixels about its middle is cut there.
    draw_text_in_span(framebuffer, {W - 136, 128}, 160, upper_ascii(caption), TextStyle::Classic, SUBTITLE,
                      TextAlign::Centre);
}

i32 bounty_progress_width(u32 progress, u32 count, i32 full)
{
    if (count == 0)
        return full;
    // The progress is capped at the count, and the product is taken in 64 bits so that progress ·
    // full cannot overflow. For example, 2 of 3 with full = 220 gives 440 / 3 = 146 after
    // truncation, and 7 of 5 gives the full 220.
    return static_cast<i32>(i64{std::min(progress, count)} * full / count);
}

std::string bounty_job_progress_text(const BountyStatus& posting, std::string_view display_name)
{
    // Checked in order: paid, not taken, still counting, then reached. A paid posting shows its
    // paid text whatever its progress.
    if (posting.claimed)
        return "CLAIMED AND PAID";
    if (!posting.accepted)
        return "NOT STARTED";
    if (!progress_reached(posting))
        return std::to_string(posting.progress) + " OF " + std::to_string(posting.def.count);
    return "DONE - COLLECT FROM " + upper_ascii(display_name);
}

// Only a posting that is neither taken nor paid offers A. Only a taken, unpaid posting with its
// count reached shows the visit hint. Everything else, including a job still counting, gets just
// the back hint.
std::string bounty_job_hint(const BountyStatus& posting, std::string_view display_name)
{
    if (!posting.accepted && !posting.claimed)
        return "A: TAKE THE JOB   B: LEAVE IT";
    if (posting.accepted && !posting.claimed && progress_reached(posting))
        return "VISIT " + upper_ascii(display_name) + " TO COLLECT YOUR REWARD   B: BACK";
    return "B: BACK";
}

void draw_bounty_job(Framebuffer& framebuffer, const BountyStatus& posting, std::string_view display_name,
                     const Sprite* portrait, u64 countdown)
{
    Framebuffer& fb = framebuffer;
    const BountyDef& def = posting.def;
    const Colour slot = bounty_slot_colour(def.slot);
    fill_rect(fb, 0, 0, W, H, SCREEN);
    fill_rect(fb, 0, 0, W, 38, BAND);
    // A 3-pixel rule in the slot colour runs under the header band.
    fill_rect(fb, 0, 38, W, 3, slot);
    draw_text(fb, 16, 10, bounty_slot_label(def.slot), TextStyle::PixelLarge, slot);

    const bool with_portrait = portrait_drawable(portrait);
    if (with_portrait)
        draw_portrait_box(fb, *portrait, display_name);
    // The title and the poster stop 8 pixels short of the portrait's frame.
    const TextSpan head{16, (with_portrait ? W - 122 - 8 : W - 16) - 16};
    draw_text_in_span(fb, head, 58, bounty_title_text(def), TextStyle::PixelMedium, PAGE_TITLE);
    draw_text_in_span(fb, head, 82, "POSTED BY " + upper_ascii(display_name), TextStyle::Classic, SUBTITLE);

    const std::vector<std::string> quote =
        wrap_text(bounty_poster_quote(def), static_cast<std::size_t>(with_portrait ? (W - 152) / 13 : (W - 32) / 13));
    for (std::size_t k = 0; k < quote.size(); ++k)
        draw_text(fb, 16, 106 + LINE_PITCH * static_cast<i32>(k), quote[k], TextStyle::ClassicLarge, BODY);
    // The section box never starts above y = 190. A two-line quote ends at 142 and is raised to
    // 180; a five-line quote ends at 196. Counting stops at 64 lines, which bounds the sum.
    const i32 y_end = std::max(180, 106 + LINE_PITCH * static_cast<i32>(std::min<std::size_t>(quote.size(), 64)));

    const std::string target = bounty_target_text(def);
    const std::string reward = bounty_reward_text(def.reward);
    const std::string expires = "IN " + bounty_countdown_text(countdown);
    const std::string progress = bounty_job_progress_text(posting, display_name);
    const std::array<TextSection, 5> sections{{
        {"THE JOB", target},
        {"WHERE", bounty_where_text(def)},
        {"REWARD", reward},
        {"EXPIRES", expires},
        {"PROGRESS", progress},
    }};
    const std::vector<WrappedSection> wrapped =
        collect_wrapped_lines(sections, static_cast<std::size_t>(std::max(8, (W - 146) / 13)));
    i32 rows = 0;
    for (const WrappedSection& section : wrapped)
        rows += std::max<i32>(1, static_cast<i32>(section.lines.size()));
    const i32 top = y_end + 10;
    // 16 pixels of padding, one LINE_PITCH per row, and 2 pixels per section to match the 2 added
    // after each section below. Five one-line sections give 16 + 90 + 10 = 116.
    const i32 height = 16 + LINE_PITCH * rows + 2 * static_cast<i32>(sections.size());
    fill_rect(fb, 16, top, W - 32, height, SECTION_BOX);
    fill_rect(fb, 16, top, 3, height, slot);

    // The first label sits 8 pixels inside the box, whose top is at y_end + 10.
    i32 y = y_end + 18;
    for (const WrappedSection& section : wrapped) {
        draw_text(fb, 30, y, section.label, TextStyle::Classic, SECTION_LABEL);
        for (std::size_t k = 0; k < section.lines.size(); ++k)
            draw_text(fb, 130, y + LINE_PITCH * static_cast<i32>(k), section.lines[k], TextStyle::ClassicLarge,
                      SECTION_TEXT);
        y += LINE_PITCH * std::max<i32>(1, static_cast<i32>(section.lines.size())) + 2;
    }
    // The hint goes on the left in HINT_RIGHT's colour, with no right-hand text.
    draw_footer(fb, bounty_job_hint(posting, display_name), HINT_RIGHT, {});
}

void draw_town_bounty_board(Framebuffer& framebuffer, const BountyBoardView& view,
                            std::span<const BountyStatus> postings, const BountyCountdowns& countdowns,
                            std::span<const NpcLabel> townsfolk)
{
    // A closed view draws nothing; the other two drawers below do the same.
    if (view.mode == BountyViewMode::Closed)
        return;
    if (draw_open_job(framebuffer, view, postings, countdowns, view.portrait ? &*view.portrait : nullptr,
                      [townsfolk](std::string_view id) { return npc_label(townsfolk, id); }))
        return;
    const BountyListScreen screen{
        .title = "BOUNTY BOARD",
        .hint_left = "A: READ BOUNTY",
        .hint_right = "Y: MAILBOX   R2/B: CLOSE",
        .empty_text = postings.empty() ? "THE BOARD IS BARE. CHECK BACK IN A MOMENT."
                                       : "YOU'VE TAKEN EVERY JOB. NEW POSTINGS AT DAWN.",
        .cursor = clamp_bounty_cursor(view.cursor, bounty_list_length(postings, BountyList::Board)),
        .board = true,
    };
    draw_bounty_board(framebuffer, postings, countdowns, townsfolk, screen);
}

void draw_town_bounty_journal(Framebuffer& framebuffer, const BountyBoardView& view,
                              std::span<const BountyStatus> postings, const BountyCountdowns& countdowns,
                              std::span<const NpcLabel> townsfolk, u8 tutorial_step)
{
    if (view.mode == BountyViewMode::Closed)
        return;
    // Below the journal step the postings are ignored, and a Job mode shows the tutorial journal's
    // other page.
    if (tutorial_step < BOUNTY_JOURNAL_STEP) {
        draw_tutorial_journal(framebuffer, tutorial_step, view.mode == BountyViewMode::Job,
                              view.portrait ? &*view.portrait : nullptr);
        return;
    }
    if (draw_open_job(framebuffer, view, postings, countdowns, view.portrait ? &*view.portrait : nullptr,
                      [townsfolk](std::string_view id) { return npc_label(townsfolk, id); }))
        return;
    // Not const, because the left hint can be replaced below.
    BountyListScreen screen{
        .title = "BOUNTY JOURNAL",
        .hint_left = "A: DETAILS",
        .hint_right = "R2/B: CLOSE",
        .empty_text = journal_empty_text(postings, "NO JOBS TAKEN. THE BOARD IS BY THE PLAZA."),
        .cursor = clamp_bounty_cursor(view.cursor, bounty_list_length(postings, BountyList::Journal)),
    };
    // Declared outside the if so the text hint_left points to stays alive until the screen is
    // drawn below.
    std::string collect;
    if (const std::optional<u32> selected = bounty_list_entry(postings, BountyList::Journal, screen.cursor)) {
        const BountyStatus& posting = postings[*selected];
        // Paid postings never appear in the journal list, so a reached count here means the job
        // waits for its hand-in. The footer then names the poster who pays it.
        if (progress_reached(posting)) {
            collect = "VISIT " + upper_ascii(npc_label(townsfolk, posting.def.poster)) + " TO COLLECT YOUR REWARD";
            screen.hint_left = collect;
        }
    }
    draw_bounty_board(framebuffer, postings, countdowns, townsfolk, screen);
}

void draw_run_bounty_view(Framebuffer& framebuffer, const BountyBoardView& view,
                          std::span<const BountyStatus> postings, const BountyCountdowns& countdowns)
{
    if (view.mode == BountyViewMode::Closed)
        return;
    // Unlike the town's drawers, the run never shows a portrait, has no tutorial branch, and takes
    // names from npc_display_name instead of a townsfolk table.
    if (draw_open_job(framebuffer, view, postings, countdowns, nullptr,
                      [](std::string_view id) { return npc_display_name(id); }))
        return;
    const BountyListScreen screen{
        .title = "BOUNTY JOURNAL",
        .hint_left = "RUN PROGRESS PAYS OUT ON EXTRACTION",
        .hint_right = "R2/B: CLOSE",
        .empty_text = journal_empty_text(postings, "NO JOBS TAKEN. THE BOARD IS IN TOWN."),
        .cursor = clamp_bounty_cursor(view.cursor, bounty_list_length(postings, BountyList::Journal)),
    };
    draw_run_bounty_journal(framebuffer, postings, countdowns, screen);
}

} // namespace morva
