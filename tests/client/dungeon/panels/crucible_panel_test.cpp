/*
 * Exercises a dungeon run's crucible panel through the client's own entry points. Server messages
 * go into apply_dungeon_crucible_message and button presses into crucible_panel_input, while
 * whatever the client writes on its game stream is read back from the other end of a local TCP
 * pair. CrucibleRun ties a run to that pair and records every sound cue, so each test can check
 * the panel's fields, the crucible light in the world, the cues and the sent messages together.
 * The drawing tests build a panel by hand, call run_crucible_panel, and compare either a picture
 * hash or the text and fills that a DrawRecorder saw.
 */
#include "client/dungeon/panels/crucible_panel.h"

#include "client/dungeon/local_updates.h"
#include "client/panels/vault/crucible_lists.h"
#include "client/dungeon/messages/groups.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/loopback.h"
#include "tests/support/picture_hash.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

using SM = ServerMessage;
using CM = ClientMessage;

// Sets only the fields these tests compare; every other field of the item keeps its default.
Item item(u64 id, ItemKind kind, Rarity rarity, std::string name, u32 amount = 1)
{
    Item made;
    made.id = id;
    made.slot = kind;
    made.rarity = rarity;
    made.name = std::move(name);
    made.amount = amount;
    return made;
}

// Makes count common helmets with consecutive ids from first_id; for example, queue_of(1, 6) gives
// one helmet with id 6.
std::vector<Item> queue_of(u32 count, u64 first_id = 100)
{
    std::vector<Item> queue;
    for (u32 i = 0; i < count; ++i)
        queue.push_back(item(first_id + i, ItemKind::Helmet, Rarity::Common, "Queued Helm"));
    return queue;
}

// A playing run standing at a crucible's stand, writing on a connection the test reads.
struct CrucibleRun {
    // The client writes into first and the test reads from second, so sent() only sees what went
    // out while the run held the stream.
    std::pair<UniqueFd, UniqueFd> link = test::tcp_pair();
    DungeonRun run;
    std::vector<std::string> cues;

    // With connected false the game stream is left unset, which is how the no-connection test
    // takes the network away.
    explicit CrucibleRun(bool connected = true)
    {
        run.loading = false;
        run.link.player_id = 7;
        if (connected)
            run.link.game_stream = std::move(link.first);
        // The far crucible is listed first, so opening at (4, 6) shows the panel is not simply
        // given the first entry.
        run.world.map.crucibles = {{30, 30}, {4, 6}};
        // Tile ((x + 16) / 16, (y + 16) / 16) = (6, 10): two right of (4, 6) and four below it.
        run.x = 6.0f * 16.0f - 16.0f;
        // Each coordinate is the tile times 16, less 16: x = 80 and y = 144.
        run.y = 10.0f * 16.0f - 16.0f;
        // The cue hook keeps the this pointer, so cues land in this object only while it stays
        // where it was built.
        run.sounds.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
    }
    // Opening goes through the server message path, so each call chooses the crucible, tab and
    // light again, just as a real open would.
    void open(DungeonCrucibleState state) { apply_dungeon_crucible_message(run, SM::DungeonCrucibleOpened{std::move(state)}); }
    // Each button is pressed and released before the next one, and the whole list reaches the
    // panel as one batch of input.
    void press(std::vector<Button> buttons)
    {
        std::vector<RawInput> input;
        for (Button button : buttons) {
            input.push_back(RawInput::pressed(button));
            input.push_back(RawInput::released(button));
        }
        crucible_panel_input(run, input);
    }
    // Reads what the client wrote since the previous call, so each check sees only the messages
    // from the presses in between.
    std::vector<ClientMessage> sent() { return test::read_sent_messages(run, link.second.get()); }
    // Dereferences without a check; the tests assert that the panel exists wherever it might be
    // absent.
    DungeonCruciblePanel& panel() { return *run.panels.crucible_panel; }
};

