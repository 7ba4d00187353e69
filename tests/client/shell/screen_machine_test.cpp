// The screen state machine against fake neighbouring screens: every transition
// with what it carries and what it drops, the banners and their timers, the
// way out of a run, the town reconnect's retries and the update screens.
#include "client/shell/screen_machine.h"
#include "client/shell/startup.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/client/shell/fake_screens.h"
#include "tests/client/shell/screen_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>

namespace morva {
namespace {

using S = Screens<test::FakeScreens>;
using Machine = ScreenMachine<test::FakeScreens>;

// Everything a machine needs, fresh for each case.
struct World {
    test::PanelFile panel;
    test::FakeClock clock;
    Sprite title = blank_title_image();
    ServiceRecords records;
    ClientConfig config;
    test::FakeScreens fake;
    // Declared after everything it refers to (fake, the panel's framebuffer and panel, clock,
    // title, records, config). Members are built in declaration order, so moving it up would hand
    // it unbuilt objects.
    Machine machine{fake, ShellContext{panel.framebuffer, panel.panel, clock, title, records, config, "assets", {true, true}}};

    Framebuffer& framebuffer() { return panel.framebuffer; }

    // Moves the fake clock forward by dt, truncated to whole nanoseconds, before the frame, so the
    // clock and the frame time agree; the default 1/30 s is 33,333,333 ns.
    FrameResult frame(std::vector<RawInput> input = {}, float dt = 1.0f / 30.0f)
    {
        clock.advance(std::chrono::nanoseconds(static_cast<std::int64_t>(dt * 1e9)));
        return machine.run_frame(FrameInput{dt, clock.peek(), input, {}, 30});
    }
    // One frame whose only input is a press of the button.
    FrameResult press(Button button) { return frame({RawInput::pressed(button)}); }
    ScreenKind kind() const { return machine.kind(); }
    ShellMemory& memory() { return machine.memory(); }

    // A character has been in the town, and a session token is saved.
    void been_in_town()
    {
        memory().came_from_town = true;
        memory().character = CharacterSummary{7, "Ash", CharacterClass::Ranger, 1, std::nullopt};
        config.session_token = "token-1";
    }
};

// A real descriptor on /dev/null gives a valid UniqueFd, so make() records its number and tests
// can follow the connection from screen to screen.
UniqueFd open_connection() { return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)); }

// The run token 99 is the same one match() puts in its Connected message.
RunEntryData entry_data(u32 player_id, PortalMode mode = PortalMode::Stable)
{
    RunEntryData run;
    run.player_id = player_id;
    run.run_token = 99;
    run.portal_mode = mode;
    return run;
}

// The server's Connected message that starts a matched run.
ServerMessage::Connected match(u32 player_id)
{
    return {"Welcome to the Hollow", player_id, 99, {}, {}};
}

// Splash ----------------------------------------------------------------------

TEST(ScreenMachine, SplashWaitsForTheChecksThenLingersBeforeTheMenu)
{
    World world;
    // With none of the three records written, the splash stays.
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Splash);

    world.records.update_check.write({UpdateCheck::UpToDate, "", ""});
    world.records.preflight.write(PreflightOnline{12});
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Splash) << "the status poll has not answered";

    world.records.shutdown_status.write({ShutdownStatus::Running, 0});
    world.frame(); // the checks finish here
    // The pause after the checks is therefore longer than 0.767 s and at most 0.8 s: 22 frames of
    // 1/30 s here, then the two below.
    for (int i = 0; i < 22; ++i)
        world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Splash) << "0.73 s after the checks";
    world.frame(); // 0.767 s
    world.frame(); // 0.8 s
    EXPECT_EQ(world.kind(), ScreenKind::Menu);
}

TEST(ScreenMachine, SplashGivesUpWaitingAfterFifteenSeconds)
{
    World world;
    // 299 frames of 0.05 s come to 14.95 s, just short of the 15 s limit, with no record ever
    // written.
    for (int i = 0; i < 299; ++i)
        world.frame({}, 0.05f);
    EXPECT_EQ(world.kind(), ScreenKind::Splash);
    world.frame({}, 0.05f); // 15 s of splash time: the wait is over, the pause begins
    // The pause then lasts 16 frames, 0.8 s, as in the first test: 15 frames leave the splash up
    // and the 16th opens the menu.
    for (int i = 0; i < 15; ++i)
        world.frame({}, 0.05f);
    EXPECT_EQ(world.kind(), ScreenKind::Splash);
    world.frame({}, 0.05f);
    EXPECT_EQ(world.kind(), ScreenKind::Menu);
}

TEST(ScreenMachine, SplashGoesToUpdateRequiredWithTheVersionAndChangelog)
{
    World world;
    world.records.update_check.write({UpdateCheck::UpdateRequired, "0.6.0", "v0.6.0:\nNew town"});
    world.records.preflight.write(PreflightOffline{});
    world.records.shutdown_status.write({ShutdownStatus::Running, 0});
    // All three records are written before the first frame, so that frame can finish the checks
    // and the remaining frames cover more than the 0.8 s pause.
    for (int i = 0; i < 26; ++i)
        world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::UpdateRequired);
    EXPECT_EQ(world.memory().update_version, "0.6.0");
    EXPECT_EQ(world.memory().update_changelog, "v0.6.0:\nNew town");
}

// Menu ------------------------------------------------------------------------

struct MenuCase {
    const char* name;
    // Runs on the fresh world before the menu opens, writing the records that change what an item
    // does.
    std::function<void(World&)> setup;
    std::vector<Button> presses;
    ScreenKind expected;
    // The step the last press is expected to return; only QUIT stops.
    FrameStep last_step = FrameStep::Continue;
};

