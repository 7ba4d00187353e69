/*
 * Checks what the bounty draw functions put into a Framebuffer in three ways. Single pixels are
 * sampled at layout coordinates, text_drawn_at confirms a string in a given style and colour at a
 * given position, and expect_golden compares the whole frame with a stored hash. The screen is 640
 * by 480, and right-aligned text starts at 640 minus 9 pixels per Classic character minus a
 * 16-pixel margin. Board and journal rows are 96 pixels apart from y 46. portrait_fixture,
 * TOWNSFOLK and board_postings give every test the same portrait, name table and five postings.
 */
#include "client/panels/bounties/bounty_draw.h"
#include "client/panels/bounties/bounty_texts.h"
#include "client/panels/bounties/tutorial_journal.h"
#include "client/panels/wrap_text.h"
#include "tests/client/panels/bounty_fixture.h"
#include "tests/client/panels/panel_golden.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace morva {
namespace {

using test::pixel;
using test::posting;
using test::text_drawn_at;
using test::expect_golden;
namespace bk = bounty_kind;

// Colours sampled from the frame: the background, an unselected row, the cursor's row and the rule
// framing the cursor's row.
constexpr Colour SCREEN = 0xff2c2016;
constexpr Colour ROW = 0xff3e3226;
constexpr Colour ROW_SELECTED = 0xff4e4032;
constexpr Colour FRAME = 0xffebc878;

// A 24x32 portrait: a face-ish disc on a sky, with a transparent corner.
Sprite portrait_fixture()
{
    // Four bytes per pixel in rows of 24. The disc is every pixel closer than 8 to (12, 13), and
    // the 3x3 top-left corner has alpha 0.
    Sprite sprite;
    sprite.width = 24;
    sprite.height = 32;
    sprite.pixels.resize(24 * 32 * 4);
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 24; ++x) {
            u8* p = &sprite.pixels[(y * 24 + x) * 4];
            const int dx = int(x) - 12;
            const int dy = int(y) - 13;
            const bool face = dx * dx + dy * dy < 64;
            p[0] = face ? 0x70 : 0xb0;
            p[1] = face ? 0xa0 : 0x70;
            p[2] = face ? 0xe0 : 0x40;
            p[3] = (x < 3 && y < 3) ? 0 : 0xff;
        }
    return sprite;
}

// Poster ids mapped to displayed names for the town draws; elowen is drawn as Hazel through it,
// while thorne, pell and crowe have no entry.
const NpcLabel TOWNSFOLK[] = {{"grim", "Grim"}, {"mira", "Mira"}, {"mirel", "Sister Mirel"}, {"elowen", "Hazel"}};

std::vector<BountyStatus> board_postings()
{
    std::vector<BountyStatus> postings{
        posting("d187-hunt", bk::CullFamily{"fae", 0}, 30, "thorne", 0),
        posting("d187-harvest", bk::PickupFlowers{}, 8, "elowen", 1),
        posting("d187-deed", bk::Breakables{}, 12, "pell", 2),
        posting("w12-weekly", bk::Extract{}, 5, "mirel", 3),
        posting("d187-extra", bk::OpenChests{}, 6, "crowe", 0),
    };
    // Posting 1 pays only 15 aether, and posting 3 pays 120 ingots, an aether core and 3 void
    // stones, which gives the reward line checked below.
    postings[1].def.reward = {0, 15, 0, 0};
    postings[3].def.reward = {120, 0, 1, 3};
    return postings;
}


