/*
 * Tests the test chamber's creature spawn menu: its page table, its button handling over whole
 * frames, and its drawing. ChamberRun connects a DungeonRun to one end of a TCP pair, so each test
 * reads back the client messages from the other end. A frame presses and releases each button in
 * order, runs the input step, then runs the local panel step that carries the requests out, which
 * is why only the last A counts and why clear, heal and spawn go out in a fixed order. Drawing is
 * checked through recorded calls and picture hashes.
 */
#include "client/dungeon/panels/spawn_menu.h"

#include "client/dungeon/input/input_step.h"
#include "client/dungeon/panels/local_panels.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/loopback.h"
#include "tests/support/picture_hash.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace morva {
namespace {

using CM = ClientMessage;

// Members are initialised in declaration order, so link exists before the constructor body moves
// its first end into run.link.game_stream; the second end stays here for sent().
struct ChamberRun {
    std::pair<UniqueFd, UniqueFd> link = test::tcp_pair();
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;

    ChamberRun()
    {
        run.loading = false;
        run.is_test_chamber = true;
        run.panels.spawn_menu_open = true;
        run.link.game_stream = std::move(link.first);
    }
    RunStep frame(std::vector<Button> buttons)
    {
        std::vector<RawInput> input;
        for (Button button : buttons) {
            input.push_back(RawInput::pressed(button));
            input.push_back(RawInput::released(button));
        }
        // The input step hands the presses to the menu, the local step
        // carries out what they asked for and ends the frame.
        EXPECT_FALSE(apply_run_buttons(run, assets, framebuffer, input, Nanoseconds{0}));
        return run_local_panels(run, framebuffer, RunFrame{1.0f / 32.0f, 30, input, {}});
    }
    std::vector<ClientMessage> sent() { return test::read_sent_messages(run, link.second.get()); }
};

TEST(SpawnPages, SixteenPagesOfKnownCreatures)
{
    ASSERT_EQ(SPAWN_PAGES.size(), 16u);
    EXPECT_EQ(SPAWN_PAGES[0].title, "SLIMES");
    EXPECT_EQ(SPAWN_PAGES[15].title, "BOSS");
    EXPECT_EQ(SPAWN_PAGES[7].entries.size(), 10u);
    std::set<u32> kinds;
    std::size_t entries = 0;
    for (const SpawnPage& page : SPAWN_PAGES) {
        EXPECT_FALSE(page.entries.empty()) << page.title;
        for (const SpawnEntry& entry : page.entries) {
            kinds.insert(entry.kind);
            ++entries;
        }
    }
    EXPECT_EQ(kinds.size(), entries); // no kind twice
}

TEST(SpawnMenu, UpOnTheFirstEntryWrapsAndL1OnPageZeroGoesToTheBosses)
{
    ChamberRun r;
    // Up from entry 0 on page 0 wraps to 7, and Down from there wraps back to 0.
    r.frame({Button::Up});
    EXPECT_EQ(r.run.panels.spawn_cursor, 7u);
    r.frame({Button::Down});
    EXPECT_EQ(r.run.panels.spawn_cursor, 0u);
    // Down moves to entry 1, then L1 from page 0 wraps to page 15 and resets the cursor to 0; R1
    // from page 15 wraps back to page 0.
    r.frame({Button::Down, Button::L1});
    EXPECT_EQ(r.run.panels.spawn_page, 15u);
    EXPECT_EQ(r.run.panels.spawn_cursor, 0u);
    r.frame({Button::R1});
    EXPECT_EQ(r.run.panels.spawn_page, 0u);
}

TEST(SpawnMenu, TheLastAOfAFrameWins)
{
    ChamberRun r;
    // Two As in one frame send one spawn, for the entry under the cursor at the later A.
    r.frame({Button::A, Button::Down, Button::A});
    EXPECT_EQ(r.sent(), (std::vector<ClientMessage>{CM::SpawnTestEnemy{104}}));
}

TEST(SpawnMenu, AXAndYInOneFrameSendClearThenHealThenSpawn)
{
    ChamberRun r;
    // On page 15, X pressed twice still clears once, and the messages go out clear, heal, spawn
    // whatever the press order.
    r.frame({Button::L1, Button::A, Button::X, Button::Y, Button::X});
    EXPECT_EQ(r.sent(), (std::vector<ClientMessage>{CM::ClearTestEnemies{}, CM::ReplenishTestHealth{},
                                                    CM::SpawnTestEnemy{117}}));
}

TEST(SpawnMenu, TheFrameEndsWhileOpenAndBClosesWithoutDrawing)
{
    ChamberRun r;
    // An empty frame while the menu is open ends the frame after covering the screen black.
    const RunStep open = r.frame({});
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->continues());
    EXPECT_EQ(r.framebuffer.back[0], 0x00); // the black cover was drawn

