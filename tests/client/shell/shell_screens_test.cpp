// The shell's own screens drawn for each state of the shared records: pixel
// checks on the texts that matter, and a PNG of every state under
// test-output/ for a person to look at (screen_*.png).
#include "client/shell/end_of_run_screens.h"
#include "client/shell/menu_screen.h"
#include "client/shell/returning_to_town_screen.h"
#include "client/shell/shell_draw.h"
#include "client/shell/splash_screen.h"
#include "client/shell/startup.h"
#include "client/shell/update_screens.h"
#include "tests/client/shell/screen_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace morva {
namespace {

using test::text_drawn_at;

// The splash's rows sit in a 314 by 104 block centred on the 640 by 480 screen, so SPLASH_X0 is
// 163 and SPLASH_Y0 is 188; every splash position below is an offset from this corner.
constexpr std::int32_t SPLASH_X0 = (640 - 314) / 2;
constexpr std::int32_t SPLASH_Y0 = (480 - 104) / 2;
// The menu panel is 134 pixels tall and centred vertically, so MENU_TOP is 173; the panel's border
// checks below run from MENU_TOP + 60 to MENU_TOP + 193.
constexpr std::int32_t MENU_TOP = (480 - 134) / 2;

// A stand-in title picture at half the screen's size: a dusk gradient with a
// pale disc, so the scaling and the darkened panel are easy to see.
Sprite dusk_title_image()
{
    // A 320 by 240 sprite, so drawing it on the 640 by 480 screen has to scale it by two in each
    // direction.
    Sprite image;
    image.width = 320;
    image.height = 240;
    // Four bytes per pixel; the loop below fills them in B, G, R, A order, which is how the
    // framebuffer's 32-bit pixel reads them back.
    image.pixels.resize(std::size_t{320} * 240 * 4);
    for (std::uint32_t y = 0; y < 240; ++y) {
        for (std::uint32_t x = 0; x < 320; ++x) {
            std::uint8_t* p = image.pixels.data() + (std::size_t{y} * 320 + x) * 4;
            // The disc has radius 20 around (230, 70), since 400 is 20 squared.
            double dx = x - 230.0, dy = y - 70.0;
            bool moon = dx * dx + dy * dy < 400.0;
            // The gradient stays inside a byte for every row: at y = 239 blue is 90 - 59 = 31,
            // green 30 + 39 = 69 and red 40 + 79 = 119.
            p[0] = moon ? 200 : static_cast<std::uint8_t>(90 - y / 4);  // B
            p[1] = moon ? 220 : static_cast<std::uint8_t>(30 + y / 6);  // G
            p[2] = moon ? 230 : static_cast<std::uint8_t>(40 + y / 3);  // R
            // Fully opaque, so any blending in the drawing code cannot change the picture's
            // colours.
            p[3] = 255;
        }
    }
    // Returned by value; the menu test builds it once and passes the same sprite to every case.
    return image;
}

// A service record in which all three checks have answered, with the update check finished and up
// to date, the game servers online and no shutdown pending; tests copy it and change one field to
// reach each other state.
ServiceView all_answered()
{
    // A default-constructed view is the all-pending state that the splash's pending case uses.
    ServiceView view;
    view.update = {UpdateCheck::UpToDate, "", ""};
    view.phase = {UpdateCheckPhase::Finished};
    view.preflight = PreflightOnline{42};
    view.shutdown = {ShutdownStatus::Running, 0};
    return view;
}

std::int32_t right_aligned(std::int32_t right_edge, std::string_view text)
{
    // Right-aligns text by taking 9 pixels per character off the right edge; with the splash's
    // right edge at 477, "OK" starts at 459 and "NOT FOUND" at 396.
    return right_edge - 9 * static_cast<std::int32_t>(text.size());
}

// Splash ---------------------------------------------------------------------------

TEST(SplashScreen, RowsShowWhatTheServicesAndDevicesReported)
{
    // Each case gives the inputs to draw_splash and what the two device rows should then read, and
    // in which colour.
    struct Case {
        const char* png;
        ServiceView services;
        SplashDevices devices;
        SplashState state;
        const char* controller;
        Colour controller_colour;
        const char* audio;
        Colour audio_colour;
    };
    // Left default, so no service has answered yet and the server rows must show their animated
    // dots.
    ServiceView pending;
    ServiceView mixed;
    // An update is offered and the game servers are offline, while the shutdown record stays
    // pending.
    mixed.update = {UpdateCheck::UpdateAvailable, "0.6.0", ""};
    mixed.preflight = PreflightOffline{};
    // Starts from the fully answered view so that finished_at can be set in this case's state
    // without contradicting the records.
    ServiceView required = all_answered();
    required.update = {UpdateCheck::UpdateRequired, "0.6.0", ""};
    required.preflight = PreflightOnline{12345};
    const Case cases[] = {
        {"screen_splash_pending.png", pending, {true, true}, {0.4f, std::nullopt}, "OK", 0xFF50C832, "OK", 0xFF50C832},
        {"screen_splash_answered.png", all_answered(), {true, true}, {2.0f, Nanoseconds{1}}, "OK", 0xFF50C832, "OK",
         0xFF50C832},
        {"screen_splash_no_devices.png", mixed, {false, false}, {5.1f, std::nullopt}, "NOT FOUND", 0xFFDC503C,
         "UNAVAILABLE", 0xFF554141},
        {"screen_splash_update_required.png", required, {true, false}, {3.0f, Nanoseconds{1}}, "OK", 0xFF50C832,
         "UNAVAILABLE", 0xFF554141},
    };
    // Each case draws on a fresh framebuffer, so no pixel from an earlier case can satisfy a
    // check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        Framebuffer framebuffer;
        draw_splash(framebuffer, c.state, c.services, c.devices);
        test::write_screen_png(framebuffer, c.png);

        // The background colour is checked at a corner that no text reaches.
        EXPECT_EQ(test::pixel(framebuffer, 0, 0), 0xFF0A0706u);
        EXPECT_TRUE(text_drawn_at(framebuffer, centred_x("VARNHOLT", TextStyle::PixelLarge), 36, "VARNHOLT",
                                  TextStyle::PixelLarge, 0xFFC8B9B4));
        // The right edge of the splash block, 163 + 314 = 477, to which the value column is
        // aligned.
        const std::int32_t right = SPLASH_X0 + 314;
        EXPECT_TRUE(text_drawn_at(framebuffer, SPLASH_X0, SPLASH_Y0 + 81, "CONTROLLER", TextStyle::Classic,
                                  0xFF948078));
        EXPECT_TRUE(text_drawn_at(framebuffer, right_aligned(right, c.controller), SPLASH_Y0 + 81, c.controller,
                                  TextStyle::Classic, c.controller_colour));
        // The AUDIO row sits 26 pixels below the CONTROLLER row, the same spacing as between the
        // two server rows at offsets 29 and 55.
        EXPECT_TRUE(text_drawn_at(framebuffer, SPLASH_X0, SPLASH_Y0 + 107, "AUDIO", TextStyle::Classic, 0xFF948078));
        EXPECT_TRUE(text_drawn_at(framebuffer, right_aligned(right, c.audio), SPLASH_Y0 + 107, c.audio,
                                  TextStyle::Classic, c.audio_colour));
        // The two device rows are always known: dim dots, never the animated ones.
        EXPECT_TRUE(text_drawn_at(framebuffer, SPLASH_X0 + 125, SPLASH_Y0 + 81, "...", TextStyle::Classic,
                                  0xFF2A1C19));
        // The dots sit at a fixed 125-pixel offset from the block's left edge on every row.
        EXPECT_TRUE(text_drawn_at(framebuffer, SPLASH_X0 + 125, SPLASH_Y0 + 107, "...", TextStyle::Classic,
                                  0xFF2A1C19));
        // The version text is checked in the bottom right corner of every splash picture.
        EXPECT_TRUE(text_drawn_at(framebuffer, SCREEN_WIDTH - 78, SCREEN_HEIGHT - 12, "v0.5.565", TextStyle::Classic,
                                  0xFF8C7878));
        // CONNECTING... must appear exactly when the checks have finished, that is when
        // finished_at holds an instant, and must be absent otherwise.
        const bool connecting = c.state.finished_at.has_value();
        EXPECT_EQ(text_drawn_at(framebuffer, centred_x("CONNECTING...", TextStyle::Classic), SPLASH_Y0 + 140,
                                "CONNECTING...", TextStyle::Classic, 0xFF5AB43C),
                  connecting);
    }
}

