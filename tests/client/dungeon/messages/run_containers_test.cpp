// Chests, remains, breakables and crucibles in a run: their messages, the loot
// panel's input and the A button's reach into them.
#include "client/dungeon/dungeon_run.h"
#include "client/dungeon/input/input_step.h"
#include "client/dungeon/input/interactions.h"
#include "client/dungeon/messages/groups.h"
#include "client/dungeon/panels/panel_input.h"
#include "client/net/tcp_socket.h"
#include "tests/client/dungeon/loot_run_fixture.h"
#include "tests/support/button_presses.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;
using SM = ServerMessage;
using CM = ClientMessage;
using test::make_item;

// Fixture for the loot tests: apply feeds a server message through apply_chest_message, press
// turns a list of buttons into presses for loot_panel_input, and chest_with opens a chest panel at
// (6,6). Cues and sent messages are read from the LootRun base.
struct ChestRun : test::LootRun {
    void apply(SM message) { apply_chest_message(run, message); }
    void press(std::initializer_list<Button> buttons) { loot_panel_input(run, test::presses(buttons)); }
    // Item ids start at 100, so chest_with(3) holds ids 100, 101 and 102 as boots; the ChestLoot
    // sets bag_full to false, and MarkedItemsAreTakenFromAChest relies on these ids.
    void chest_with(u32 count)
    {
        std::vector<Item> items;
        for (u32 i = 0; i < count; ++i)
            items.push_back(make_item(100 + i, ItemKind::Boots));
        apply(SM::ChestLoot{6, 6, items, false});
    }
};

// Every spawn is logged, but after the three messages the chest list holds two entries, the second
// being (9,3) of type 2. The spawn at (900,3) is logged yet never joins chest_tiles.
TEST(RunChests, AChestSpawnedOnAKnownTileIsOnlyLogged)
{
    ChestRun r;
    testing::internal::CaptureStderr();
    r.apply(SM::ChestSpawned{6, 6, 2});
    r.apply(SM::ChestSpawned{9, 3, 2});
    r.apply(SM::ChestSpawned{900, 3, 1});
    const std::string log = testing::internal::GetCapturedStderr();
    // A single find over all three lines checks that they were logged together and in the order
    // sent.
    EXPECT_NE(log.find("[client] chest type=2 spawned at (6,6)\n"
                       "[client] chest type=2 spawned at (9,3)\n"
                       "[client] chest type=1 spawned at (900,3)\n"),
              std::string::npos);
    ASSERT_EQ(r.run.world.chests.size(), 2u);
    EXPECT_EQ(r.run.world.chests[1], (MapKindCell{9, 3, 2}));
    EXPECT_TRUE(r.run.world.chest_tiles.contains({9, 3}));
    EXPECT_FALSE(r.run.world.chest_tiles.contains({900, 3}));
}

// ChestOpened sets the tile's state to 1 and its open timer to 0. ChestLoot then opens the panel
// and logs the item count and the bag flag. ChestEmpty records the tile as emptied, and across the
// three messages the run plays exactly the cues I2 then I3.
TEST(RunChests, OpeningLootingAndEmptyingAChest)
{
    ChestRun r;
    r.apply(SM::ChestOpened{6, 6});
    EXPECT_EQ(r.run.world.chest_opened.at({6, 6}), 1);
    EXPECT_EQ(r.run.world.chest_open_timers.at({6, 6}), 0.0f);
    testing::internal::CaptureStderr();
    r.apply(SM::ChestLoot{6, 6, {make_item(1, ItemKind::Helmet), make_item(2, ItemKind::Aether)}, true});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[client] chest popup: 2 item(s) at (6,6) bag_full=true\n"),
              std::string::npos);
    ASSERT_TRUE(r.run.panels.loot_panel);
    const LootPanel& panel = *r.run.panels.loot_panel;
    // The cursor starts at the row just past the items: with two items, rows 0 and 1 are items and
    // row 2 is the first action.
    EXPECT_EQ(panel.cursor, 2u);
    EXPECT_EQ(panel.marked, (std::vector<bool>{false, false}));
    EXPECT_FALSE(panel.corpse_name);
    EXPECT_TRUE(panel.bag_full);
    EXPECT_EQ(panel.x, 6);
    r.apply(SM::ChestEmpty{6, 6});
    EXPECT_TRUE(r.run.world.emptied_chests.contains({6, 6}));
    EXPECT_EQ(r.cues, (std::vector<std::string>{"I2", "I3"}));
}

