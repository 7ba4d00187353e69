// One focus per run frame: whatever is open, the press goes to the layer the
// picture shows on top, and nothing hidden acts or sends.
#include "client/dungeon/run_focus.h"

#include "client/dungeon/dungeon_run.h"
#include "client/dungeon/run_datagram.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/socket.h>

namespace morva {
namespace {

using namespace std::chrono_literals;
using test::DrawRecorder;
using test::make_character;
using test::make_item;

RawInput focus_press(Button b) { return RawInput::pressed(b); }
RawInput focus_release(Button b) { return RawInput::released(b); }
Gesture focus_gesture(Gesture::Kind kind, Button b) { return Gesture{kind, b, Button::Up}; }

// A playing run driven through whole frames: the test's clock, the fixture's
// UDP endpoint for the datagrams and a socket pair for the messages.
class RunFocusTest : public testing::Test {
public:
    void SetUp() override
    {
        run = fixture.build(test::tiny_map());
        run->loading = false;
        run->time_source = &clock;
        run->character = make_character("Morwen");
        run->last_snapshot_at = clock.now();
        fixture.server.drain(); // the registration datagram
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        run->game_stream = UniqueFd(pair[0]);
        server_end = UniqueFd(pair[1]);
        run->sounds.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
        WorldSnapshot snapshot;
        EntityState local;
        local.id = run->player_id;
        local.x = run->x;
        local.y = run->y;
        local.health = 80.0f;
        local.max_health = 100.0f;
        snapshot.entities.push_back(local);
        run->latest_snapshot = snapshot;
    }

    // One whole frame 40 ms after the last; keeps the datagram it sent.
    DungeonOutcome frame(std::vector<RawInput> input = {}, std::vector<Gesture> gestures = {})
    {
        clock.advance(40ms);
        run->last_snapshot_at = clock.now();
        DungeonOutcome outcome =
            run_dungeon_frame(*run, fixture.assets, fixture.framebuffer, 0.04f, 30, input, gestures);
        const auto bytes = fixture.server.receive_within(500ms);
        EXPECT_TRUE(bytes.has_value());
        const auto decoded = decode_value<UdpInput>(bytes.value_or(std::vector<u8>{}));
        EXPECT_TRUE(decoded.has_value());
        last_datagram = decoded ? *decoded : UdpInput{};
        return outcome;
    }

    // A tap: the press in one frame, the release in the next.
    DungeonOutcome tap(Button button)
    {
        DungeonOutcome outcome = frame({focus_press(button)});
        if (!outcome.continues())
            return outcome;
        return frame({focus_release(button)});
    }

    std::vector<ClientMessage> sent() { return test::read_sent_messages(server_end.get()); }
    bool sent_any_action() const { return last_datagram.actions[0] != 0 || last_datagram.actions[1] != 0; }

    void open_inventory_screen()
    {
        run->bag = {make_item(1, ItemKind::Helmet), make_item(2, ItemKind::Gloves),
                    make_item(3, ItemKind::CruxIngot, Rarity::Common, 5)};
        run->equipped = {make_item(9, ItemKind::Sword)};
        run->bag_capacity = 10;
        open_run_inventory(*run);
    }