TEST(DungeonCrucible, OpensAtTheCrucibleInFrontOnTheTabItsContentsCallFor)
{
    CrucibleRun r;
    r.open(DungeonCrucibleState{});
    ASSERT_TRUE(r.run.panels.crucible_panel);
    EXPECT_EQ(r.panel().tile_x, 4);
    EXPECT_EQ(r.panel().tile_y, 6);
    EXPECT_EQ(r.panel().tab, CRUCIBLE_TAB_DEPOSIT);
    // An empty state opens on the deposit tab with the light off.
    EXPECT_EQ(r.run.world.crucible_lit.at({4, 6}), 0);
    // D11 is the only cue that opening plays.
    EXPECT_EQ(r.cues, (std::vector<std::string>{"D11"}));

    // An active state with a burning item opens on the withdraw tab and lights the crucible.
    DungeonCrucibleState busy;
    busy.current = DungeonSmeltingItem{item(5, ItemKind::Sword, Rarity::Rare, "Blade"), 1.0f, 10.0f};
    busy.active = true;
    r.open(busy);
    EXPECT_EQ(r.panel().tab, CRUCIBLE_TAB_WITHDRAW);
    EXPECT_EQ(r.run.world.crucible_lit.at({4, 6}), 1);

    // Three tiles right of the crucible's left edge is beside the stand.
    r.run.x += 16.0f;
    // One tile further right, at tile (7, 10), no crucible is found; the panel is still made, but
    // with tile (0, 0).
    r.open(DungeonCrucibleState{});
    EXPECT_EQ(r.panel().tile_x, 0);
    EXPECT_EQ(r.panel().tile_y, 0);
}

TEST(DungeonCrucible, FourteenQueuedTakeOneMoreDepositButFifteenAreFull)
{
    CrucibleRun r;
    r.run.bag = {item(1, ItemKind::CruxIngot, Rarity::Common, "Ingots", 40), item(2, ItemKind::Boots, Rarity::Epic, "Boots")};
    DungeonCrucibleState state;
    state.queue = queue_of(14);
    r.open(state);
    // The tab is set by hand so that A acts on the deposit list.
    r.panel().tab = CRUCIBLE_TAB_DEPOSIT;
    r.press({Button::A});
    // Row 0 deposits the boots, id 2, not the ingots stack that comes first in the bag.
    EXPECT_EQ(r.sent(), (std::vector<ClientMessage>{CM::DungeonCrucibleDeposit{{2}}}));
    // A deposit that goes out plays B21 and raises no notice.
    EXPECT_EQ(r.cues.back(), "B21");
    EXPECT_FALSE(r.panel().notice);

    // One current item plus 14 queued makes 15, so the next deposit is refused locally: no message
    // and no cue, only the notice.
    r.panel().state.current = DungeonSmeltingItem{item(9, ItemKind::Shield, Rarity::Common, "Shield"), 0.0f, 5.0f};
    r.cues.clear();
    r.press({Button::A});
    EXPECT_TRUE(r.sent().empty());
    EXPECT_TRUE(r.cues.empty());
    ASSERT_TRUE(r.panel().notice);
    EXPECT_EQ(r.panel().notice->first, "QUEUE FULL");

    // The notice shows for 2 s of frames; it ages at the start of each.
    for (int i = 0; i < 63; ++i)
        run_upkeep_start(r.run, 1.0f / 32.0f);
    // 63 frames of 1/32 s add up to 1.96875 s, short of 2, so the notice stays; the 64th frame
    // reaches 2.0 s and clears it.
    EXPECT_TRUE(r.panel().notice);
    run_upkeep_start(r.run, 1.0f / 32.0f);
    EXPECT_FALSE(r.panel().notice);
}

TEST(DungeonCrucible, ThirteenRowsScrollWhenDownGoesFromRowElevenToTwelve)
{
    CrucibleRun r;
    DungeonCrucibleState state;
    state.queue = queue_of(13);
    r.open(state);
    // The scroll checks below show twelve visible rows; row 11 is the last one at scroll 0, so the
    // next Down has to scroll.
    r.panel().cursor = 11;
    r.press({Button::Down});
    EXPECT_EQ(r.panel().cursor, 12u);
    // At scroll 1 the window shows rows 1 to 12.
    EXPECT_EQ(r.panel().scroll, 1u);
    r.press({Button::Down}); // the last row stays the last
    EXPECT_EQ(r.panel().cursor, 12u);
    // Twelve Ups bring row 12 back to row 0, and the scroll follows the cursor back to 0.
    for (int i = 0; i < 12; ++i)
        r.press({Button::Up});
    EXPECT_EQ(r.panel().cursor, 0u);
    EXPECT_EQ(r.panel().scroll, 0u);
}

TEST(DungeonCrucible, DownOnAnEmptyListStaysAtTheTop)
{
    CrucibleRun r;
    r.open(DungeonCrucibleState{});
    // With nothing selected, A sends nothing.
    r.press({Button::Down, Button::Down, Button::A});
    EXPECT_EQ(r.panel().cursor, 0u);
    EXPECT_EQ(r.panel().scroll, 0u);
    EXPECT_TRUE(r.sent().empty());
}