// A second CorpseSpawned on the same tile replaces the first rather than adding an entry. The
// panel's name comes from CorpseLoot ("mira"), not from the stored corpse ("cal"); with one item
// the cursor starts at 1.
TEST(RunChests, RemainsAndBreakables)
{
    ChestRun r;
    r.apply(SM::CorpseSpawned{3, 4, 9, "bea", 2});
    r.apply(SM::CorpseSpawned{3, 4, 11, "cal", 1});
    ASSERT_EQ(r.run.world.corpses.size(), 1u);
    EXPECT_EQ(r.run.world.corpses.at({3, 4}).name, "cal");
    EXPECT_EQ(r.run.world.corpses.at({3, 4}).player_id, 11u);
    r.apply(SM::CorpseLoot{3, 4, "mira", {make_item(1, ItemKind::Sword)}});
    ASSERT_TRUE(r.run.panels.loot_panel);
    EXPECT_EQ(r.run.panels.loot_panel->corpse_name, "mira");
    EXPECT_EQ(r.run.panels.loot_panel->cursor, 1u);
    EXPECT_FALSE(r.run.panels.loot_panel->bag_full);

    // The breakable is placed by hand. Destroying it removes the tile and records state 3 for it.
    r.run.world.breakable_tiles = {{8, 8}};
    r.apply(SM::BreakableDestroyed{8, 8});
    EXPECT_TRUE(r.run.world.breakable_tiles.empty());
    EXPECT_EQ(r.run.world.breakable_states.at({8, 8}), 3);
    EXPECT_EQ(r.cues, (std::vector<std::string>{"I4", "I1"}));
}

// With n items there are n + 3 rows: items at 0 to n-1, then LOOT ALL at n, LOOT SELECTED at n+1
// and CANCEL at n+2. Up and Down wrap around all of them, while Left and Right leave the cursor
// where it is.
TEST(RunLootPanel, TheCursorWalksAroundThreeItemsAndTheActions)
{
    struct Step {
        Button button;
        u32 cursor;
    };
    ChestRun r;
    r.chest_with(3);
    EXPECT_EQ(r.run.panels.loot_panel->cursor, 3u); // LOOT ALL
    // Trace for three items: 3, 2, 1, 0, then Up wraps to 5 and Down wraps back to 0. Left and
    // Right hold at 1, and the last steps walk 0, 5, 4, 5, 0.
    const std::vector<Step> walk = {
        {Button::Up, 2}, {Button::Up, 1}, {Button::Up, 0}, {Button::Up, 5},   {Button::Down, 0},
        {Button::Down, 1}, {Button::Left, 1}, {Button::Right, 1}, {Button::Up, 0}, {Button::Up, 5},
        {Button::Up, 4}, {Button::Down, 5}, {Button::Down, 0},
    };
    // On a failed step, the message shows the button's enum value.
    for (const Step& step : walk) {
        r.press({step.button});
        EXPECT_EQ(r.run.panels.loot_panel->cursor, step.cursor) << static_cast<int>(step.button);
    }
    // Buttons past B and releases do nothing.
    loot_panel_input(r.run, std::vector{RawInput::pressed(Button::X), RawInput::released(Button::Down),
                                        RawInput::pressed(Button::Start)});
    // The cursor stays at 0, where the walk ended, and nothing was sent to the server.
    EXPECT_EQ(r.run.panels.loot_panel->cursor, 0u);
    EXPECT_TRUE(r.sent().empty());
}

