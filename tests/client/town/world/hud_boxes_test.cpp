// The town's boxes and screens with the longest texts they can be given: the
// drop warning, the floating prompt over the player, the board's banner, and
// the fall screen over a prompt (the panels' and the run's boxes are checked
// with the shell's tests).
#include "client/panels/bounties/bounty_board.h"
#include "client/town/world/draw.h"
#include "client/town/world/hud.h"
#include "tests/support/text_box_checks.h"
#include "tests/client/town/town_draw_fixture.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using namespace test;

// The player stands at the spawn chest in the middle of the plaza.
TownState town_at_the_chest()
{
    TownState town = small_town(46.0f * 16.0f, 60.0f * 16.0f);
    town.spawn_chest = std::pair<u16, u16>{46, 61};
    return town;
}

// The board turns a player away until the tutorial reaches it, with the
// longest banner the town shows, while the step's own strip is up.
TownState town_turned_from_the_board()
{
    TownState town = small_town(46.0f * 16.0f, 60.0f * 16.0f);
    town.tutorial_step = 3;
    town.town_banner = TownNotice{std::string(BOUNTY_BOARD_LOCKED_NOTICE), BOUNTY_BOARD_LOCKED_SECONDS};
    return town;
}

std::vector<BoxCase> town_box_cases()
{
    std::vector<BoxCase> cases;
    cases.push_back({"drop warning",
                     [](Framebuffer& fb) { draw_drop_warning(fb, DropWarning{named_item(longest_name()), 0, false}); },
                     {{(W - 420) / 2 + 2, (H - 142) / 2 + 2, 416, 138}}});
    cases.push_back({"prompt naming another player",
                     [](Framebuffer& fb) {
                         TownState town = small_town(46.0f * 16.0f, 60.0f * 16.0f);
                         town.player_here = TownInvite{longest_name(), 11, CharacterClass::Warrior};
                         draw_town_frame(town, fb, 30);
                     },
                     {{2, 0, W - 4 + 1, H}}});
    // The name, the tutorial's strip and its hint above (the strip below the
    // name it would meet), the counters at the bottom right; the banner's text
    // in between, inside its box's 8-pixel margin on a box that itself keeps 8
    // pixels from either screen edge.
    cases.push_back({"bounty board banner",
                     [](Framebuffer& fb) { draw_town_frame(town_turned_from_the_board(), fb, 30); },
                     {{0, 0, W, 60}, {16, 60, W - 32, H - 60 - 40}, {W - 60, H - 40, 60, 40}}});
    // The fall screen holds every press until A continues; nothing under it
    // may offer another A, and none of its lines may lie on another text.
    cases.push_back({"fall screen at the chest",
                     [](Framebuffer& fb) {
                         TownState town = town_at_the_chest();
                         town.death_notice = longest_text();
                         draw_town_frame(town, fb, 30);
                     },
                     {SCREEN}});
    cases.push_back({"fall screen beside a player",
                     [](Framebuffer& fb) {
                         TownState town = small_town(46.0f * 16.0f, 60.0f * 16.0f);
                         town.player_here = TownInvite{"Bran", 11, CharacterClass::Warrior};
                         town.death_notice = "SLAIN BY A BARROW GHOUL";
                         draw_town_frame(town, fb, 30);
                     },
                     {SCREEN}});
    return cases;
}

class TownTextBoxes : public testing::TestWithParam<BoxCase> {};

TEST_P(TownTextBoxes, EveryTextStaysInItsBoxAndApartFromTheOthers)
{
    expect_texts_in_boxes(GetParam());
}

// The banner's box stays on the screen and holds every word of its text, and
// nothing else the frame draws lies under it.
TEST(TownBanner, TheBoardsBannerStaysOnTheScreenWhole)
{
    constexpr Colour BANNER_FILL = 0xDC1E1814u;
    constexpr Colour BANNER_TEXT = 0xFFEB6E5Au;
    DrawRecorder recorder;
    auto framebuffer = std::make_unique<Framebuffer>();
    draw_town_frame(town_turned_from_the_board(), *framebuffer, 30);
    save_screen(*framebuffer, "town_board_banner.png");
    std::vector<Rect> boxes;
    for (const RecordedDraw& fill : recorder.of_kind(PanelDrawCall::Kind::Fill))
        if (fill.colour == BANNER_FILL)
            boxes.push_back({drawn_area(fill)});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(SCREEN.holds(boxes[0])) << boxes[0];
    std::string shown;
    for (const RecordedDraw& text : recorder.of_kind(PanelDrawCall::Kind::Text)) {
        if (text.colour != BANNER_TEXT)
            continue;
        EXPECT_TRUE(boxes[0].holds(text_rect(text))) << text.text << " at " << text_rect(text);
        shown += (shown.empty() ? "" : " ") + text.text;
    }
    EXPECT_EQ(shown, BOUNTY_BOARD_LOCKED_NOTICE);
    const std::vector<std::string> covered = recorder.texts_drawn_under();
    EXPECT_TRUE(covered.empty()) << covered.front();
}

INSTANTIATE_TEST_SUITE_P(Boxes, TownTextBoxes, testing::ValuesIn(town_box_cases()),
                         [](const auto& info) { return case_test_name(info.param.name); });

} // namespace
} // namespace morva
