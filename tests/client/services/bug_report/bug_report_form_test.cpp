// The BUG REPORT form: the cursor and check boxes under the buttons, and what
// the form gathers on each screen.
#include "client/services/bug_report/bug_report_form.h"
#include "tests/support/button_presses.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morva {
namespace {

// Only the screen and the given details are set; every other field of the source keeps its
// default.
BugReportSource source_on(BugReportScreen screen, std::optional<TownReportDetails> town = std::nullopt,
                          std::optional<RunReportDetails> run = std::nullopt)
{
    BugReportSource source;
    source.screen = screen;
    source.town = town;
    source.run = run;
    return source;
}

using test::presses;

TEST(BugReportFormInput, ButtonsMoveTheCursorTickRowsAndEndTheForm)
{
    struct Case {
        const char* name;
        u32 start;
        std::vector<RawInput> input;
        u32 cursor;
        BugReportAction action;
        u8 ticked;
    };
    using enum Button;
    // As the cases show, rows 0..5 are the six categories, 6 is SUBMIT and 7 is CANCEL. Up and
    // Down wrap through all eight, and Left and Right only move between the two buttons without
    // wrapping, so a second Right on CANCEL stays there.
    const Case cases[] = {
        {"up from the first row wraps to CANCEL", 0, presses({Up}), 7, BugReportAction::Stay, 0},
        {"down from CANCEL wraps to the first row", 7, presses({Down}), 0, BugReportAction::Stay, 0},
        {"down walks through every row", 0, presses({Down, Down, Down, Down, Down, Down}), 6,
         BugReportAction::Stay, 0},
        {"left on a category row does nothing", 2, presses({Left}), 2, BugReportAction::Stay, 0},
        {"right on a category row does nothing", 3, presses({Right}), 3, BugReportAction::Stay, 0},
        {"left from CANCEL goes to SUBMIT", 7, presses({Left}), 6, BugReportAction::Stay, 0},
        {"right from SUBMIT goes to CANCEL", 6, presses({Right, Right}), 7, BugReportAction::Stay, 0},
        {"A ticks a row and A again clears it", 1, presses({A, Down, A, Down, A, A}), 3, BugReportAction::Stay,
         0b000110},
        {"A on SUBMIT submits", 6, presses({A}), 6, BugReportAction::Submit, 0},
        {"A on CANCEL closes", 7, presses({A}), 7, BugReportAction::Close, 0},
        {"B closes", 4, presses({B}), 4, BugReportAction::Close, 0},
        {"Menu closes", 4, presses({Menu}), 4, BugReportAction::Close, 0},
        {"presses after a submit are not applied", 5, presses({A, Down, A, Down, A}), 6,
         BugReportAction::Submit, 0b100000},
        {"presses after a close are not applied", 0, presses({B, A, Down}), 0, BugReportAction::Close, 0},
        {"other buttons do nothing", 2, presses({X, Y, L1, R1, L2, R2, Start, Select}), 2,
         BugReportAction::Stay, 0},
        {"releases are ignored", 0,
         {RawInput::released(A), RawInput::released(Down), RawInput::released(B)}, 0, BugReportAction::Stay, 0},
    };
    // Each case starts from a fresh form with the cursor set directly. Starting at 1, A ticks row
    // 1, ticks row 2, then ticks and clears row 3, which leaves 0b000110 with the cursor on 3.
    for (const Case& c : cases) {
        BugReportForm form;
        form.cursor = c.start;
        // The first press that ends the form decides the action, and later presses are dropped:
        // from 5, A ticks row 5 (0b100000), Down reaches SUBMIT and A submits, so the trailing
        // Down and A leave the cursor on 6.
        EXPECT_EQ(apply_bug_report_input(form, c.input), c.action) << c.name;
        EXPECT_EQ(form.cursor, c.cursor) << c.name;
        EXPECT_EQ(bug_report_category_bits(form), c.ticked) << c.name;
    }
}

TEST(BugReportFormOpen, CopiesTheFrameAndStartsOnTheFirstRowWithNothingTicked)
{
    std::vector<u8> back(640 * 480 * 4);
    // Bytes i·3 wrap at 256, so the copy is checked against a frame with varied bytes.
    for (std::size_t i = 0; i < back.size(); ++i)
        back[i] = static_cast<u8>(i * 3);
    BugReportSource source;
    source.server_address = "127.0.0.2:9876";
    BugReportForm form = open_bug_report_form(back, source);
    EXPECT_EQ(form.frame_copy, back);
    EXPECT_EQ(form.cursor, 0u);
    EXPECT_EQ(bug_report_category_bits(form), 0);
    EXPECT_EQ(form.server_address, "127.0.0.2:9876");

    // Row i is bit i, so rows 0, 2 and 5 give 0b100101.
    form.categories = {true, false, true, false, false, true};
    BugReport report = make_bug_report(form, 640, 480);
    EXPECT_EQ(report.payload, back);
    EXPECT_EQ(report.width, 640);
    EXPECT_EQ(report.height, 480);
    EXPECT_EQ(report.category_bits, 0b100101);
    // The source's screen was left at its default, which the record names "Menu".
    EXPECT_EQ(report.record.screen_name, "Menu");
    EXPECT_EQ(report.record.server_address, "127.0.0.2:9876");
}

TEST(BugReportFormOpen, PlayerNameIsTheCharacterThenPlayerWithASessionThenEmpty)
{
    BugReportSource source;
    // The character name wins over "player", which needs a session token; with neither, the name
    // is empty.
    EXPECT_EQ(bug_report_player_name(source), "");
    source.has_session_token = true;
    EXPECT_EQ(bug_report_player_name(source), "player");
    source.character_name = "Wren";
    EXPECT_EQ(bug_report_player_name(source), "Wren");
}

TEST(BugReportFormOpen, EachScreenGathersItsOwnContext)
{
    // Tiles are pixels / 16: 100 → 6 and 40.5 → 2. The state value 70000 does not fit in 16 bits
    // and shows up as count 65535.
    const TownReportDetails town{.player_x = 100.0f, .player_y = 40.5f, .state_value = 70000, .context_byte = 3};
    RunReportDetails run{};
    run.seed = 987654321;
    run.state_byte = 2;
    run.server_x = 320.0f;
    run.server_y = 47.9f;
    run.item_count = 12;
    // Run count 0 here, yet the expected dungeon context below holds run_count 1.
    run.run_count = 0;
    run.player_x = 330.0f;
    run.player_y = 48.0f;
    run.context_byte = 1;

    struct Case {
        const char* name;
        BugReportSource source;
        BugReportContext context;
        u8 context_byte;
        std::optional<u64> seed;
    };
    BugReportContext hub;
    hub.count = 65535;
    hub.player_tile = TilePosition{6, 2};
    BugReportContext hub_without_town;
    // With no town details the player tile is still present, as zero, and the context byte stays
    // 0xFF.
    hub_without_town.player_tile = TilePosition{};
    BugReportContext dungeon;
    dungeon.seed = 987654321;
    dungeon.run_state = 2;
    // 320 / 16 = 20 and 47.9 / 16 → 2 for the server position; the player's 330 and 48 give 20 and
    // 3.
    dungeon.server_tile = TilePosition{20, 2};
    dungeon.count = 12;
    dungeon.run_count = 1;
    dungeon.player_tile = TilePosition{20, 3};
    BugReportContext dungeon_without_run;
    dungeon_without_run.server_tile = TilePosition{};

    RunReportDetails lost_entity = run;
    // Without a server position the server tile is still present, as zero; 1 << 20 items are
    // capped at 65535 and 300 runs at 255.
    lost_entity.server_x.reset();
    lost_entity.item_count = 1u << 20;
    lost_entity.run_count = 300;
    BugReportContext dungeon_lost_entity = dungeon;
    dungeon_lost_entity.server_tile = TilePosition{};
    dungeon_lost_entity.count = 65535;
    dungeon_lost_entity.run_count = 255;

    const Case cases[] = {
        {"menu", source_on(BugReportScreen::Menu, town, run), {}, 0xFF, std::nullopt},
        {"lobby", source_on(BugReportScreen::Lobby), {}, 0xFF, std::nullopt},
        {"town", source_on(BugReportScreen::Hub, town), hub, 3, std::nullopt},
        {"town screen without the town", source_on(BugReportScreen::Hub), hub_without_town, 0xFF, std::nullopt},
        {"run", source_on(BugReportScreen::Dungeon, std::nullopt, run), dungeon, 1, 987654321},
        {"run whose own entity is missing", source_on(BugReportScreen::Dungeon, std::nullopt, lost_entity),
         dungeon_lost_entity, 1, 987654321},
        {"dungeon screen without a run", source_on(BugReportScreen::Dungeon), dungeon_without_run, 0xFF,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // An empty frame is passed, since only the gathered context, the context byte, the seed
        // and the screen name are checked.
        BugReportForm form = open_bug_report_form({}, c.source);
        EXPECT_EQ(form.context, c.context) << c.name;
        EXPECT_EQ(form.context_byte, c.context_byte) << c.name;
        EXPECT_EQ(form.seed, c.seed) << c.name;
        // The form's screen name is whatever bug_report_screen_name gives for the source's screen.
        EXPECT_EQ(form.screen_name, bug_report_screen_name(c.source.screen)) << c.name;
    }
}

} // namespace
} // namespace morva