TEST(ScreenMachine, MenuItemsLeadWhereTheyShould)
{
    // The rows imply the item order PLAY, SIGN UP, SETTINGS, QUIT, with Up from the first wrapping
    // to the last. An available update diverts PLAY and SIGN UP to the update screen but not
    // SETTINGS. An offline or shutting-down server keeps PLAY and SIGN UP on the menu while
    // SETTINGS still opens.
    const MenuCase cases[] = {
        {"PLAY", {}, {Button::A}, ScreenKind::Login},
        {"SIGN UP", {}, {Button::Down, Button::A}, ScreenKind::SignUp},
        {"SETTINGS", {}, {Button::Down, Button::Down, Button::A}, ScreenKind::Settings},
        {"QUIT (the cursor wraps upwards)", {}, {Button::Up, Button::A}, ScreenKind::Menu, FrameStep::Stop},
        {"PLAY with an update", [](World& w) { w.records.update_check.write({UpdateCheck::UpdateAvailable, "0.6", ""}); },
         {Button::A}, ScreenKind::UpdateAvailable},
        {"SIGN UP with an update",
         [](World& w) { w.records.update_check.write({UpdateCheck::UpdateAvailable, "0.6", ""}); },
         {Button::Down, Button::A}, ScreenKind::UpdateAvailable},
        {"SETTINGS with an update",
         [](World& w) { w.records.update_check.write({UpdateCheck::UpdateAvailable, "0.6", ""}); },
         {Button::Down, Button::Down, Button::A}, ScreenKind::Settings},
        {"PLAY while the server is offline", [](World& w) { w.records.preflight.write(PreflightOffline{}); },
         {Button::A}, ScreenKind::Menu},
        {"SIGN UP while the server shuts down",
         [](World& w) { w.records.shutdown_status.write({ShutdownStatus::ShuttingDown, 60}); },
         {Button::Down, Button::A}, ScreenKind::Menu},
        {"SETTINGS while offline", [](World& w) { w.records.preflight.write(PreflightOffline{}); },
         {Button::Down, Button::Down, Button::A}, ScreenKind::Settings},
        {"B and the others do nothing", {}, {Button::B, Button::X, Button::Start, Button::Left}, ScreenKind::Menu},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        if (c.setup)
            c.setup(world);
        // go_to skips the splash and its checks, so only the setup's records are present.
        world.machine.go_to(S::Menu{});
        FrameResult last;
        for (Button button : c.presses)
            last = world.press(button);
        EXPECT_EQ(world.kind(), c.expected);
        EXPECT_EQ(last.step, c.last_step);
        // Even QUIT asks for a plain return rather than Reexecute.
        EXPECT_EQ(last.exit, ExitRequest::Return);
    }
}

TEST(ScreenMachine, FreshSignInAndSettingsStartOnTheConfiguredServerRow)
{
    World world;
    world.config.last_username = "ash";
    world.machine.go_to(S::Menu{});
    world.press(Button::A);
    // Going back to the menu with go_to drops the sign-in state, while the menu memory survives.
    world.machine.go_to(S::Menu{});
    world.config.server_address = lan_server_address();
    world.press(Button::A);
    world.machine.go_to(S::Menu{});
    world.press(Button::Down);
    world.press(Button::Down);
    world.press(Button::A);
    // Row 0 comes from the first sign-in on the default address. Row 1 comes from the second
    // sign-in and from settings, both after the switch to the LAN address. Settings records no
    // username, so only two appear.
    EXPECT_EQ(world.fake.rows_given, (std::vector<u32>{0, 1, 1}));
    EXPECT_EQ(world.fake.usernames_given, (std::vector<std::string>{"ash", "ash"}));
    // The cursor stays where it was between visits.
    EXPECT_EQ(world.memory().menu.cursor, 2u);
}

TEST(ScreenMachine, ARequiredUpdateFoundOnTheMenuSkipsTheMenuAndTheFrameTail)
{
    World world;
    world.machine.go_to(S::Menu{});
    world.frame();
    // The required update appears only after one menu frame has run normally.
    world.records.update_check.write({UpdateCheck::UpdateRequired, "0.7.0", "log"});
    // A marker value over the whole frame: if anything drew this frame, the centre pixel would
    // differ.
    test::clear(world.framebuffer(), 0x12345678);
    FrameResult result = world.frame();
    // SkipTail marks that the rest of the frame is skipped, and the pixel check below shows that
    // neither the menu nor the update screen drew.
    EXPECT_EQ(result.step, FrameStep::SkipTail);
    EXPECT_EQ(world.kind(), ScreenKind::UpdateRequired);
    EXPECT_EQ(world.memory().update_version, "0.7.0");
    EXPECT_EQ(world.memory().update_changelog, "log");
    EXPECT_EQ(test::pixel(world.framebuffer(), 320, 240), 0x12345678u) << "the menu was drawn";
}

// Banners -----------------------------------------------------------------------