// With two items the cursor starts at 2 (LOOT ALL), and Down moves it to 3 (LOOT SELECTED).
// Pressing A there with no row marked keeps the panel open and sends nothing.
TEST(RunLootPanel, LootSelectedWithNothingMarkedDoesNothing)
{
    ChestRun r;
    r.chest_with(2);
    r.press({Button::Down, Button::A});
    ASSERT_TRUE(r.run.panels.loot_panel);
    EXPECT_EQ(r.run.panels.loot_panel->cursor, 3u);
    EXPECT_TRUE(r.sent().empty());
}

// Trace: start at 3, Up three times to 0, then A marks 0. Down to 1, where two A presses mark and
// unmark it. Down to 2 and A marks it, then Down twice to 3 and 4 (LOOT SELECTED).
TEST(RunLootPanel, MarkedItemsAreTakenFromAChest)
{
    ChestRun r;
    r.chest_with(3);
    r.press({Button::Up, Button::Up, Button::Up, Button::A, Button::Down, Button::A, Button::A, Button::Down,
             Button::A, Button::Down, Button::Down});
    ASSERT_TRUE(r.run.panels.loot_panel);
    EXPECT_EQ(r.run.panels.loot_panel->marked, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(r.run.panels.loot_panel->cursor, 4u);
    r.press({Button::A, Button::A}); // the second A has no panel left
    EXPECT_FALSE(r.run.panels.loot_panel);
    const auto sent = r.sent();
    ASSERT_EQ(sent.size(), 1u);
    // Only the marked ids, 100 and 102, are sent, in row order.
    EXPECT_EQ(*sent[0].get_if<CM::ConfirmChestLoot>(), (CM::ConfirmChestLoot{6, 6, {100, 102}}));
}

// The corpse panel opens on LOOT ALL at row 2, so a single A takes both ids in order and closes
// the panel.
TEST(RunLootPanel, LootAllFromRemainsTakesEveryItem)
{
    ChestRun r;
    r.apply(SM::CorpseLoot{3, 4, "mira", {make_item(5, ItemKind::Sword), make_item(6, ItemKind::Food)}});
    r.press({Button::A});
    EXPECT_FALSE(r.run.panels.loot_panel);
    const auto sent = r.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get_if<CM::TakeCorpseItems>(), (CM::TakeCorpseItems{3, 4, {5, 6}}));
}

// Both B and CANCEL close the panel. A chest answers with a ConfirmChestLoot that has an empty id
// list, while remains send nothing.
TEST(RunLootPanel, ClosingTellsAChestButNotRemains)
{
    struct Case {
        bool corpse;
        std::vector<RawInput> buttons;
        bool sends;
    };
    // With one item the cursor starts at 1 (LOOT ALL), and Down twice lands on 3, which is CANCEL.
    const std::vector<Case> cases = {
        {false, test::presses({Button::B}), true},
        {false, test::presses({Button::Down, Button::Down, Button::A}), true}, // CANCEL
        {true, test::presses({Button::B}), false},
        {true, test::presses({Button::Down, Button::Down, Button::A}), false},
    };
    for (const Case& c : cases) {
        // A new fixture per case, so panels and sent messages do not carry over between cases.
        ChestRun r;
        if (c.corpse)
            r.apply(SM::CorpseLoot{3, 4, "mira", {make_item(5, ItemKind::Sword)}});
        else
            r.chest_with(1);
        loot_panel_input(r.run, c.buttons);
        EXPECT_FALSE(r.run.panels.loot_panel);
        const auto sent = r.sent();
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u) << c.corpse;
        if (c.sends) {
            EXPECT_EQ(*sent[0].get_if<CM::ConfirmChestLoot>(), (CM::ConfirmChestLoot{6, 6, {}}));
        }
    }
}

