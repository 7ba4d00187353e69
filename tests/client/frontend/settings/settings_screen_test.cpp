// SETTINGS: the cursor's start row, the presses of a frame in order (the first
// deciding press ends the frame), the chosen server written and saved, INSTALL
// UPDATES only with an update, and the picture in its states.
#include "client/frontend/account/game_servers.h"
#include "client/frontend/settings/settings_screen.h"
#include "tests/client/frontend/account/form_fixtures.h"
#include "tests/client/frontend/account/sign_in_test_support.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include "build_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace morva {
namespace {

using test::count_colour;
using test::pixel_at;
using test::presses;

struct SettingsRecorder {
    std::vector<std::string> cues;
    std::vector<ClientConfig> saves;

    SettingsLinks links()
    {
        SettingsLinks links;
        links.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
        links.save_config = [this](const ClientConfig& config) { saves.push_back(config); };
        return links;
    }
};

// Joins the host and GAME_PORT with ":", the exact text that game_server_row compares when it
// picks the LAN row in the first test.
std::string lan_address() { return std::string(LAN_SERVER_HOST) + ":" + std::to_string(GAME_PORT); }
std::string public_address() { return std::string(PUBLIC_SERVER_HOST) + ":" + std::to_string(GAME_PORT); }

// Only the two listed addresses map to rows: the public text gives 0 and the exact LAN text gives
// 1. A longer port, another port, an IPv6 literal or an empty string all fall back to row 0.
TEST(SettingsScreen, TheCursorStartsOnTheConfiguredServersRow)
{
    struct Case {
        std::string address;
        std::uint32_t row;
    };
    const Case cases[] = {
        {public_address(), 0},
        {lan_address(), 1},
        // Only the LAN server's exact text picks its row; anything else is row 0.
        {lan_address() + "0", 0},
        {std::string(LAN_SERVER_HOST) + ":1", 0},
        {"[::1]:9876", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(make_settings_state(game_server_row(c.address)).cursor, c.row) << c.address;
    // A start row past the server rows does not clamp to the last row. The cursor starts at 0
    // instead.
    EXPECT_EQ(make_settings_state(7).cursor, 0u);
}

TEST(SettingsScreen, TheServerRowsAreTheServerList)
{
    // A default-constructed SettingsLinks already carries the server list, in the same order
    // game_server_row uses: public at row 0, LAN at row 1.
    SettingsLinks links;
    EXPECT_EQ(links.servers[0].name, "US EAST - VA");
    EXPECT_EQ(links.servers[0].address, public_address());
    EXPECT_EQ(links.servers[1].name, "DEV SERVER");
    EXPECT_EQ(links.servers[1].address, lan_address());
}

TEST(SettingsScreen, PressesOfOneFrameAreTakenInOrder)
{
    using B = Button;
    // start is the cursor's row before the frame, update says whether an update is available, and
    // cues lists the expected sounds in order of the presses.
    struct Case {
        const char* name;
        std::uint32_t start;
        bool update;
        std::vector<RawInput> input;
        SettingsAnswer answer;
        std::uint32_t cursor;
        std::vector<std::string> cues;
        std::optional<std::string> saved_address; // the one save, when there is one
    };
    // Worked case: from row 0, Down moves to row 1 and plays A1, then A chooses the LAN server and
    // plays A2. That writes and saves its address once and answers Back. A movement press plays A1
    // even when the cursor cannot move, as the two blocked cases show.
    const Case cases[] = {
        {"down then A acts on the new row", 0, false, presses({B::Down, B::A}), SettingsAnswer::Back, 1, {"A1", "A2"},
         lan_address()},
        {"A on the public server", 1, false, presses({B::Up, B::A}), SettingsAnswer::Back, 0, {"A1", "A2"},
         public_address()},
        {"down stops at the last server without an update", 1, false, presses({B::Down, B::Down}),
         SettingsAnswer::Stay, 1, {"A1", "A1"}, std::nullopt},
        {"up stops at the first row", 0, false, presses({B::Up}), SettingsAnswer::Stay, 0, {"A1"}, std::nullopt},
        {"an update opens the third row", 1, true, presses({B::Down, B::Down}), SettingsAnswer::Stay, 2, {"A1", "A1"},
         std::nullopt},
        {"install", 0, true, presses({B::Down, B::Down, B::A}), SettingsAnswer::InstallUpdates, 2, {"A1", "A1", "A2"},
         std::nullopt},
        {"B answers at once and the rest is ignored", 0, false, presses({B::B, B::Down, B::A}), SettingsAnswer::Back, 0,
         {"A3"}, std::nullopt},
        {"other buttons do nothing", 0, true,
         presses({B::Left, B::Right, B::X, B::Y, B::L1, B::R1, B::Start, B::Select, B::Menu}),
         SettingsAnswer::Stay, 0, {}, std::nullopt},
        {"releases are skipped", 0, false,
         {RawInput::released(B::Down), RawInput::released(B::A), RawInput::released(B::B)}, SettingsAnswer::Stay, 0, {},
         std::nullopt},
    };
    // A fresh recorder, state and config for each case, so cues and saves from one case never
    // reach the next.
    for (const auto& c : cases) {
        SettingsRecorder recorder;
        SettingsState state = make_settings_state(c.start);
        ClientConfig config;
        // Starts on an address that matches neither row, so finding it unchanged shows that
        // nothing was written.
        config.server_address = "[::1]:9876";
        // settings_input changes state and config in place and reports the frame's outcome as its
        // answer.
        SettingsAnswer answer = settings_input(state, c.input, config, c.update, recorder.links());
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(state.cursor, c.cursor) << c.name;
        EXPECT_EQ(recorder.cues, c.cues) << c.name;
        if (c.saved_address) {
            ASSERT_EQ(recorder.saves.size(), 1u) << c.name;
            EXPECT_EQ(recorder.saves[0].server_address, *c.saved_address) << c.name;
            // The caller's config is updated as well as the copy handed to save_config.
            EXPECT_EQ(config.server_address, *c.saved_address) << c.name;
        } else {
            // With no chosen server, save_config is never called, including for B, install and
            // moves.
            EXPECT_TRUE(recorder.saves.empty()) << c.name;
            EXPECT_EQ(config.server_address, "[::1]:9876") << c.name;
        }
    }
}

// The update flag is read on each call, so the same state can gain the third row between frames
// without being rebuilt.
TEST(SettingsScreen, AnUpdateFoundWhileOpenMakesTheThirdRowReachable)
{
    SettingsRecorder recorder;
    SettingsState state = make_settings_state(1);
    ClientConfig config;
    auto down = presses({Button::Down});
    // Without an update, Down at row 1 is blocked and the cursor stays on the last server.
    EXPECT_EQ(settings_input(state, down, config, false, recorder.links()), SettingsAnswer::Stay);
    EXPECT_EQ(state.cursor, 1u);
    EXPECT_EQ(settings_input(state, down, config, true, recorder.links()), SettingsAnswer::Stay);
    EXPECT_EQ(state.cursor, 2u);
    auto a = presses({Button::A});
    // With the cursor on row 2 and an update present, A answers InstallUpdates instead of saving a
    // server.
    EXPECT_EQ(settings_input(state, a, config, true, recorder.links()), SettingsAnswer::InstallUpdates);
}

TEST(SettingsScreen, ChoosingAServerWritesTheConfigurationFile)
{
    // Works on a real file in a temporary folder, which the test removes at its end.
    const auto folder = test::make_temp_dir("settings");
    const std::string path = (folder / "config.toml").string();
    ClientConfig config;
    config.server_address = public_address();
    config.last_username = "ash";
    config.session_token = "token";
    // Seeds the file with other fields set, so the check below shows that saving keeps them.
    ASSERT_TRUE(save_config_to(config, path));

    SettingsRecorder recorder;
    SettingsLinks links = recorder.links();
    // Replaces only the save callback, so a choice writes the file through save_config_to. The
    // sound callback still goes to the recorder.
    links.save_config = [&path](const ClientConfig& changed) { save_config_to(changed, path); };
    // The configured public address starts the cursor on row 0, so Down then A chooses the LAN
    // server.
    SettingsState state = make_settings_state(game_server_row(config.server_address));
    EXPECT_EQ(settings_input(state, presses({Button::Down, Button::A}), config, false, links), SettingsAnswer::Back);

    ClientConfig stored = load_config_from(path);
    EXPECT_EQ(stored.server_address, lan_address());
    EXPECT_TRUE(stored.server_address.ends_with(":9876"));
    // Nothing else in the file changed.
    ClientConfig expected = config;
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(stored.last_username, "ash");
    EXPECT_EQ(stored.session_token, std::optional<std::string>("token"));
    std::filesystem::remove_all(folder);
}

// Rows are 36 pixels high: row 0 spans y 78..113, row 1 spans 114..149 and the install row spans
// 170..205. Each selected row has a 4-pixel accent bar at x 40..43 and its band to x 599. Text
// boxes are a character count times 12 pixels wide and 14 high, so 12*12 fits "US EAST - VA".
TEST(SettingsScreen, DrawsTheRowsTheCursorAndTheInstallRow)
{
    constexpr Colour BACKGROUND = 0xFF0C0808;
    constexpr Colour BAND = 0xFF193746;
    constexpr Colour ACCENT = 0xFFFFC85A;
    constexpr Colour WHITE = 0xFFFFFFFF;
    constexpr Colour UNSELECTED = 0xFF918282;
    constexpr Colour INSTALL_DIM = 0xFF372D2D;
    constexpr Colour INSTALL_LIT = 0xFFDCC814;
    constexpr Colour INSTALL_SELECTED = 0xFFC8C828;
    constexpr Colour AVAILABLE = 0xFFB48C28;

    {
        // Row 0 with no update: the install row is drawn dim and the "(AVAILABLE)" mark is absent.
        // Its 11 characters are 9 pixels wide each.
        Framebuffer framebuffer;
        draw_settings(SettingsState{0}, framebuffer, false);
        EXPECT_EQ(pixel_at(framebuffer, 0, 0), BACKGROUND);
        EXPECT_EQ(pixel_at(framebuffer, 639, 479), BACKGROUND);
        // The divider, 1 pixel high from x 40 to 599.
        EXPECT_EQ(pixel_at(framebuffer, 40, 52), 0xFF645028u);
        EXPECT_EQ(pixel_at(framebuffer, 599, 52), 0xFF645028u);
        EXPECT_EQ(pixel_at(framebuffer, 600, 52), BACKGROUND);
        // Row 0's band (40..599, 78..113) with its accent bar.
        EXPECT_EQ(pixel_at(framebuffer, 40, 78), ACCENT);
        EXPECT_EQ(pixel_at(framebuffer, 43, 113), ACCENT);
        EXPECT_EQ(pixel_at(framebuffer, 44, 78), BAND);
        EXPECT_EQ(pixel_at(framebuffer, 599, 113), BAND);
        EXPECT_EQ(pixel_at(framebuffer, 600, 90), BACKGROUND);
        EXPECT_EQ(pixel_at(framebuffer, 40, 114), BACKGROUND);
        // Selected text white, the other row grey, INSTALL UPDATES dim, no "(AVAILABLE)".
        EXPECT_GT(count_colour(framebuffer, 48, 93, 12 * 12, 14, WHITE), 0);
        EXPECT_GT(count_colour(framebuffer, 48, 129, 10 * 12, 14, UNSELECTED), 0);
        EXPECT_GT(count_colour(framebuffer, 40, 174, 15 * 12, 14, INSTALL_DIM), 0);
        EXPECT_EQ(count_colour(framebuffer, 244, 174, 11 * 9, 8, AVAILABLE), 0);
        EXPECT_EQ(count_colour(framebuffer, 0, 0, 640, 480, INSTALL_LIT), 0);
        // The hint, centred at the bottom.
        EXPECT_GT(count_colour(framebuffer, (640 - 144) / 2, 467, 144, 8, 0xFF9B8C8Cu), 0);
        // Saves the picture as a PNG for inspection. The check does not depend on it.
        test::write_bgra_png_opaque(test::output_path("settings_public_server.png"), framebuffer.back.data(),
                                    SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    {
        Framebuffer framebuffer;
        // Row 1 with an update: the band and bar move down to y 114, row 0 falls back to the
        // background, and the install row is lit with its mark.
        draw_settings(SettingsState{1}, framebuffer, true);
        EXPECT_EQ(pixel_at(framebuffer, 40, 114), ACCENT);
        EXPECT_EQ(pixel_at(framebuffer, 44, 149), BAND);
        EXPECT_EQ(pixel_at(framebuffer, 44, 78), BACKGROUND);
        EXPECT_GT(count_colour(framebuffer, 48, 129, 10 * 12, 14, WHITE), 0);
        EXPECT_GT(count_colour(framebuffer, 48, 93, 12 * 12, 14, UNSELECTED), 0);
        EXPECT_GT(count_colour(framebuffer, 40, 174, 15 * 12, 14, INSTALL_LIT), 0);
        EXPECT_GT(count_colour(framebuffer, 244, 174, 11 * 9, 8, AVAILABLE), 0);
    }
    {
        Framebuffer framebuffer;
        // With the install row selected, it takes its own selected colour. Both server rows are
        // unselected, so no white appears anywhere on the screen.
        draw_settings(SettingsState{2}, framebuffer, true);
        EXPECT_EQ(pixel_at(framebuffer, 40, 170), ACCENT);
        EXPECT_EQ(pixel_at(framebuffer, 599, 205), BAND);
        EXPECT_EQ(pixel_at(framebuffer, 44, 78), BACKGROUND);
        EXPECT_EQ(pixel_at(framebuffer, 44, 114), BACKGROUND);
        EXPECT_GT(count_colour(framebuffer, 40, 174, 15 * 12, 14, INSTALL_SELECTED), 0);
        EXPECT_GT(count_colour(framebuffer, 244, 174, 11 * 9, 8, AVAILABLE), 0);
        EXPECT_EQ(count_colour(framebuffer, 0, 0, 640, 480, WHITE), 0);
        test::write_bgra_png_opaque(test::output_path("settings_install_updates.png"), framebuffer.back.data(),
                                    SCREEN_WIDTH, SCREEN_HEIGHT);
    }
}

} // namespace
} // namespace morva
