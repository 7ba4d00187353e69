/*
 * Checks the dungeon HUD overlays: the lesson notes list and page, the run notes panel with its
 * bounty journal, the pause menu labels, the drop and delete dialogs, the shutdown banner, the orb
 * channel bar and the spell impact animation. Most tests draw into a fresh Framebuffer while a
 * test::DrawRecorder captures text and fill calls, then assert exact positions, colours and
 * strings. The golden tests compare whole pictures through test::expect_golden instead. Each case
 * builds its own recorder and framebuffer before drawing.
 */
#include "client/dungeon/hud/lesson_notes.h"
#include "client/dungeon/hud/overlays.h"
#include "client/panels/bounties/bounty_draw.h"
#include "client/panels/bounties/bounty_texts.h"
#include "client/panels/inventory/item_texts.h"
#include "client/render/choice_menu.h"
#include "tests/client/dungeon/overlay_fixture.h"
#include "tests/client/panels/bounty_fixture.h"
#include "tests/client/panels/panel_golden.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/draw_recorder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace morva {
namespace {

// GOLD marks the selected row's rule and the final row once every lesson is done. DONE colours
// finished lessons, "[DONE]" and a full count. MUTED colours a partial count and the journal
// footer.
constexpr Colour GOLD = 0xFFE6BE50;
constexpr Colour DONE = 0xFF5AC850;
constexpr Colour MUTED = 0xFFBEAA8C;

TEST(LessonNotes, PagesPastTheLastShowTheLast)
{
    test::DrawRecorder recorder;
    Framebuffer fb;
    // The arguments are the done mask, a hit count, the list cursor, whether the detail page is
    // shown, and the page. Page 12 lies past the last row, and the panel shows that last row's
    // page.
    draw_lesson_notes_panel(fb, 0, 0, 0, true, 12);
    const auto title = recorder.text("REACH THE PORTAL AND EXTRACT");
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(title->x, 16);
    EXPECT_EQ(title->y, 58);
    EXPECT_TRUE(recorder.texts("[DONE]").empty()) << "the last page has no done bit";
    EXPECT_TRUE(recorder.text("A/B: BACK").has_value());
    // The title lookup clamps too: the largest u32 index yields the same last title.
    EXPECT_EQ(lesson_note_title(0xFFFFFFFF, 0), "REACH THE PORTAL AND EXTRACT");
}

TEST(LessonNotes, DetailPageMarksADoneLessonAndWrapsItsText)
{
    test::DrawRecorder recorder;
    Framebuffer fb;
    // Mask 0b11 marks lessons 0 and 1 done. Page 0 is the hits lesson, and its hit count of 7 is
    // capped at 3 in the title.
    draw_lesson_notes_panel(fb, 0b11, 7, 0, true, 0);
    const std::string title = "LAND 3 HITS WITH A (3/3)";
    ASSERT_TRUE(recorder.text(title).has_value()) << "hits are shown at most 3";
    const auto done = recorder.text("[DONE]");
    ASSERT_TRUE(done.has_value());
    // Title text advances 12 px per character, and the mark sits 28 px past it. The 24-character
    // title puts it at 12 * 24 + 28 = 316.
    EXPECT_EQ(done->x, 12 * i32(title.size()) + 28);
    EXPECT_EQ(done->colour, DONE);
    const auto first_line = recorder.texts_at_y(106);
    ASSERT_EQ(first_line.size(), 1u);
    // The body wraps to lines of at most 46 characters. The first line is at y 106 and the next at
    // 124.
    EXPECT_LE(first_line[0].text.size(), 46u);
    EXPECT_EQ(first_line[0].text.substr(0, 15), "Tap A to attack");
    EXPECT_EQ(recorder.texts_at_y(124).size(), 1u) << "the second line 18 px lower";
}

TEST(LessonNotes, DoneCountAndItsColour)
{
    struct Case {
        u8 mask;
        std::string text;
        Colour colour;
    };
    // 0b1010'0101 has four set bits, giving 4/8. Only the full mask 0xFF switches the count to the
    // DONE colour.
    const Case cases[] = {{0, "0/8 DONE", MUTED}, {0b1010'0101, "4/8 DONE", MUTED}, {0xFF, "8/8 DONE", DONE}};
    for (const Case& c : cases) {
        test::DrawRecorder recorder;
        Framebuffer fb;
        draw_lesson_notes_panel(fb, c.mask, 0, 0, false, 0);
        const auto count = recorder.text(c.text);
        ASSERT_TRUE(count.has_value()) << c.text;
        // The count is right-aligned at 9 px per character with a 16 px margin: 640 - 72 - 16 =
        // 552 for the eight-character text.
        EXPECT_EQ(count->x, 640 - 9 * 8 - 16);
        EXPECT_EQ(count->y, 16);
        EXPECT_EQ(count->colour, c.colour);
    }
}

TEST(LessonNotes, ListMarksAndTheLastPage)
{
    struct Case {
        u8 mask;
        u32 cursor;
        u32 page;
        std::string mark;
        Colour colour;
    };
    // A done bit wins over selection: page 0 shows "[*] " in DONE whatever the cursor. An undone
    // row is 0xFFAAA0A0, or 0xFFD7E1E1 under the cursor. Page 8 has no bit of its own. It shows "
    // >  " in GOLD only when all eight lessons are done, and otherwise takes the undone colours.
    const Case cases[] = {
        {0b1, 5, 0, "[*] ", DONE},          {0b1, 5, 1, "[ ] ", 0xFFAAA0A0}, {0b1, 1, 1, "[ ] ", 0xFFD7E1E1},
        {0x7F, 8, 8, "[ ] ", 0xFFD7E1E1},   {0x7F, 0, 8, "[ ] ", 0xFFAAA0A0}, {0xFF, 0, 8, " >  ", GOLD},
        {0xFF, 8, 8, " >  ", GOLD},         {0xFF, 8, 7, "[*] ", DONE},
    };
    for (const Case& c : cases) {
        test::DrawRecorder recorder;
        Framebuffer fb;
        draw_lesson_notes_panel(fb, c.mask, 1, c.cursor, false, 0);
        // y is the row's rule line, 26 px per row from 68. The text sits 18 px above it and the 23
        // px background 22 px above. For page 1: text at 76, background 72..94, rule at 94.
        const i32 y = 68 + 26 * i32(c.page);
        const auto row = recorder.texts_at_y(y - 18);
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[0].x, 24);
        EXPECT_EQ(row[0].text, c.mark) << int(c.mask) << " page " << c.page;
        EXPECT_EQ(row[0].colour, c.colour) << int(c.mask) << " page " << c.page;
        EXPECT_EQ(row[1].x, 76);
        EXPECT_EQ(row[1].text, lesson_note_title(c.page, 1));
        EXPECT_EQ(row[1].colour, c.colour);
        const bool selected = c.cursor == c.page;
        // Every row gets a background, lighter when selected. Only the selected row also gets the
        // 1 px gold rule at y.
        EXPECT_EQ(recorder.has_fill(12, y - 22, 616, 23, selected ? 0xFF4E4032 : 0xFF362A1E), true);
        EXPECT_EQ(recorder.has_fill(12, y, 616, 1, GOLD), selected);
    }
}

TEST(LessonNotesGolden, List)
{
    Framebuffer fb;
    draw_lesson_notes_panel(fb, 0b0001'0111, 2, 3, false, 0);
    test::expect_golden(fb, "lesson_notes_list", 0x674b8237237d46f6ull);
}

TEST(LessonNotesGolden, Page)
{
    Framebuffer fb;
    draw_lesson_notes_panel(fb, 0b0001'0111, 2, 3, true, 4);
    test::expect_golden(fb, "lesson_notes_page", 0xbc97f5b23d39d5d5ull);
}

TEST(RunNotesPanel, TutorialRunShowsTheLessons)
{
    DungeonRun run;
    run.hud.objectives_known = true;
    run.hud.objectives_mask = 0b1;
    run.panels.notes_cursor = 2;
    test::DrawRecorder recorder;
    Framebuffer fb;
    draw_run_notes_panel(fb, run);
    // While notes_panel_open is false, the draw records no calls at all.
    EXPECT_TRUE(recorder.calls().empty()) << "nothing while the panel is closed";
    run.panels.notes_panel_open = true;
    draw_run_notes_panel(fb, run);
    EXPECT_TRUE(recorder.text("GRIM'S LESSONS").has_value());
    EXPECT_TRUE(recorder.text("1/8 DONE").has_value());
    // With objectives known, the notes panel shows the lesson list. Cursor 2 highlights row 2,
    // whose background starts at 68 + 52 - 22 = 98.
    EXPECT_TRUE(recorder.has_fill(12, 68 + 52 - 22, 616, 23, 0xFF4E4032));
}

std::vector<BountyStatus> journal_postings()
{
    namespace bk = bounty_kind;
    // The journal tests treat indices 0, 2 and 3 as the taken list, so the board posting at index
    // 1 never gets a row.
    return {
        test::posting("d1-hunt", bk::CullFamily{"fae", 0}, 30, "thorne", 0, 4, true),
        test::posting("d1-board", bk::OpenChests{}, 6, "crowe", 1),
        test::posting("d1-deed", bk::Breakables{}, 12, "pell", 2, 12, true),
        test::posting("w1-weekly", bk::Extract{}, 5, "mirel", 3, 1, true),
    };
}

TEST(RunNotesPanel, JournalCursorIsHeldToTheTakenList)
{
    DungeonRun run;
    run.panels.notes_panel_open = true;
    run.hud.bounty_states = journal_postings();
    // Cursor 7 is past the three taken rows, and the highlight lands on the third: the cursor is
    // held to the last row.
    run.panels.notes_cursor = 7;
    Framebuffer fb;
    draw_run_notes_panel(fb, run);
    // Rows of the journal list are 96 px apart from y 46; three postings are taken.
    EXPECT_EQ(test::pixel(fb, 600, 46 + 96 * 2 + 45), 0xFF4E4032u) << "the third row is highlighted";
    // The unselected row and the background below the last row each have their own colour.
    // Sampling at y + 45 inside each 96 px row tells them apart.
    EXPECT_EQ(test::pixel(fb, 600, 46 + 96 * 0 + 45), 0xFF3E3226u);
    EXPECT_EQ(test::pixel(fb, 600, 46 + 96 * 3 + 45), 0xFF2C2016u) << "no fourth row";
    EXPECT_TRUE(test::text_drawn_at(fb, 16, 10, "BOUNTY JOURNAL", TextStyle::PixelLarge, 0xFFEBC878));
    EXPECT_TRUE(test::text_drawn_at(fb, 16, 480 - 19, "RUN PROGRESS PAYS OUT ON EXTRACTION", TextStyle::Classic,
                                    MUTED));
}

TEST(RunNotesPanel, JournalDetailOpensTheTakenEntry)
{
    DungeonRun run;
    run.panels.notes_panel_open = true;
    run.hud.bounty_states = journal_postings();
    // Distinct daily and weekly countdowns show which one the job page picks for each posting.
    run.hud.bounty_daily_reset_in = 3600;
    run.hud.bounty_weekly_reset_in = 3 * 86'400;
    // Detail indices count taken postings only, so index 2 maps to bounty_states[3].
    run.panels.notes_detail = 2; // the third taken posting: the weekly
    Framebuffer fb;
    draw_run_notes_panel(fb, run);
    Framebuffer expected;
    draw_bounty_job(expected, run.hud.bounty_states[3], npc_display_name("mirel"), nullptr, 3 * 86'400);
    EXPECT_EQ(fb.back, expected.back) << "the weekly's job panel with the weekly countdown";

    run.panels.notes_detail = 0;
    draw_run_notes_panel(fb, run);
    draw_bounty_job(expected, run.hud.bounty_states[0], npc_display_name("thorne"), nullptr, 3600);
    EXPECT_EQ(fb.back, expected.back) << "a daily's job panel with the daily countdown";

    // An index past the taken list falls back to the journal list rather than opening a job.
    run.panels.notes_detail = 3; // past the taken list: the list is shown
    draw_run_notes_panel(fb, run);
    EXPECT_TRUE(test::text_drawn_at(fb, 16, 10, "BOUNTY JOURNAL", TextStyle::PixelLarge, 0xFFEBC878));
}

TEST(RunNotesPanel, EmptyJournalTexts)
{
    namespace bk = bounty_kind;
    struct Case {
        bool claimed;
        std::string text;
    };
    // Both trailing flags false leaves the single posting untaken. Both true makes it claimed.
    // Either way no row is listed, and the message names the reason.
    const Case cases[] = {{false, "NO JOBS TAKEN. THE BOARD IS IN TOWN."},
                          {true, "ALL JOBS DONE AND PAID. NEW POSTINGS AT DAWN."}};
    for (const Case& c : cases) {
        DungeonRun run;
        run.panels.notes_panel_open = true;
        run.hud.bounty_states = {test::posting("d1-board", bk::OpenChests{}, 6, "crowe", 1, 6, c.claimed, c.claimed)};
        Framebuffer fb;
        draw_run_notes_panel(fb, run);
        EXPECT_TRUE(test::text_drawn_at(fb, 16, 60, c.text, TextStyle::PixelMedium, 0xFFB4AAA0)) << c.text;
    }
}

TEST(RunPauseMenu, LabelsFollowTheOverlays)
{
    DungeonRun run;
    // The grid and hitbox labels follow the world flags. In a test chamber the fourth entry
    // becomes LEAVE CHAMBER instead of LOG OUT.
    EXPECT_EQ(pause_menu_labels(run),
              (std::array<std::string_view, 5>{"SCREENSHOT", "GRID: OFF", "HITBOX: OFF", "LOG OUT", "CANCEL"}));
    run.world.grid_overlay = true;
    run.world.hitbox_overlay = true;
    run.is_test_chamber = true;
    EXPECT_EQ(pause_menu_labels(run),
              (std::array<std::string_view, 5>{"SCREENSHOT", "GRID: ON", "HITBOX: ON", "LEAVE CHAMBER", "CANCEL"}));

    Framebuffer closed;
    draw_run_pause_menu(closed, run);
    // A closed menu leaves the back buffer identical to a default-constructed one.
    EXPECT_EQ(closed.back, Framebuffer{}.back) << "nothing while the menu is closed";
    run.panels.pause_menu.open = true;
    run.panels.pause_menu.cursor = 3;
    Framebuffer open;
    draw_run_pause_menu(open, run);
    Framebuffer expected;
    const auto labels = pause_menu_labels(run);
    // The open pause menu is drawn exactly as the generic choice menu with the same cursor, labels
    // and count of 5.
    draw_choice_menu(expected, 3, labels, 5);
    EXPECT_EQ(open.back, expected.back);
}

TEST(DropDialogDraw, LayoutOfTheAmountAndHints)
{
    test::DrawRecorder recorder;
    Framebuffer fb;
    // A stack of 40 ingots with 15 chosen to drop.
    const Item ingots = test::overlay_item("Crux Ingot", ItemKind::CruxIngot, Rarity::Common, 40);
    draw_drop_dialog(fb, DropDialog{ingots, 15});
    // The 140 px dialog is centred vertically, so y0 = 170.
    const i32 y0 = (480 - 140) / 2;
    const auto name = recorder.text("Crux Ingot");
    ASSERT_TRUE(name.has_value());
    // The name uses 13 px per character: ten characters are 130 px wide, centred at x 255. The
    // amount uses 18 px per character, so "< 15 >" is 108 px wide and sits at x 266.
    EXPECT_EQ(name->x, (640 - 13 * 10) / 2);
    EXPECT_EQ(name->colour, item_text_colour(ingots));
    const auto amount = recorder.text("< 15 >");
    ASSERT_TRUE(amount.has_value());
    EXPECT_EQ(amount->x, (640 - 18 * 6) / 2);
    EXPECT_EQ(amount->y, y0 + 56);
    // These widths are the hint strings' drawn widths in pixels, each line centred on the 640 px
    // screen.
    EXPECT_EQ(recorder.text("How many to drop?")->x, (640 - 221) / 2);
    EXPECT_EQ(recorder.text("L/R: +/-1    U/D: +/-5")->x, (640 - 198) / 2);
    EXPECT_EQ(recorder.text("A: DROP    X: DROP ALL    B: CANCEL")->x, (640 - 315) / 2);
    // The dialog is 320 px wide from x 160, and its right border is the 2 px strip at x 478.
    EXPECT_TRUE(recorder.has_fill(160 + 318, y0, 2, 140, 0xFFA07850));
}

TEST(DropDialogGolden, StackOfIngots)
{
    Framebuffer fb;
    test::paint_backdrop(fb);
    draw_drop_dialog(fb, DropDialog{test::overlay_item("Crux Ingot", ItemKind::CruxIngot, Rarity::Common, 40), 15});
    test::expect_golden(fb, "drop_dialog", 0x20350ba41f136d77ull);
}

TEST(DeleteConfirmGolden, SoulBoundTome)
{
    Framebuffer fb;
    test::paint_backdrop(fb);
    draw_delete_item_confirm(fb, test::overlay_item("Tome of Grasp", ItemKind::Tome, Rarity::Epic, 1));
    test::expect_golden(fb, "delete_confirm", 0x8454225acd225cc7ull);
}

TEST(DeleteConfirmDraw, Layout)
{
    test::DrawRecorder recorder;
    Framebuffer fb;
    draw_delete_item_confirm(fb, test::overlay_item("Tome of Grasp", ItemKind::Tome, Rarity::Epic, 1));
    // The 380x120 box is centred: (640 - 380) / 2 = 130 and (480 - 120) / 2 = 180. Its bottom and
    // right edges carry 2 px borders.
    const i32 x0 = 130;
    const i32 y0 = 180;
    EXPECT_TRUE(recorder.has_fill(x0, y0, 380, 120, 0xFF0E0A0A));
    EXPECT_TRUE(recorder.has_fill(x0, y0 + 118, 380, 2, 0xFF3232A0));
    EXPECT_TRUE(recorder.has_fill(x0 + 378, y0, 2, 120, 0xFF3232A0));
    // The warning is wider than the box; it breaks into two centred lines
    // between the rules, 15 pixels apart.
    const auto first = recorder.text("ITEM WILL BE PERMANENTLY");
    const auto second = recorder.text("DELETED");
    ASSERT_TRUE(first && second);
    // The two warning lines are 312 and 91 px wide, each centred separately.
    EXPECT_EQ(first->x, (640 - 312) / 2);
    EXPECT_EQ(first->y, y0 + 36);
    EXPECT_EQ(second->x, (640 - 91) / 2);
    EXPECT_EQ(second->y, y0 + 51);
    EXPECT_EQ(recorder.text("A:CONFIRM  B:CANCEL")->x, (640 - 247) / 2);
    EXPECT_EQ(recorder.text("A:CONFIRM  B:CANCEL")->y, y0 + 106);
}

TEST(ShutdownBanner, CountOnlyWhenNotZero)
{
    struct Case {
        u32 seconds;
        std::string text;
    };
    const Case cases[] = {{0, "SERVER SHUTTING DOWN"}, {42, "SERVER SHUTTING DOWN IN 42s"}};
    for (const Case& c : cases) {
        test::DrawRecorder recorder;
        Framebuffer fb;
        draw_server_shutdown_banner(fb, c.seconds);
        // The banner is 12 px per character plus 24 px of padding. The 20-character text gives
        // 264, so x = 188.
        const i32 width = 12 * i32(c.text.size()) + 24;
        const i32 x = (640 - width) / 2;
        EXPECT_TRUE(recorder.has_fill(x, 8, width, 26, 0xDC780000)) << c.text;
        const auto texts = recorder.texts(c.text);
        // Each text is drawn twice. The first draw is a translucent black shadow 1 px right and
        // down, then the red text on top.
        ASSERT_EQ(texts.size(), 2u) << c.text;
        EXPECT_EQ(texts[0].x, x + 13);
        EXPECT_EQ(texts[0].y, 15);
        EXPECT_EQ(texts[0].colour, 0xC8000000u);
        EXPECT_EQ(texts[1].x, x + 12);
        EXPECT_EQ(texts[1].y, 14);
        EXPECT_EQ(texts[1].colour, 0xFFFF5050u);
    }
}

// Over the world the banner keeps to the room between the health bar (to x
// 184) and the TEAM panel (from x 498): a count breaks it into two even lines
// over rows 2 to 35; without a count its one line just fits.
TEST(ShutdownBanner, OverTheHudItStandsBetweenTheCorners)
{
    struct Case {
        u32 seconds;
        std::vector<std::string> lines;
        ScreenRect box;
    };
    // With a count, the first line "SERVER SHUTTING" is 15 * 12 + 24 = 204 px wide. The largest
    // u32 count makes "DOWN IN 4294967295s" 19 characters, and 252 px still fits. Without a count
    // the single line keeps the plain banner's 264x26 box at y 8.
    const Case cases[] = {
        {45, {"SERVER SHUTTING", "DOWN IN 45s"}, {(640 - 204) / 2, 2, 204, 34}},
        {4'294'967'295u, {"SERVER SHUTTING", "DOWN IN 4294967295s"}, {(640 - 252) / 2, 2, 252, 34}},
        {0, {"SERVER SHUTTING DOWN"}, {(640 - 264) / 2, 8, 264, 26}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shutdown_banner_box(c.seconds, HUD_SHUTDOWN_BANNER_MAX_WIDTH), c.box) << c.seconds;
        EXPECT_GE(c.box.x, 24 + 160 + 4);
        EXPECT_LE(c.box.x + c.box.w, 640 - 142 - 4);
        test::DrawRecorder recorder;
        Framebuffer fb;
        draw_server_shutdown_banner(fb, c.seconds, HUD_SHUTDOWN_BANNER_MAX_WIDTH);
        EXPECT_TRUE(recorder.has_fill(c.box.x, c.box.y, c.box.w, c.box.h, 0xDC780000)) << c.seconds;
        for (std::size_t k = 0; k < c.lines.size(); ++k) {
            const auto texts = recorder.texts(c.lines[k]);
            ASSERT_EQ(texts.size(), 2u) << c.lines[k];
            const i32 width = 12 * i32(c.lines[k].size());
            EXPECT_EQ(texts[1].x, (640 - width) / 2) << c.lines[k];
            // A single line stays at y 14. Two lines start at y 4 and are 15 px apart.
            EXPECT_EQ(texts[1].y, c.lines.size() == 1 ? 14 : 4 + 15 * i32(k)) << c.lines[k];
            EXPECT_EQ(texts[1].colour, 0xFFFF5050u);
            EXPECT_EQ(texts[0].x, texts[1].x + 1);
            EXPECT_EQ(texts[0].y, texts[1].y + 1);
            EXPECT_EQ(texts[0].colour, 0xC8000000u);
        }
    }
}

TEST(OrbChannelBar, FillsAsTheChannelRunsOut)
{
    struct Case {
        f32 seconds;
        i32 width; // 0: no fill
    };
    // The fill grows as the remaining seconds fall from 5: 236 * (1 - 2.5 / 5) = 118, and 0.1
    // truncates to 231. Values of 5 or more and NaN give no fill. A negative value clamps to the
    // full 236 px.
    const Case cases[] = {{5.0f, 0}, {2.5f, 118}, {0.1f, 231}, {9.0f, 0}, {-1.0f, 236},
                          {std::numeric_limits<f32>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        test::DrawRecorder recorder;
        Framebuffer fb;
        draw_orb_channel_bar(fb, c.seconds);
        u32 fills = 0;
        for (const test::RecordedDraw& call : recorder.calls())
            if (call.kind == PanelDrawCall::Kind::Fill && call.colour == 0xB464501E) {
                // At most one fill may carry the bar colour, always starting 2 px inside the box
                // at (202, 146).
                ++fills;
                EXPECT_EQ(call.w, c.width) << c.seconds;
                EXPECT_EQ(call.x, 202);
                EXPECT_EQ(call.y, 146);
            }
        EXPECT_EQ(fills, c.width > 0 ? 1u : 0u) << c.seconds;
        // The 240x28 box and its 1 px right border at x 439 are drawn whatever the seconds.
        EXPECT_TRUE(recorder.has_fill(200, 144, 240, 28, 0xC80E0808));
        EXPECT_TRUE(recorder.has_fill(439, 144, 1, 28, 0xFFC8B450));
        EXPECT_EQ(recorder.text("Pondering Orb")->x, (640 - 117) / 2);
    }
}

// A strip of 15 frames whose frame f is painted in the opaque colour f + 1.
Sprite impact_strip()
{
    Sprite strip;
    strip.width = 480;
    strip.height = 48;
    strip.pixels.resize(480 * 48 * 4);
    for (u32 y = 0; y < 48; ++y)
        for (u32 x = 0; x < 480; ++x) {
            u8* p = &strip.pixels[(y * 480 + x) * 4];
            // Each frame spans 32 columns, so x / 32 is its index. Only the first channel carries
            // the index plus one, and alpha is opaque.
            p[0] = static_cast<u8>(x / 32 + 1);
            p[3] = 0xFF;
        }
    return strip;
}

TEST(ImpactSprites, FrameZeroOnceThenEachFrameTwice)
{
    const Sprite strip = impact_strip();
    // The camera and impact position put the 32x48 frame, scaled by 3, at (304, 240) as 96x144.
    const RunCamera camera{10.0f, 7.5f};
    std::vector<SpellImpact> impacts{{168.0f, 176.0f, 0, 0}};
    std::vector<u32> shown;
    // The loop is capped above the expected lifetime so that an impact never removed still ends
    // the test.
    for (u32 drawn = 0; drawn < 31 && !impacts.empty(); ++drawn) {
        Framebuffer fb;
        animate_impact_sprites(impacts, fb, &strip, camera);
        if (impacts.empty())
            break;
        // Destination (304, 240) of 96x144: its centre shows the frame's colour.
        shown.push_back(test::pixel(fb, 304 + 48, 240 + 72) & 0xFF);
        // The pixels just outside the left and right edges stay clear, while the bottom-right
        // pixel inside shows the frame.
        EXPECT_EQ(test::pixel(fb, 303, 240 + 72), 0u);
        EXPECT_EQ(test::pixel(fb, 304 + 95, 240 + 143) & 0xFF, shown.back());
        EXPECT_EQ(test::pixel(fb, 304 + 96, 240 + 72), 0u);
    }
    // Frame 0 is shown once, then frames 1 to 14 twice each: 1 + 28 = 29 draws before removal.
    ASSERT_EQ(shown.size(), 29u) << "removed 29 drawn frames after it was added";
    EXPECT_EQ(shown[0], 1u);
    for (u32 f = 1; f < 15; ++f) {
        EXPECT_EQ(shown[2 * f - 1], f + 1) << f;
        EXPECT_EQ(shown[2 * f], f + 1) << f;
    }
}

TEST(ImpactSprites, SurvivorsKeepTheirOrder)
{
    const Sprite strip = impact_strip();
    // Each call advances the last two values before drawing. A second value of 0 becomes 1. A 1
    // wraps to 0 and steps the frame. An impact at frame 14 with a second value of 1 is removed,
    // and the others keep their relative order.
    std::vector<SpellImpact> impacts{{0, 0, 14, 1}, {1, 0, 3, 0}, {2, 0, 14, 0}, {3, 0, 7, 1}};
    Framebuffer fb;
    animate_impact_sprites(impacts, fb, &strip, RunCamera{});
    const std::vector<SpellImpact> expected{{1, 0, 3, 1}, {2, 0, 14, 1}, {3, 0, 8, 0}};
    EXPECT_EQ(impacts, expected);
}

TEST(ImpactSprites, WithoutTheImageTheyAreDropped)
{
    // An empty sprite or a null pointer drops every impact and leaves the framebuffer untouched.
    const Sprite empty;
    std::vector<SpellImpact> impacts{{1, 2, 0, 0}, {3, 4, 5, 1}};
    Framebuffer fb;
    animate_impact_sprites(impacts, fb, &empty, RunCamera{});
    EXPECT_TRUE(impacts.empty());
    EXPECT_EQ(fb.back, Framebuffer{}.back);
    impacts.push_back({1, 2, 0, 0});
    animate_impact_sprites(impacts, fb, nullptr, RunCamera{});
    EXPECT_TRUE(impacts.empty());
}

} // namespace
} // namespace morva