TEST(RunLootPanel, TheCharacterStandsStillWhileItIsOpen)
{
    ChestRun r;
    r.chest_with(1);
    r.run.input.dpad_held = {true, false, true, false};
    r.run.input.actions.light.trigger(3);
    r.run.input.actions.heavy.trigger(3);
    r.run.input.actions.ability.trigger(4);
    r.run.input.sprint_held = true;
    // Even with no input, the call clears held directions, ends every triggered action along with
    // the ability's hold, and drops sprint. This keeps the character from moving or attacking
    // behind the panel.
    loot_panel_input(r.run, {});
    EXPECT_EQ(r.run.input.dpad_held, (std::array<bool, 4>{}));
    EXPECT_FALSE(r.run.input.actions.light.active);
    EXPECT_FALSE(r.run.input.actions.heavy.active);
    EXPECT_FALSE(r.run.input.actions.ability.active);
    EXPECT_EQ(r.run.input.actions.ability.hold, 0);
    EXPECT_FALSE(r.run.input.sprint_held);
}

// A crucible at (x,y) is reached from (x+1,y+4) and (x+2,y+4). For (10,2) those are (11,6) and
// (12,6); (13,6), (10,6) and (11,5) all miss, and (22,6) reaches the crucible at (20,2).
TEST(RunCrucibles, TheCrucibleIsUsedFromTheTwoTilesBelowItsMiddle)
{
    DungeonRun run;
    run.world.map.crucibles = {{10, 2}, {20, 2}};
    struct Case {
        MapCellPos tile;
        std::optional<MapCellPos> crucible;
    };
    const std::vector<Case> cases = {
        {{11, 6}, MapCellPos{10, 2}}, {{12, 6}, MapCellPos{10, 2}}, {{13, 6}, std::nullopt},
        {{10, 6}, std::nullopt},      {{11, 5}, std::nullopt},      {{22, 6}, MapCellPos{20, 2}},
    };
    // On failure, the standing tile is printed.
    for (const Case& c : cases)
        EXPECT_EQ(crucible_in_front_of(run, c.tile), c.crucible) << c.tile.first << "," << c.tile.second;
}

// opened_crucible_tile first tries the crucible in front of the standing tile, then
// crucible_requested, and falls back to (0,0).
TEST(RunCrucibles, AnOpenedCrucibleIsTheOneInFrontElseTheOneAskedFor)
{
    DungeonRun run;
    run.world.map.crucibles = {{10, 2}};
    run.x = 12 * 16 - 16; // standing on (12, 6)
    run.y = 6 * 16 - 16;
    EXPECT_EQ(opened_crucible_tile(run), (MapCellPos{10, 2}));
    // 64 px is four tiles, so the character now stands on (16,6), where no crucible is in reach.
    run.x += 64; // walked away before the answer came
    EXPECT_EQ(opened_crucible_tile(run), (MapCellPos{0, 0}));
    run.panels.crucible_requested = MapCellPos{10, 2};
    EXPECT_EQ(opened_crucible_tile(run), (MapCellPos{10, 2}));
}

// The A chain through the real input step of a playing run.
class RunAChainTest : public testing::Test {
protected:
    // The run talks over one end of a TCP pair, and press_a reads what it sent from the other end.
    // Clearing loading lets the input phase act, and cues are recorded for assertions.
    void SetUp() override
    {
        run = fixture.build(test::tiny_map(), RunEntryKind::Match, std::move(link.first));
        run->loading = false;
        run->sounds.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
        stand_on(6, 5); // facing down onto the chest at (6, 6)
    }
    // Tile to pixel is tile·16 − 16, so (6,5) becomes (80,64), the same position RunChestFrames
    // sets by hand.
    void stand_on(u16 x, u16 y)
    {
        run->x = static_cast<f32>(x) * 16.0f - 16.0f;
        run->y = static_cast<f32>(y) * 16.0f - 16.0f;
    }
    // A corpse's panel with one unmarked row under the cursor: A marks it.
    static LootPanel one_item_panel()
    {
        LootPanel panel;
        panel.items = {make_item(5, ItemKind::Boots)};
        panel.marked = {false};
        panel.corpse_name = "bea";
        return panel;
    }
    // Runs one real input phase of 0.05 s at tick 30 with only A pressed, expects it not to report
    // an exit, and returns every message the run wrote.
    std::vector<ClientMessage> press_a()
    {
        const std::vector<RawInput> input{RawInput::pressed(Button::A)};
        EXPECT_FALSE(run_input_phase(*run, fixture.assets, fixture.framebuffer, RunFrame{0.05f, 30, input, {}}));
        return test::read_sent_messages(*run, link.second.get());
    }