TEST(DungeonCrucible, TheBurningItemMustBePausedBeforeItComesBack)
{
    CrucibleRun r;
    DungeonCrucibleState state;
    state.current = DungeonSmeltingItem{item(5, ItemKind::Sword, Rarity::Rare, "Blade"), 1.0f, 10.0f};
    state.queue = queue_of(1, 6);
    state.output = {item(8, ItemKind::CruxFragment, Rarity::Common, "Fragments", 30)};
    state.active = true;
    r.open(state);
    r.cues.clear();
    // On the withdraw tab, row 0 is the burning item; A on it while active only raises the notice,
    // and Y sends the toggle.
    r.press({Button::A, Button::Y});
    ASSERT_TRUE(r.panel().notice);
    EXPECT_EQ(r.panel().notice->first, "PAUSE FIRST (Y)");
    // The active flag and the light change only when the server reports idle, not when Y is
    // pressed.
    apply_dungeon_crucible_message(r.run, SM::DungeonCrucibleIdle{4, 6});
    EXPECT_FALSE(r.panel().state.active);
    EXPECT_EQ(r.run.world.crucible_lit.at({4, 6}), 0);
    // Rows run burning item, then queue, then output, so with ids 5, 6 and 8 two retrieves and one
    // withdraw go out in cursor order.
    r.press({Button::A, Button::Down, Button::A, Button::Down, Button::A});
    EXPECT_EQ(r.sent(), (std::vector<ClientMessage>{CM::ToggleDungeonCrucible{4, 6}, CM::DungeonCrucibleRetrieve{{5}},
                                                    CM::DungeonCrucibleRetrieve{{6}}, CM::DungeonCrucibleWithdraw{{8}}}));
    // Only two cues play across the toggle and the three sends that follow it.
    EXPECT_EQ(r.cues, (std::vector<std::string>{"B24", "B24"}));
}

TEST(DungeonCrucible, WithoutAConnectionNothingGoesOutAndNoCuePlaysButBStillCloses)
{
    CrucibleRun r(false);
    r.run.bag = {item(2, ItemKind::Boots, Rarity::Epic, "Boots")};
    r.open(DungeonCrucibleState{});
    r.cues.clear();
    // Without a stream, A plays no cue and B still closes the panel; the final A finds no panel to
    // act on.
    r.press({Button::A, Button::B, Button::A});
    EXPECT_TRUE(r.cues.empty());
    EXPECT_FALSE(r.run.panels.crucible_panel);
}

TEST(DungeonCrucible, BClosesWithTheLightOfTheKeptStateAndIgnoresLaterPresses)
{
    CrucibleRun r;
    DungeonCrucibleState state;
    state.current = DungeonSmeltingItem{item(5, ItemKind::Sword, Rarity::Rare, "Blade"), 1.0f, 10.0f};
    r.open(state);
    // The server's active message lights the crucible while the panel stays open.
    apply_dungeon_crucible_message(r.run, SM::DungeonCrucibleActive{4, 6});
    // L1 sends nothing, and once B has closed the panel Y has nothing to act on, so the close is
    // the only message.
    r.press({Button::L1, Button::B, Button::Y});
    EXPECT_FALSE(r.run.panels.crucible_panel);
    EXPECT_EQ(r.run.world.crucible_lit.at({4, 6}), 1);
    EXPECT_EQ(r.sent(), (std::vector<ClientMessage>{CM::CloseDungeonCrucible{4, 6}}));
}

TEST(DungeonCrucible, AnUpdateTakesTheHeldItemsOutOfTheBagAndKeepsTheCursorInTheList)
{
    CrucibleRun r;
    r.run.bag = {item(1, ItemKind::Boots, Rarity::Common, "A"), item(2, ItemKind::Helmet, Rarity::Common, "B"),
                 item(3, ItemKind::Gloves, Rarity::Common, "C")};
    // An update with no panel open changes neither the bag nor the lights.
    apply_dungeon_crucible_message(r.run, SM::DungeonCrucibleUpdate{DungeonCrucibleState{}});
    EXPECT_FALSE(r.run.panels.crucible_panel);
    EXPECT_TRUE(r.run.world.crucible_lit.empty());
    EXPECT_EQ(r.run.bag.size(), 3u);

    // A cursor and scroll of 2 are beyond what a one-row list allows, so the update has to pull
    // them back.
    r.open(DungeonCrucibleState{});
    r.panel().cursor = 2;
    r.panel().scroll = 2;
    r.cues.clear();
    DungeonCrucibleState next;
    // The update names bag entries 3 and 2 as burning and queued, so both leave the bag and only
    // id 1 stays.
    next.current = DungeonSmeltingItem{r.run.bag[2], 0.0f, 4.0f};
    next.queue = {r.run.bag[1]};
    next.output = {item(9, ItemKind::CruxIngot, Rarity::Common, "Ingots", 3)};
    next.active = true;
    apply_dungeon_crucible_message(r.run, SM::DungeonCrucibleUpdate{next});
    ASSERT_EQ(r.run.bag.size(), 1u);
    EXPECT_EQ(r.run.bag[0].id, 1u);
    EXPECT_EQ(r.panel().cursor, 0u);
    EXPECT_EQ(r.panel().scroll, 0u);
    EXPECT_EQ(r.panel().state, next);
    EXPECT_EQ(r.run.world.crucible_lit.at({4, 6}), 1);
    // An update that arrives while the panel is open plays B23 once.
    EXPECT_EQ(r.cues, (std::vector<std::string>{"B23"}));
}