TEST(ScreenMachine, BannersStayTheirTimeOnTheMenuAndThenGo)
{
    struct Case {
        const char* name;
        std::function<void(World&)> leave;
        std::string text;
        int frames_shown; // menu frames of 0.05 s
    };
    // frames_shown of 160 and 200 at 0.05 s match the 8 s and 10 s banners asserted elsewhere;
    // only the run link lost banner lasts 10 s.
    const Case cases[] = {
        {"server lost from the town",
         [](World& w) {
             w.machine.go_to(S::Town{w.fake.make("town")});
             w.fake.town_results.push_back({TownOutcome::LinkLost{}});
         },
         BANNER_SERVER_LOST, 160},
        {"kicked from the town",
         [](World& w) {
             w.machine.go_to(S::Town{w.fake.make("town")});
             w.fake.town_results.push_back({TownOutcome::Kicked{"DUPLICATE LOGIN"}});
         },
         "DUPLICATE LOGIN", 160},
        {"waiting room to the menu",
         [](World& w) {
             w.machine.go_to(S::Lobby{w.fake.make("lobby")});
             w.fake.lobby_results.push_back({LobbyResult::ToMenu{"QUEUE CANCELLED"}});
         },
         "QUEUE CANCELLED", 160},
        {"run link lost",
         [](World& w) {
             w.machine.go_to(S::Dungeon{w.fake.make("run"), w.fake.make("assets")});
             w.fake.run_results.push_back({DungeonOutcome::LinkLost{}});
         },
         BANNER_RUN_LINK_LOST, 200},
        {"run to the menu",
         [](World& w) {
             w.machine.go_to(S::Dungeon{w.fake.make("run"), w.fake.make("assets")});
             w.fake.run_results.push_back({DungeonOutcome::ToMenu{"RUN COLLAPSED"}});
         },
         "RUN COLLAPSED", 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        c.leave(world);
        // This first frame consumes the queued result and reaches the menu with the banner set.
        world.frame({}, 0.05f);
        ASSERT_EQ(world.kind(), ScreenKind::Menu);
        ASSERT_TRUE(world.memory().banner);
        EXPECT_EQ(world.memory().banner->text, c.text);

        const std::int32_t banner_y = (SCREEN_HEIGHT - 134) / 2 + 42;
        // Each of the next frames_shown − 1 menu frames must still hold the banner and draw it
        // centred, in its colour, at banner_y.
        for (int i = 0; i < c.frames_shown - 1; ++i) {
            world.frame({}, 0.05f);
            ASSERT_TRUE(world.memory().banner) << "gone after " << i + 1 << " frames";
            ASSERT_TRUE(test::text_drawn_at(world.framebuffer(), centred_x(c.text, TextStyle::Classic), banner_y,
                                            c.text, TextStyle::Classic, 0xFFEB7850));
        }
        // Two further frames outlast the banner, so it is gone from memory. The frame after that
        // must draw none of its colour in the 8 rows from banner_y.
        world.frame({}, 0.05f);
        world.frame({}, 0.05f);
        EXPECT_FALSE(world.memory().banner);
        world.frame({}, 0.05f);
        EXPECT_TRUE(test::colour_absent(world.framebuffer(), 0, banner_y, SCREEN_WIDTH, 8, 0xFFEB7850));
        // The menu kept working meanwhile.
        world.press(Button::Down);
        EXPECT_EQ(world.memory().menu.cursor, 1u);
    }
}

TEST(ScreenMachine, ANewerBannerReplacesAnOlderOne)
{
    World world;
    // An older banner with one second left.
    world.memory().banner = MenuBanner{"OLD", 1.0f};
    world.machine.go_to(S::Lobby{world.fake.make("lobby")});
    world.fake.lobby_results.push_back({LobbyResult::ToMenu{"NEW"}});
    world.frame();
    // The replacement resets the timer to BANNER_SECONDS; nothing of the old timer is kept or
    // added.
    EXPECT_EQ(world.memory().banner, (MenuBanner{"NEW", BANNER_SECONDS}));
}

// Sign-in and sign-up -------------------------------------------------------------

TEST(ScreenMachine, SignInAndSignUpResults)
{
    // Each block runs once for sign-in and once for sign-up, and open and results pick the screen
    // and its queue by the flag.
    for (bool sign_up : {false, true}) {
        SCOPED_TRACE(sign_up ? "sign-up" : "sign-in");
        auto open = [&](World& w) {
            if (sign_up)
                w.machine.go_to(S::SignUp{w.fake.make("sign_up")});
            else
                w.machine.go_to(S::Login{w.fake.make("sign_in")});
        };
        auto results = [&](World& w) -> std::deque<AuthResult>& {
            return sign_up ? w.fake.sign_up_results : w.fake.sign_in_results;
        };
        const std::string kind = sign_up ? "sign_up" : "sign_in";

        {
            World world;
            open(world);
            // No result is queued, so the screen answers Stay and is drawn.
            world.frame();
            EXPECT_EQ(world.kind(), sign_up ? ScreenKind::SignUp : ScreenKind::Login);
            EXPECT_EQ(world.fake.calls.back(), sign_up ? "draw_sign_up" : "draw_sign_in");
            // Over the auth screen the machine draws the client's version string near the
            // bottom-right corner.
            EXPECT_TRUE(test::text_drawn_at(world.framebuffer(), SCREEN_WIDTH - 78, SCREEN_HEIGHT - 12, "v0.5.565",
                                            TextStyle::Classic, 0xFF8C7878));
        }
        {
            World world;
            open(world);
            UniqueFd connection = open_connection();
            // The number is read before the connection moves into the result, for comparison with
            // what the character list received.
            int fd = connection.get();
            // One character in the list, which the sign-in log line reports as its count.
            results(world).push_back({AuthResult::LoggedIn{std::move(connection), {CharacterSummary{}}, "ash"}});
            testing::internal::CaptureStderr();
            world.frame();
            std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(world.kind(), ScreenKind::CharacterSelect);
            EXPECT_EQ(world.fake.received_fds, std::vector<int>{fd});
            EXPECT_EQ(world.fake.usernames_given.back(), "ash");
            // The auth state's token expired, so the machine destroyed the state on leaving.
            EXPECT_FALSE(world.fake.alive(kind));
            EXPECT_NE(log.find(sign_up ? "[client] registered as ash\n" : "[client] logged in as ash (1 chars)\n"),
                      std::string::npos)
                << log;
        }
        {
            World world;
            open(world);
            results(world).push_back({AuthResult::Back{}});
            world.frame();
            EXPECT_EQ(world.kind(), ScreenKind::Menu);
            EXPECT_FALSE(world.fake.alive(kind));
        }
        {
            World world;
            open(world);
            results(world).push_back({AuthResult::Outdated{"0.9.1"}});
            world.frame();
            EXPECT_EQ(world.kind(), ScreenKind::UpdateRequired);
            EXPECT_EQ(world.memory().update_version, "0.9.1");
            EXPECT_FALSE(world.fake.alive(kind));
        }
    }
}

// Character list ------------------------------------------------------------------

TEST(ScreenMachine, EnteringTheTownRecordsTheCharacterAndHandsOnTheConnection)
{
    World world;
    // The config's warning flag must reach build_town_state unchanged.
    world.config.skip_hub_drop_warning = true;
    world.machine.go_to(S::CharacterSelect{world.fake.make("characters")});
    UniqueFd connection = open_connection();
    int fd = connection.get();
    CharacterSummary ash{7, "Ash", CharacterClass::Warrior, 1, std::nullopt};
    world.fake.character_results.push_back({CharacterSelectResult::EnterTown{std::move(connection), ash, {}}});
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Town);
    EXPECT_EQ(world.memory().character, ash);
    // came_from_town is set on entering the town; later tests show it decides where the end of a
    // run leads.
    EXPECT_TRUE(world.memory().came_from_town);
    EXPECT_EQ(world.fake.received_fds, std::vector<int>{fd});
    EXPECT_EQ(world.fake.characters_given, std::vector<CharacterSummary>{ash});
    EXPECT_EQ(world.fake.skip_warnings_given, std::vector<bool>{true});
    EXPECT_FALSE(world.fake.alive("characters"));
    EXPECT_TRUE(world.fake.alive("town"));
}

TEST(ScreenMachine, RejoiningARunGoesThroughTheDungeonEntry)
{
    World world;
    world.machine.go_to(S::CharacterSelect{world.fake.make("characters")});
    UniqueFd connection = open_connection();
    int fd = connection.get();
    CharacterSummary ash{7, "Ash", CharacterClass::Ranger, 1, std::nullopt};
    // Rejoining skips the waiting room and its cue. The test expects the Rejoin kind, the given
    // player id and portal mode, and no cue at all.
    world.fake.character_results.push_back(
        {CharacterSelectResult::RejoinRun{std::move(connection), ash, entry_data(41, PortalMode::Empowered)}});
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Dungeon);
    ASSERT_EQ(world.fake.entries.size(), 1u);
    EXPECT_EQ(world.fake.entries[0].kind, RunEntryKind::Rejoin);
    EXPECT_EQ(world.fake.entries[0].fd, fd);
    EXPECT_EQ(world.fake.entries[0].run.player_id, 41u);
    EXPECT_EQ(world.fake.entries[0].run.portal_mode, PortalMode::Empowered);
    EXPECT_EQ(world.fake.entries[0].character, ash);
    // Rejoining also counts as having come from the town.
    EXPECT_TRUE(world.memory().came_from_town);
    EXPECT_FALSE(world.fake.alive("characters"));
    EXPECT_TRUE(world.fake.alive("run"));
    EXPECT_TRUE(world.fake.cues.empty());
}

TEST(ScreenMachine, CharacterListStaysOrGoesBackToAFreshSignIn)
{
    World world;
    world.machine.go_to(S::CharacterSelect{world.fake.make("characters")});
    // With nothing queued, the list stays and draws.
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::CharacterSelect);
    EXPECT_EQ(world.fake.calls.back(), "draw_character_select");
    // BackToLogin opens a new sign-in state through open_sign_in rather than returning to an old
    // one.
    world.fake.character_results.push_back({CharacterSelectResult::BackToLogin{}});
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Login);
    EXPECT_FALSE(world.fake.alive("characters"));
    EXPECT_TRUE(world.fake.alive("sign_in"));
}