    // The members are declared in build order: SetUp builds run from fixture and link.first.
    // Destruction runs in reverse, so run goes before the link and the fixture.
    test::RunFixture fixture;
    std::pair<UniqueFd, UniqueFd> link = test::tcp_pair();
    std::unique_ptr<DungeonRun> run;
    std::vector<std::string> cues;
};

// The first A on an unopened chest sends OpenChest and leaves no pending A press. Once the chest's
// state is 1, the same press sends LootChest instead.
TEST_F(RunAChainTest, AChestInFrontIsOpenedThenLooted)
{
    auto sent = press_a();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get_if<CM::OpenChest>(), (CM::OpenChest{6, 6}));
    EXPECT_FALSE(run->input.a_pressed_at);
    run->world.chest_opened[{6, 6}] = 1;
    sent = press_a();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get_if<CM::LootChest>(), (CM::LootChest{6, 6}));
}

// An emptied chest in front consumes the press without sending anything. An open loot panel
// consumes it too, marking its current row.
TEST_F(RunAChainTest, AnEmptiedChestOrAnOpenPanelTakesThePressAndDoesNothing)
{
    run->world.emptied_chests.insert({6, 6});
    EXPECT_TRUE(press_a().empty());
    EXPECT_FALSE(run->input.a_pressed_at);
    run->world.emptied_chests.clear();
    run->panels.loot_panel = one_item_panel();
    EXPECT_TRUE(press_a().empty());
    EXPECT_FALSE(run->input.a_pressed_at);
    EXPECT_TRUE(run->panels.loot_panel->marked[0]) << "the panel took the press";
}

// Standing on (3,3) and facing down, remains underfoot are opened when nothing lies in front. Once
// remains are added at (3,4), in front, those are chosen instead.
TEST_F(RunAChainTest, RemainsAreSearchedInFrontThenUnderfoot)
{
    stand_on(3, 3);
    run->world.corpses[{3, 3}] = Corpse{"bea", 9, 0, 0.0f};
    auto sent = press_a();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get_if<CM::OpenCorpse>(), (CM::OpenCorpse{3, 3}));
    run->world.corpses[{3, 4}] = Corpse{"cal", 11, 0, 0.0f};
    sent = press_a();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get_if<CM::OpenCorpse>(), (CM::OpenCorpse{3, 4}));
    // With a loot panel open A is the panel's: the remains are passed over and
    // no attack hold starts behind it.
    run->panels.loot_panel = one_item_panel();
    EXPECT_TRUE(press_a().empty());
    EXPECT_FALSE(run->input.a_pressed_at);
    EXPECT_TRUE(run->panels.loot_panel->marked[0]) << "the panel took the press";
}

// The crucible at (20,4) is reached from (22,8), i.e. x+2, y+4, and the request is remembered.
// From (23,8) nothing is sent, and the A press stays pending.
TEST_F(RunAChainTest, ACrucibleIsOpenedFromItsFrontAndRemembered)
{
    run->world.map.crucibles = {{20, 4}};
    stand_on(22, 8);
    auto sent = press_a();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get_if<CM::OpenDungeonCrucible>(), (CM::OpenDungeonCrucible{20, 4}));
    EXPECT_EQ(run->panels.crucible_requested, (MapCellPos{20, 4}));
    stand_on(23, 8);
    EXPECT_TRUE(press_a().empty());
    EXPECT_TRUE(run->input.a_pressed_at);
}

