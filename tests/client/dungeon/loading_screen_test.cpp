/*
 * Tests the loading screen shown while entering a dungeon, and the lookup tables that name run
 * tiers, classes, stamina, effects, tome abilities and projectile looks. The golden test draws the
 * screen at several progress values and checks pixel counts for the bar's fill, background and
 * frame, the party list's cut-off and a hash of the whole picture. The party-line tests build a
 * reference by drawing the screen with no party and adding the expected text by hand, then compare
 * whole back buffers. The table tests probe the last valid index and the first one past it, and
 * check that the portal's tier text and the loading screen's tier line give the same minutes.
 */
#include "client/dungeon/loading_screen.h"

#include "client/dungeon/tables.h"
#include "client/panels/social/portal_panel.h"
#include "client/render/text.h"
#include "tests/support/picture_hash.h"
#include "tests/support/pixel_count.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::count_pixels;
using test::PixelArea;

// Colours the pixel counts below look for; if the screen's palette changes, these must change with
// it or the counts fall to zero.
constexpr Colour BAR_FILL = 0xFFFFB464;
constexpr Colour BAR_FRAME = 0xFF503C3C;
constexpr Colour BAR_BACKGROUND = 0xFF1E1414;
constexpr Colour PARTY = 0xFF96826E;
// Every area checked below is placed relative to this vertical centre: the bar at CY + 4 and the
// party lines from CY + 44.
constexpr i32 CY = SCREEN_HEIGHT / 2;

// Seven allies with ids 10 to 16 and classes cycling 0, 1, 2 by i % 3, so the test can show that
// the screen lists only five of them.
std::vector<DungeonAlly> seven_players()
{
    std::vector<DungeonAlly> party;
    const char* names[] = {"Ada", "bo", "Cyril", "dee-dee", "Eve", "Finn", "Gus"};
    for (int i = 0; i < 7; ++i)
        party.push_back(DungeonAlly{names[i], u32(10 + i), true, static_cast<CharacterClass>(i % 3)});
    return party;
}

// One golden case: its name gives the test and the saved image their names, fill is the expected
// bar width in pixels out of 180, and hash is the expected picture hash.
struct LoadingGolden {
    const char* name;
    f32 progress;
    i32 fill;
    std::uint64_t hash;
};

class LoadingScreenGolden : public testing::TestWithParam<LoadingGolden> {};

TEST_P(LoadingScreenGolden, DrawsTheBarWithinItsFrame)
{
    const LoadingGolden& golden = GetParam();
    Framebuffer framebuffer;
    const auto party = seven_players();
    // Tier 1 and a status text are drawn as well, so the hash covers the whole screen and not only
    // the bar.
    draw_entering_dungeon_screen(framebuffer, LOADING_PHASE_WAITING, golden.progress, 1, party, "2/4 players ready");
    test::save_screen(framebuffer, std::string("loading_screen_") + golden.name + ".png");

    EXPECT_EQ(loading_bar_fill(golden.progress), golden.fill);
    // The bar's inside is 180 by 10 pixels at x 230; each filled column adds 10 pixels, so
    // above_one with a fill of 180 expects 1800.
    EXPECT_EQ(count_pixels(framebuffer, BAR_FILL, PixelArea{230, CY + 4, 180, 10}), std::size_t(golden.fill) * 10);
    // The columns that are not filled show the background, so fill and background together cover
    // all 1800 pixels of the bar's inside.
    EXPECT_EQ(count_pixels(framebuffer, BAR_BACKGROUND, PixelArea{230, CY + 4, 180, 10}),
              std::size_t(180 - golden.fill) * 10);
    // The frame runs from x 229 to 410.
    EXPECT_EQ(count_pixels(framebuffer, BAR_FRAME, PixelArea{229, CY + 3, 182, 1}), 182u);
    // Widening the row by one pixel on each side finds no more frame pixels, which pins the
    // frame's ends at 229 and 410.
    EXPECT_EQ(count_pixels(framebuffer, BAR_FRAME, PixelArea{228, CY + 3, 184, 1}), 182u);
    // Five party lines, none for the sixth and seventh players.
    EXPECT_GT(count_pixels(framebuffer, PARTY, PixelArea{0, CY + 44 + 48, SCREEN_WIDTH, 12}), 0u);
    EXPECT_EQ(count_pixels(framebuffer, PARTY, PixelArea{0, CY + 44 + 60, SCREEN_WIDTH, 40}), 0u);
    EXPECT_EQ(test::picture_hash(framebuffer.back), golden.hash) << std::hex << test::picture_hash(framebuffer.back);
}

// A progress of 0.004 is 0.72 of a pixel, which gives no fill, the same as a negative progress;
// both therefore share a hash. A progress of 1.7 is held at the full 180.
INSTANTIATE_TEST_SUITE_P(Progress, LoadingScreenGolden,
                         testing::Values(LoadingGolden{"below_zero", -0.5f, 0, 0xe637736bc4858499},
                                         LoadingGolden{"tiny", 0.004f, 0, 0xe637736bc4858499},
                                         LoadingGolden{"above_one", 1.7f, 180, 0x0e1da24f32cd22d9}),
                         [](const auto& info) { return std::string(info.param.name); });

