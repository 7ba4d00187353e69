// A bug report filed in the town carries where the player stands there.
#include "client/shell/main_loop.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace morva {
namespace {

TEST(TownBugReport, TheReportCarriesThePlayersTileAndTheTownsValues)
{
    const auto folder = test::make_temp_dir("morva_town_report_");
    // A zero-filled file of exactly BACK_BUFFER_BYTES gives open_panel a file the size of one back
    // buffer to open.
    std::ofstream(folder / "panel.raw", std::ios::binary) << std::string(BACK_BUFFER_BYTES, '\0');
    auto panel = open_panel((folder / "panel.raw").string());
    ASSERT_TRUE(panel) << panel.error();
    Framebuffer framebuffer;
    test::FakeClock clock;
    Sprite title;
    ServiceRecords records;
    ClientConfig config;
    config.session_token = "saved";
    LiveScreens live{clock, *panel};
    LiveScreenMachine screens(live, ShellContext{framebuffer, *panel, clock, title, records, config, "assets", {}});

    auto town = std::make_unique<TownState>();
    town->x = 100.0f;
    town->y = 200.0f;
    town->ping_ms = 42;
    town->tutorial_step = 3;
    // The machine takes ownership of the town state, so its fields are set before the move.
    screens.go_to(LiveScreenMachine::ScreenSet::Town{std::move(town)});

    const BugReportSource source = shell_bug_report_source(screens, &config);
    EXPECT_EQ(source.screen, BugReportScreen::Hub);
    const BugReportForm form = open_bug_report_form(framebuffer.back, source);
    ASSERT_TRUE(form.context.player_tile);
    // The player's position, x 100 and y 200, comes out as tile (6, 12). The ping of 42 goes into
    // count and tutorial step 3 into context_byte.
    EXPECT_EQ(*form.context.player_tile, (TilePosition{6, 12}));
    EXPECT_EQ(form.context.count, u16{42});
    EXPECT_EQ(form.context_byte, 3);

    // Off the town nothing of it remains.
    screens.go_to(LiveScreenMachine::ScreenSet::Menu{});
    // After leaving for the menu the source no longer carries any town data.
    EXPECT_FALSE(shell_bug_report_source(screens, &config).town);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace morva
