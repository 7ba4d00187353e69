// The BUG REPORT overlay in the main loop's tail: opening on Menu, the 60 s
// cool-down after a submit, the screens' buttons held back while it is open.
#include "client/services/bug_report/bug_report_overlay.h"
#include "client/shell/main_loop.h"
#include "tests/client/services/bug_report/bug_report_test_server.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/support/button_presses.h"
#include "tests/support/harness.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <thread>

namespace morva {
namespace {

// Colour the overlay's panel border leaves at pixel (110, 90); the tests read that one pixel to
// tell whether the form is drawn.
constexpr Colour BORDER = 0xFFB48C28;

// Reads pixel (x, y) as one 4-byte word from the back buffer, rows being SCREEN_WIDTH pixels long;
// with the 640-pixel rows used here, (110, 90) starts at byte (90 * 640 + 110) * 4 = 230840.
std::uint32_t pixel(const Framebuffer& framebuffer, std::int32_t x, std::int32_t y)
{
    std::uint32_t word;
    // memcpy reads the word from the byte vector without a type-punned or unaligned pointer
    // access.
    std::memcpy(&word, framebuffer.back.data() + (std::size_t(y) * SCREEN_WIDTH + std::size_t(x)) * 4, 4);
    return word;
}

using test::presses;

// Keeps everything run_bug_report_overlay changes across frames: the optional form, the cool-down
// and the framebuffer, plus the counter and list that its two callbacks fill.
class BugReportOverlay : public ::testing::Test {
protected:
    BugReportOverlay()
    {
        // Bytes repeat through 40..239, so the frame is not blank and any change the overlay draws
        // into it shows up.
        for (std::size_t i = 0; i < framebuffer.back.size(); ++i)
            framebuffer.back[i] = static_cast<u8>(i % 200 + 40);
        // Kept to compare with the form's frozen copy and with the submitted payload.
        frame_at_opening = framebuffer.back;
    }

    // One frame of the tail, with the cool-down counted first as the loop does.
    void frame(std::initializer_list<Button> buttons, float dt = 1.0f / 30)
    {
        // The cool-down is lowered and clamped at zero before the overlay sees it, so a Menu press
        // in the frame where it reaches zero can open the form.
        cooldown = std::max(cooldown - dt, 0.0f);
        const auto input = presses(buttons);
        run_bug_report_overlay(
            form, cooldown, input, framebuffer,
            [&] {
                // Counts requests for the source; the first test shows it is asked for only when
                // Menu opens the form.
                ++gathered;
                // Always the Lobby screen and the fixture's config, so the form's screen name is
                // "Lobby" and the record takes its address from config.
                BugReportSource source = bug_report_source(BugReportScreen::Lobby, &config);
                return source;
            },
            [&](BugReport report) { submitted.push_back(std::move(report)); });
    }