    test::RunFixture fixture;
    test::FakeClock clock{0ns};
    std::unique_ptr<DungeonRun> run;
    UniqueFd server_end;
    std::vector<std::string> cues;
    UdpInput last_datagram;
};

// Start behind each full-screen picture: no pause menu opens, so Down, Down,
// Down, A cannot log the player out of a run they cannot see.
TEST_F(RunFocusTest, StartBehindAFullScreenPictureOpensNothing)
{
    struct Case {
        const char* name;
        std::function<void(RunFocusTest&)> open;
    };
    const std::vector<Case> cases = {
        {"inventory", [](RunFocusTest& t) { t.open_inventory_screen(); }},
        {"drop dialog",
         [](RunFocusTest& t) {
             t.open_inventory_screen();
             t.run->drop_dialog = DropDialog{t.run->bag[2], 1};
         }},
        {"reconnecting", [](RunFocusTest& t) { t.run->reconnect_deadline = t.clock.now() + 30s; }},
        {"lesson notes",
         [](RunFocusTest& t) {
             t.run->objectives_known = true;
             t.run->notes_panel_open = true;
         }},
    };
    for (const Case& c : cases) {
        for (const Gesture::Kind kind : {Gesture::Kind::Tap, Gesture::Kind::Hold}) {
            SetUp();
            c.open(*this);
            frame({}, {focus_gesture(kind, Button::Start)});
            EXPECT_FALSE(run->pause_menu.open) << c.name;
            DrawRecorder recorder;
            bool continues = true;
            for (Button button : {Button::Down, Button::Down, Button::Down, Button::A})
                continues = continues && frame({focus_press(button), focus_release(button)}).continues();
            EXPECT_TRUE(continues) << c.name;
            EXPECT_FALSE(recorder.text("SCREENSHOT")) << c.name;
            for (const ClientMessage& message : sent())
                EXPECT_FALSE(message.get_if<ClientMessage::RequestLogout>()) << c.name;
        }
    }
}

// The dash and the target lock are the world's: behind the inventory neither acts.
TEST_F(RunFocusTest, GesturesDoNotActBehindTheInventory)
{
    run->class_ = 1;
    run->stamina = run->stamina_max = 100.0f;
    open_inventory_screen();
    frame({}, {focus_gesture(Gesture::Kind::DoubleTap, Button::B)});
    EXPECT_FALSE(sent_any_action());
    EXPECT_EQ(run->stamina, 100.0f);
    EXPECT_TRUE(std::find(cues.begin(), cues.end(), "F3") == cues.end());
    frame({}, {focus_gesture(Gesture::Kind::Hold, Button::L1)});
    EXPECT_FALSE(run->target_mode);
    frame({}, {focus_gesture(Gesture::Kind::Hold, Button::B)});
    EXPECT_FALSE(run->sprint_held);
    EXPECT_FALSE(sent_any_action());
}

// Start closes the pause menu, and the Tap or Hold the same press reports
// later does not open it again; the next Start opens it as usual.
TEST_F(RunFocusTest, StartClosesThePauseMenuForGood)
{
    for (const Gesture::Kind kind : {Gesture::Kind::Tap, Gesture::Kind::Hold}) {
        SetUp();
        frame({}, {focus_gesture(Gesture::Kind::Tap, Button::Start)});
        ASSERT_TRUE(run->pause_menu.open);
        frame({focus_press(Button::Start)});
        EXPECT_FALSE(run->pause_menu.open);
        if (kind == Gesture::Kind::Hold) {
            frame({}, {focus_gesture(Gesture::Kind::Hold, Button::Start)});
            frame({focus_release(Button::Start)}, {focus_gesture(Gesture::Kind::HoldRelease, Button::Start)});
        } else {
            frame({focus_release(Button::Start)});
            frame({}, {focus_gesture(Gesture::Kind::Tap, Button::Start)});
        }
        DrawRecorder recorder;
        frame();
        EXPECT_FALSE(run->pause_menu.open);
        EXPECT_FALSE(recorder.text("SCREENSHOT"));
        // The next press is a new one.
        frame({focus_press(Button::Start), focus_release(Button::Start)});
        frame({}, {focus_gesture(Gesture::Kind::Tap, Button::Start)});
        EXPECT_TRUE(run->pause_menu.open);
    }
}

// A on the loot panel marks the item and does nothing else: no swing, no
// light-attack bit, no "E1".
TEST_F(RunFocusTest, TheLootPanelKeepsTheAttackKeys)
{
    LootPanel panel;
    panel.items = {make_item(5, ItemKind::Boots)};
    panel.marked = {false};
    panel.corpse_name = "bea";
    panel.cursor = 0;
    run->loot_panel = panel;
    frame({focus_press(Button::A)});
    EXPECT_FALSE(sent_any_action());
    clock.advance(100ms);
    frame({focus_release(Button::A)});
    EXPECT_FALSE(sent_any_action());
    ASSERT_TRUE(run->loot_panel);
    EXPECT_TRUE(run->loot_panel->marked[0]);
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_FALSE(sent_any_action());
    }
    EXPECT_TRUE(std::find(cues.begin(), cues.end(), "E1") == cues.end());
    EXPECT_TRUE(sent().empty());
}

// The run's screen opened by a tap of Select: A on a worn item does nothing
// and its hint never offers A:UNEQUIP.
TEST_F(RunFocusTest, TheRunsInventoryNeverUnequips)
{
    run->equipped = {make_item(9, ItemKind::Sword)};
    frame({focus_press(Button::Select)});
    clock.advance(100ms);
    frame({focus_release(Button::Select)});
    ASSERT_TRUE(run->inventory);
    EXPECT_TRUE(run->inventory->no_unequip);
    // Over to the loadout and onto the weapon's slot (5).
    tap(Button::R1);
    ASSERT_EQ(run->inventory->tab, InventoryTab::Loadout);
    run->inventory->loadout_cursor = 5;
    cues.clear();
    DrawRecorder recorder;
    frame();
    bool offers_unequip = false;
    for (const auto& call : recorder.calls())
        offers_unequip = offers_unequip || call.text.find("A:UNEQUIP") != std::string::npos;
    EXPECT_FALSE(offers_unequip);
    tap(Button::A);
    EXPECT_TRUE(cues.empty());
    EXPECT_TRUE(sent().empty());
    ASSERT_TRUE(run->inventory);
    EXPECT_TRUE(run->inventory->equipped[5]);
}

} // namespace
} // namespace morva
