// One focus per run frame: whatever is open, the press goes to the layer the
// picture shows on top, and nothing hidden acts or sends.
#include "client/dungeon/focus.h"

#include "client/dungeon/dungeon_run.h"
#include "client/dungeon/input/input_step.h"
#include "client/dungeon/link/datagram.h"
#include "client/input/gestures.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"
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
        run->link.last_snapshot_at = clock.now();
        fixture.server.drain(); // the registration datagram
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        run->link.game_stream = UniqueFd(pair[0]);
        server_end = UniqueFd(pair[1]);
        run->sounds.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
        WorldSnapshot snapshot;
        EntityState local;
        local.id = run->link.player_id;
        local.x = run->x;
        local.y = run->y;
        local.health = 80.0f;
        local.max_health = 100.0f;
        snapshot.entities.push_back(local);
        run->link.latest_snapshot = snapshot;
    }

    // One whole frame 40 ms after the last; keeps the datagram it sent.
    DungeonOutcome frame(std::vector<RawInput> input = {}, std::vector<Gesture> gestures = {})
    {
        return frame_after(40ms, std::move(input), std::move(gestures));
    }

    // One whole frame `step` after the last, its dt capped as the main loop
    // caps it; a snapshot came just now unless the link is silent.
    enum class Link { Alive, Silent };
    DungeonOutcome frame_after(Nanoseconds step, std::vector<RawInput> input = {}, std::vector<Gesture> gestures = {},
                               Link link = Link::Alive)
    {
        clock.advance(step);
        if (link == Link::Alive)
            run->link.last_snapshot_at = clock.now();
        const f32 dt = std::min(std::chrono::duration<f32>(step).count(), 0.05f);
        DungeonOutcome outcome =
            run_dungeon_frame(*run, fixture.assets, fixture.framebuffer, dt, 30, input, gestures);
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

    std::vector<ClientMessage> sent() { return test::read_sent_messages(*run, server_end.get()); }
    // Whether the run wrote anything on its connection: its writes on the
    // socket pair are complete when the frame returns, so a look without
    // waiting sees them all.
    bool anything_sent() const
    {
        u8 byte = 0;
        return ::recv(server_end.get(), &byte, 1, MSG_DONTWAIT | MSG_PEEK) > 0;
    }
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
             t.run->panels.drop_dialog = DropDialog{t.run->bag[2], 1};
         }},
        {"reconnecting", [](RunFocusTest& t) { t.run->link.reconnect_deadline = t.clock.now() + 30s; }},
        {"lesson notes",
         [](RunFocusTest& t) {
             t.run->hud.objectives_known = true;
             t.run->panels.notes_panel_open = true;
         }},
    };
    for (const Case& c : cases) {
        for (const Gesture::Kind kind : {Gesture::Kind::Tap, Gesture::Kind::Hold}) {
            SetUp();
            c.open(*this);
            frame({}, {focus_gesture(kind, Button::Start)});
            EXPECT_FALSE(run->panels.pause_menu.open) << c.name;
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
    EXPECT_FALSE(run->input.target_mode);
    frame({}, {focus_gesture(Gesture::Kind::Hold, Button::B)});
    EXPECT_FALSE(run->input.sprint_held);
    EXPECT_FALSE(sent_any_action());
}

// Start closes the pause menu, and the Tap or Hold the same press reports
// later does not open it again; the next Start opens it as usual.
TEST_F(RunFocusTest, StartClosesThePauseMenuForGood)
{
    for (const Gesture::Kind kind : {Gesture::Kind::Tap, Gesture::Kind::Hold}) {
        SetUp();
        frame({}, {focus_gesture(Gesture::Kind::Tap, Button::Start)});
        ASSERT_TRUE(run->panels.pause_menu.open);
        frame({focus_press(Button::Start)});
        EXPECT_FALSE(run->panels.pause_menu.open);
        if (kind == Gesture::Kind::Hold) {
            frame({}, {focus_gesture(Gesture::Kind::Hold, Button::Start)});
            frame({focus_release(Button::Start)}, {focus_gesture(Gesture::Kind::HoldRelease, Button::Start)});
        } else {
            frame({focus_release(Button::Start)});
            frame({}, {focus_gesture(Gesture::Kind::Tap, Button::Start)});
        }
        DrawRecorder recorder;
        frame();
        EXPECT_FALSE(run->panels.pause_menu.open);
        EXPECT_FALSE(recorder.text("SCREENSHOT"));
        // The next press is a new one.
        frame({focus_press(Button::Start), focus_release(Button::Start)});
        frame({}, {focus_gesture(Gesture::Kind::Tap, Button::Start)});
        EXPECT_TRUE(run->panels.pause_menu.open);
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
    run->panels.loot_panel = panel;
    frame({focus_press(Button::A)});
    EXPECT_FALSE(sent_any_action());
    clock.advance(100ms);
    frame({focus_release(Button::A)});
    EXPECT_FALSE(sent_any_action());
    ASSERT_TRUE(run->panels.loot_panel);
    EXPECT_TRUE(run->panels.loot_panel->marked[0]);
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
    ASSERT_TRUE(run->panels.inventory);
    EXPECT_TRUE(run->panels.inventory->no_unequip);
    // Over to the loadout and onto the weapon's slot (5).
    tap(Button::R1);
    ASSERT_EQ(run->panels.inventory->tab, InventoryTab::Loadout);
    run->panels.inventory->loadout_cursor = 5;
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
    ASSERT_TRUE(run->panels.inventory);
    EXPECT_TRUE(run->panels.inventory->equipped[5]);
}

// One layer of the invariant's table: how to open it, a text only it draws
// (none when the recorder cannot see its drawing), a key it answers without
// sending anything, and its state, to tell whether a press reached it.
struct FocusLayerCase {
    RunLayer layer;
    const char* name;
    std::function<void(RunFocusTest&)> open;
    const char* marker;
    Button probe;
    std::function<std::string(const DungeonRun&)> state;
};

std::string flags_text(std::initializer_list<u64> values)
{
    std::string text;
    for (u64 value : values)
        text += std::to_string(value) + ",";
    return text;
}

std::vector<FocusLayerCase> focus_layer_cases()
{
    return {
        {RunLayer::QuickPicker, "picker", [](RunFocusTest& t) { t.run->panels.quick_picker_open = true; }, "SP",
         Button::Right,
         [](const DungeonRun& r) { return flags_text({r.panels.quick_picker_open, r.panels.quick_picker_cursor}); }},
        {RunLayer::PauseMenu, "pause", [](RunFocusTest& t) { t.run->panels.pause_menu.open = true; }, nullptr, Button::Down,
         [](const DungeonRun& r) { return flags_text({r.panels.pause_menu.open, r.panels.pause_menu.cursor}); }},
        {RunLayer::NotesPanel, "notes",
         [](RunFocusTest& t) {
             t.run->hud.objectives_known = true;
             t.run->panels.notes_panel_open = true;
         },
         "GRIM'S LESSONS", Button::Down,
         [](const DungeonRun& r) {
             return flags_text({r.panels.notes_panel_open, r.panels.notes_cursor, r.panels.notes_detail.value_or(99)});
         }},
        {RunLayer::LootPanel, "loot",
         [](RunFocusTest& t) {
             LootPanel panel;
             panel.items = {make_item(5, ItemKind::Boots)};
             panel.marked = {false};
             t.run->panels.loot_panel = panel;
         },
         "LOOT SELECTED", Button::Down,
         [](const DungeonRun& r) {
             return r.panels.loot_panel ? flags_text({1, r.panels.loot_panel->cursor, r.panels.loot_panel->marked[0]}) : "0";
         }},
        {RunLayer::SummonPanel, "summon", [](RunFocusTest& t) { t.run->panels.summon_panel_open = true; },
         "THE CIRCLE HUNGERS", Button::Down,
         [](const DungeonRun& r) { return flags_text({r.panels.summon_panel_open, r.panels.summon_choice}); }},
        {RunLayer::QuickChat, "chat", [](RunFocusTest& t) { t.run->panels.quick_chat.open = true; }, nullptr, Button::Down,
         [](const DungeonRun& r) {
             const QuickChatState& chat = r.panels.quick_chat;
             return flags_text({chat.open, chat.mode, chat.phrase, chat.category});
         }},
        {RunLayer::SpawnMenu, "spawn menu", [](RunFocusTest& t) { t.run->panels.spawn_menu_open = true; }, "Prismatic Slime",
         Button::Down,
         [](const DungeonRun& r) { return flags_text({r.panels.spawn_menu_open, r.panels.spawn_page, r.panels.spawn_cursor}); }},
        {RunLayer::Inventory, "inventory", [](RunFocusTest& t) { t.open_inventory_screen(); }, "LOADOUT",
         Button::Right,
         [](const DungeonRun& r) {
             if (!r.panels.inventory)
                 return std::string("0");
             const InventoryState& screen = *r.panels.inventory;
             return flags_text({1, screen.grid_col, screen.grid_row, screen.grid_scroll,
                                static_cast<u64>(screen.tab), screen.loadout_cursor});
         }},
        {RunLayer::CruciblePanel, "crucible", [](RunFocusTest& t) { t.run->panels.crucible_panel = DungeonCruciblePanel{}; },
         "SLOTS LEFT", Button::R1,
         [](const DungeonRun& r) {
             return r.panels.crucible_panel ? flags_text({1, r.panels.crucible_panel->tab, r.panels.crucible_panel->cursor}) : "0";
         }},
        {RunLayer::DropDialog, "drop dialog",
         [](RunFocusTest& t) { t.run->panels.drop_dialog = DropDialog{make_item(3, ItemKind::CruxIngot, Rarity::Common, 5), 1}; },
         "How many to drop?", Button::Right,
         [](const DungeonRun& r) { return r.panels.drop_dialog ? flags_text({1, r.panels.drop_dialog->amount}) : "0"; }},
        {RunLayer::DeleteConfirm, "delete confirmation",
         [](RunFocusTest& t) { t.run->panels.delete_confirm = make_item(4, ItemKind::Boots); },
         "ITEM WILL BE PERMANENTLY", Button::B,
         [](const DungeonRun& r) { return flags_text({r.panels.delete_confirm.has_value()}); }},
        {RunLayer::Reconnecting, "reconnecting",
         [](RunFocusTest& t) { t.run->link.reconnect_deadline = t.clock.now() + 30s; }, nullptr, Button::Down,
         [](const DungeonRun& r) { return flags_text({r.link.reconnect_deadline.has_value()}); }},
    };
}

// What the world does with a press: movement, an attack hold, the quick keys.
std::string world_state(const DungeonRun& r)
{
    return flags_text({r.input.dpad_held[0], r.input.dpad_held[1], r.input.dpad_held[2], r.input.dpad_held[3], r.input.a_pressed_at.has_value(),
                       r.input.select_pressed_at.has_value(), r.input.l1_pressed_at.has_value(), r.input.sprint_held, r.input.target_mode});
}

// The last place a text was drawn in the frame's calls, or none.
std::optional<std::size_t> last_drawn(const DrawRecorder& recorder, const char* marker)
{
    std::optional<std::size_t> found;
    if (!marker)
        return found;
    for (std::size_t i = 0; i < recorder.calls().size(); ++i)
        if (recorder.calls()[i].text == marker)
            found = i;
    return found;
}

// For every pair of layers, opened in either order: the picture shows the
// layer on top of the list (its text last, or alone over a full-screen
// picture), the next press reaches that layer and no other, and nothing
// hidden sends a message or an action bit.
TEST_F(RunFocusTest, ThePressGoesToTheLayerDrawnOnTopForEveryPairOfLayers)
{
    const std::vector<FocusLayerCase> cases = focus_layer_cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (std::size_t j = 0; j < cases.size(); ++j) {
            if (i == j)
                continue;
            const FocusLayerCase& first = cases[i];
            const FocusLayerCase& second = cases[j];
            const std::string label = std::string(first.name) + " then " + second.name;
            SetUp();
            first.open(*this);
            second.open(*this);
            const RunLayer expected_top = first.layer > second.layer ? first.layer : second.layer;
            const FocusLayerCase& top = first.layer == expected_top ? first : second;
            const FocusLayerCase& hidden = first.layer == expected_top ? second : first;

            DrawRecorder recorder;
            ASSERT_TRUE(frame().continues()) << label;
            EXPECT_EQ(run_focus(*run), expected_top) << label;
            const auto top_at = last_drawn(recorder, top.marker);
            const auto hidden_at = last_drawn(recorder, hidden.marker);
            if (top.marker) {
                EXPECT_TRUE(top_at) << label << ": the top layer is not drawn";
            }
            // The drop dialog is drawn over the inventory screen it was raised from.
            const bool over_its_screen = top.layer == RunLayer::DropDialog && hidden.layer == RunLayer::Inventory;
            if (covers_screen(top.layer) && !over_its_screen) {
                EXPECT_FALSE(hidden_at) << label << ": a layer under a full-screen picture is drawn";
            }
            if (top_at && hidden_at) {
                EXPECT_GT(*top_at, *hidden_at) << label << ": the hidden layer is drawn over the top one";
            }

            const std::string top_before = top.state(*run);
            const std::string hidden_before = hidden.state(*run);
            const std::string world_before = world_state(*run);
            ASSERT_TRUE(frame({focus_press(top.probe), focus_release(top.probe)}).continues()) << label;
            if (top.layer != RunLayer::Reconnecting) {
                EXPECT_NE(top.state(*run), top_before) << label << ": the top layer missed the press";
            }
            EXPECT_EQ(hidden.state(*run), hidden_before) << label << ": a hidden layer took the press";
            EXPECT_EQ(world_state(*run), world_before) << label << ": the world took the press";
            EXPECT_FALSE(sent_any_action()) << label;
            EXPECT_FALSE(anything_sent()) << label << ": a message went out";
        }
    }
}

// The key that closes each layer, pressed (and released) in one frame: B for
// most; the test chamber's spawn menu closes at once on a tap of Select (its
// B waits for the end of the frame's list).
std::vector<RawInput> closing_keys(RunLayer layer)
{
    if (layer == RunLayer::SpawnMenu)
        return {focus_press(Button::Select), focus_release(Button::Select)};
    return {focus_press(Button::B), focus_release(Button::B)};
}

// A press in the frame after the one that closed the top layer goes to the
// layer now on top: a direction over the bare world walks, and over another
// layer it reaches that layer, whichever layer was closed.
TEST_F(RunFocusTest, APressAfterTheOneThatClosedTheTopLayerGoesToTheNewTop)
{
    const std::vector<FocusLayerCase> cases = focus_layer_cases();
    for (const FocusLayerCase& only : cases) {
        if (only.layer == RunLayer::Reconnecting)
            continue; // no press closes it
        SetUp();
        run->is_test_chamber = only.layer == RunLayer::SpawnMenu;
        only.open(*this);
        ASSERT_EQ(run_focus(*run), only.layer) << only.name;
        const f32 y_before = run->y;
        std::vector<RawInput> input = closing_keys(only.layer);
        input.push_back(focus_press(Button::Down));
        ASSERT_TRUE(frame(input).continues()) << only.name;
        EXPECT_EQ(run_focus(*run), RunLayer::World) << only.name;
        EXPECT_TRUE(run->input.dpad_held[1]) << only.name << ": Down was dropped";
        frame();
        EXPECT_GT(run->y, y_before) << only.name << ": the character does not walk";
    }
    for (const FocusLayerCase& first : cases) {
        for (const FocusLayerCase& second : cases) {
            const RunLayer top_layer = std::max(first.layer, second.layer);
            if (first.layer == second.layer || top_layer == RunLayer::Reconnecting)
                continue;
            const FocusLayerCase& top = first.layer == top_layer ? first : second;
            const FocusLayerCase& below = first.layer == top_layer ? second : first;
            const std::string label = std::string(top.name) + " closed over " + below.name;
            SetUp();
            run->is_test_chamber = top.layer == RunLayer::SpawnMenu;
            below.open(*this);
            top.open(*this);
            ASSERT_EQ(run_focus(*run), top.layer) << label;
            const std::string below_before = below.state(*run);
            const std::string world_before = world_state(*run);
            std::vector<RawInput> input = closing_keys(top.layer);
            input.push_back(focus_press(below.probe));
            input.push_back(focus_release(below.probe));
            ASSERT_TRUE(frame(input).continues()) << label;
            EXPECT_NE(below.state(*run), below_before) << label << ": the new top layer missed the press";
            EXPECT_EQ(world_state(*run), world_before) << label << ": the world took the press";
        }
    }
}

// What the issue saw: a press that opens a layer (R1, R2, L2) hands the
// frame's next press to that layer.
TEST_F(RunFocusTest, APressAfterTheOneThatOpenedALayerGoesToIt)
{
    struct Case {
        const char* name;
        Button opener;
        Button next;
        std::function<bool(const DungeonRun&)> reached;
    };
    const std::vector<Case> cases = {
        {"R1 then Right", Button::R1, Button::Right,
         [](const DungeonRun& r) { return r.panels.quick_picker_open && r.panels.quick_picker_cursor == 2; }},
        {"R2 then Down", Button::R2, Button::Down,
         [](const DungeonRun& r) { return r.panels.notes_panel_open && r.panels.notes_cursor == 1; }},
        {"L2 then Down", Button::L2, Button::Down,
         [](const DungeonRun& r) { return r.panels.quick_chat.open && r.panels.quick_chat.mode == 1; }},
    };
    for (const Case& c : cases) {
        SetUp();
        run->hud.objectives_known = true; // nine lesson pages for the notes' cursor
        ASSERT_TRUE(frame({focus_press(c.opener), focus_press(c.next)}).continues()) << c.name;
        EXPECT_TRUE(c.reached(*run)) << c.name;
        EXPECT_FALSE(run->input.dpad_held[1] || run->input.dpad_held[3]) << c.name << ": the world took it";
    }
}

// The pause menu through the real gesture deriver, one frame every 33 ms:
// Start closes the menu, and another tap of Start at each distance after the
// closing release reopens it. Within the double-tap window the second press
// is a DoubleTap, which opens nothing; then the tap after it does.
TEST_F(RunFocusTest, AStartTapAfterTheOneThatClosedThePauseMenuOpensItAgain)
{
    struct Case {
        i64 after_release_ms;
        bool double_tap;
    };
    for (const Case c : {Case{100, true}, Case{132, false}, Case{165, false}, Case{400, false}}) {
        SetUp();
        const std::string label = std::to_string(c.after_release_ms) + " ms";
        ButtonTracks tracks;
        bool saw_double_tap = false;
        // One frame `ms` after the last, with the gestures the deriver makes of
        // the input at the moment the frame begins.
        const auto derived_frame = [&](i64 ms, std::vector<RawInput> input) {
            const std::chrono::milliseconds step(ms);
            test::FakeClock frame_start(0ns);
            frame_start.set(clock.peek() + step);
            const std::vector<Gesture> gestures = derive_gestures(tracks, input, frame_start);
            for (const Gesture& g : gestures)
                saw_double_tap = saw_double_tap || (g.kind == Gesture::Kind::DoubleTap && g.button == Button::Start);
            ASSERT_TRUE(frame_after(step, std::move(input), gestures).continues());
        };
        const auto tap_and_wait = [&] {
            derived_frame(33, {focus_press(Button::Start)});
            derived_frame(33, {focus_release(Button::Start)});
            for (int i = 0; i < 6; ++i)
                derived_frame(33, {});
        };
        tap_and_wait();
        ASSERT_TRUE(run->panels.pause_menu.open) << label;
        // The closing tap.
        derived_frame(33, {focus_press(Button::Start)});
        ASSERT_FALSE(run->panels.pause_menu.open) << label;
        derived_frame(33, {focus_release(Button::Start)});
        // The next press, at this distance from the closing release.
        i64 left = c.after_release_ms;
        for (; left > 33; left -= 33)
            derived_frame(33, {});
        derived_frame(left, {focus_press(Button::Start)});
        derived_frame(33, {focus_release(Button::Start)});
        for (int i = 0; i < 6; ++i)
            derived_frame(33, {});
        EXPECT_EQ(saw_double_tap, c.double_tap) << label;
        if (c.double_tap) {
            EXPECT_FALSE(run->panels.pause_menu.open) << label << ": a DoubleTap of Start opens nothing";
            tap_and_wait();
        }
        EXPECT_TRUE(run->panels.pause_menu.open) << label << ": the tap was swallowed";
    }
}

// Silence is counted under the drop dialog: RECONNECTING covers it within
// 9 s, and the dialog waits beneath it as it was.
TEST_F(RunFocusTest, TheLinkWatchRunsUnderTheDropDialog)
{
    run->link.session_token = "secret-token";
    run->link.server_address = "127.0.0.1:1"; // nothing listens there
    run->link.reconnect_timing.window = 10ms;
    open_inventory_screen();
    run->panels.drop_dialog = DropDialog{run->bag[2], 3};
    run->link.last_snapshot_at = clock.peek();
    DrawRecorder recorder;
    bool covered = false;
    // Frames a quarter of a second apart: the silence, not the frame rate, is what counts.
    for (int i = 0; i < 9000 / 250 && !covered; ++i) {
        ASSERT_TRUE(frame_after(250ms, {}, {}, Link::Silent).continues());
        covered = run->link.reconnect_deadline.has_value();
        EXPECT_EQ(covered, recorder.texts("How many to drop?").empty()) << "frame " << i;
        recorder.clear();
    }
    EXPECT_TRUE(covered);
    test::save_screen(fixture.framebuffer, "run_reconnecting_over_drop_dialog.png");
    EXPECT_EQ(run_focus(*run), RunLayer::Reconnecting);
    ASSERT_TRUE(run->panels.drop_dialog);
    EXPECT_EQ(run->panels.drop_dialog->amount, 3u);
    EXPECT_TRUE(run->panels.inventory);
}

// Death closes whatever panel is open, the inventory's screen included: the
// frame that learns of it already shows the world and the fall.
TEST_F(RunFocusTest, DeathClosesThePanelsAndShowsTheFallAtOnce)
{
    open_inventory_screen();
    run->panels.quick_chat.open = true;
    DrawRecorder recorder;
    ASSERT_TRUE(frame().continues());
    ASSERT_TRUE(recorder.text("LOADOUT"));
    ASSERT_TRUE(fixture.messages->send(ServerMessage::PlayerDied{}));
    ASSERT_TRUE(fixture.messages->send(ServerMessage::DeathResult{3, "Slain by a slime"}));
    recorder.clear();
    ASSERT_TRUE(frame().continues());
    ASSERT_TRUE(run->death_reason);
    EXPECT_FALSE(run->panels.inventory);
    EXPECT_FALSE(run->panels.quick_chat.open);
    EXPECT_EQ(run_focus(*run), RunLayer::World);
    EXPECT_FALSE(recorder.text("LOADOUT")) << "the inventory hides the fall";
    EXPECT_TRUE(recorder.text("Y")) << "the world's action bar is not drawn";
    test::save_screen(fixture.framebuffer, "run_death_over_inventory.png");
    // Nothing opens over the fall, and its presses send nothing.
    for (Button button : {Button::Select, Button::R1, Button::R2, Button::L2}) {
        recorder.clear();
        ASSERT_TRUE(frame({focus_press(button), focus_release(button)}).continues());
        EXPECT_EQ(run_focus(*run), RunLayer::World) << static_cast<int>(button);
        EXPECT_FALSE(recorder.text("LOADOUT"));
    }
    frame({}, {focus_gesture(Gesture::Kind::Tap, Button::Start)});
    EXPECT_FALSE(run->panels.pause_menu.open);
    EXPECT_FALSE(anything_sent());
}

// The run's clocks that send a message when they run out: a chest lid that
// finished opening asks for the chest's loot, the extraction hold asks to
// leave, the crystal ball's channel spends a charge.
struct SendingClock {
    const char* name;
    std::function<void(RunFocusTest&)> start;
    f32 seconds; // how long it runs before it sends
    std::function<bool(const ClientMessage&)> sent_by_it;
};

std::vector<SendingClock> sending_clocks()
{
    return {
        {"chest lid", [](RunFocusTest& t) { t.run->world.chest_open_timers[{6, 6}] = 0.0f; }, 0.32f,
         [](const ClientMessage& m) { return m.is<ClientMessage::LootChest>(); }},
        {"extraction hold",
         [](RunFocusTest& t) {
             ASSERT_TRUE(t.run->world.portal_tile);
             t.run->portal_opens_in_ticks = 0;
             t.run->x = static_cast<f32>(t.run->world.portal_tile->first) * 16.0f;
             t.run->y = static_cast<f32>(t.run->world.portal_tile->second) * 16.0f;
             t.run->input.select_held = true;
         },
         1.5f, [](const ClientMessage& m) { return m.is<ClientMessage::RequestExtraction>(); }},
        {"crystal ball",
         [](RunFocusTest& t) {
             Item ball = make_item(40, ItemKind::Tome);
             ball.charges = std::pair<u32, u32>{3, 5};
             t.run->equipped = {ball};
             t.run->input.orb_channel = 5.0f;
         },
         5.0f, [](const ClientMessage& m) { return m.is<ClientMessage::SpendOrbCharge>(); }},
    };
}

// Nothing the player cannot read acts for them: behind each picture that
// hides the world (a full-screen panel, the lesson notes or the bounty
// journal, RECONNECTING) no clock of the world sends its message. With the
// world in view each does.
TEST_F(RunFocusTest, NoClockSendsAMessageWhileTheWorldIsHidden)
{
    std::vector<FocusLayerCase> hiding;
    for (const FocusLayerCase& c : focus_layer_cases())
        if (covers_screen(c.layer) || c.layer == RunLayer::NotesPanel)
            hiding.push_back(c);
    // Outside the tutorial the notes page is the bounty journal.
    hiding.push_back({RunLayer::NotesPanel, "journal", [](RunFocusTest& t) { t.run->panels.notes_panel_open = true; },
                      "BOUNTY JOURNAL", Button::Down, nullptr});
    for (const SendingClock& running : sending_clocks()) {
        const int frames = static_cast<int>((running.seconds + 0.2f) / 0.04f);
        SetUp();
        running.start(*this);
        bool sent_in_view = false;
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(frame().continues()) << running.name;
        for (const ClientMessage& message : sent())
            sent_in_view = sent_in_view || running.sent_by_it(message);
        EXPECT_TRUE(sent_in_view) << running.name << ": the clock never ran out in view";
        for (const FocusLayerCase& layer : hiding) {
            const std::string label = std::string(running.name) + " under " + layer.name;
            SetUp();
            running.start(*this);
            layer.open(*this);
            for (int i = 0; i < frames; ++i)
                ASSERT_TRUE(frame().continues()) << label;
            EXPECT_FALSE(anything_sent()) << label;
        }
    }
}

} // namespace
} // namespace morva