    // Filling the back buffer makes any redraw visible: B closes the menu and leaves it untouched,
    // while the Y in the same frame still sends its heal.
    std::fill(r.framebuffer.back.begin(), r.framebuffer.back.end(), u8{0x55});
    const RunStep closing = r.frame({Button::B, Button::Y});
    ASSERT_TRUE(closing);
    EXPECT_FALSE(r.run.panels.spawn_menu_open);
    EXPECT_EQ(r.framebuffer.back[0], 0x55);
    EXPECT_EQ(r.sent(), (std::vector<ClientMessage>{CM::ReplenishTestHealth{}}));
    EXPECT_FALSE(r.frame({})); // closed: the frame goes on
}

TEST(SpawnMenu, WithoutAConnectionItStillNavigatesAndCloses)
{
    ChamberRun r;
    // With no stream the A has nowhere to go, yet page, cursor and close still update.
    r.run.link.game_stream.reset();
    r.frame({Button::R1, Button::Down, Button::A, Button::B});
    EXPECT_EQ(r.run.panels.spawn_page, 1u);
    EXPECT_EQ(r.run.panels.spawn_cursor, 1u);
    EXPECT_FALSE(r.run.panels.spawn_menu_open);
}

TEST(SpawnMenuDraw, TheUndeadPageFitsWithoutAPositionLine)
{
    Framebuffer framebuffer;
    test::DrawRecorder recorder;
    // Page 7 (shown as 8/16) with cursor 9: its ten entries fit, so no "10/10" position line is
    // drawn.
    run_debug_spawn_menu(framebuffer, 7, 9);
    EXPECT_FALSE(recorder.text("10/10"));
    const auto selected = recorder.text("Dustwight");
    ASSERT_TRUE(selected);
    // Entry rows are 12 px apart from y 39, and the text sits 1 px below the row's top.
    EXPECT_EQ(selected->y, 39 + 12 * 9 + 1);
    EXPECT_EQ(selected->colour, 0xFFFFDCDCu);
    const auto page = recorder.text("8/16");
    ASSERT_TRUE(page);
    // The page label is right-aligned: 4 characters of 9 px, 4 px from the edge.
    EXPECT_EQ(page->x, 640 - 4 - 9 * 4);
    EXPECT_TRUE(recorder.has_fill(12, 39 + 12 * 9, 640 - 24, 12, 0xC8782828u));
    // The title is centred at 13 px per character.
    EXPECT_EQ(recorder.text("UNDEAD")->x, (640 - 13 * 6) / 2);
}

TEST(SpawnMenuDraw, GoldenPicture)
{
    Framebuffer framebuffer;
    run_debug_spawn_menu(framebuffer, 3, 2);
    test::save_screen(framebuffer, "spawn_menu.png");
    // Saves the picture for inspection and compares its hash, printing the actual hash in hex on
    // failure.
    EXPECT_EQ(test::picture_hash(framebuffer.back), 0x9eee21e55fdcfd90u) << std::hex << test::picture_hash(framebuffer.back);
}

} // namespace
} // namespace morva

namespace morva {
namespace {

TEST(SpawnMenuFrame, AnOpenMenuIsTheWholeFrameOfATestChamberRun)
{
    test::RunFixture fixture;
    fixture.load();
    auto run = fixture.build(test::tiny_map(), RunEntryKind::TestChamber);
    run->panels.spawn_menu_open = true;
    run->panels.spawn_page = 15;
    // A whole frame of a loaded test chamber with the menu open must equal the menu drawn alone on
    // a fresh framebuffer.
    EXPECT_TRUE(fixture.frame(*run, 1.0f / 32.0f).continues());
    Framebuffer expected;
    run_debug_spawn_menu(expected, 15, 0);
    EXPECT_EQ(fixture.framebuffer.back, expected.back); // nothing of the world or the HUD over it
}

} // namespace
} // namespace morva