TEST(SplashScreen, ServerRowsAnimateWhilePendingAndShowTheirValuesOnceKnown)
{
    // With elapsed time 0.7 s and nothing answered, both server rows are still pending.
    Framebuffer framebuffer;
    // floor(3 x 0.7) = 2: the third frame of the dots.
    draw_splash(framebuffer, {0.7f, std::nullopt}, ServiceView{}, {true, true});
    // The third frame shows two dots, so the first two dot cells hold the pending colour.
    EXPECT_TRUE(text_drawn_at(framebuffer, SPLASH_X0 + 125, SPLASH_Y0 + 29, "..", TextStyle::Classic, 0xFF44322D));
    // The third dot's cell, 18 pixels (two 9-pixel cells) past the dots' start, must not hold that
    // colour, proving the frame shows two dots rather than three.
    EXPECT_TRUE(test::colour_absent(framebuffer, SPLASH_X0 + 125 + 18, SPLASH_Y0 + 29, 9, 8, 0xFF44322D));
    EXPECT_TRUE(text_drawn_at(framebuffer, SPLASH_X0 + 125, SPLASH_Y0 + 55, "..", TextStyle::Classic, 0xFF44322D));

    // Once answered, both server rows show their values instead of dots even though the elapsed
    // time is the same 0.7 s.
    ServiceView answered = all_answered();
    answered.preflight = PreflightOnline{12345};
    Framebuffer known;
    draw_splash(known, {0.7f, std::nullopt}, answered, {true, true});
    // The same right edge as in the first splash test, 477.
    const std::int32_t right = SPLASH_X0 + 314;
    EXPECT_TRUE(text_drawn_at(known, right_aligned(right, "UP TO DATE"), SPLASH_Y0 + 29, "UP TO DATE",
                              TextStyle::Classic, 0xFF50C832));
    EXPECT_TRUE(text_drawn_at(known, right_aligned(right, "ONLINE"), SPLASH_Y0 + 55, "ONLINE", TextStyle::Classic,
                              0xFF50C832));
    // 12345 ms is shown as 9999, ending one cell before ONLINE.
    EXPECT_TRUE(text_drawn_at(known, right_aligned(right, "ONLINE") - 9 - 54, SPLASH_Y0 + 55, "9999ms",
                              TextStyle::Classic, 0xFF468C3C));
}