    Framebuffer framebuffer;
    std::vector<u8> frame_at_opening;
    ClientConfig config;
    // Empty while the overlay is closed; run_bug_report_overlay sets it on Menu and clears it on
    // submit or close.
    std::optional<BugReportForm> form;
    // Seconds until Menu may open the form again; a submit sets it to 60.
    float cooldown = 0.0f;
    int gathered = 0;
    std::vector<BugReport> submitted;
};

TEST_F(BugReportOverlay, MenuOpensTheFormAndTheOpeningFramesOtherButtonsWait)
{
    // With no Menu press, Down and A reach no form and no source is gathered.
    frame({Button::Down, Button::A});
    EXPECT_FALSE(form);
    EXPECT_EQ(gathered, 0);

    // Down and A arrive in the same frame as Menu but are not applied to the new form: its cursor
    // stays 0 and no category bit is set.
    frame({Button::Menu, Button::Down, Button::A});
    ASSERT_TRUE(form);
    EXPECT_EQ(gathered, 1);
    EXPECT_EQ(form->cursor, 0u);
    EXPECT_EQ(bug_report_category_bits(*form), 0);
    // The form holds the back buffer as it was before the panel was drawn over it.
    EXPECT_EQ(form->frame_copy, frame_at_opening);
    EXPECT_EQ(form->screen_name, "Lobby");
    EXPECT_EQ(pixel(framebuffer, 110, 90), BORDER);

    // While it is open the screens get nothing.
    const auto input = presses({Button::A});
    // bug_report_screen_input hands the screens nothing while a form exists, and the one press
    // unchanged when none does.
    EXPECT_TRUE(bug_report_screen_input(form, input).empty());
    EXPECT_EQ(bug_report_screen_input(std::nullopt, input).size(), 1u);
}

TEST_F(BugReportOverlay, ASubmitClosesTheFormAndMenuDoesNothingForSixtySeconds)
{
    config.server_address = "127.0.0.2:9876";
    config.session_token = "token";
    frame({Button::Menu});
    // Down moves the cursor from 0 to 1 and A sets that category, giving bit 1 (0b000010); two
    // more Downs bring it to 3.
    frame({Button::Down, Button::A, Button::Down, Button::Down});
    // Three Downs take the cursor from 3 to 6, SUBMIT, and A submits; the Up after it leaves the
    // form closed.
    frame({Button::Down, Button::Down, Button::Down, Button::A, Button::Up});
    ASSERT_FALSE(form);
    ASSERT_EQ(submitted.size(), 1u);
    // Exactly 60, because the submit sets it after this frame's decrement.
    EXPECT_FLOAT_EQ(cooldown, 60.0f);

    const BugReport& report = submitted[0];
    EXPECT_EQ(report.payload, frame_at_opening);
    EXPECT_EQ(report.width, 640);
    EXPECT_EQ(report.height, 480);
    EXPECT_EQ(report.category_bits, 0b000010);
    EXPECT_EQ(report.record.server_address, "127.0.0.2:9876");
    EXPECT_EQ(report.record.player_name, "player");
    EXPECT_EQ(report.record.screen_name, "Lobby");

    // 59.9 s later Menu still does nothing; once the minute is up it opens.
    frame({}, 0.05f);
    // 60 - 0.05 - 59.85 leaves 0.1 s, so this Menu is ignored; the next frame's 0.2 s clamps the
    // cool-down to 0 and Menu opens the form.
    frame({Button::Menu}, 59.85f);
    EXPECT_FALSE(form);
    frame({Button::Menu}, 0.2f);
    EXPECT_TRUE(form);
    EXPECT_EQ(submitted.size(), 1u);
}

TEST_F(BugReportOverlay, CancelBAndMenuCloseWithoutACooldown)
{
    // Three ways to close: seven Downs to CANCEL (item 7) and A, then B, then Menu pressed again.
    for (auto closing : {presses({Button::Down, Button::Down, Button::Down, Button::Down, Button::Down,
                                  Button::Down, Button::Down, Button::A}),
                         presses({Button::B}), presses({Button::Menu})}) {
        frame({Button::Menu});
        ASSERT_TRUE(form);
        // frame() takes a button list, so the prepared presses go straight to the overlay, with
        // the same cool-down decrement first.
        cooldown = std::max(cooldown - 1.0f / 30, 0.0f);
        run_bug_report_overlay(form, cooldown, closing, framebuffer, [] { return BugReportSource{}; },
                               [&](BugReport report) { submitted.push_back(std::move(report)); });
        EXPECT_FALSE(form);
        // Closing without a submit leaves no cool-down.
        EXPECT_EQ(cooldown, 0.0f);
    }
    EXPECT_TRUE(submitted.empty());
    // Right after a cancel Menu opens it again at once.
    frame({Button::Menu});
    EXPECT_TRUE(form);
}

TEST(BugReportOverlayInTheLoop, AnOpenFormIsDrawnOverTheScreenBeforePresenting)
{
    const auto folder = test::make_temp_dir("morva_overlay_loop_");
    // open_panel gets a file of BACK_BUFFER_BYTES zero bytes in a temporary folder.
    std::ofstream(folder / "panel.raw", std::ios::binary) << std::string(BACK_BUFFER_BYTES, '\0');
    auto panel = open_panel((folder / "panel.raw").string());
    ASSERT_TRUE(panel) << panel.error();
    Framebuffer framebuffer;
    test::FakeClock clock;
    Sprite title;
    ServiceRecords records;
    std::atomic<bool> stop{false};
    ClientConfig config;
    config.session_token = "saved";
    LiveScreens live{clock, *panel};
    LiveScreenMachine screens(live, ShellContext{framebuffer, *panel, clock, title, records, config, "assets", {}});
    LoopContext context{framebuffer, *panel, clock, screens, stop, -1, &config};
    LoopState state = start_loop_state(clock);

    // A turn with no form open draws no border.
    run_loop_turn(context, state);
    EXPECT_NE(pixel(framebuffer, 110, 90), BORDER);

    // Puts a form on the loop state directly, with the Menu screen's source, so the next turn has
    // one to draw.
    state.bug_report_form = open_bug_report_form(framebuffer.back, bug_report_source(BugReportScreen::Menu, &config));
    EXPECT_EQ(state.bug_report_form->player_name, "player");
    // The turn keeps the form open and draws its panel into the framebuffer.
    run_loop_turn(context, state);
    EXPECT_TRUE(state.bug_report_form);
    EXPECT_EQ(pixel(framebuffer, 110, 90), BORDER);
    std::filesystem::remove_all(folder);
}

// Polls the presented frame (briefly, bounded) until `test` holds for it.
template <class Test>
std::optional<test::CapturedFrame> wait_for_picture(const test::ClientProcess& client, Test test)
{
    // At most 250 tries 20 ms apart, about five seconds, before giving up with nothing.
    for (int tries = 0; tries < 250; ++tries) {
        auto frame = client.capture_frame();
        if (frame && test(*frame))
            return frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

TEST(BugReportOverlayInTheClientOnFixedPort, MenuOpensTheOverlayAndSubmitPostsTheFrozenFrame)
{
    test::ClientSetup setup;
    // Port 9: the start-up ping finds nothing there and leaves the LAN game port
    // to the walks that script a server on it.
    setup.config_toml = "server_address = \"127.0.0.2:9\"\nlast_username = \"\"\n";
    test::ClientProcess client(setup);
    ASSERT_TRUE(client.started()) << client.start_error();
    ASSERT_TRUE(client.wait_for_frame());
    // The panel counts as shown when the border colour sits at (110, 90).
    auto panel_shown = [](const test::CapturedFrame& frame) { return frame.pixel(110, 90) == BORDER; };

    ASSERT_TRUE(client.click(test::PadButton::Menu));
    auto opened = wait_for_picture(client, panel_shown);
    ASSERT_TRUE(opened) << "no overlay after Menu";
    EXPECT_TRUE(client.capture_png("bug_report_overlay_in_client.png"));

    // B closes the overlay; the picture must lose its border.
    ASSERT_TRUE(client.click(test::PadButton::B));
    ASSERT_TRUE(wait_for_picture(client, [&](const test::CapturedFrame& frame) { return !panel_shown(frame); }))
        << "B did not close the overlay";

    // Listens on the bug-report port of the configured host; a port() of 0 means the bind failed,
    // so the client is stopped and the rest is skipped.
    test::OneShotHttpServer server("HTTP/1.0 200 OK\r\n\r\n", "127.0.0.2", static_cast<u16>(UPDATE_PORT));
    if (server.port() == 0) {
        EXPECT_EQ(client.stop(), 0);
        GTEST_SKIP() << "127.0.0.2:" << UPDATE_PORT << " is taken";
    }
    ASSERT_TRUE(client.click(test::PadButton::Menu));
    ASSERT_TRUE(wait_for_picture(client, panel_shown));
    // Up wraps to CANCEL, Left goes to SUBMIT, A submits.
    ASSERT_TRUE(client.click(test::PadButton::Up));
    ASSERT_TRUE(client.click(test::PadButton::Left));
    ASSERT_TRUE(client.click(test::PadButton::A));
    ASSERT_TRUE(wait_for_picture(client, [&](const test::CapturedFrame& frame) { return !panel_shown(frame); }));

    // request() joins the server thread, so it waits until the whole request arrived or the
    // server's five-second waits ran out.
    const std::string request = server.request();
    const std::size_t head_end = request.find("\r\n\r\n");
    ASSERT_NE(head_end, std::string::npos) << "no report arrived";
    EXPECT_TRUE(request.starts_with("POST /report HTTP/1.0\r\n"));
    const std::string body = request.substr(head_end + 4);
    // 26 bytes come before a full back buffer's worth of frame.
    ASSERT_EQ(body.size(), 26u + BACK_BUFFER_BYTES);
    EXPECT_EQ(body.substr(0, 4), std::string("MRV\0", 4));
    EXPECT_EQ(body.substr(19, 5), "\x04Menu");
    // The frozen frame is the splash as it was, without the overlay: its dark
    // background (B, G, R, A) in the corners and no panel border.
    const std::string frozen = body.substr(26);
    EXPECT_EQ(frozen.substr(0, 4), "\x06\x07\x0A\xFF");
    EXPECT_EQ(frozen.substr(BACK_BUFFER_BYTES - 4), "\x06\x07\x0A\xFF");
    // The frozen frame's pixel (110, 90) does not hold the border.
    EXPECT_NE(frozen.substr((90 * 640 + 110) * 4, 4), "\x28\x8C\xB4\xFF");

    // Straight after a submit Menu does nothing.
    ASSERT_TRUE(client.click(test::PadButton::Menu));
    // Waits 200 ms, far inside the 60 s cool-down, before checking that no panel appeared.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto after = client.capture_frame();
    ASSERT_TRUE(after);
    EXPECT_FALSE(panel_shown(*after));
    EXPECT_EQ(client.stop(), 0);
}

} // namespace
} // namespace morva
