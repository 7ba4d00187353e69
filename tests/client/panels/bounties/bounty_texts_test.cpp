/*
 * Checks the text helpers that turn a BountyDef into objective, title, where, quote and reward
 * lines. It also covers NPC name and hand-in line lookups, slot labels, and the parsing of a key's
 * day number that picks the board notice. The last test scans the text tables themselves: every
 * entry is non-empty printable ASCII, notices start with NOTICE: and rotate through fifteen
 * signers, and quotes take the Name: 'line' form. def_of builds every BountyDef through the shared
 * posting fixture, so each case varies only kind, count, slot and minimum mode.
 */
#include "client/panels/bounties/bounty_text_tables.h"
#include "client/panels/bounties/bounty_texts.h"
#include "client/panels/bounties/tutorial_journal_steps.h"
#include "tests/client/panels/bounty_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morva {
namespace {

using test::posting;
namespace bk = bounty_kind;

// posting takes no minimum mode here, so it is written onto the def afterwards; key and poster
// stay fixed.
BountyDef def_of(BountyKind kind, u32 count = 20, u8 slot = 0, u8 min_mode = 0)
{
    BountyStatus status = posting("d1-x", std::move(kind), count, "grim", slot);
    status.def.min_mode = min_mode;
    return status.def;
}

struct TargetCase {
    BountyKind kind;
    u32 count;
    u8 min_mode;
    std::string expected;
};

TEST(BountyTexts, ObjectiveLines)
{
    // For Slay, min_mode 1 adds (STABLE OR RICHER), 2 adds (EMPOWERED ONLY), and 0 or 3 add
    // nothing. A known family with dungeon 0 or 1 adds that dungeon's name, and 7 adds none. The
    // family Fae with no dungeon falls back to CREATURES. Counts print in full up to the largest
    // u32, and DeepDelve's line omits its count.
    const TargetCase cases[] = {
        {bk::Slay{}, 20, 1, "SLAY 20 OF ANYTHING (STABLE OR RICHER)"},
        {bk::Slay{}, 5, 2, "SLAY 5 OF ANYTHING (EMPOWERED ONLY)"},
        {bk::Slay{}, 5, 3, "SLAY 5 OF ANYTHING"},
        {bk::MiniBosses{}, 1, 0, "BRING DOWN 1 MINI-BOSS"},
        {bk::MiniBosses{}, 2, 0, "BRING DOWN 2 MINI-BOSSES"},
        {bk::CullFamily{"fae", 0}, 30, 1, "CULL 30 FAE - THE MOSSMAUL"},
        {bk::CullFamily{"mythical", 1}, 4, 2, "CULL 4 MYTHICAL BEASTS - THE REDROT"},
        {bk::CullFamily{"reptids", 7}, 9, 0, "CULL 9 REPTIDS"},
        {bk::CullFamily{"Fae", std::nullopt}, 9, 0, "CULL 9 CREATURES"},
        {bk::DeepDelve{}, 3, 2, "EXTRACT FROM A STABLE+ RUN"},
        {bk::ExtractWithIngots{150}, 1, 1, "EXTRACT 150+ INGOTS RICHER (STABLE OR RICHER)"},
        {bk::SlayBoss{}, 1, 0, "SLAY THE DUNGEON'S BOSS"},
        {bk::GainAether{}, 4294967295u, 0, "EARN 4294967295 AETHER"},
        {bk::DonateFlowers{}, 6, 0, "DONATE 6 FRESH FLOWERS TO HAZEL"},
    };
    for (const TargetCase& c : cases)
        EXPECT_EQ(bounty_target_text(def_of(c.kind, c.count, 0, c.min_mode)), c.expected);
}

TEST(BountyTexts, RowsFollowFamilyAndWeeklySlot)
{
    // A family with no dungeon gets the generic title, ANY DUNGEON and Thorne's quote.
    const BountyDef reptids = def_of(bk::CullFamily{"reptids", std::nullopt});
    EXPECT_EQ(bounty_title_text(reptids), "WANTED: DEAD");
    EXPECT_EQ(bounty_where_text(reptids), "ANY DUNGEON");
    EXPECT_EQ(bounty_poster_quote(reptids), "Thorne: 'Something down there needs killing. See it done.'");

    // The WHERE line follows the family only, whatever dungeon is named.
    EXPECT_EQ(bounty_where_text(def_of(bk::CullFamily{"undead", 0})), bounty_where_text(def_of(bk::CullFamily{"undead", 1})));
    EXPECT_EQ(bounty_title_text(def_of(bk::CullFamily{"beholders", 1})), "AN EYE FOR AN EYE");

    // Extract's title and quote change with the slot, 3 for the weekly texts and 0 for the daily
    // ones, but its WHERE line does not.
    const BountyDef weekly = def_of(bk::Extract{}, 5, 3);
    EXPECT_EQ(bounty_title_text(weekly), "THE RETURNED HAVE A DUTY");
    EXPECT_TRUE(bounty_poster_quote(weekly).starts_with("Sister Mirel: 'Come back."));
    const BountyDef daily = def_of(bk::Extract{}, 5, 0);
    EXPECT_EQ(bounty_title_text(daily), "WALK BACK OUT");
    EXPECT_TRUE(bounty_poster_quote(daily).starts_with("Grim: 'The job is simple"));
    EXPECT_EQ(bounty_where_text(weekly), bounty_where_text(daily));
}

TEST(BountyTexts, TitleCase)
{
    // Every word is capitalised, including the letter after a hyphen, and punctuation is kept.
    EXPECT_EQ(bounty_title_string(def_of(bk::CullFamily{"fae", 0})), "Wanted: The Wild Things");
    EXPECT_EQ(bounty_title_string(def_of(bk::CullFamily{"trogkin", 0})), "The Chest-Keepers Must Go");
    EXPECT_EQ(bounty_title_string(def_of(bk::CullFamily{"beholders", 0})), "An Eye For An Eye");
    EXPECT_EQ(bounty_title_string(def_of(bk::Slay{})), "No Questions. Just Fewer Of Them.");
}

TEST(BountyTexts, Rewards)
{
    // An empty reward reads NOTHING (?). The third field adds AETHER CORE without a count, even at
    // 3, and void stones take the singular at 1. Upper case joins with +, and the sentence form
    // uses commas in lower case.
    EXPECT_EQ(bounty_reward_text({}), "NOTHING (?)");
    EXPECT_EQ(bounty_reward_string({}), "nothing (?)");
    EXPECT_EQ(bounty_reward_text({20, 0, 3, 2}), "20 INGOTS + AETHER CORE + 2 VOID STONES");
    EXPECT_EQ(bounty_reward_string({20, 0, 3, 2}), "20 ingots, aether core, 2 void stones");
    EXPECT_EQ(bounty_reward_text({0, 15, 0, 1}), "15 AETHER + 1 VOID STONE");
}

TEST(BountyTexts, NamesHandInsAndSlots)
{
    // Known ids map to names, such as elowen to HAZEL. Other ids are upper-cased with bytes
    // outside ASCII copied as they are, and an empty id stays empty.
    EXPECT_EQ(npc_display_name("mirel"), "SISTER MIREL");
    EXPECT_EQ(npc_display_name("elowen"), "HAZEL");
    EXPECT_EQ(npc_display_name("sable"), "SABLE");
    EXPECT_EQ(npc_display_name("x\xC3\xA9y"), "X\xC3\xA9Y");
    EXPECT_EQ(npc_display_name(""), "");

    // sable, with no lines of its own, gets one generic line for any counter. For others the
    // counter picks a line modulo 7, so 7 matches 0 and the largest u32 matches its remainder.
    EXPECT_EQ(bounty_completion_line("sable", 0), "The job's done. Payment as posted.");
    EXPECT_EQ(bounty_completion_line("sable", 5), "The job's done. Payment as posted.");
    EXPECT_EQ(bounty_completion_line("pell", 0), "Job's a job and this one's done. Coin's yours.");
    EXPECT_EQ(bounty_completion_line("pell", 7), bounty_completion_line("pell", 0));
    EXPECT_EQ(bounty_completion_line("garrick", 4294967295u), bounty_completion_line("garrick", 4294967295u % 7));

    // Slot 9 gets the label and colour the board draws for the weekly slot 3.
    EXPECT_EQ(bounty_slot_label(9), "THE WEEKLY");
    EXPECT_EQ(bounty_slot_colour(9), 0xffbe82e6u);
    EXPECT_EQ(bounty_slot_label(1), "THE HARVEST");
}

struct NoticeCase {
    std::string key;
    std::optional<u64> day;
};

TEST(BountyTexts, NoticeOfTheDay)
{
    // A day is a lower-case d, an optional +, then decimal digits up to the first - or the end. A
    // missing number, a - sign, a space, an upper-case D or a value past the largest u64 gives
    // nullopt.
    const NoticeCase cases[] = {
        {"d187-slay-3", 187},
        {"d180", 180},
        {"d+5-x", 5},
        {"dx12", std::nullopt},
        {"d-3", std::nullopt},
        {"d+", std::nullopt},
        {"d", std::nullopt},
        {"x187", std::nullopt},
        {"", std::nullopt},
        {"D187", std::nullopt},
        {"d18446744073709551615", 18446744073709551615ull},
        {"d18446744073709551616", std::nullopt},
        {"d1 2", std::nullopt},
    };
    for (const NoticeCase& c : cases)
        EXPECT_EQ(bounty_key_day(c.key), c.day) << c.key;

    std::vector<BountyStatus> postings{posting("d187-hunt", bk::Slay{}, 1, "grim")};
    // Day 187 picks entry 7 and day 180 entry 0; an unparsable key or no postings gives no notice.
    EXPECT_EQ(bounty_notice_of_day(postings), BOARD_NOTICES[7]);
    EXPECT_EQ(*bounty_notice_of_day(postings), "NOTICE: SCOUT REPORT: THE OVERGROWTH MOVED AGAIN. - LIRA");
    postings[0].def.key = "d180";
    EXPECT_EQ(bounty_notice_of_day(postings), BOARD_NOTICES[0]);
    postings[0].def.key = "dx12";
    EXPECT_EQ(bounty_notice_of_day(postings), std::nullopt);
    EXPECT_EQ(bounty_notice_of_day({}), std::nullopt);
}

bool printable_ascii(std::string_view text)
{
    // Empty text fails too, so the table checks also catch blank entries.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

TEST(BountyTexts, TablesArePrintableAsciiAndNoticesSignInTurn)
{
    // Notice i must be signed by SIGNERS[i % 15], so signers repeat every fifteen notices.
    constexpr std::array<std::string_view, 15> SIGNERS{"GRIM",   "CROWE", "MIRA",   "VEYRA",  "PELL",
                                                       "HAZEL",  "ELDRIN", "LIRA",  "THORNE", "SABLE",
                                                       "ELIAS",  "THALOR", "MIREL", "GARRICK", "LIRIEN"};
    for (std::size_t i = 0; i < BOARD_NOTICES.size(); ++i) {
        EXPECT_TRUE(printable_ascii(BOARD_NOTICES[i])) << i;
        EXPECT_TRUE(BOARD_NOTICES[i].starts_with("NOTICE: ")) << i;
        EXPECT_TRUE(BOARD_NOTICES[i].ends_with(std::string(" - ") + std::string(SIGNERS[i % 15]))) << i;
        // The bitmap fonts draw upper case; notices are shouted.
        EXPECT_EQ(std::count_if(BOARD_NOTICES[i].begin(), BOARD_NOTICES[i].end(), [](char c) { return c >= 'a' && c <= 'z'; }), 0) << i;
    }
    for (const auto* table : {&BOUNTY_TITLES, &BOUNTY_WHERE_LINES, &BOUNTY_POSTER_QUOTES})
        for (std::string_view text : *table)
            EXPECT_TRUE(printable_ascii(text)) << text;
    for (const BountyHandInLines& lines : BOUNTY_HAND_IN_LINES)
        for (std::string_view line : lines.lines)
            EXPECT_TRUE(printable_ascii(line)) << line;
    // Every text field of every tutorial step is checked, the mechanics page included.
    for (const TutorialPage& page : TUTORIAL_CHAIN_STEPS)
        for (std::string_view text : {page.title, page.name, page.line, page.objective, page.where, page.hint, page.mechanics})
            EXPECT_TRUE(printable_ascii(text)) << text;
    // Quotes are written as Name: 'line'.
    for (std::string_view quote : BOUNTY_POSTER_QUOTES) {
        EXPECT_NE(quote.find(": '"), std::string_view::npos) << quote;
        EXPECT_TRUE(quote.ends_with("'")) << quote;
    }
}

} // namespace
} // namespace morva