// A party line is the name in capitals, two spaces, then the class in parentheses, centred at 9
// pixels a character: "ADA  (RANGER)" is 13 characters, or 117 pixels.
TEST(LoadingScreen, APartyLineIsTheNameInCapitalsAndTheClass)
{
    Framebuffer expected;
    Framebuffer drawn;
    const std::vector<DungeonAlly> party{{"Ada", 1, true, CharacterClass::Ranger}};
    draw_entering_dungeon_screen(drawn, 0, 0.5f, 0, party, "");
    draw_entering_dungeon_screen(expected, 0, 0.5f, 0, {}, "");
    const std::string line = "ADA  (RANGER)";
    draw_text(expected, (SCREEN_WIDTH - 9 * i32(line.size())) / 2, CY + 44, line, TextStyle::Classic, PARTY);
    EXPECT_EQ(drawn.back, expected.back);
}

// Phase 7, tier 200 and class 9 are outside their tables, so only the name is drawn: "ADA" is 3
// characters of 9 pixels, which is 27.
TEST(LoadingScreen, UnknownTierPhaseAndClassDrawNothingOfTheirOwn)
{
    Framebuffer known;
    Framebuffer unknown;
    const std::vector<DungeonAlly> party{{"Ada", 1, true, static_cast<CharacterClass>(9)}};
    draw_entering_dungeon_screen(unknown, 7, 0.5f, 200, party, "");
    draw_entering_dungeon_screen(known, 7, 0.5f, 200, {}, "");
    draw_text(known, (SCREEN_WIDTH - 27) / 2, CY + 44, "ADA", TextStyle::Classic, PARTY);
    EXPECT_EQ(unknown.back, known.back);
    // Neither the tier line nor the phase line is drawn.
    EXPECT_EQ(count_pixels(unknown, 0xFFA07878), 0u);
}

// Each table is probed at its last valid index and one past it. Tier lines and class names return
// nothing past 2, stamina falls back to 100, effects stop at 10, tome abilities at 21, and any
// projectile look outside the range seen falls back to ArrowStrip.
TEST(RunTables, OutOfRangeValuesFallBack)
{
    EXPECT_EQ(tier_line(2)->text, "EMPOWERED DUNGEON - 18 MIN");
    EXPECT_FALSE(tier_line(3));
    EXPECT_EQ(run_class_name(2), "ARCANIST");
    EXPECT_FALSE(run_class_name(3));
    EXPECT_EQ(class_base_stamina(1), 130.0f);
    EXPECT_EQ(class_base_stamina(2), 75.0f);
    EXPECT_EQ(class_base_stamina(200), 100.0f);
    EXPECT_EQ(status_effect_of(10), StatusEffect::Songstruck);
    EXPECT_FALSE(status_effect_of(11));
    EXPECT_EQ(tome_ability_of(21), TomeAbility::Returned);
    EXPECT_FALSE(tome_ability_of(22));
    EXPECT_EQ(projectile_look(1), ProjectileLook::DrawnArrow);
    EXPECT_EQ(projectile_look(4), ProjectileLook::BlightWisp);
    EXPECT_EQ(projectile_look(0), ProjectileLook::ArrowStrip);
    EXPECT_EQ(projectile_look(255), ProjectileLook::ArrowStrip);
}

// The portal choice and the loading screen name each run's length from the
// same figure: the tier the player picked is the run the loading screen shows.
TEST(RunTables, PortalChoiceAndLoadingScreenGiveOneLengthPerTier)
{
    const struct {
        std::string_view size;
        std::string_view line;
    } expected[] = {
        {"SMALL  \xB7   6 MIN", "UNSTABLE DUNGEON - 6 MIN"},
        {"MEDIUM \xB7  12 MIN", "STABLE DUNGEON - 12 MIN"},
        {"LARGE  \xB7  18 MIN", "EMPOWERED DUNGEON - 18 MIN"},
    };
    // Tiers 0 to 2 are the three valid ones; a tier past them would make portal_tier or tier_line
    // return nothing, and dereferencing that would not be valid.
    for (u8 tier = 0; tier < 3; ++tier) {
        const std::string_view size = portal_tier(tier)->size;
        const std::string_view line = tier_line(tier)->text;
        EXPECT_EQ(size, expected[tier].size) << int(tier);
        EXPECT_EQ(line, expected[tier].line) << int(tier);
        // The minutes are the last number of either text.
        const auto minutes = [](std::string_view text) {
            text.remove_suffix(4); // " MIN"
            return text.substr(text.find_last_of(' ') + 1);
        };
        EXPECT_EQ(minutes(size), minutes(line)) << int(tier);
    }
}

} // namespace
} // namespace morva