TEST(DungeonCrucible, WithdrawnStacksJoinTheBagUpToTheirLimits)
{
    CrucibleRun r;
    r.run.bag = {item(1, ItemKind::CruxIngot, Rarity::Common, "Ingots", 450)};
    // The bag's log lines go to stderr, so stderr is captured here to check their text.
    testing::internal::CaptureStderr();
    apply_dungeon_crucible_message(
        r.run, SM::DungeonCrucibleWithdrawResult{{item(2, ItemKind::CruxIngot, Rarity::Common, "Ingots", 100),
                                                  item(3, ItemKind::Sword, Rarity::Rare, "Blade", 0),
                                                  item(4, ItemKind::VoidStone, Rarity::Common, "Stone", 4000000000u)}});
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_GE(r.run.bag.size(), 3u);
    // 450 plus 100 fills the existing stack to 500, and the remaining 50 start a new entry.
    EXPECT_EQ(r.run.bag[0].amount, 500u);
    EXPECT_EQ(r.run.bag[1].amount, 50u);
    EXPECT_EQ(r.run.bag[2].id, 3u); // gear goes in as it came
    // The insertion appends 256 stones, and the bag keeps its bound of them.
    EXPECT_EQ(r.run.bag.size(), MAX_RUN_BAG_ENTRIES);
    // The huge stone amount is logged as capped at 2560 before it is split into entries.
    EXPECT_NE(log.find("capped at 2560"), std::string::npos);
    // With three entries already in the bag, the stone entries run past the 256 bound, and the log
    // counts the 3 that did not fit.
    EXPECT_NE(log.find("[client] a server message DungeonCrucibleWithdrawResult left 3 bag entries out: the run's "
                       "bag keeps 256"),
              std::string::npos);
}

// Both tabs drawn from one crucible state, looked at by a person and held by hash.
struct CrucibleGolden {
    // Also used as the PNG file name and as the test's parameter name.
    const char* name;
    u8 tab;
    u32 cursor;
    // The expected picture hash; on a mismatch the test prints the actual hash in hex.
    std::uint64_t hash;
};

// Gives every golden the same state: a legendary item burning at 75 of 200, with affixes and long
// text, plus twelve queued pieces cycling through six rarities and one output of amount zero. That
// makes 1 + 12 + 1 = 14 withdraw rows.
DungeonCrucibleState golden_state()
{
    DungeonCrucibleState state;
    Item blade = item(5, ItemKind::Sword, Rarity::Legendary, "Emberforged Greatsword of the Hollow King");
    blade.affixes = {{AffixStat::AttackFlat, 12}, {AffixStat::Agility, -3}};
    blade.description = "Forged in the heart of a dying star, it hums when danger is near.";
    state.current = DungeonSmeltingItem{blade, 75.0f, 200.0f};
    for (u32 i = 0; i < 12; ++i)
        state.queue.push_back(item(10 + i, i % 2 ? ItemKind::Boots : ItemKind::Helmet,
                                   static_cast<Rarity>(i % 6), "Queued Piece " + std::to_string(i)));
    state.output = {item(30, ItemKind::CruxFragment, Rarity::Common, "Crux Fragment", 0)};
    state.active = true;
    return state;
}

class DungeonCrucibleGolden : public testing::TestWithParam<CrucibleGolden> {};