TEST(SplashScreen, TheChecksFinishWhenAllThreeAnswerOrAfterFifteenSeconds)
{
    // Only the shutdown record is reset to pending, so two of the three checks have answered and
    // the splash must keep waiting.
    ServiceView almost = all_answered();
    almost.shutdown = {};
    SplashState state;
    // At 1 s with a record still pending, the splash stays and notes no finishing instant.
    EXPECT_EQ(update_splash(state, 0.05f, Nanoseconds{1'000'000'000}, almost), SplashNext::Stay);
    EXPECT_FALSE(state.finished_at);

    // The first frame in which all three have answered records its time, 2 s, as the finishing
    // instant.
    EXPECT_EQ(update_splash(state, 0.05f, Nanoseconds{2'000'000'000}, all_answered()), SplashNext::Stay);
    EXPECT_EQ(state.finished_at, Nanoseconds{2'000'000'000});
    // The instant, once noted, holds even if a record went back to pending.
    EXPECT_EQ(update_splash(state, 0.05f, Nanoseconds{2'799'999'999}, almost), SplashNext::Stay);
    // Leaving happens exactly 800 ms after the noted instant: 2.799999999 s still stays, 2.8 s
    // moves to the menu.
    EXPECT_EQ(update_splash(state, 0.05f, Nanoseconds{2'800'000'000}, almost), SplashNext::Menu);
    // Moving to the menu clears the noted instant.
    EXPECT_FALSE(state.finished_at);

    // Elapsed time starts just under 15 s with nothing answered.
    SplashState waited{14.99f, std::nullopt};
    // Adding 0.02 s brings it past 15 s, which notes the current time as finishing instant
    // although no service answered; the splash still stays for this frame.
    EXPECT_EQ(update_splash(waited, 0.02f, Nanoseconds{5}, ServiceView{}), SplashNext::Stay);
    EXPECT_EQ(waited.finished_at, Nanoseconds{5});
}

// Menu -----------------------------------------------------------------------------

struct MenuPicture {
    // One menu case: the PNG name, the service state, the cursor it starts on, the banner and
    // status line expected, and whether PLAY and SIGN UP must be drawn as disabled.
    const char* png;
    ServiceView services;
    std::uint32_t cursor;
    std::optional<MenuBanner> banner;
    std::optional<std::string> status;
    Colour status_colour;
    // True for the states that block logging in; the check below then expects items 0 and 1 in the
    // disabled colours.
    bool play_disabled;
};

TEST(MenuScreen, DrawsItemsBannerAndStatusForEachServiceState)
{
    // Game servers offline while the update check succeeded.
    ServiceView offline = all_answered();
    offline.preflight = PreflightOffline{};
    ServiceView no_internet = offline;
    // The update check failed and its record is reset, which must read as having no internet
    // rather than only servers offline.
    no_internet.phase = {UpdateCheckPhase::Failed};
    no_internet.update = {};
    ServiceView shutting = all_answered();
    // The shutdown record reports servers going down; the status line must say logins are
    // disabled.
    shutting.shutdown = {ShutdownStatus::ShuttingDown, 300};
    ServiceView update = all_answered();
    update.update = {UpdateCheck::UpdateAvailable, "0.6.0", ""};
    // Each case's cursor also decides where the selection bar is checked, and the banner case's
    // seconds_left is compared after one frame has run.
    const MenuPicture cases[] = {
        {"screen_menu.png", all_answered(), 0, std::nullopt, std::nullopt, 0, false},
        {"screen_menu_banner.png", all_answered(), 2, MenuBanner{BANNER_RUN_LINK_LOST, 10.0f}, std::nullopt, 0, false},
        {"screen_menu_servers_offline.png", offline, 0, std::nullopt, "GAME SERVERS OFFLINE", 0xFFC83C3C, true},
        {"screen_menu_no_internet.png", no_internet, 1, std::nullopt, "NO INTERNET CONNECTION", 0xFFC83C3C, true},
        {"screen_menu_shutting_down.png", shutting, 3, std::nullopt, "SERVER SHUTTING DOWN -- LOGINS DISABLED",
         0xFFDC503C, true},
        {"screen_menu_update_available.png", update, 0, MenuBanner{"CONNECTION TO SERVER LOST", 8.0f},
         "UPDATE AVAILABLE -- GO TO SETTINGS TO INSTALL", 0xFFDCC814, false},
    };
    // The same title sprite is used for every case so the darkened panel is drawn over identical
    // pixels.
    const Sprite title = dusk_title_image();
    for (const MenuPicture& c : cases) {
        SCOPED_TRACE(c.png);
        Framebuffer framebuffer;
        // The cursor is set directly rather than reached by input, so the bar can be checked at
        // every position.
        MenuState state{c.cursor};
        std::optional<MenuBanner> banner = c.banner;
        // No input is given, so no item may be chosen; the frame only draws and ages the banner.
        EXPECT_FALSE(run_menu_frame(framebuffer, state, banner, {}, 0.05f, c.services, title));
        test::write_screen_png(framebuffer, c.png);

        const char* names[] = {"PLAY", "SIGN UP", "SETTINGS", "QUIT"};
        for (std::uint32_t item = 0; item < 4; ++item) {
            // Only PLAY and SIGN UP depend on the services; SETTINGS and QUIT stay enabled in
            // every state.
            const bool disabled = c.play_disabled && item < 2;
            const bool selected = item == c.cursor;
            // Four colours cover the four combinations of selected and disabled.
            Colour colour = selected ? (disabled ? 0xFF5A4137 : 0xFFC8C828) : (disabled ? 0xFF3C302D : 0xFF918282);
            // Items are 28 pixels apart starting 78 below MENU_TOP; item 2, for example, is at 173
            // + 78 + 56 = 307.
            EXPECT_TRUE(text_drawn_at(framebuffer, centred_x(names[item], TextStyle::PixelMedium),
                                      MENU_TOP + 78 + 28 * static_cast<std::int32_t>(item), names[item],
                                      TextStyle::PixelMedium, colour))
                << names[item];
        }
        // The panel is 240 pixels wide and centred, so its left edge is 200.
        const std::int32_t px = (640 - 240) / 2;
        // The selection bar starts 5 pixels above its item's text, 73 rather than 78 below
        // MENU_TOP.
        const std::int32_t bar_y = MENU_TOP + 73 + 28 * static_cast<std::int32_t>(c.cursor);
        // A marker column near the bar's left end, distinct from the bar's fill at px + 10.
        EXPECT_EQ(test::pixel(framebuffer, px + 6, bar_y), 0xFFFFC85Au);
        EXPECT_EQ(test::pixel(framebuffer, px + 10, bar_y), 0xFF193746u);
        // The bar's far corner, 233 pixels right and 23 down from its start, still holds the fill.
        EXPECT_EQ(test::pixel(framebuffer, px + 233, bar_y + 23), 0xFF193746u);
        // Opposite corners of the panel's border, 240 wide and from MENU_TOP + 60 to MENU_TOP +
        // 193.
        EXPECT_EQ(test::pixel(framebuffer, px, MENU_TOP + 60), 0xFFB48C28u);
        EXPECT_EQ(test::pixel(framebuffer, px + 239, MENU_TOP + 193), 0xFFB48C28u);

        if (c.banner) {
            // The banner is centred 42 pixels below MENU_TOP.
            EXPECT_TRUE(text_drawn_at(framebuffer, centred_x(c.banner->text, TextStyle::Classic), MENU_TOP + 42,
                                      c.banner->text, TextStyle::Classic, 0xFFEB7850));
            ASSERT_TRUE(banner);
            // One frame of 0.05 s is taken off the banner's remaining time in the caller's
            // optional.
            EXPECT_FLOAT_EQ(banner->seconds_left, c.banner->seconds_left - 0.05f);
        }
        if (c.status)
            EXPECT_TRUE(text_drawn_at(framebuffer, centred_x(*c.status, TextStyle::Classic), SCREEN_HEIGHT - 13,
                                      *c.status, TextStyle::Classic, c.status_colour));
        else
            EXPECT_TRUE(test::colour_absent(framebuffer, 0, SCREEN_HEIGHT - 13, 500, 8, 0xFFC83C3C));
        // The version text sits where it does on the splash.
        EXPECT_TRUE(text_drawn_at(framebuffer, SCREEN_WIDTH - 78, SCREEN_HEIGHT - 12, "v0.5.565", TextStyle::Classic,
                                  0xFF8C7878));
    }
}

TEST(MenuScreen, TheTitleImageIsScaledToTheScreenAndTheMenuPanelDarkensIt)
{
    // A 2 by 2 image scaled to 640 by 480 turns each source pixel into a 320 by 240 quarter of the
    // screen.
    Sprite quarters;
    quarters.width = 2;
    quarters.height = 2;
    // The last pixel has alpha 0, which shows whether the image is blended or copied.
    quarters.pixels = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 0};
    Framebuffer framebuffer;
    draw_title_image(framebuffer, quarters);
    // The first and last pixels of the top-left quarter both come from the first source pixel,
    // read as B 1, G 2, R 3.
    EXPECT_EQ(test::pixel(framebuffer, 0, 0), 0xFF030201u);
    EXPECT_EQ(test::pixel(framebuffer, 319, 239), 0xFF030201u);
    // Column 320 and row 240 are the first of the next quarters.
    EXPECT_EQ(test::pixel(framebuffer, 320, 0), 0xFF060504u);
    EXPECT_EQ(test::pixel(framebuffer, 0, 240), 0xFF090807u);
    EXPECT_EQ(test::pixel(framebuffer, 639, 479), 0x000C0B0Au) << "copied, not blended";

    // An image of the screen's size is copied pixel for pixel; the all-zero
    // stand-in for a missing image leaves every byte zero.
    Sprite full;
    // An image already at screen size needs no scaling.
    full.width = 640;
    full.height = 480;
    full.pixels.resize(640 * 480 * 4);
    for (std::size_t i = 0; i < full.pixels.size(); ++i)
        full.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 2560);
    Framebuffer copied;
    draw_title_image(copied, full);
    // The back buffer must equal the source bytes exactly, alpha included.
    EXPECT_EQ(copied.back, full.pixels);
    // The buffer is filled first so the check that follows can see that drawing the blank image
    // wrote every byte.
    test::clear(copied, 0xFFFFFFFF);
    draw_title_image(copied, blank_title_image());
    EXPECT_TRUE(std::all_of(copied.back.begin(), copied.back.end(), [](std::uint8_t b) { return b == 0; }));

    // Without a title image the menu's background is black.
    Framebuffer blank;
    test::clear(blank, 0xFFFFFFFF);
    Sprite none;
    MenuState state;
    std::optional<MenuBanner> banner;
    // The return value is not needed here; only the drawn background is checked.
    run_menu_frame(blank, state, banner, {}, 0.03f, all_answered(), none);
    EXPECT_EQ(test::pixel(blank, 5, 5), 0xFF000000u);
    test::write_screen_png(blank, "screen_menu_without_title.png");

    // The panel's inside is the title image darkened to half.
    Framebuffer dimmed;
    // A single pixel scaled up covers the whole screen with one colour, so the panel's darkening
    // is easy to read off.
    Sprite grey;
    grey.width = 1;
    grey.height = 1;
    grey.pixels = {100, 150, 200, 255};
    // The state and banner from the previous frame are reused; the checked pixels do not depend on
    // them.
    run_menu_frame(dimmed, state, banner, {}, 0.03f, all_answered(), grey);
    // Outside the panel the title colour is unchanged: B 100, G 150, R 200.
    EXPECT_EQ(test::pixel(dimmed, 5, 5), 0xFFC89664u);
    // Inside the panel each channel is halved: 100, 150 and 200 become 50, 75 and 100.
    EXPECT_EQ(test::pixel(dimmed, (640 - 240) / 2 + 20, MENU_TOP + 64), 0xFF644B32u);
}

TEST(MenuScreen, PressesMoveTheCursorAndAChoosesAnEnabledItem)
{
    // With the servers offline PLAY and SIGN UP cannot be chosen.
    ServiceView offline = all_answered();
    offline.preflight = PreflightOffline{};
    // Each case feeds a list of raw button events into one frame and expects the final cursor and
    // the item chosen, if any.
    struct Case {
        std::vector<RawInput> input;
        ServiceView services;
        std::uint32_t cursor;
        std::optional<MenuItem> chosen;
    };
    // The cursor wraps across the four items: Up from PLAY goes to QUIT, and Up then two Downs
    // ends on SIGN UP. A released button moves nothing. Once A chooses an item, later events in
    // the same frame are ignored, so the Down after choosing SETTINGS leaves the cursor on 2.
    const Case cases[] = {
        {{RawInput::pressed(Button::Down), RawInput::pressed(Button::Down)}, all_answered(), 2, std::nullopt},
        {{RawInput::pressed(Button::Up)}, all_answered(), 3, std::nullopt},
        {{RawInput::pressed(Button::Up), RawInput::pressed(Button::Down), RawInput::pressed(Button::Down)},
         all_answered(), 1, std::nullopt},
        {{RawInput::released(Button::Down), RawInput::pressed(Button::A)}, all_answered(), 0, MenuItem::Play},
        {{RawInput::pressed(Button::A)}, offline, 0, std::nullopt},
        {{RawInput::pressed(Button::A), RawInput::pressed(Button::Down), RawInput::pressed(Button::A)}, offline, 1,
         std::nullopt},
        {{RawInput::pressed(Button::Up), RawInput::pressed(Button::A)}, offline, 3, MenuItem::Quit},
        {{RawInput::pressed(Button::Down), RawInput::pressed(Button::Down), RawInput::pressed(Button::A),
          RawInput::pressed(Button::Down)},
         all_answered(), 2, MenuItem::Settings},
    };
    // Each case starts from a fresh MenuState with the cursor on PLAY and no banner.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Framebuffer framebuffer;
        MenuState state;
        std::optional<MenuBanner> banner;
        // An empty sprite is passed as the title, since only the input handling is under test.
        EXPECT_EQ(run_menu_frame(framebuffer, state, banner, cases[i].input, 0.03f, cases[i].services, Sprite{}),
                  cases[i].chosen);
        EXPECT_EQ(state.cursor, cases[i].cursor);
    }
}

// End of a run and the reconnect ----------------------------------------------------

TEST(EndOfRunScreens, DeathShowsTheReasonAndTheLossOnlyWhenThereAreAny)
{
    Framebuffer framebuffer;
    // With a reason and four lost items both lines appear; the texts are centred around the middle
    // row, 240.
    draw_death_screen(framebuffer, "SLAIN BY THE HOLLOW WARDEN", 4);
    test::write_screen_png(framebuffer, "screen_death.png");
    EXPECT_EQ(test::pixel(framebuffer, 0, 0), 0xFF0F0000u);
    EXPECT_TRUE(text_drawn_at(framebuffer, centred_x("YOU HAVE FALLEN", TextStyle::PixelMedium), 240 - 38,
                              "YOU HAVE FALLEN", TextStyle::PixelMedium, 0xFFC82828));
    EXPECT_TRUE(text_drawn_at(framebuffer, centred_x("SLAIN BY THE HOLLOW WARDEN", TextStyle::Classic), 240 - 16,
                              "SLAIN BY THE HOLLOW WARDEN", TextStyle::Classic, 0xFFA06464));
    // The loss line is built from the count, so 4 gives "LOST 4 ITEMS".
    EXPECT_TRUE(text_drawn_at(framebuffer, centred_x("LOST 4 ITEMS", TextStyle::Classic), 240, "LOST 4 ITEMS",
                              TextStyle::Classic, 0xFFB45050));
    EXPECT_TRUE(text_drawn_at(framebuffer, centred_x("PRESS A TO CONTINUE", TextStyle::Classic), 260,
                              "PRESS A TO CONTINUE", TextStyle::Classic, 0xFF787878));

    // An empty reason and a loss of zero must leave both lines out.
    Framebuffer bare;
    draw_death_screen(bare, "", 0);
    test::write_screen_png(bare, "screen_death_bare.png");
    // The band from y 224 to 248 covers both lines, so the reason and loss colours must be absent
    // across the whole width.
    EXPECT_TRUE(test::colour_absent(bare, 0, 240 - 16, 640, 24, 0xFFA06464));
    EXPECT_TRUE(test::colour_absent(bare, 0, 240 - 16, 640, 24, 0xFFB45050));

    Framebuffer extraction;
    // The extraction screen takes no arguments and is drawn the same every time.
    draw_extraction_complete_screen(extraction);
    test::write_screen_png(extraction, "screen_extraction_complete.png");
    EXPECT_EQ(test::pixel(extraction, 0, 0), 0xFF000F00u);
    EXPECT_TRUE(text_drawn_at(extraction, centred_x("EXTRACTION COMPLETE", TextStyle::PixelMedium), 220,
                              "EXTRACTION COMPLETE", TextStyle::PixelMedium, 0xFF50C828));
    EXPECT_TRUE(text_drawn_at(extraction, centred_x("PRESS A TO CONTINUE", TextStyle::Classic), 250,
                              "PRESS A TO CONTINUE", TextStyle::Classic, 0xFF787878));
}

TEST(ReturningToTownScreen, ShowsTheRetryOnceAnAttemptFailed)
{
    // Zero failed attempts shows no retry line; after one or two it shows the number of the
    // attempt now under way.
    for (std::uint32_t failed : {0u, 1u, 2u}) {
        Framebuffer framebuffer;
        draw_returning_to_town_screen(framebuffer, failed);
        test::write_screen_png(framebuffer, "screen_returning_to_town_" + std::to_string(failed) + ".png");
        EXPECT_EQ(test::pixel(framebuffer, 0, 0), 0xFF0A0608u);
        EXPECT_TRUE(text_drawn_at(framebuffer, centred_x("RETURNING TO BLACKTHORN HOLLOW", TextStyle::PixelMedium),
                                  233, "RETURNING TO BLACKTHORN HOLLOW", TextStyle::PixelMedium, 0xFF8C5064));
        // The attempt shown is one more than the failures, so 2 failures gives "RETRY 3/3".
        std::string retry = "RETRY " + std::to_string(failed + 1) + "/3";
        // The retry line must be present exactly when at least one attempt has failed.
        EXPECT_EQ(text_drawn_at(framebuffer, centred_x(retry, TextStyle::Classic), 260, retry, TextStyle::Classic,
                                0xFF8C7878),
                  failed > 0);
    }
}

// Updates ---------------------------------------------------------------------------

const char* const CHANGELOG = "v0.6.0 - The Hollow Wakes\r\n"
                              "\r\n"
                              "New:\r\n"
                              "Crucible smelting in the town\r\n"
                              "Bounty boards refresh at dawn\r\n"
                              "\n"
                              "Fixed:\n"
                              "Portal timer drifting after a reconnect\n"
                              "v0.5.900 - Previous\n"
                              "Older notes";

TEST(UpdateScreens, RequiredAndAvailableShowTheVersionTheChangelogAndTheirButtons)
{
    // The changelog mixes CRLF and LF endings and includes a blank line, so the spacing of text
    // and blank lines is checked.
    Framebuffer required;
    draw_update_required_screen(required, "0.6.0", CHANGELOG);
    test::write_screen_png(required, "screen_update_required.png");
    EXPECT_TRUE(text_drawn_at(required, centred_x("UPDATE REQUIRED", TextStyle::PixelLarge), 20, "UPDATE REQUIRED",
                              TextStyle::PixelLarge, 0xFFDC3C28));
    EXPECT_TRUE(text_drawn_at(required, centred_x("v0.6.0 IS REQUIRED", TextStyle::Classic), 52,
                              "v0.6.0 IS REQUIRED", TextStyle::Classic, 0xFFFFB464));
    // A rule under the title runs from x 60 to 579 at y 66; x 580 is already background.
    EXPECT_EQ(test::pixel(required, 60, 66), 0xFF643C28u);
    EXPECT_EQ(test::pixel(required, 579, 66), 0xFF643C28u);
    EXPECT_EQ(test::pixel(required, 580, 66), 0xFF040408u);
    // y: 74 for the version line, 85 past the blank line to 90, then 101, 112, 123, 128 ...
    EXPECT_TRUE(text_drawn_at(required, 60, 74, "v0.6.0 - The Hollow Wakes", TextStyle::Classic, 0xFFFFC878));
    // After the blank line at 85 the next text line starts at 90, 5 pixels later, instead of 11.
    EXPECT_TRUE(text_drawn_at(required, 60, 90, "New:", TextStyle::Classic, 0xFFC88C50));
    EXPECT_TRUE(text_drawn_at(required, 60, 101, "Crucible smelting in the town", TextStyle::Classic, 0xFFAFA0A0));
    // The blank line after "Bounty boards" at 112 moves "Fixed:" from 123 to 128.
    EXPECT_TRUE(text_drawn_at(required, 60, 128, "Fixed:", TextStyle::Classic, 0xFFC88C50));
    // A second version header, 22 pixels below "Fixed:" after one body line, is drawn in the
    // header colour again.
    EXPECT_TRUE(text_drawn_at(required, 60, 150, "v0.5.900 - Previous", TextStyle::Classic, 0xFFFFC878));
    EXPECT_TRUE(text_drawn_at(required, centred_x("A: INSTALL UPDATE   B: EXIT", TextStyle::Classic), 467,
                              "A: INSTALL UPDATE   B: EXIT", TextStyle::Classic, 0xFFFFA050));

    // The last argument false keeps the screen in its available form, with its own title, version
    // line and button hint.
    Framebuffer available;
    draw_update_available_screen(available, "0.6.0", CHANGELOG, false);
    test::write_screen_png(available, "screen_update_available.png");
    EXPECT_TRUE(text_drawn_at(available, centred_x("UPDATE AVAILABLE", TextStyle::PixelLarge), 20, "UPDATE AVAILABLE",
                              TextStyle::PixelLarge, 0xFF64C828));
    EXPECT_TRUE(text_drawn_at(available, centred_x("v0.6.0 IS AVAILABLE", TextStyle::Classic), 52,
                              "v0.6.0 IS AVAILABLE", TextStyle::Classic, 0xFFFFC864));
    // The same rule position as on the required screen, in its own colour.
    EXPECT_EQ(test::pixel(available, 60, 66), 0xFF3C5028u);
    EXPECT_TRUE(text_drawn_at(available, 60, 74, "v0.6.0 - The Hollow Wakes", TextStyle::Classic, 0xFFFFDC78));
    EXPECT_TRUE(text_drawn_at(available, 60, 90, "New:", TextStyle::Classic, 0xFF8CC850));
    EXPECT_TRUE(text_drawn_at(available, 60, 150, "v0.5.900 - Previous", TextStyle::Classic, 0xFFFFDC78));
    EXPECT_TRUE(text_drawn_at(available, centred_x("A: UPDATE   B: BACK TO MENU", TextStyle::Classic), 467,
                              "A: UPDATE   B: BACK TO MENU", TextStyle::Classic, 0xFFFFA050));

    Framebuffer now_required;
    // With the last argument true the available screen reads "IS REQUIRED" and offers only the
    // install button.
    draw_update_available_screen(now_required, "0.7.0", "v1.0 notes\nplain", true);
    test::write_screen_png(now_required, "screen_update_available_now_required.png");
    EXPECT_TRUE(text_drawn_at(now_required, centred_x("v0.7.0 IS REQUIRED", TextStyle::Classic), 52,
                              "v0.7.0 IS REQUIRED", TextStyle::Classic, 0xFFFFC864));
    // Here the first line "v1.0 notes" is expected in a colour different from the version headers
    // of the earlier changelog.
    EXPECT_TRUE(text_drawn_at(now_required, 60, 74, "v1.0 notes", TextStyle::Classic, 0xFF64C8C8));
    EXPECT_TRUE(text_drawn_at(now_required, centred_x("A: INSTALL UPDATE", TextStyle::Classic), 467,
                              "A: INSTALL UPDATE", TextStyle::Classic, 0xFFFFA050));
}

TEST(UpdateScreens, ChangelogLinesAreCappedAtThirtyFive)
{
    // Lines split at LF with one CR before it dropped; a CR without an LF after it is kept, and an
    // empty line in the middle is kept.
    EXPECT_EQ(changelog_lines("a\r\nb\n\nc\r"), (std::vector<std::string_view>{"a", "b", "", "c\r"}));
    // A final newline does not add an empty last line.
    EXPECT_EQ(changelog_lines("a\n"), (std::vector<std::string_view>{"a"}));
    // An empty changelog gives no lines at all.
    EXPECT_TRUE(changelog_lines("").empty());

    // Blank lines take 5 pixels, so 34 of them leave room for many more lines,
    // yet only the 35th is considered.
    std::string tall(34, '\n');
    // 34 newlines give 34 empty lines, then X1 is the 35th line, before X2 and X3.
    tall += "X1\nX2\nX3";
    // Splitting stops at 35 lines although the text holds 37.
    EXPECT_EQ(changelog_lines(tall).size(), 35u);
    Framebuffer framebuffer;
    draw_update_required_screen(framebuffer, "1", tall);
    // 34 blank lines of 5 pixels put X1 at 74 + 170 = 244.
    EXPECT_TRUE(text_drawn_at(framebuffer, 60, 74 + 34 * 5, "X1", TextStyle::Classic, 0xFFAFA0A0));
    // Nothing in the body colour may appear from 11 pixels below X1, where X2 would begin, so X2
    // and X3 are not drawn.
    EXPECT_TRUE(test::colour_absent(framebuffer, 0, 74 + 34 * 5 + 11, 640, 30, 0xFFAFA0A0));

    // Thirty-five text lines reach down to y 448, just above H - 30; the rest
    // of a longer changelog is left out.
    std::string long_log;
    for (int i = 0; i < 40; ++i)
        long_log += "line " + std::to_string(i) + "\n";
    Framebuffer full;
    draw_update_required_screen(full, "1", long_log);
    test::write_screen_png(full, "screen_update_required_long_changelog.png");
    EXPECT_TRUE(text_drawn_at(full, 60, 448, "line 34", TextStyle::Classic, 0xFFAFA0A0));
    EXPECT_TRUE(test::colour_absent(full, 0, 456, 640, 24, 0xFFAFA0A0));
}

TEST(UpdateScreens, InstallingShowsEachStateOfTheInstall)
{
    // A text expected on the installing screen, centred horizontally, with its style, top row and
    // colour.
    struct Text {
        std::string text;
        TextStyle style;
        std::int32_t y;
        Colour colour;
    };
    constexpr TextStyle BIG = TextStyle::PixelMedium;
    constexpr TextStyle SMALL = TextStyle::Classic;
    struct Case {
        const char* png;
        InstallState state;
        std::vector<Text> texts; // centred
    };
    // InstallWorking with a total of zero reads as verifying; with 10 files and 3 done it reads
    // "DOWNLOADING 4 / 10", counting the file in progress. The long path is shortened to its last
    // 45 characters after "...". InstallDone with 5 files restarts, with 0 it reports up to date.
    // A failure message is split at "): " into two lines.
    const Case cases[] = {
        {"screen_installing_checking.png", InstallChecking{}, {{"CHECKING FILES...", BIG, 233, 0xFF8C7878}}},
        {"screen_installing_verifying.png", InstallWorking{"", 0, 0}, {{"VERIFYING FILES...", BIG, 233, 0xFF8C7878}}},
        {"screen_installing_downloading.png",
         InstallWorking{"assets/tilesets/dungeons/super_retro_crawler_dungeon_01.png", 10, 3},
         {{"DOWNLOADING 4 / 10", BIG, 210, 0xFFC8B4B4},
          {"...s/dungeons/super_retro_crawler_dungeon_01.png", SMALL, 252, 0xFF506450}}},
        {"screen_installing_complete.png", InstallDone{5},
         {{"UPDATE COMPLETE", BIG, 226, 0xFF64C850}, {"RESTARTING...", SMALL, 246, 0xFF8C7878}}},
        {"screen_installing_up_to_date.png", InstallDone{0},
         {{"ALREADY UP TO DATE", BIG, 233, 0xFF64C850}, {"A/B: OK", SMALL, 467, 0xFF9B8C8C}}},
        {"screen_installing_failed.png", InstallFailed{"download failed (assets/art.pak): connection reset by peer"},
         {{"UPDATE FAILED", BIG, 202, 0xFFDC3C28},
          {"download failed (assets/art.pak)", SMALL, 222, 0xFFB4A0A0},
          {"connection reset by peer", SMALL, 234, 0xFFB4A0A0},
          {"A: RETRY   B: EXIT", SMALL, 467, 0xFF9B8C8C}}},
        {"screen_installing_failed_one_line.png", InstallFailed{"manifest unreadable"},
         {{"UPDATE FAILED", BIG, 202, 0xFFDC3C28}, {"manifest unreadable", SMALL, 222, 0xFFB4A0A0}}},
    };
    // Each installing state is drawn on a fresh framebuffer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        Framebuffer framebuffer;
        draw_installing_screen(framebuffer, c.state);
        test::write_screen_png(framebuffer, c.png);
        // The frame around every state, the background, title and rule from x 40 to 599 at y 60,
        // is checked for every case.
        EXPECT_EQ(test::pixel(framebuffer, 0, 0), 0xFF0A0608u);
        EXPECT_TRUE(text_drawn_at(framebuffer, centred_x("INSTALLING UPDATE", TextStyle::PixelLarge), 30,
                                  "INSTALLING UPDATE", TextStyle::PixelLarge, 0xFF50A0C8));
        EXPECT_EQ(test::pixel(framebuffer, 40, 60), 0xFF645028u);
        EXPECT_EQ(test::pixel(framebuffer, 599, 60), 0xFF645028u);
        // Only the texts a state lists are checked; texts of other states are not checked for
        // absence here.
        for (const Text& t : c.texts)
            EXPECT_TRUE(text_drawn_at(framebuffer, centred_x(t.text, t.style), t.y, t.text, t.style, t.colour));
    }
}

TEST(UpdateScreens, DownloadBarAndItsTexts)
{
    Framebuffer framebuffer;
    draw_installing_screen(framebuffer, InstallWorking{"a.png", 10, 3});
    // The bar is 400 wide and centred, so x is 120, and its top row is 232.
    const std::int32_t x = (640 - 400) / 2, y = 240 - 8;
    EXPECT_TRUE(text_drawn_at(framebuffer, centred_x("DOWNLOADING 4 / 10", TextStyle::PixelMedium), 210,
                              "DOWNLOADING 4 / 10", TextStyle::PixelMedium, 0xFFC8B4B4));
    // Opposite corners of the 400 by 14 border.
    EXPECT_EQ(test::pixel(framebuffer, x, y), 0xFF3C5032u);
    EXPECT_EQ(test::pixel(framebuffer, x + 399, y + 13), 0xFF3C5032u);
    // The fill starts one pixel inside the border.
    EXPECT_EQ(test::pixel(framebuffer, x + 1, y + 1), 0xFF64B428u);
    // With 3 of 10 files done the fill reaches column x + 119 and stops before x + 120, 3/10 of
    // the 400-pixel width.
    EXPECT_EQ(test::pixel(framebuffer, x + 119, y + 7), 0xFF64B428u);
    EXPECT_EQ(test::pixel(framebuffer, x + 120, y + 7), 0xFF281E19u);
    EXPECT_TRUE(text_drawn_at(framebuffer, centred_x("a.png", TextStyle::Classic), 252, "a.png", TextStyle::Classic,
                              0xFF506450));

    Framebuffer first;
    // With no files done the inside of the bar is left unfilled.
    draw_installing_screen(first, InstallWorking{"a.png", 3, 0});
    EXPECT_EQ(test::pixel(first, x + 1, y + 1), 0xFF281E19u) << "no fill before the first file";

    Framebuffer checking;
    draw_installing_screen(checking, InstallChecking{});
    // The cancel hint is right-aligned to the screen: nine 9-pixel characters end at x 640.
    EXPECT_TRUE(text_drawn_at(checking, 640 - 81, 467, "B: CANCEL", TextStyle::Classic, 0xFF505064));
}

TEST(UpdateScreens, FileNamesAndFailureMessagesAreShortened)
{
    // 48 characters is the longest name left whole; one more and it is shortened.
    const std::string name48(48, 'n');
    const std::string name49 = "X" + std::string(48, 'n');
    EXPECT_EQ(shorten_install_file_name(name48), name48);
    // A shortened name keeps 48 characters: "..." followed by the last 45 of the original.
    EXPECT_EQ(shorten_install_file_name(name49), "..." + std::string(45, 'n'));

    // Only the first "): " splits the message; the closing bracket stays on the first line and the
    // second line keeps everything after.
    EXPECT_EQ(install_failure_lines("fetch (x): (y): z"), (std::vector<std::string>{"fetch (x)", "(y): z"}));
    // An empty remainder after the split gives no second line.
    EXPECT_EQ(install_failure_lines("fetch (x): "), (std::vector<std::string>{"fetch (x)"}));
    // A message without "): " stays one line.
    EXPECT_EQ(install_failure_lines("no brackets here"), (std::vector<std::string>{"no brackets here"}));
    const std::string seventy(70, 'e');
    // A line longer than 68 characters is cut to 68.
    EXPECT_EQ(install_failure_lines(seventy), (std::vector<std::string>{std::string(68, 'e')}));
    // The cut also applies to the second line after a split.
    EXPECT_EQ(install_failure_lines("a): " + seventy), (std::vector<std::string>{"a)", std::string(68, 'e')}));
}

TEST(UpdateScreens, ButtonsOnTheInstallingScreen)
{
    using A = InstallingAction;
    // Single-event inputs reused across the cases below.
    const std::vector<RawInput> a{RawInput::pressed(Button::A)};
    const std::vector<RawInput> b{RawInput::pressed(Button::B)};
    const std::vector<RawInput> released_b{RawInput::released(Button::B)};
    struct Case {
        InstallState state;
        std::vector<RawInput> input;
        InstallingAction expected;
    };
    // While checking, B cancels and A or a released B does nothing; while downloading, B does not
    // cancel. After a finish with no files changed either button acknowledges, and with files
    // changed the screen restarts without any press. After a failure A retries and B exits.
    const Case cases[] = {
        {InstallChecking{}, a, A::Stay},         {InstallChecking{}, b, A::Cancel},
        {InstallChecking{}, released_b, A::Stay}, {InstallWorking{"f", 2, 0}, b, A::Stay},
        {InstallDone{0}, a, A::Acknowledge},     {InstallDone{0}, b, A::Acknowledge},
        {InstallDone{0}, {}, A::Stay},           {InstallDone{2}, {}, A::Restart},
        {InstallFailed{"x"}, a, A::Retry},       {InstallFailed{"x"}, b, A::Exit},
    };
    // The case index is streamed so a failing case can be found.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(installing_action(cases[i].state, cases[i].input), cases[i].expected) << i;

    // B alone gives nothing when the flag is false and Leave when it is true.
    EXPECT_EQ(update_prompt_choice(b, false), UpdatePromptChoice::None);
    EXPECT_EQ(update_prompt_choice(b, true), UpdatePromptChoice::Leave);
    std::vector<RawInput> both{RawInput::pressed(Button::B), RawInput::pressed(Button::A)};
    // With both B and A pressed in the same input, the result is Install.
    EXPECT_EQ(update_prompt_choice(both, false), UpdatePromptChoice::Install);
}

TEST(SplashScreen, AnUpdateCheckThatNeverReachedTheServerReadsUnreachable)
{
    // Every fetch failed: the check leaves UpToDate behind so the client stays
    // usable, but the row must say the server was not reached.
    ServiceView failed = all_answered();
    // Only the phase is set to failed; the update record still says up to date.
    failed.phase = {UpdateCheckPhase::Failed};
    Framebuffer framebuffer;
    draw_splash(framebuffer, {0.7f, std::nullopt}, failed, {true, true});
    // The same right edge as in the other splash tests, 477.
    const i32 right = SPLASH_X0 + 314;
    EXPECT_TRUE(text_drawn_at(framebuffer, right_aligned(right, "UNREACHABLE"), SPLASH_Y0 + 29, "UNREACHABLE",
                              TextStyle::Classic, 0xFFDC503C));
    // From just past the three dot cells (27 pixels) to the block's right edge, no pixel may have
    // the up-to-date colour, so "UP TO DATE" is not drawn.
    EXPECT_TRUE(test::colour_absent(framebuffer, SPLASH_X0 + 125 + 27, SPLASH_Y0 + 29, 314 - 125 - 27, 8, 0xFF50C832));
}

} // namespace
} // namespace morva