// Settings ------------------------------------------------------------------------

TEST(ScreenMachine, SettingsStayGoBackOrInstall)
{
    World world;
    // UpdateRequired counts as an existing update for settings.
    world.records.update_check.write({UpdateCheck::UpdateRequired, "0.6", ""});
    world.machine.go_to(S::Settings{world.fake.make("settings")});
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Settings);
    // One frame that stays calls both settings_input and draw_settings, and each pushes the flag.
    EXPECT_EQ(world.fake.update_exists_given, (std::vector<bool>{true, true})) << "input and draw are told";

    world.fake.settings_results.push_back(SettingsAnswer::Back);
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Menu);
    EXPECT_FALSE(world.fake.alive("settings"));

    // A second world with no update record.
    World installing;
    installing.machine.go_to(S::Settings{installing.fake.make("settings")});
    installing.fake.settings_results.push_back(SettingsAnswer::InstallUpdates);
    installing.frame();
    EXPECT_EQ(installing.kind(), ScreenKind::Installing);
    // One entry only: draw_settings was not called on the frame that left, and with no record the
    // flag is false.
    EXPECT_EQ(installing.fake.update_exists_given, std::vector<bool>{false});
    ASSERT_EQ(installing.fake.installs.size(), 1u);
    // The machine creates records.install and hands a copy to spawn_install, and the record starts
    // in InstallChecking.
    ASSERT_TRUE(installing.records.install);
    EXPECT_TRUE(std::holds_alternative<InstallChecking>(installing.records.install->read()));
    // The machine keeps the very record the installer writes.
    installing.fake.installs[0].write(InstallFailed{"x"});
    EXPECT_TRUE(std::holds_alternative<InstallFailed>(installing.records.install->read()));
    EXPECT_FALSE(installing.fake.alive("settings"));
}

// Town ------------------------------------------------------------------------------