TEST_F(RunAChainTest, TheSummoningCircleOpensItsPanelBeforeAnythingElse)
{
    // The circle's centre is (12·16, 12·16); the feet are 40 px from it.
    run->world.summon_circle = MapCellPos{10, 10};
    run->x = 192.0f - 16.0f;
    run->y = 192.0f - 18.0f - 40.0f;
    run->world.ground_loot.push_back(GroundLoot{make_item(1, ItemKind::Boots), 11, 9});
    run->panels.summon_choice = 1;
    // Although loot lies at (11,9), the press opens the circle's panel, resets the choice to 0,
    // plays M17 and sends nothing.
    EXPECT_TRUE(press_a().empty());
    EXPECT_TRUE(run->panels.summon_panel_open);
    EXPECT_EQ(run->panels.summon_choice, 0);
    EXPECT_EQ(cues, std::vector<std::string>{"M17"});

    // A used circle, or one a step further away, lets the loot be picked up.
    run->panels.summon_panel_open = false;
    run->world.summon_circle_used = 1;
    auto sent = press_a();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].is<CM::PickupItem>());
    run->world.summon_circle_used = 0;
    // The feet move from 40 px to 40.5 px from the centre, just out of the circle's reach, so A
    // falls through to the pick-up.
    run->y -= 0.5f;
    sent = press_a();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].is<CM::PickupItem>());
    EXPECT_FALSE(run->panels.summon_panel_open);
}

// Whole frames against a scripted server: A opens the chest, the contents come
// back, the panel takes the marked item.
TEST(RunChestFrames, AChestIsOpenedAndOneItemTaken)
{
    // The scripted server expects exactly OpenChest and then ConfirmChestLoot, in that order.
    test::ScriptedServer server({test::expect<CM::OpenChest>(), test::expect<CM::ConfirmChestLoot>()});
    auto stream = connect_tcp(server.address(), 2000ms);
    ASSERT_TRUE(stream.has_value());
    test::RunFixture fixture;
    auto run = fixture.build(test::tiny_map(), RunEntryKind::Match, std::move(stream.value()));
    run->loading = false;
    // (80,64) is tile (6,5), facing the chest at (6,6).
    run->x = 80.0f;
    run->y = 64.0f;
    const auto frame = [&](std::initializer_list<Button> buttons) {
        const std::vector<RawInput> input = test::presses(buttons);
        return run_dungeon_frame(*run, fixture.assets, fixture.framebuffer, 0.05f, 30, input, {});
    };
    EXPECT_TRUE(frame({Button::A}).continues());
    ASSERT_TRUE(server.wait_for_messages(1));
    // The server's answers are injected through the fixture's message feed and applied on the next
    // frame.
    ASSERT_TRUE(fixture.messages->send(SM::ChestOpened{6, 6}));
    ASSERT_TRUE(fixture.messages->send(
        SM::ChestLoot{6, 6, {make_item(40, ItemKind::Helmet), make_item(41, ItemKind::Aether)}, false}));
    EXPECT_TRUE(frame({}).continues());
    ASSERT_TRUE(run->panels.loot_panel);
    // In one frame with two items, the cursor starts at 2: Up to 1, A marks item 41, Down twice to
    // 3 (LOOT SELECTED), and A confirms.
    EXPECT_TRUE(frame({Button::Up, Button::A, Button::Down, Button::Down, Button::A}).continues());
    EXPECT_FALSE(run->panels.loot_panel);
    // Finished only once both expected messages have arrived.
    ASSERT_TRUE(server.finished());
    const auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(*received[0].get_if<CM::OpenChest>(), (CM::OpenChest{6, 6}));
    EXPECT_EQ(*received[1].get_if<CM::ConfirmChestLoot>(), (CM::ConfirmChestLoot{6, 6, {41}}));
}

} // namespace
} // namespace morva
