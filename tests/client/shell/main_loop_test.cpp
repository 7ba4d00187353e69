// The frame loop with a fake clock: whole frames run without sleeping, each is
// presented, paced to 33.333 ms, and the fps line appears after one second.
#include "client/shell/main_loop.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

namespace morva {
namespace {

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::make_temp_dir("morva_loop_");
        std::ofstream(folder / "panel.raw", std::ios::binary) << std::string(BACK_BUFFER_BYTES, '\x7f');
        auto opened = open_panel((folder / "panel.raw").string());
        ASSERT_TRUE(opened) << opened.error();
        panel = std::move(*opened);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    Framebuffer framebuffer;
    Panel panel;
    test::FakeClock clock;
    Sprite title;
    ServiceRecords records;
    ClientConfig config;
    LiveScreens live{clock, panel};
    LiveScreenMachine screens{live, ShellContext{framebuffer, panel, clock, title, records, config, "assets", {}}};
    std::atomic<bool> stop{false};
};

TEST_F(MainLoop, TurnsArePacedAndTheFpsLineComesAfterOneSecond)
{
    LoopContext context{framebuffer, panel, clock, screens, stop};
    LoopState state = start_loop_state(clock);
    Nanoseconds first_start = state.frame_start;

    testing::internal::CaptureStderr();
    for (int turn = 0; turn < 31; ++turn)
        ASSERT_EQ(run_loop_turn(context, state), std::nullopt);
    std::string log = testing::internal::GetCapturedStderr();

    // Every turn slept (the splash takes no time) and ended at the frame budget.
    EXPECT_EQ(clock.sleeps.size(), 31u);
    Nanoseconds per_turn = (clock.peek() - first_start) / 31;
    EXPECT_GE(per_turn, FRAME_BUDGET);
    EXPECT_LT(per_turn, FRAME_BUDGET + std::chrono::microseconds(500));
    EXPECT_NE(log.find("[fps] 31\n"), std::string::npos) << log;
    EXPECT_EQ(state.fps.last_count, 31u);

    // The splash was presented over the stand-in's old contents, turned by 180
    // degrees: the panel's first word is the frame's bottom-right pixel.
    std::ifstream panel(folder / "panel.raw", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(panel)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), BACK_BUFFER_BYTES);
    std::string turned(BACK_BUFFER_BYTES, '\0');
    for (std::size_t word = 0; word < BACK_BUFFER_BYTES / 4; ++word)
        std::memcpy(turned.data() + word * 4, framebuffer.back.data() + BACK_BUFFER_BYTES - 4 - word * 4, 4);
    EXPECT_EQ(bytes, turned);
    EXPECT_EQ(screens.kind(), ScreenKind::Splash);
}

TEST_F(MainLoop, DtSeenAfterALongFrameIsCapped)
{
    LoopContext context{framebuffer, panel, clock, screens, stop};
    LoopState state = start_loop_state(clock);
    state.bug_report_cooldown = 1.0f;
    clock.advance(std::chrono::seconds(3));
    run_loop_turn(context, state);
    EXPECT_FLOAT_EQ(state.bug_report_cooldown, 0.95f);
}

TEST_F(MainLoop, AStopRequestLeavesTheLoopWithAPlainReturn)
{
    LoopContext context{framebuffer, panel, clock, screens, stop};
    LoopState state = start_loop_state(clock);
    stop = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_main_loop(context, state), ExitRequest::Return);
    testing::internal::GetCapturedStderr();
}

// A bug report filed in the town carries where the player stands there.
TEST_F(MainLoop, ABugReportFromTheTownCarriesThePlayersTileAndTheTownsValues)
{
    auto town = std::make_unique<TownState>();
    town->x = 100.0f;
    town->y = 200.0f;
    town->ping_ms = 42;
    town->tutorial_step = 3;
    screens.go_to(LiveScreenMachine::ScreenSet::Town{std::move(town)});

    const BugReportSource source = shell_bug_report_source(screens, &config);
    EXPECT_EQ(source.screen, BugReportScreen::Hub);
    const BugReportForm form = open_bug_report_form(framebuffer.back, source);
    ASSERT_TRUE(form.context.player_tile);
    EXPECT_EQ(*form.context.player_tile, (TilePosition{6, 12}));
    EXPECT_EQ(form.context.count, u16{42});
    EXPECT_EQ(form.context_byte, 3);

    // Off the town nothing of it remains.
    screens.go_to(LiveScreenMachine::ScreenSet::Menu{});
    EXPECT_FALSE(shell_bug_report_source(screens, &config).town);
}

} // namespace
} // namespace morva
