// The town's boxes and screens with the longest texts they can be given: the
// drop warning, the floating prompt over the player, and the fall screen over
// a prompt (the panels' and the run's boxes are checked with the shell's tests).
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

INSTANTIATE_TEST_SUITE_P(Boxes, TownTextBoxes, testing::ValuesIn(town_box_cases()),
                         [](const auto& info) { return case_test_name(info.param.name); });

} // namespace
} // namespace morva
