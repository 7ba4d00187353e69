// The real client under the headless harness: it starts, presents the splash
// into the stand-in panel file, reports frames per second, and stops cleanly on
// SIGTERM.
#include "tests/support/harness.h"
#include "tests/support/png_io.h"
#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace morva {
namespace {

TEST(ClientBinary, StartsPresentsTheSplashAndStopsOnRequest)
{
    test::ClientProcess client;
    ASSERT_TRUE(client.started()) << client.start_error();

    auto framebuffer_line = client.wait_for_line("[client] framebuffer: ");
    ASSERT_TRUE(framebuffer_line);
    EXPECT_EQ(*framebuffer_line, "[client] framebuffer: " + client.frame_file().string());
    EXPECT_TRUE(client.wait_for_line("[fb] physical 640\xC3\x97" "480, logical 640\xC3\x97" "480"));

    ASSERT_TRUE(client.wait_for_frame());
    auto fps = client.wait_for_line("[fps] ", test::SETTLE_WAIT);
    ASSERT_TRUE(fps) << "no frames-per-second line";
    // How many frames a loaded machine manages is its own affair; the pacing
    // guarantees the most: a frame takes at least its budget, so a window of
    // one second closes on its 31st frame at the latest.
    int count = std::stoi(fps->substr(6));
    std::printf("[frames] %d in the first second of the splash\n", count);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 31);

    // The splash's own dark background fills the panel.
    auto frame = client.capture_frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixel(0, 0), 0xFF0A0706u);
    EXPECT_EQ(frame->pixel(639, 240), 0xFF0A0706u);
    EXPECT_TRUE(client.capture_png("client_splash.png"));

    // Buttons reach the FIFO as whole records even before anything reads them.
    EXPECT_TRUE(client.click(test::PadButton::A));

    EXPECT_EQ(client.stop(), 0);
    auto lines = client.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[client] stop signal received, leaving the main loop"),
              lines.end());
    EXPECT_FALSE(std::filesystem::exists(client.work_dir() / "crash.log"));

    // A capture turns the panel's picture back: the panel's first word is the
    // bottom-right pixel of the frame, its last word the top-left one.
    std::vector<std::uint8_t> panel(640 * 480 * 4, 0);
    const std::uint8_t first[] = {1, 2, 3, 4};
    const std::uint8_t last[] = {9, 8, 7, 6};
    std::copy(std::begin(first), std::end(first), panel.begin());
    std::copy(std::begin(last), std::end(last), panel.end() - 4);
    std::ofstream(client.frame_file(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(panel.data()), static_cast<std::streamsize>(panel.size()));
    auto turned = client.capture_frame();
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->pixel(639, 479), 0x04030201u);
    EXPECT_EQ(turned->pixel(0, 0), 0x06070809u);
}

TEST(ClientBinary, HarnessPlacesAssetsAndConfigInTheWorkingFolder)
{
    test::ClientSetup setup;
    setup.assets.push_back({"sfx/manifest.json", {'{', '}'}});
    setup.config_toml = "server_address = \"127.0.0.1:9876\"\n";
    test::ClientProcess client(setup);
    ASSERT_TRUE(client.started()) << client.start_error();
    EXPECT_TRUE(std::filesystem::is_regular_file(client.work_dir() / "assets" / "sfx" / "manifest.json"));
    EXPECT_TRUE(std::filesystem::is_regular_file(client.work_dir() / "config.toml"));
    // With "assets" in the working folder the client reads from it.
    EXPECT_TRUE(client.wait_for_line("asset not found: assets/title_screen.png"));
    EXPECT_EQ(client.stop(), 0);

    test::ClientSetup escaping;
    escaping.assets.push_back({"../outside.png", {}});
    test::ClientProcess refused(escaping);
    EXPECT_FALSE(refused.started());
    EXPECT_NE(refused.start_error().find("leaves the assets folder"), std::string::npos);
}

TEST(ClientBinary, KeyCodesAreTheHandheldsEvdevCodes)
{
    using test::PadButton;
    const std::pair<PadButton, std::uint16_t> cases[] = {
        {PadButton::Up, 103}, {PadButton::Down, 108}, {PadButton::Left, 105}, {PadButton::Right, 106},
        {PadButton::A, 57},   {PadButton::B, 29},     {PadButton::X, 42},     {PadButton::Y, 56},
        {PadButton::L1, 18},  {PadButton::R1, 20},    {PadButton::L2, 15},    {PadButton::R2, 14},
        {PadButton::Start, 28}, {PadButton::Select, 97}, {PadButton::Menu, 1},
    };
    for (const auto& [button, code] : cases)
        EXPECT_EQ(test::evdev_key_code(button), code) << static_cast<int>(button);
}

} // namespace
} // namespace morva
