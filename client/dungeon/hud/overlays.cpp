// The run's overlays: notes, pause menu, drop dialog, delete confirmation,
// shutdown banner, orb channel bar and spell impacts.
#include "client/dungeon/hud/overlays.h"

#include "client/dungeon/hud/lesson_notes.h"
#include "client/dungeon/hud/rules.h"
#include "client/panels/bounties/bounty_board.h"
#include "client/panels/bounties/bounty_draw.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/panels/town_banners.h"
#include "client/panels/wrap_text.h"
#include "client/render/blit.h"
#include "client/render/choice_menu.h"
#include "client/render/text_box.h"
#include "model/numeric.h"

#include <algorithm>
#include <bit>
#include <string>

namespace morva {

namespace {


// Draws the run's overlay panels and dialogs as free functions that read the run or their
// arguments. Only animate_impact_sprites changes anything, pruning the impact list as it draws.
// The notes panel chooses between the lesson notes and the bounty journal. The lesson notes then
// show either the page list or one page in full, under a shared header with the done count. Both
// item dialogs dim the whole picture through draw_dialog_box, so they must be drawn after whatever
// they cover. The shutdown banner's drawing gets its box from shutdown_banner_box, so the layout
// and the drawing agree.
constexpr Colour DIALOG_BACKGROUND = 0xFF0E0A0A;

// The shutdown banner's text keeps this many pixels from its box's sides.
constexpr i32 SHUTDOWN_BANNER_SIDE = 12;
// Two banner lines are this many rows apart. With the two-line inset of 2, the 34-row box leaves
// 30 rows for them.
constexpr i32 SHUTDOWN_LINE_PITCH = 15;

constexpr Colour NOTES_SCREEN = 0xFF2C2016;
constexpr Colour NOTES_BAND = 0xFF221810;
constexpr Colour NOTES_GOLD = 0xFFE6BE50;
constexpr Colour NOTES_DONE = 0xFF5AC850;
constexpr Colour NOTES_MUTED = 0xFFBEAA8C;
constexpr Colour NOTES_PAGE_TITLE = 0xFFEBEBEB;
constexpr Colour NOTES_LABEL = 0xFFB4A596;
constexpr Colour NOTES_BODY = 0xFFDCD2C8;
constexpr Colour NOTES_ROW = 0xFF362A1E;
constexpr Colour NOTES_ROW_SELECTED = 0xFF4E4032;
constexpr Colour NOTES_OPEN_SELECTED = 0xFFD7E1E1;
constexpr Colour NOTES_OPEN = 0xFFAAA0A0;

// Both dialogs sit on a picture darkened to a quarter, in a box with a 2-pixel frame.
void draw_dialog_box(Framebuffer& framebuffer, i32 width, i32 height, Colour frame)
{
    // Dimming the full screen first puts the box over a darker copy of everything already drawn.
    // The box is centred by integer halving.
    panel_dim(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 4);
    panel_box(framebuffer, (SCREEN_WIDTH - width) / 2, (SCREEN_HEIGHT - height) / 2, width, height, DIALOG_BACKGROUND, 2, frame);
}

void draw_lesson_page(Framebuffer& framebuffer, u8 mask, u8 hits, u32 page)
{
    // The page is clamped so that a page past the end shows the last page.
    const u32 p = std::min(page, LESSON_LAST_PAGE);
    const std::string title = lesson_note_title(p, hits);
    panel_text(framebuffer, 16, 58, title, TextStyle::PixelMedium, NOTES_PAGE_TITLE);
    // The tag starts at 12 px per title character plus 28, which follows a title drawn at x 16; a
    // 20-character title puts it at 268.
    if (lesson_note_done(p, mask))
        panel_text(framebuffer, 12 * static_cast<i32>(title.size()) + 28, 58, "[DONE]", TextStyle::PixelMedium,
                   NOTES_DONE);
    panel_text(framebuffer, 16, 82, "THE MECHANICS", TextStyle::Classic, NOTES_LABEL);
    // Lines wrap at one character per 13 px of the width left between the two 16 px margins.
    const std::vector<std::string> lines = wrap_text(LESSON_NOTES[p].text, static_cast<std::size_t>((SCREEN_WIDTH - 32) / 13));
    for (std::size_t k = 0; k < lines.size(); ++k)
        panel_text(framebuffer, 16, 106 + 18 * static_cast<i32>(k), lines[k], TextStyle::ClassicLarge, NOTES_BODY);
    panel_text(framebuffer, SCREEN_WIDTH - 97, SCREEN_HEIGHT - 24, "A/B: BACK", TextStyle::Classic, NOTES_MUTED);
}

void draw_lesson_list(Framebuffer& framebuffer, u8 mask, u8 hits, u32 cursor)
{
    const bool all_done = mask == LESSONS_ALL_DONE;
    for (u32 i = 0; i < LESSON_PAGE_COUNT; ++i) {
        // Rows are 26 px apart, and each is 23 px tall ending on row y, so row 0 spans rows 46 to
        // 68.
        const i32 y = 68 + 26 * static_cast<i32>(i);
        const bool selected = i == cursor;
        panel_fill(framebuffer, 12, y - 22, SCREEN_WIDTH - 24, 23, selected ? NOTES_ROW_SELECTED : NOTES_ROW);
        if (selected) {
            panel_fill(framebuffer, 12, y - 22, SCREEN_WIDTH - 24, 1, NOTES_GOLD);
            panel_fill(framebuffer, 12, y, SCREEN_WIDTH - 24, 1, NOTES_GOLD);
        }
        std::string_view mark = "[ ] ";
        Colour colour = selected ? NOTES_OPEN_SELECTED : NOTES_OPEN;
        if (lesson_note_done(i, mask)) {
            mark = "[*] ";
            colour = NOTES_DONE;
        } else if (i == LESSON_LAST_PAGE && all_done) {
            mark = " >  ";
            colour = NOTES_GOLD;
        }
        panel_text(framebuffer, 24, y - 18, mark, TextStyle::ClassicLarge, colour);
        panel_text(framebuffer, 76, y - 18, lesson_note_title(i, hits), TextStyle::ClassicLarge, colour);
    }
    panel_text(framebuffer, 16, SCREEN_HEIGHT - 24, "A: THE MECHANICS", TextStyle::Classic, NOTES_MUTED);
    panel_text(framebuffer, SCREEN_WIDTH - 115, SCREEN_HEIGHT - 24, "R2/B: CLOSE", TextStyle::Classic, NOTES_MUTED);
}

// The run's journal through the town's drawers: notes_detail names an entry of
// the taken list, which the view opens by its posting's key.
void draw_run_journal(Framebuffer& framebuffer, const DungeonRun& run)
{
    const std::span<const BountyStatus> postings = run.hud.bounty_states;
    BountyBoardView view;
    view.mode = BountyViewMode::List;
    view.cursor = run.panels.notes_cursor;
    if (run.panels.notes_detail) {
        // If notes_detail no longer names a journal entry, the view stays on the list instead of
        // opening a job.
        if (const std::optional<u32> index = bounty_list_entry(postings, BountyList::Journal, *run.panels.notes_detail)) {
            view.mode = BountyViewMode::Job;
            view.job = *index;
            view.job_key = postings[*index].def.key;
        }
    }
    draw_run_bounty_view(framebuffer, view, postings,
                         BountyCountdowns{run.hud.bounty_daily_reset_in, run.hud.bounty_weekly_reset_in});
}

} // namespace

void draw_run_notes_panel(Framebuffer& framebuffer, const DungeonRun& run)
{
    if (!run.panels.notes_panel_open)
        return;
    // notes_detail serves as the open page number in the lesson notes and as a journal entry index
    // otherwise.
    if (run.hud.objectives_known)
        draw_lesson_notes_panel(framebuffer, run.hud.objectives_mask, run.hud.objectives_light_hits, run.panels.notes_cursor,
                                run.panels.notes_detail.has_value(), run.panels.notes_detail.value_or(0));
    else
        draw_run_journal(framebuffer, run);
}

void draw_lesson_notes_panel(Framebuffer& framebuffer, u8 mask, u8 hits, u32 cursor, bool detail_open, u32 page)
{
    panel_fill(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, NOTES_SCREEN);
    panel_fill(framebuffer, 0, 0, SCREEN_WIDTH, 38, NOTES_BAND);
    panel_fill(framebuffer, 0, 38, SCREEN_WIDTH, 3, NOTES_GOLD);
    panel_text(framebuffer, 16, 10, "GRIM'S LESSONS", TextStyle::PixelLarge, NOTES_GOLD);
    // popcount counts the set bits, so with eight lesson bits in a u8 this reads from 0/8 to 8/8.
    const std::string done = std::to_string(std::popcount(mask)) + "/8 DONE";
    // Right-aligned 16 px from the edge, counting 9 px per character of the Classic style.
    panel_text(framebuffer, SCREEN_WIDTH - 9 * static_cast<i32>(done.size()) - 16, 16, done, TextStyle::Classic,
               mask == LESSONS_ALL_DONE ? NOTES_DONE : NOTES_MUTED);
    if (detail_open)
        draw_lesson_page(framebuffer, mask, hits, page);
    else
        draw_lesson_list(framebuffer, mask, hits, cursor);
}

std::array<std::string_view, PAUSE_MENU_ENTRIES> pause_menu_labels(const DungeonRun& run)
{
    // The array's size is fixed by PAUSE_MENU_ENTRIES, so exactly that many labels must be listed
    // here, in menu order.
    return {
        "SCREENSHOT",
        run.world.grid_overlay ? "GRID: ON" : "GRID: OFF",
        run.world.hitbox_overlay ? "HITBOX: ON" : "HITBOX: OFF",
        run.is_test_chamber ? "LEAVE CHAMBER" : "LOG OUT",
        "CANCEL",
    };
}

void draw_run_pause_menu(Framebuffer& framebuffer, const DungeonRun& run)
{
    if (!run.panels.pause_menu.open)
        return;
    const std::array<std::string_view, PAUSE_MENU_ENTRIES> labels = pause_menu_labels(run);
    draw_choice_menu(framebuffer, run.panels.pause_menu.cursor, labels, labels.size());
}

void draw_drop_dialog(Framebuffer& framebuffer, const DropDialog& dialog)
{
    constexpr Colour RULE = 0xFF503C28;
    // These offsets repeat draw_dialog_box's centring of a 320x140 box, so a change of size must
    // change both the call and these lines.
    const i32 x0 = (SCREEN_WIDTH - 320) / 2;
    const i32 y0 = (SCREEN_HEIGHT - 140) / 2;
    draw_dialog_box(framebuffer, 320, 140, 0xFFA07850);
    // The name is drawn inside the 2 px frame, in a 316-wide span starting at x0 + 2.
    draw_text_in_span(framebuffer, {x0 + 2, 316}, y0 + 10, dialog.item.name, TextStyle::ClassicLarge,
                      item_text_colour(dialog.item), TextAlign::Centre);
    panel_fill(framebuffer, x0 + 6, y0 + 28, 308, 1, RULE);
    panel_text_centred(framebuffer, y0 + 36, "How many to drop?", TextStyle::ClassicLarge, 0xFFA59B9B);
    panel_text_centred(framebuffer, y0 + 56, "< " + std::to_string(dialog.amount) + " >", TextStyle::PixelLarge,
                       0xFFF0DCDC);
    panel_fill(framebuffer, x0 + 6, y0 + 102, 308, 1, RULE);
    panel_text_centred(framebuffer, y0 + 108, "L/R: +/-1    U/D: +/-5", TextStyle::Classic, 0xFF78645A);
    panel_text_centred(framebuffer, y0 + 119, "A: DROP    X: DROP ALL    B: CANCEL", TextStyle::Classic, 0xFFAF9B8C);
}

void draw_delete_item_confirm(Framebuffer& framebuffer, const Item& item)
{
    constexpr Colour RULE = 0xFF1E1E3C;
    const i32 x0 = (SCREEN_WIDTH - 380) / 2;
    const i32 y0 = (SCREEN_HEIGHT - 120) / 2;
    draw_dialog_box(framebuffer, 380, 120, 0xFF3232A0);
    // Inside the frame: the name is cut to it, and the warning, wider than
    // the box, goes on to a second line above the lower rule.
    const TextSpan inside{x0 + 2, 376};
    draw_text_in_span(framebuffer, inside, y0 + 10, item.name, TextStyle::ClassicLarge, item_text_colour(item),
                      TextAlign::Centre);
    panel_fill(framebuffer, x0 + 6, y0 + 28, 368, 1, RULE);
    draw_wrapped_text_in_box(framebuffer, {inside.left, y0 + 36, inside.width, 98 - 4 - 36}, 15,
                             "ITEM WILL BE PERMANENTLY DELETED", TextStyle::ClassicLarge, 0xFF50509B, TextAlign::Centre);
    panel_fill(framebuffer, x0 + 6, y0 + 98, 368, 1, RULE);
    panel_text_centred(framebuffer, y0 + 106, "A:CONFIRM  B:CANCEL", TextStyle::ClassicLarge, 0xFF786464);
}

ScreenRect shutdown_banner_box(u32 seconds, i32 max_width)
{
    BannerBuffer buffer;
    const std::string_view text = shutdown_banner_text(seconds, buffer);
    // The wrap width fits max_width minus both 12 px sides. The box then adds those sides back and
    // is centred.
    const i32 room = balanced_wrap_width(text, TextStyle::PixelMedium, max_width - 2 * SHUTDOWN_BANNER_SIDE);
    const i32 width = room + 2 * SHUTDOWN_BANNER_SIDE;
    const i32 x = (SCREEN_WIDTH - width) / 2;
    // Text that wraps to one line keeps the 26-row box at row 8; more lines use the 34-row box
    // from row 2.
    if (wrapped_line_count(text, TextStyle::PixelMedium, room) <= 1)
        return {x, SHUTDOWN_BANNER_TOP, width, SHUTDOWN_BANNER_HEIGHT};
    return {x, SHUTDOWN_BANNER_TWO_LINES_TOP, width, SHUTDOWN_BANNER_TWO_LINES_HEIGHT};
}

void draw_server_shutdown_banner(Framebuffer& framebuffer, u32 seconds, i32 max_width)
{
    BannerBuffer buffer;
    const std::string_view text = shutdown_banner_text(seconds, buffer);
    const ScreenRect box = shutdown_banner_box(seconds, max_width);
    panel_fill(framebuffer, box.x, box.y, box.w, box.h, 0xDC780000);
    // One line stands 6 rows inside its box; two lines 2 rows, 15 apart.
    const i32 inset = box.h == SHUTDOWN_BANNER_HEIGHT ? 6 : 2;
    const ScreenRect lines{box.x + SHUTDOWN_BANNER_SIDE, box.y + inset, box.w - 2 * SHUTDOWN_BANNER_SIDE,
                           box.h - 2 * inset};
    // The first pass, one pixel down and right in a dark colour, is a drop shadow under the second
    // pass.
    draw_wrapped_text_in_box(framebuffer, {lines.x + 1, lines.y + 1, lines.w, lines.h}, SHUTDOWN_LINE_PITCH,
                             text, TextStyle::PixelMedium, 0xC8000000, TextAlign::Centre);
    draw_wrapped_text_in_box(framebuffer, lines, SHUTDOWN_LINE_PITCH, text, TextStyle::PixelMedium, 0xFFFF5050,
                             TextAlign::Centre);
}

void draw_orb_channel_bar(Framebuffer& framebuffer, f32 seconds_left)
{
    constexpr Colour FRAME = 0xFFC8B450;
    const i32 x0 = (SCREEN_WIDTH - 240) / 2;
    const i32 y = SCREEN_HEIGHT / 4 + 24;
    panel_fill(framebuffer, x0, y, 240, 28, 0xC80E0808);
    panel_outline(framebuffer, x0, y, 240, 28, FRAME);
    // A channel time that is not a number clamps to itself and saturates to an empty bar.
    const i32 w = saturating_cast<i32>((1.0f - std::clamp(seconds_left / 5.0f, 0.0f, 1.0f)) * 236.0f);
    if (w > 0)
        panel_fill(framebuffer, x0 + 2, y + 2, w, 24, 0xB464501E);
    panel_text_centred(framebuffer, y + 10, "Pondering Orb", TextStyle::Classic, 0xFFF0DCA0);
}

void animate_impact_sprites(std::vector<SpellImpact>& impacts, Framebuffer& framebuffer, const Sprite* image,
                            RunCamera camera)
{
    constexpr u32 FRAMES = 15;
    constexpr u32 STRIP_STRIDE = 480;
    if (image == nullptr || image->width == 0 || image->pixels.empty()) {
        impacts.clear();
        return;
    }
    // Compacts the list in place. kept is the write index, so surviving impacts keep their order
    // and the vector is cut down to them afterwards.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < impacts.size(); ++i) {
        SpellImpact impact = impacts[i];
        // Each frame lasts two calls: the first sets tick, and the second advances the frame and
        // clears tick. A 15-frame strip therefore lasts 30 calls, and an impact is dropped on the
        // call that would reach frame 15.
        if (impact.tick == 0) {
            impact.tick = 1;
        } else {
            ++impact.frame;
            impact.tick = 0;
        }
        if (impact.frame >= FRAMES)
            continue;
        // The impact point is shifted by -16 and -56 in world coordinates before projection to
        // anchor the strip.
        const ScreenPoint at = world_to_screen(impact.x - 16.0f, impact.y - 56.0f, camera);
        // The frames sit side by side in a strip 480 px wide (15 × 32). Each 32x48 frame is drawn
        // at three times its size, 96x144.
        blit_scaled(framebuffer, image->pixels, STRIP_STRIDE, SourceRect{32 * impact.frame, 0, 32, 48},
                    DestRect{at.x, at.y, 96, 144});
        // Writes the advanced state back. A dropped impact is never written, so the resize removes
        // it.
        impacts[kept++] = impact;
    }
    impacts.resize(kept);
}

} // namespace morva
