// The real client, headless, walked through its screens with scripted
// buttons: the splash, the menu, SETTINGS and back, then QUIT, which ends the
// program cleanly.
//
// With no update server, game server or status poll answering, the splash
// waits its full 15 s before the menu; this test therefore takes about 16 s.
#include "tests/support/harness.h"
#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morva {
namespace {

using test::PadButton;

TEST(ScreenWalk, SplashMenuSettingsBackAndQuit)
{
    test::ClientSetup setup;
    setup.config_toml = "server_address = \"127.0.0.1:9\"\nlast_username = \"ash\"\n";
    test::ClientProcess client(setup);
    ASSERT_TRUE(client.started()) << client.start_error();

    ASSERT_TRUE(client.wait_for_frame());
    ASSERT_TRUE(client.wait_for_line("[fps] ", test::SETTLE_WAIT));
    auto splash = client.capture_frame();
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->pixel(0, 0), 0xFF0A0706u) << "the splash's background";
    client.capture_png("walk_splash.png");

    ASSERT_TRUE(client.wait_for_line("[client] screen: Splash -> Menu", std::chrono::seconds(30)));
    // Two frames later the menu is surely on the panel.
    std::size_t seen = client.line_count();
    ASSERT_TRUE(client.wait_for_line("[fps] ", test::SETTLE_WAIT, seen));
    auto menu = client.capture_frame();
    ASSERT_TRUE(menu);
    client.capture_png("walk_menu.png");
    // Without a title image the menu is black around its panel, and PLAY is selected.
    EXPECT_EQ(menu->pixel(5, 5) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(menu->pixel((640 - 240) / 2 + 6, (480 - 134) / 2 + 73), 0xFFFFC85Au);

    ASSERT_TRUE(client.click(PadButton::Down));
    ASSERT_TRUE(client.click(PadButton::Down));
    ASSERT_TRUE(client.click(PadButton::A));
    ASSERT_TRUE(client.wait_for_line("[client] screen: Menu -> Settings"));
    // B leaves SETTINGS.
    ASSERT_TRUE(client.click(PadButton::B));
    ASSERT_TRUE(client.wait_for_line("[client] screen: Settings -> Menu"));

    seen = client.line_count();
    ASSERT_TRUE(client.click(PadButton::Down));
    ASSERT_TRUE(client.click(PadButton::A));
    ASSERT_TRUE(client.wait_for_line("[client] quit from the menu", std::chrono::seconds(10), seen));
    EXPECT_EQ(client.wait_for_exit(), 0);

    auto lines = client.lines();
    std::vector<std::string> screens;
    for (const std::string& line : lines)
        if (line.rfind("[client] screen: ", 0) == 0)
            screens.push_back(line.substr(17));
    EXPECT_EQ(screens, (std::vector<std::string>{"Splash -> Menu", "Menu -> Settings", "Settings -> Menu"}));
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "[client] stop signal received, leaving the main loop"),
              lines.end());
    EXPECT_FALSE(std::filesystem::exists(client.work_dir() / "crash.log"));
}

} // namespace
} // namespace morva