TEST(ScreenMachine, TownOutcomes)
{
    struct Case {
        const char* name;
        std::function<void(World&)> setup;
        std::function<TownOutcome()> outcome;
        ScreenKind expected;
        std::function<void(World&)> check;
    };
    // A character distinct from the default one, so the StartRun check can see the machine adopt
    // the outcome's character.
    const CharacterSummary refreshed{7, "Ash", CharacterClass::Ranger, 2, std::nullopt};
    const Case cases[] = {
        {"stay draws the town", {}, [] { return TownOutcome{TownOutcome::Stay{}}; }, ScreenKind::Town,
         [](World& w) {
             EXPECT_EQ(w.fake.calls.back(), "draw_town_frame");
             EXPECT_TRUE(w.fake.alive("town"));
         }},
        {"start run moves the connection to the waiting room", {},
         [&] { return TownOutcome{TownOutcome::StartRun{open_connection(), refreshed, {}}}; }, ScreenKind::Lobby,
         [&](World& w) {
             // The waiting room gets the outcome's character and the connection, and the config is
             // saved once on the way.
             EXPECT_EQ(w.memory().character, refreshed);
             EXPECT_EQ(w.fake.characters_given.back(), refreshed);
             EXPECT_EQ(w.fake.received_fds.size(), 1u);
             EXPECT_EQ(w.fake.saved_configs.size(), 1u);
             EXPECT_FALSE(w.fake.alive("town"));
             EXPECT_TRUE(w.fake.alive("lobby"));
         }},
        {"test chamber runs as Unstable", {},
         [] { return TownOutcome{TownOutcome::EnterTestChamber{open_connection(), entry_data(5, PortalMode::Stable)}}; },
         ScreenKind::Dungeon,
         [](World& w) {
             ASSERT_EQ(w.fake.entries.size(), 1u);
             EXPECT_EQ(w.fake.entries[0].kind, RunEntryKind::TestChamber);
             // The entry data says Stable, yet the recorded entry is Unstable, so a test chamber
             // run overrides the portal mode.
             EXPECT_EQ(w.fake.entries[0].run.portal_mode, PortalMode::Unstable);
             EXPECT_GE(w.fake.entries[0].fd, 0);
             EXPECT_FALSE(w.fake.alive("town"));
         }},
        {"logout clears and saves the session token", [](World& w) { w.been_in_town(); },
         [] { return TownOutcome{TownOutcome::Logout{}}; }, ScreenKind::Menu,
         [](World& w) {
             // Logout clears the token both in the live config and in the single saved copy, and
             // it clears came_from_town.
             EXPECT_FALSE(w.config.session_token);
             ASSERT_EQ(w.fake.saved_configs.size(), 1u);
             EXPECT_FALSE(w.fake.saved_configs[0].session_token);
             EXPECT_FALSE(w.memory().came_from_town);
             EXPECT_FALSE(w.memory().banner);
             EXPECT_FALSE(w.fake.alive("town"));
         }},
        {"lost link reconnects after a town visit with a token", [](World& w) { w.been_in_town(); },
         [] { return TownOutcome{TownOutcome::LinkLost{}}; }, ScreenKind::ReturningToTown,
         [](World& w) {
             // been_in_town supplies both conditions for a reconnect: came_from_town and a saved
             // token. The counter is still zero because no attempt is made on this frame.
             EXPECT_EQ(w.memory().reconnect_attempts, 0u);
             EXPECT_FALSE(w.fake.alive("town"));
         }},
        {"lost link without a token goes to the menu",
         [](World& w) {
             w.been_in_town();
             // Without the token, and likewise with a token but no town visit in the next row, the
             // same outcome goes to the menu with an 8 s server-lost banner.
             w.config.session_token.reset();
         },
         [] { return TownOutcome{TownOutcome::LinkLost{}}; }, ScreenKind::Menu,
         [](World& w) { EXPECT_EQ(w.memory().banner, (MenuBanner{BANNER_SERVER_LOST, 8.0f})); }},
        {"lost link before any town visit goes to the menu",
         [](World& w) { w.config.session_token = "token-1"; }, [] { return TownOutcome{TownOutcome::LinkLost{}}; },
         ScreenKind::Menu, [](World& w) { EXPECT_EQ(w.memory().banner, (MenuBanner{BANNER_SERVER_LOST, 8.0f})); }},
        {"kicked shows the reason", [](World& w) { w.been_in_town(); }, [] { return TownOutcome{TownOutcome::Kicked{"SERVER RESTART"}}; },
         ScreenKind::Menu, [](World& w) {
             // A kick shows its reason but keeps the token that been_in_town set, and saves
             // nothing.
             EXPECT_EQ(w.memory().banner, (MenuBanner{"SERVER RESTART", 8.0f}));
             EXPECT_FALSE(w.fake.alive("town"));
             // Leaving this way is not a log out: the session survives.
             EXPECT_EQ(w.config.session_token, "token-1");
             EXPECT_TRUE(w.fake.saved_configs.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        if (c.setup)
            c.setup(world);
        // The town is opened after setup, so setup's memory and token are in place before the
        // first frame.
        world.machine.go_to(S::Town{world.fake.make("town")});
        // Outcomes come from lambdas because they carry move-only connections and the case array
        // is const.
        world.fake.town_results.push_back(c.outcome());
        world.frame();
        EXPECT_EQ(world.kind(), c.expected);
        c.check(world);
    }
}

TEST(ScreenMachine, ATownScreenshotLeavesOutTheBorderThatFadesAfterIt)
{
    World world;
    world.machine.go_to(S::Town{world.fake.make("town")});
    world.fake.town_results.push_back({TownOutcome::Screenshot{}});
    world.frame({}, 0.05f);
    EXPECT_EQ(world.kind(), ScreenKind::Town);
    // Exactly one picture, taken before the border was drawn: its corner pixel is still the town's
    // own fill.
    ASSERT_EQ(world.fake.screenshots.size(), 1u);
    Framebuffer shot;
    shot.back = world.fake.screenshots[0];
    EXPECT_EQ(test::pixel(shot, 0, 0), 0xFF102030u) << "the border is not in the picture";
    // The live frame has the border: the corner, the first six columns of row 240 and the far
    // corner carry it, while column 6 shows the town again.
    EXPECT_EQ(test::pixel(world.framebuffer(), 0, 0), 0xFFC8C8C8u);
    EXPECT_EQ(test::pixel(world.framebuffer(), 5, 240), 0xFFC8C8C8u);
    EXPECT_EQ(test::pixel(world.framebuffer(), 6, 240), 0xFF102030u);
    EXPECT_EQ(test::pixel(world.framebuffer(), 639, 479), 0xFFC8C8C8u);

    // 0.1 s later the border is at three quarters: 150 of 200 (149 when the
    // float arithmetic falls just short).
    world.frame({}, 0.05f);
    world.frame({}, 0.05f);
    std::uint32_t border = test::pixel(world.framebuffer(), 320, 2);
    EXPECT_TRUE(border == 0xFF969696u || border == 0xFF959595u) << std::hex << border;
    // Six more frames make 0.4 s since the shot. By then the border has faded completely and no
    // further picture was taken.
    for (int i = 0; i < 6; ++i)
        world.frame({}, 0.05f);
    EXPECT_EQ(test::pixel(world.framebuffer(), 320, 2), 0xFF102030u) << "gone after 0.4 s";
    EXPECT_EQ(world.fake.screenshots.size(), 1u);
}

// Waiting room ------------------------------------------------------------------------

TEST(ScreenMachine, WaitingRoomResults)
{
    struct Case {
        const char* name;
        // The waiting room's result this frame; none stays.
        std::function<std::optional<LobbyResult>()> result;
        ScreenKind expected;
        std::function<void(World&)> check;
    };
    const Case cases[] = {
        {"stays and draws", [] { return std::optional<LobbyResult>{}; }, ScreenKind::Lobby,
         [](World& w) { EXPECT_EQ(w.fake.calls.back(), "draw_lobby"); }},
        {"a match enters the run after its cue",
         [] { return std::optional<LobbyResult>{{LobbyResult::MatchFound{open_connection(), match(3), {}}}}; },
         ScreenKind::Dungeon,
         [](World& w) {
             // The cue comes first, then the entry.
             auto cue = std::find(w.fake.calls.begin(), w.fake.calls.end(), "play_cue C7");
             auto entry = std::find(w.fake.calls.begin(), w.fake.calls.end(), "enter_dungeon");
             EXPECT_LT(cue, entry);
             ASSERT_EQ(w.fake.entries.size(), 1u);
             EXPECT_EQ(w.fake.entries[0].kind, RunEntryKind::Match);
             // match(3) is a Connected message for player 3. The fake's lobby_mode is left at
             // Stable, which is the mode the entry records.
             EXPECT_EQ(w.fake.entries[0].run.portal_mode, PortalMode::Stable);
             EXPECT_FALSE(w.fake.alive("lobby"));
         }},
        {"back to the town reconnects", [] { return std::optional<LobbyResult>{{LobbyResult::BackToTown{}}}; },
         ScreenKind::ReturningToTown, [](World& w) { EXPECT_FALSE(w.fake.alive("lobby")); }},
        {"leaving goes to the menu without a banner",
         [] { return std::optional<LobbyResult>{{LobbyResult::Leave{}}}; }, ScreenKind::Menu,
         [](World& w) {
             EXPECT_FALSE(w.memory().banner);
             EXPECT_FALSE(w.fake.alive("lobby"));
         }},
        {"a lost link with no session to reconnect with says so on the menu",
         [] { return std::optional<LobbyResult>{{LobbyResult::LinkLost{}}}; }, ScreenKind::Menu,
         [](World& w) {
             // This world has neither a town visit nor a token, so the machine goes to the menu.
             // With both, the link-lost test further down reaches the town again.
             EXPECT_EQ(w.memory().banner, (MenuBanner{BANNER_SERVER_LOST, 8.0f}));
             EXPECT_FALSE(w.fake.alive("lobby"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.machine.go_to(S::Lobby{world.fake.make("lobby")});
        // A case with no result leaves the queue empty, so the fake answers Stay.
        if (std::optional<LobbyResult> result = c.result())
            world.fake.lobby_results.push_back(std::move(*result));
        world.frame();
        EXPECT_EQ(world.kind(), c.expected);
        c.check(world);
    }
}

// Run ---------------------------------------------------------------------------------

TEST(ScreenMachine, EveryWayOutOfARunFadesTheMusicStopsTheLoopsAndDropsTheRun)
{
    struct Case {
        const char* name;
        DungeonOutcome outcome;
        ScreenKind expected;
        std::optional<MenuBanner> banner;
    };
    // Not const, because each outcome is moved into the fake's queue.
    Case cases[] = {
        {"died", {DungeonOutcome::Died{"SLAIN BY A WARDEN", 3}}, ScreenKind::Death, std::nullopt},
        {"extracted", {DungeonOutcome::Extracted{}}, ScreenKind::ExtractionComplete, std::nullopt},
        {"link lost", {DungeonOutcome::LinkLost{}}, ScreenKind::Menu, MenuBanner{BANNER_RUN_LINK_LOST, 10.0f}},
        {"to menu", {DungeonOutcome::ToMenu{"RUN ENDED"}}, ScreenKind::Menu, MenuBanner{"RUN ENDED", 8.0f}},
        {"return to town", {DungeonOutcome::ReturnToTown{}}, ScreenKind::ReturningToTown, std::nullopt},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.machine.go_to(S::Dungeon{world.fake.make("run"), world.fake.make("assets")});
        world.fake.run_results.push_back(std::move(c.outcome));
        world.frame();
        EXPECT_EQ(world.kind(), c.expected);
        // Link lost gets the 10 s banner and a plain end to the menu the 8 s one. Death,
        // extraction and the way back to town set none.
        EXPECT_EQ(world.memory().banner, c.banner);
        EXPECT_FALSE(world.fake.alive("run"));
        EXPECT_FALSE(world.fake.alive("assets"));
        // The last three calls are the run's frame, then the music fade, then the stop, so the
        // teardown follows the frame that ended the run.
        const std::vector<std::string> tail(world.fake.calls.end() - 3, world.fake.calls.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"run_dungeon_frame", "fade_out_music", "stop_all_named"}));
    }
    // A separate world, so std::get can read the Death screen while it is still current after its
    // frame.
    World dead;
    dead.machine.go_to(S::Dungeon{dead.fake.make("run"), dead.fake.make("assets")});
    dead.fake.run_results.push_back({DungeonOutcome::Died{"SLAIN", 3}});
    dead.frame();
    // The Death screen keeps the reason and the lost item count from Died.
    const auto& death = std::get<S::Death>(dead.machine.screen());
    EXPECT_EQ(death.reason, "SLAIN");
    EXPECT_EQ(death.items_lost, 3u);
}

TEST(ScreenMachine, ARunContinuesOrQuitsTheProgram)
{
    World world;
    world.machine.go_to(S::Dungeon{world.fake.make("run"), world.fake.make("assets")});
    // With nothing queued, the run answers Continue.
    EXPECT_EQ(world.frame().step, FrameStep::Continue);
    EXPECT_EQ(world.kind(), ScreenKind::Dungeon);
    world.fake.run_results.push_back({DungeonOutcome::Quit{}});
    FrameResult quit = world.frame();
    EXPECT_EQ(quit.step, FrameStep::Stop);
    EXPECT_EQ(quit.exit, ExitRequest::Return);
    // Quitting from a run stops the program without fading the music.
    EXPECT_EQ(std::count(world.fake.calls.begin(), world.fake.calls.end(), "fade_out_music"), 0);
}

TEST(ScreenMachine, TheRunsScreenshotIsSavedOnceFromItsFrozenPictureEvenAsTheRunEnds)
{
    for (bool ends : {false, true}) {
        SCOPED_TRACE(ends ? "the frame ends the run" : "the run goes on");
        World world;
        auto run = world.fake.make("run");
        // A pending picture on the run state.
        run->screenshot_request = std::vector<u8>{1, 2, 3};
        // A raw pointer kept to read the request afterwards. It is dereferenced only when the run
        // goes on, since ending the run destroys the state.
        auto* held = run.get();
        world.machine.go_to(S::Dungeon{std::move(run), world.fake.make("assets")});
        if (ends)
            world.fake.run_results.push_back({DungeonOutcome::ReturnToTown{}});
        world.frame();
        // Saved from the run's own bytes rather than the framebuffer, and saved even on the frame
        // that ends the run.
        EXPECT_EQ(world.fake.screenshots, (std::vector<std::vector<u8>>{{1, 2, 3}}));
        if (!ends) {
            // The request is cleared once saved, so the next frame saves nothing.
            EXPECT_FALSE(held->screenshot_request.has_value());
            world.frame();
            EXPECT_EQ(world.fake.screenshots.size(), 1u) << "one request, one file";
        }
    }
}

TEST(ScreenMachine, TheEndOfARunLeadsToTheTownOnlyAfterATownVisit)
{
    for (bool came_from_town : {false, true}) {
        for (bool died : {false, true}) {
            SCOPED_TRACE(std::string(died ? "death" : "extraction") + (came_from_town ? " after the town" : ""));
            World world;
            // came_from_town alone decides the destination; no session token is set here.
            world.memory().came_from_town = came_from_town;
            if (died)
                world.machine.go_to(S::Death{"", 0});
            else
                world.machine.go_to(S::ExtractionComplete{});
            // B does nothing on either screen, and neither does releasing A; only a press of A
            // leaves.
            world.press(Button::B);
            world.frame({RawInput::released(Button::A)});
            EXPECT_EQ(world.kind(), died ? ScreenKind::Death : ScreenKind::ExtractionComplete);
            world.press(Button::A);
            EXPECT_EQ(world.kind(), came_from_town ? ScreenKind::ReturningToTown : ScreenKind::Menu);
            // go_to called nothing on the fake, so across the three frames the machine's only
            // calls were one fade and one stop.
            EXPECT_EQ(world.fake.calls, (std::vector<std::string>{"fade_out_music", "stop_all_named"}));
        }
    }
}

TEST(ScreenMachine, ARunEnteredFromTheWaitingRoomEndsBackInTheTown)
{
    // The whole path from the character list: town, waiting room, run, death.
    World world;
    world.machine.go_to(S::CharacterSelect{world.fake.make("characters")});
    world.fake.character_results.push_back(
        {CharacterSelectResult::EnterTown{open_connection(), CharacterSummary{7, "Ash", {}, 1, {}}, {}}});
    world.frame();
    world.fake.town_results.push_back({TownOutcome::StartRun{open_connection(), {}, {}}});
    world.frame();
    world.fake.lobby_results.push_back({LobbyResult::MatchFound{open_connection(), match(3), {}}});
    world.frame();
    world.fake.run_results.push_back({DungeonOutcome::Died{"", 0}});
    world.frame();
    world.press(Button::A);
    // came_from_town, set on entering the town, survives the waiting room and the run, so the
    // death screen leads back there.
    EXPECT_EQ(world.kind(), ScreenKind::ReturningToTown);
}

TEST(ScreenMachine, MissingStatesSendTheScreenToTheMenu)
{
    World world;
    // Each screen given no state falls back to the menu on its next frame.
    world.machine.go_to(S::Town{});
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Menu);
    world.machine.go_to(S::CharacterSelect{});
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Menu);
    world.machine.go_to(S::Lobby{});
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Menu);
    world.machine.go_to(S::Installing{});
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Menu);
}

// Town reconnect --------------------------------------------------------------------------

TEST(ScreenMachine, ARefusedRunsNoticeReachesTheTownThroughTheReconnectsRetries)
{
    World world;
    world.been_in_town();
    int attempt = 0;
    // The first attempt fails and every later one joins.
    world.fake.reconnect = [&](const TownReconnectRequest&) {
        if (++attempt == 1)
            return TownReconnectResult{TownReconnectResult::Failed{}};
        return TownReconnectResult{TownReconnectResult::Joined{open_connection(), CharacterSummary{}}};
    };
    // The run is entered by go_to, so the fake saw no connection and no entry for it.
    world.machine.go_to(S::Dungeon{world.fake.make("run"), world.fake.make("assets")});
    // Both strings are given. The second is the one that travels: the plain run below passes
    // nullopt there, and its town gets no notice.
    world.fake.run_results.push_back({DungeonOutcome::ReturnToTown{"Dungeon map too large", "Dungeon map too large"}});
    world.frame();
    ASSERT_EQ(world.kind(), ScreenKind::ReturningToTown);
    world.frame(); // the first attempt fails; the notice waits for the next
    // The second attempt joins and builds the town with the notice.
    world.frame();
    ASSERT_EQ(world.kind(), ScreenKind::Town);
    // The failed attempt built no town, so exactly one entry was given.
    ASSERT_EQ(world.fake.entries_given.size(), 1u);
    EXPECT_EQ(world.fake.entries_given[0].notice, std::optional<std::string>("Dungeon map too large"));

    // A run that ended any other way brings no notice along.
    World plain;
    plain.been_in_town();
    plain.fake.reconnect = [](const TownReconnectRequest&) {
        return TownReconnectResult{TownReconnectResult::Joined{open_connection(), CharacterSummary{}}};
    };
    plain.machine.go_to(S::Dungeon{plain.fake.make("run"), plain.fake.make("assets")});
    plain.fake.run_results.push_back({DungeonOutcome::ReturnToTown{"Dungeon failed to start", std::nullopt}});
    plain.frame();
    plain.frame();
    ASSERT_EQ(plain.fake.entries_given.size(), 1u);
    EXPECT_FALSE(plain.fake.entries_given[0].notice);
}

TEST(ScreenMachine, ALinkLostInTheWaitingRoomOrAtThePortalSaysWhyInTheTownItReturnsTo)
{
    struct Case {
        const char* name;
        // Opens a screen and queues its link-lost result.
        std::function<void(World&)> lose_link;
        // The notice the rebuilt town is expected to receive; there is none for a link lost in the
        // town itself.
        std::optional<std::string> notice;
    };
    const Case cases[] = {
        {"the waiting room",
         [](World& w) {
             w.machine.go_to(S::Lobby{w.fake.make("lobby")});
             w.fake.lobby_results.push_back({LobbyResult::LinkLost{}});
         },
         std::string(NOTICE_WAITING_ROOM_LINK_LOST)},
        {"the portal",
         [](World& w) {
             w.machine.go_to(S::Town{w.fake.make("town")});
             w.fake.town_results.push_back({TownOutcome::LinkLost{"CONNECTION LOST AT THE PORTAL - TRY AGAIN"}});
         },
         "CONNECTION LOST AT THE PORTAL - TRY AGAIN"},
        {"the town itself",
         [](World& w) {
             w.machine.go_to(S::Town{w.fake.make("town")});
             w.fake.town_results.push_back({TownOutcome::LinkLost{}});
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.been_in_town();
        // Every reconnect joins at once, so one frame later the town is back.
        world.fake.reconnect = [](const TownReconnectRequest&) {
            return TownReconnectResult{TownReconnectResult::Joined{open_connection(), CharacterSummary{}}};
        };
        c.lose_link(world);
        world.frame();
        ASSERT_EQ(world.kind(), ScreenKind::ReturningToTown);
        world.frame();
        ASSERT_EQ(world.kind(), ScreenKind::Town);
        ASSERT_EQ(world.fake.entries_given.size(), 1u);
        EXPECT_EQ(world.fake.entries_given[0].notice, c.notice);
        // The player goes back to the town, so no menu banner is set.
        EXPECT_FALSE(world.memory().banner);
    }
}

TEST(ScreenMachine, ThreeFailedReconnectsGiveUpAndForgetTheSessionToken)
{
    World world;
    world.been_in_town();
    world.config.last_username = "ash";
    // go_to goes straight to ReturningToTown with the fake's default reconnect, which fails every
    // attempt.
    world.machine.go_to(S::ReturningToTown{});

    // The row below the screen centre where the retry counter is drawn.
    const std::int32_t retry_y = SCREEN_HEIGHT / 2 + 20;
    // Each frame on this screen makes one attempt. A failure before the last sleeps 3 s on the
    // fake clock rather than waiting.
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::ReturningToTown);
    EXPECT_TRUE(test::colour_absent(world.framebuffer(), 0, retry_y, SCREEN_WIDTH, 8, 0xFF8C7878)) << "no retry yet";
    // After the first failure the counter is 1 and one 3 s pause is recorded.
    EXPECT_EQ(world.memory().reconnect_attempts, 1u);
    ASSERT_EQ(world.clock.sleeps.size(), 1u);
    EXPECT_EQ(world.clock.sleeps[0], std::chrono::seconds(3));

    world.frame();
    EXPECT_TRUE(test::text_drawn_at(world.framebuffer(), centred_x("RETRY 2/3", TextStyle::Classic), retry_y,
                                    "RETRY 2/3", TextStyle::Classic, 0xFF8C7878));
    EXPECT_EQ(world.clock.sleeps.size(), 2u);
    EXPECT_EQ(world.kind(), ScreenKind::ReturningToTown);

    world.frame();
    EXPECT_TRUE(test::text_drawn_at(world.framebuffer(), centred_x("RETRY 3/3", TextStyle::Classic), retry_y,
                                    "RETRY 3/3", TextStyle::Classic, 0xFF8C7878));
    // The third failure ends the retries without a pause. No fourth attempt is made, as the count
    // of three requests below shows.
    EXPECT_EQ(world.clock.sleeps.size(), 2u) << "no pause after the last attempt";
    EXPECT_EQ(world.kind(), ScreenKind::Menu);
    EXPECT_EQ(world.memory().banner, (MenuBanner{BANNER_RECONNECT_FAILED, 10.0f}));
    EXPECT_FALSE(world.config.session_token);
    ASSERT_EQ(world.fake.saved_configs.size(), 1u);
    EXPECT_FALSE(world.fake.saved_configs[0].session_token);
    EXPECT_FALSE(world.memory().came_from_town);
    EXPECT_EQ(world.memory().reconnect_attempts, 0u);

    ASSERT_EQ(world.fake.reconnects.size(), 3u);
    // Each request is built from the config's server address, last username and token, and from
    // the remembered character's id, which been_in_town set to 7.
    EXPECT_EQ(world.fake.reconnects[0].server_address, world.config.server_address);
    EXPECT_EQ(world.fake.reconnects[0].username, "ash");
    EXPECT_EQ(world.fake.reconnects[0].session_token, "token-1");
    EXPECT_EQ(world.fake.reconnects[0].character_id, 7u);

    // The picture of each attempt went out before it blocked.
    std::ifstream panel(world.panel.folder / "panel.raw", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(panel)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), BACK_BUFFER_BYTES);
    std::uint32_t first_panel_word;
    std::memcpy(&first_panel_word, bytes.data(), 4);
    // Presenting turns the frame by 180 degrees, as the main loop test checks, so the panel's
    // first word is the bottom-right pixel of the last attempt's picture.
    EXPECT_EQ(first_panel_word, 0xFF0A0608u);
}

TEST(ScreenMachine, AReconnectThatWorksReturnsToTheTownAndOneRefusedForItsVersionAsksForTheUpdate)
{
    World world;
    world.been_in_town();
    // Starts partway through the retries, to show that success resets the counter.
    world.memory().reconnect_attempts = 1;
    CharacterSummary back{7, "Ash", CharacterClass::Ranger, 3, std::nullopt};
    // Filled by the lambda with the descriptor it hands back, for comparison with received_fds.
    int fd = -1;
    world.fake.reconnect = [&](const TownReconnectRequest&) {
        UniqueFd connection = open_connection();
        fd = connection.get();
        return TownReconnectResult{TownReconnectResult::Joined{std::move(connection), back}};
    };
    world.machine.go_to(S::ReturningToTown{});
    // One frame, one attempt, and it joins.
    world.frame();
    EXPECT_EQ(world.kind(), ScreenKind::Town);
    EXPECT_EQ(world.memory().character, back);
    EXPECT_TRUE(world.memory().came_from_town);
    EXPECT_EQ(world.memory().reconnect_attempts, 0u);
    EXPECT_EQ(world.fake.received_fds, std::vector<int>{fd});
    EXPECT_EQ(world.fake.characters_given, std::vector<CharacterSummary>{back});

    World outdated;
    outdated.been_in_town();
    // Even on the second attempt, an Outdated answer goes straight to the update screen, resets
    // the counter and keeps the token.
    outdated.memory().reconnect_attempts = 2;
    outdated.fake.reconnect = [](const TownReconnectRequest&) {
        return TownReconnectResult{TownReconnectResult::Outdated{"0.6.0"}};
    };
    outdated.machine.go_to(S::ReturningToTown{});
    outdated.frame();
    EXPECT_EQ(outdated.kind(), ScreenKind::UpdateRequired);
    EXPECT_EQ(outdated.memory().update_version, "0.6.0");
    EXPECT_EQ(outdated.memory().reconnect_attempts, 0u);
    EXPECT_TRUE(outdated.config.session_token) << "only giving up forgets the token";
}

// Updates -----------------------------------------------------------------------------------

TEST(ScreenMachine, UpdateRequiredInstallsOrExits)
{
    World world;
    world.machine.go_to(S::UpdateRequired{});
    // X is ignored; A starts the install.
    world.press(Button::X);
    EXPECT_EQ(world.kind(), ScreenKind::UpdateRequired);
    world.press(Button::A);
    EXPECT_EQ(world.kind(), ScreenKind::Installing);
    EXPECT_EQ(world.fake.installs.size(), 1u);

    World leaving;
    leaving.machine.go_to(S::UpdateRequired{});
    // B quits the program from a required update.
    FrameResult result = leaving.press(Button::B);
    EXPECT_EQ(result.step, FrameStep::Stop);
    EXPECT_EQ(result.exit, ExitRequest::Return);
}

TEST(ScreenMachine, UpdateAvailableFollowsTheCheckAndOffersAWayBackUnlessRequired)
{
    World world;
    world.records.update_check.write({UpdateCheck::UpdateAvailable, "0.6.0", "v0.6.0:"});
    world.machine.go_to(S::UpdateAvailable{});
    // The version is read from the check record on this frame.
    world.frame();
    EXPECT_EQ(world.memory().update_version, "0.6.0");
    world.press(Button::B);
    EXPECT_EQ(world.kind(), ScreenKind::Menu);

    World required;
    required.records.update_check.write({UpdateCheck::UpdateRequired, "0.7.0", ""});
    required.machine.go_to(S::UpdateAvailable{});
    // With a required update, B is ignored and the required version replaces any other.
    required.press(Button::B);
    EXPECT_EQ(required.kind(), ScreenKind::UpdateAvailable) << "no way back from a required update";
    EXPECT_EQ(required.memory().update_version, "0.7.0");
    required.press(Button::A);
    EXPECT_EQ(required.kind(), ScreenKind::Installing);
}

TEST(ScreenMachine, InstallingFollowsTheInstallRecord)
{
    World world;
    world.machine.go_to(S::UpdateRequired{});
    // A on the update screen spawns the first install.
    world.press(Button::A);
    ASSERT_EQ(world.fake.installs.size(), 1u);
    SharedRecord<InstallState> first = world.fake.installs[0];

    world.press(Button::A);
    EXPECT_EQ(world.kind(), ScreenKind::Installing) << "A does nothing while checking";

    // Once the first install has failed, A starts a second with a fresh record that begins in
    // InstallChecking.
    first.write(InstallFailed{"network (manifest): refused"});
    world.press(Button::A);
    EXPECT_EQ(world.kind(), ScreenKind::Installing);
    ASSERT_EQ(world.fake.installs.size(), 2u) << "A retries with a fresh record";
    EXPECT_TRUE(std::holds_alternative<InstallChecking>(world.records.install->read()));
    // A late write to the first record no longer reaches records.install.
    first.write(InstallDone{4});
    EXPECT_TRUE(std::holds_alternative<InstallChecking>(world.records.install->read()))
        << "the old install no longer counts";

    // B while checking cancels and returns to the menu.
    world.press(Button::B);
    EXPECT_EQ(world.kind(), ScreenKind::Menu) << "B cancels while checking";
    // The record is dropped, not merely marked cancelled.
    EXPECT_FALSE(world.records.install);

    World done;
    done.machine.go_to(S::UpdateRequired{});
    done.press(Button::A);
    // InstallDone{0} keeps the screen up and B then returns to the menu, whereas InstallDone{3}
    // below restarts the program.
    done.fake.installs[0].write(InstallDone{0});
    done.frame();
    EXPECT_EQ(done.kind(), ScreenKind::Installing);
    done.press(Button::B);
    EXPECT_EQ(done.kind(), ScreenKind::Menu);
    EXPECT_FALSE(done.records.install);

    World failed;
    failed.machine.go_to(S::UpdateRequired{});
    failed.press(Button::A);
    failed.fake.installs[0].write(InstallFailed{"disk full"});
    // After a failure, B quits the program.
    FrameResult exit = failed.press(Button::B);
    EXPECT_EQ(exit.step, FrameStep::Stop);
    EXPECT_EQ(exit.exit, ExitRequest::Return);

    World restarting;
    restarting.machine.go_to(S::UpdateRequired{});
    restarting.press(Button::A);
    restarting.fake.installs[0].write(InstallDone{3});
    // With InstallDone{3}, the next frame stops with Reexecute after an 800 ms pause on the fake
    // clock.
    FrameResult restart = restarting.frame();
    EXPECT_EQ(restart.step, FrameStep::Stop);
    EXPECT_EQ(restart.exit, ExitRequest::Reexecute);
    ASSERT_FALSE(restarting.clock.sleeps.empty());
    EXPECT_EQ(restarting.clock.sleeps.back(), std::chrono::milliseconds(800));
}

} // namespace
} // namespace morva