TEST_P(DungeonCrucibleGolden, DrawsThePanel)
{
    const CrucibleGolden& golden = GetParam();
    DungeonCruciblePanel panel;
    panel.state = golden_state();
    panel.tab = golden.tab;
    panel.cursor = golden.cursor;
    // Puts the cursor on the last of the twelve visible rows: cursor 13 gives scroll 2, which
    // shows rows 2 to 13.
    panel.scroll = golden.cursor >= CRUCIBLE_VISIBLE_ROWS ? golden.cursor - 11 : 0;
    // A notice with time left, so it appears in every picture.
    panel.notice = std::pair<std::string, f32>{"QUEUE FULL", 1.0f};
    std::vector<Item> bag = {item(1, ItemKind::CruxIngot, Rarity::Common, "Crux Ingot", 40),
                             item(2, ItemKind::Bow, Rarity::Epic, "Whisperwind Longbow"),
                             item(3, ItemKind::VoidStone, Rarity::Rare, "Void Stone", 3)};
    bag[1].affixes = {{AffixStat::Agility, 7}};
    Framebuffer framebuffer;
    run_crucible_panel(framebuffer, panel, bag, 1);
    test::save_screen(framebuffer, std::string("dungeon_crucible_") + golden.name + ".png");
    // If the saved picture is right after a drawing change, the printed hex value is the one to
    // put in the table below.
    EXPECT_EQ(test::picture_hash(framebuffer.back), golden.hash) << std::hex << test::picture_hash(framebuffer.back);
}

INSTANTIATE_TEST_SUITE_P(Tabs, DungeonCrucibleGolden,
                         testing::Values(CrucibleGolden{"deposit", CRUCIBLE_TAB_DEPOSIT, 0, 0xb82b3ea9aa94775a},
                                         CrucibleGolden{"withdraw", CRUCIBLE_TAB_WITHDRAW, 0, 0x361209835f866e3e},
                                         CrucibleGolden{"withdraw_output", CRUCIBLE_TAB_WITHDRAW, 13, 0xb14a402c5eea5cf5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DungeonCrucibleDraw, AnOutputOfAmountZeroShowsXOneDone)
{
    DungeonCruciblePanel panel;
    panel.state = golden_state();
    panel.tab = CRUCIBLE_TAB_WITHDRAW;
    // Cursor 13 is the output row, and scroll 2 puts it on visible row 11.
    panel.cursor = 13;
    panel.scroll = 2;
    Framebuffer framebuffer;
    test::DrawRecorder recorder;
    run_crucible_panel(framebuffer, panel, {}, 0);
    const auto done = recorder.text("x1 DONE");
    ASSERT_TRUE(done);
    // The text starts 63 pixels before x 378.
    EXPECT_EQ(done->x, 378 - 9 * 7);
    // Rows start at y 22 and are 34 pixels apart; visible row 11 starts at 22 + 374, and the text
    // sits 13 pixels into it.
    EXPECT_EQ(done->y, 22 + 34 * 11 + 13);
    EXPECT_EQ(done->colour, 0xFF50C846u);
    // 14 rows: a thumb of 4896 / 14 pixels two fourteenths down the track.
    EXPECT_TRUE(recorder.has_fill(384, 22 + 2 * 408 / 14, 1, 4896 / 14, 0xFF735F50u));
    // With the output row selected, the hint offers A as withdraw.
    EXPECT_TRUE(recorder.text("A:WITHDRAW  L1/R1:TAB  Y:ON/OFF  B:CLOSE"));
}

TEST(DungeonCrucibleDraw, TheBurningItemShowsItsTimeAndNoWithdrawHint)
{
    DungeonCruciblePanel panel;
    panel.state = golden_state();
    panel.tab = CRUCIBLE_TAB_WITHDRAW;
    Framebuffer framebuffer;
    test::DrawRecorder recorder;
    run_crucible_panel(framebuffer, panel, {}, 0);
    // 200 less 75 leaves 125, which is shown as 2m05s.
    EXPECT_TRUE(recorder.text("2m05s"));
    // With the cursor on the active burning item, A has no action, so the hint shows dashes.
    EXPECT_TRUE(recorder.text("A:---  L1/R1:TAB  Y:ON/OFF  B:CLOSE"));
    EXPECT_TRUE(recorder.text("+12 ATK"));
    EXPECT_TRUE(recorder.text("-3 AGI"));
    // Either label is accepted for the item's kind line.
    EXPECT_TRUE(recorder.text("Warrior Only") || recorder.text("Sword"));
    EXPECT_TRUE(recorder.text("Legendary"));
    EXPECT_TRUE(recorder.text("3 SLOTS LEFT") == std::nullopt);
}

} // namespace
} // namespace morva