TEST(BountyBoardDraw, FivePostingsDrawFourRows)
{
    Framebuffer fb;
    BountyBoardView view;
    view.mode = BountyViewMode::List;
    view.cursor = 1;
    const std::vector<BountyStatus> postings = board_postings();
    // The daily reset is 5h 7m away and the weekly 3d 4h away, with nothing elapsed.
    draw_town_bounty_board(fb, view, postings, bounty_countdowns(5 * 3600 + 7 * 60, 3 * 86'400 + 4 * 3600, 0), TOWNSFOLK);

    // Row i starts at y 46 + 96i. Sampling 45 pixels into each of the first four rows shows the
    // cursor colour only on row 1, and where a fifth row would be is background.
    for (i32 i = 0; i < 4; ++i)
        EXPECT_EQ(pixel(fb, 600, 46 + 96 * i + 45), i == 1 ? ROW_SELECTED : ROW) << i;
    EXPECT_EQ(pixel(fb, 600, 46 + 96 * 4 + 5), SCREEN) << "no fifth row";
    // The frame around row 1: its top at y 142, its bottom rule at 231 and its right edge at x
    // 623.
    EXPECT_EQ(pixel(fb, 300, 46 + 96), FRAME);
    EXPECT_EQ(pixel(fb, 300, 135 + 96), FRAME);
    EXPECT_EQ(pixel(fb, 640 - 17, 46 + 96 + 40), FRAME);

    const std::string header = "NEW IN 5H 07M   WEEKLY IN 3D 4H";
    // Right-aligned: 31 characters at 9 pixels each start at 640 - 279 - 16 = 345.
    EXPECT_TRUE(text_drawn_at(fb, 640 - 9 * i32(header.size()) - 16, 16, header, TextStyle::Classic, 0xffbeaa8c));
    EXPECT_TRUE(text_drawn_at(fb, 30, 66, "WANTED: THE WILD THINGS", TextStyle::PixelMedium, 0xffebebeb));
    EXPECT_TRUE(text_drawn_at(fb, 30, 88 + 96, "POSTED BY HAZEL", TextStyle::Classic, 0xffb4a596));
    EXPECT_TRUE(text_drawn_at(fb, 30, 108, "NEW", TextStyle::Classic, 0xff5abeeb));
    EXPECT_TRUE(text_drawn_at(fb, 30, 124 + 96 * 3, "REWARD: 120 INGOTS + AETHER CORE + 3 VOID STONES",
                              TextStyle::Classic, 0xff96c8be));
    EXPECT_TRUE(text_drawn_at(fb, 30, 54 + 96 * 3, "THE WEEKLY", TextStyle::PixelSmall, 0xffbe82e6));
    // Comes from posting 0's key d187-hunt, day 187, and is centred at (640 - 9 × length) / 2.
    const std::string_view notice = "NOTICE: SCOUT REPORT: THE OVERGROWTH MOVED AGAIN. - LIRA";
    EXPECT_TRUE(text_drawn_at(fb, (640 - 9 * i32(notice.size())) / 2, 480 - 44, notice, TextStyle::Classic, 0xffa5916e));
    EXPECT_TRUE(text_drawn_at(fb, 640 - 9 * 24 - 16, 480 - 19, "Y: MAILBOX   R2/B: CLOSE", TextStyle::Classic, 0xffd2c8be));
    expect_golden(fb, "bounty_board", 0xda9b2cdad5d1813cull);
}

TEST(BountyBoardDraw, EmptyBoardBeforeAnyBountyState)
{
    Framebuffer fb;
    BountyBoardView view;
    view.mode = BountyViewMode::List;
    // With no postings the bare-board line replaces the rows, and the header still draws from zero
    // countdowns.
    draw_town_bounty_board(fb, view, {}, bounty_countdowns(0, 0, 0), TOWNSFOLK);
    EXPECT_TRUE(text_drawn_at(fb, 16, 60, "THE BOARD IS BARE. CHECK BACK IN A MOMENT.", TextStyle::PixelMedium, 0xffb4aaa0));
    const std::string header = "NEW IN 0H 00M   WEEKLY IN 0H 00M";
    EXPECT_TRUE(text_drawn_at(fb, 640 - 9 * i32(header.size()) - 16, 16, header, TextStyle::Classic, 0xffbeaa8c));
}

TEST(BountyBoardDraw, JournalRowsShowProgress)
{
    Framebuffer fb;
    std::vector<BountyStatus> postings = board_postings();
    for (BountyStatus& p : postings)
        p.accepted = true;
    postings[0].progress = 12;               // 12 of 30
    postings[1].progress = 9;                // past the count: full and done
    postings[2].def.count = 0;               // nothing asked: full
    postings[3].def.count = 4'000'000'000u;  // a 32-bit product would overflow
    postings[3].progress = 3'000'000'000u;
    postings[4].claimed = true;
    BountyBoardView view;
    view.mode = BountyViewMode::List;
    // All five are taken and posting 4 is also claimed, at journal step 9, so the list rows are
    // drawn.
    draw_town_bounty_journal(fb, view, postings, bounty_countdowns(600, 7200, 0), TOWNSFOLK, 9);

    // The bar is progress / count scaled to 220 pixels. 12 of 30 gives 88. Progress past the count
    // and a count of 0 both give the full 220. 3'000'000'000 of 4'000'000'000 gives 165 via a
    // product of 660'000'000'000, which needs 64 bits.
    EXPECT_EQ(bounty_progress_width(12, 30, 220), 88);
    EXPECT_EQ(bounty_progress_width(9, 8, 220), 220);
    EXPECT_EQ(bounty_progress_width(0, 0, 220), 220);
    EXPECT_EQ(bounty_progress_width(3'000'000'000u, 4'000'000'000u, 220), 165);
    // The bar starts at x 30, so x 117 is its 88th and last filled pixel and x 118 is track.
    EXPECT_EQ(pixel(fb, 30 + 87, 108), 0xffebbe46u) << "THE HUNT's slot colour up to 88 px";
    EXPECT_EQ(pixel(fb, 30 + 88, 108), 0xff241c14u) << "then the track";
    EXPECT_EQ(pixel(fb, 30 + 219, 108 + 96), 0xffebbe46u) << "done bar";
    EXPECT_TRUE(text_drawn_at(fb, 260, 106, "12 / 30", TextStyle::Classic, 0xffdcdcdc));
    EXPECT_TRUE(text_drawn_at(fb, 260, 106 + 96, "DONE - SEE HAZEL", TextStyle::Classic, 0xffebbe46));
    EXPECT_TRUE(text_drawn_at(fb, 30, 66, "CULL 30 FAE - THE MOSSMAUL", TextStyle::PixelMedium, 0xffebebeb));
    EXPECT_TRUE(text_drawn_at(fb, 16, 480 - 19, "A: DETAILS", TextStyle::Classic, 0xffbeaa8c));
    expect_golden(fb, "bounty_journal", 0x1d13a6bb1e4ddab5ull);

    // With the cursor on row 1, whose job is done, the footer hint names that posting's poster.
    view.cursor = 1;
    draw_town_bounty_journal(fb, view, postings, bounty_countdowns(600, 7200, 0), TOWNSFOLK, 9);
    EXPECT_TRUE(text_drawn_at(fb, 16, 480 - 19, "VISIT HAZEL TO COLLECT YOUR REWARD", TextStyle::Classic, 0xffbeaa8c));

    // The run's journal names posters from its own table and has its own hints.
    draw_run_bounty_view(fb, view, postings, bounty_countdowns(600, 7200, 0));
    EXPECT_TRUE(text_drawn_at(fb, 16, 480 - 19, "RUN PROGRESS PAYS OUT ON EXTRACTION", TextStyle::Classic, 0xffbeaa8c));
    EXPECT_TRUE(text_drawn_at(fb, 30, 88 + 96 * 3, "POSTED BY SISTER MIREL", TextStyle::Classic, 0xffb4a596));
    expect_golden(fb, "bounty_run_journal", 0x47094eea2e85d123ull);
}

TEST(BountyBoardDraw, TheJournalIsTheTutorialUntilStepNine)
{
    const Sprite portrait = portrait_fixture();
    BountyBoardView view;
    view.mode = BountyViewMode::Job;
    view.portrait = portrait;
    Framebuffer journal;
    Framebuffer tutorial;
    // In Job mode before step 9, the town journal draws exactly the tutorial's mechanics page for
    // that step, compared over the whole back buffer.
    draw_town_bounty_journal(journal, view, {}, {}, TOWNSFOLK, 8);
    draw_tutorial_journal(tutorial, 8, true, &portrait);
    EXPECT_EQ(journal.back, tutorial.back) << "step 8: the mechanics page of the final step";

    view.mode = BountyViewMode::List;
    draw_town_bounty_journal(journal, view, {}, {}, TOWNSFOLK, 9);
    // At step 9 the same call draws the journal list under its title.
    EXPECT_TRUE(text_drawn_at(journal, 16, 10, "BOUNTY JOURNAL", TextStyle::PixelLarge, 0xffebc878));
}

TEST(BountyBoardDraw, JournalEmptyTexts)
{
    Framebuffer fb;
    BountyBoardView view;
    view.mode = BountyViewMode::List;
    std::vector<BountyStatus> postings = board_postings();
    // With no posting taken, the first empty text shows; with one taken and claimed and the rest
    // untaken, the second shows.
    draw_town_bounty_journal(fb, view, postings, {}, TOWNSFOLK, 9);
    EXPECT_TRUE(text_drawn_at(fb, 16, 60, "NO JOBS TAKEN. THE BOARD IS BY THE PLAZA.", TextStyle::PixelMedium, 0xffb4aaa0));
    postings[0].accepted = postings[0].claimed = true;
    draw_town_bounty_journal(fb, view, postings, {}, TOWNSFOLK, 9);
    EXPECT_TRUE(text_drawn_at(fb, 16, 60, "ALL JOBS DONE AND PAID. NEW POSTINGS AT DAWN.", TextStyle::PixelMedium, 0xffb4aaa0));
}

TEST(BountyJobDraw, PortraitNarrowsTheQuote)
{
    const std::vector<BountyStatus> postings = board_postings();
    const BountyStatus& weekly = postings[3];
    const std::string_view quote = bounty_poster_quote(weekly.def);
    const Sprite portrait = portrait_fixture();

    Framebuffer with;
    draw_bounty_job(with, weekly, "Sister Mirel", &portrait, 3 * 86'400);
    // x 518 sits just left of the 120-pixel portrait column: it shows a colour other than SCREEN
    // only when a portrait is drawn.
    EXPECT_EQ(pixel(with, 640 - 122, 54), 0xff283c50u);
    EXPECT_TRUE(text_drawn_at(with, 16, 106, wrap_text(quote, 37)[0], TextStyle::ClassicLarge, 0xffdcd2c8));
    // The name is centred in 96 pixels from x 520. SISTER MIREL is 12 characters, 108 pixels, so
    // it starts at 520 + (96 - 108) / 2 = 514.
    EXPECT_TRUE(text_drawn_at(with, 640 - 120 + (96 - 9 * 12) / 2, 160, "SISTER MIREL", TextStyle::Classic, 0xffb4a596));
    EXPECT_TRUE(text_drawn_at(with, 16, 480 - 19, "A: TAKE THE JOB   B: LEAVE IT", TextStyle::Classic, 0xffd2c8be));
    expect_golden(with, "bounty_job_portrait", 0x419c70b8b2422188ull);

    Framebuffer without;
    draw_bounty_job(without, weekly, "Sister Mirel", nullptr, 3 * 86'400);
    EXPECT_EQ(pixel(without, 640 - 122, 54), SCREEN);
    EXPECT_TRUE(text_drawn_at(without, 16, 106, wrap_text(quote, 46)[0], TextStyle::ClassicLarge, 0xffdcd2c8));

    // flat has pixels but never sets a width, and the frame must match the one drawn with no
    // portrait.
    Sprite flat;
    flat.pixels.resize(64, 0xff);
    Framebuffer zero;
    draw_bounty_job(zero, weekly, "Sister Mirel", &flat, 3 * 86'400);
    EXPECT_EQ(zero.back, without.back) << "a portrait without width is skipped";
}

TEST(BountyJobDraw, SectionsAndHints)
{
    std::vector<BountyStatus> postings = board_postings();
    BountyStatus job = postings[0];
    job.accepted = true;
    job.progress = 30;
    Framebuffer fb;
    // Progress 30 of 30 with the job taken, so the hint sends the player to Thorne.
    draw_bounty_job(fb, job, "Thorne", nullptr, 5 * 3600);
    // Four quote lines end at 178, raised to 180: the box starts at 190.
    EXPECT_EQ(wrap_text(bounty_poster_quote(job.def), 46).size(), 3u);
    EXPECT_EQ(pixel(fb, 17, 190), 0xffebbe46u) << "slot bar";
    EXPECT_EQ(pixel(fb, 300, 190), 0xff34281eu);
    EXPECT_TRUE(text_drawn_at(fb, 30, 198, "THE JOB", TextStyle::Classic, 0xffafa08c));
    EXPECT_TRUE(text_drawn_at(fb, 130, 198, "CULL 30 FAE - THE MOSSMAUL", TextStyle::ClassicLarge, 0xffe6e1dc));
    EXPECT_TRUE(text_drawn_at(fb, 16, 480 - 19, "VISIT THORNE TO COLLECT YOUR REWARD   B: BACK", TextStyle::Classic,
                              0xffd2c8be));
    // Claimed wins over accepted, so a claimed job reads CLAIMED AND PAID even with accepted
    // cleared. Taken and reached reads DONE; taken below the count reads n OF count; neither flag
    // reads NOT STARTED. The hint is plain B: BACK below the count and once claimed.
    EXPECT_EQ(bounty_job_progress_text(job, "Thorne"), "DONE - COLLECT FROM THORNE");
    job.progress = 4;
    EXPECT_EQ(bounty_job_progress_text(job, "Thorne"), "4 OF 30");
    EXPECT_EQ(bounty_job_hint(job, "Thorne"), "B: BACK");
    job.claimed = true;
    EXPECT_EQ(bounty_job_progress_text(job, "Thorne"), "CLAIMED AND PAID");
    job.accepted = false;
    EXPECT_EQ(bounty_job_progress_text(job, "Thorne"), "CLAIMED AND PAID");
    EXPECT_EQ(bounty_job_hint(job, "Thorne"), "B: BACK");
    job.claimed = false;
    EXPECT_EQ(bounty_job_progress_text(job, "Thorne"), "NOT STARTED");
}

TEST(TutorialJournalDraw, StepCounterAndFinalPage)
{
    // Steps 0, 8 and 200 all draw the PROVEN page with Grim's details, while the counter prints
    // the step unclamped, right-aligned like the board header.
    for (const auto& [step, counter] : {std::pair<u8, std::string>{0, "STEP 0 OF 8"}, {8, "STEP 8 OF 8"},
                                        {200, "STEP 200 OF 8"}}) {
        Framebuffer fb;
        draw_tutorial_journal(fb, step, false, nullptr);
        EXPECT_TRUE(text_drawn_at(fb, 640 - 9 * i32(counter.size()) - 16, 16, counter, TextStyle::Classic, 0xffbeaa8c));
        EXPECT_TRUE(text_drawn_at(fb, 16, 58, "PROVEN", TextStyle::PixelMedium, 0xffebebeb));
        EXPECT_TRUE(text_drawn_at(fb, 16, 82, "GRIM HAS THE DETAILS", TextStyle::Classic, 0xffb4a596));
    }
    EXPECT_EQ(tutorial_page(0).title, "PROVEN");
    EXPECT_EQ(tutorial_page(1).title, "A ROOM AT THE VARNHOLT");
    EXPECT_EQ(tutorial_page(7).title, "ON THE HOUSE");
    EXPECT_EQ(tutorial_page(9).title, "PROVEN");
}

TEST(TutorialJournalDraw, MainPageBoxAndGoldens)
{
    const Sprite portrait = portrait_fixture();
    Framebuffer fb;
    draw_tutorial_journal(fb, 2, false, &portrait);
    // Mira's line takes four lines at 37 columns or fewer, so the box starts at 190.
    ASSERT_LE(wrap_text(tutorial_page(2).line, 37).size(), 4u);
    // The box opens with a one-pixel top rule at y 190, then body colour.
    EXPECT_EQ(pixel(fb, 300, 190), 0xffe6be50u) << "the box's top rule";
    EXPECT_EQ(pixel(fb, 300, 191), 0xff362a1eu);
    // The box grows 18 pixels per wrapped line of objective, where and hint at 35 columns. Its
    // last row is 23 below 190 + 18 × lines, with background right after.
    i32 lines = 0;
    for (std::string_view text : {tutorial_page(2).objective, tutorial_page(2).where, tutorial_page(2).hint})
        lines += i32(wrap_text(text, 35).size());
    EXPECT_EQ(pixel(fb, 300, 190 + 18 * lines + 23), 0xff362a1eu);
    EXPECT_EQ(pixel(fb, 300, 190 + 18 * lines + 24), SCREEN);
    EXPECT_TRUE(text_drawn_at(fb, 28, 198, "OBJECTIVE", TextStyle::Classic, 0xffbeaa8c));
    // R2/B: CLOSE is 11 characters, so 640 - 99 - 16 = 525, which is 640 - 115. A/B: BACK's 9
    // characters give 640 - 97 the same way.
    EXPECT_TRUE(text_drawn_at(fb, 640 - 115, 480 - 24, "R2/B: CLOSE", TextStyle::Classic, 0xffbeaa8c));
    expect_golden(fb, "tutorial_journal_main", 0xb14521ee97e357bbull);

    // Step 2's mechanics page, drawn over the same framebuffer.
    draw_tutorial_journal(fb, 2, true, &portrait);
    EXPECT_TRUE(text_drawn_at(fb, 16, 82, "THE MECHANICS", TextStyle::Classic, 0xffb4a596));
    EXPECT_TRUE(text_drawn_at(fb, 640 - 97, 480 - 24, "A/B: BACK", TextStyle::Classic, 0xffbeaa8c));
    EXPECT_EQ(pixel(fb, 300, 480 - 20), SCREEN) << "no footer band on the mechanics page";
    expect_golden(fb, "tutorial_journal_mechanics", 0xe6146ba5264495feull);

    // Step 4's mechanics page without a portrait, kept as its own golden.
    draw_tutorial_journal(fb, 4, true, nullptr);
    expect_golden(fb, "tutorial_journal_mechanics_wide", 0x5e240f2804097e8bull);
}

} // namespace
} // namespace morva
