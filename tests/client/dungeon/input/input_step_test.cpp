/*
 * Tests the dungeon run's input phase end to end. Raw presses and gestures go into
 * run_input_phase, and the result is checked three ways: in the UDP datagram the fixture's server
 * receives, in the run's state, and for RunInputLinkTest in the messages written to a socketpair
 * standing in for the game stream, plus the sound cues played. A fake clock moves only when a test
 * advances it, so hold lengths such as 149 versus 150 ms or 299 versus 300 ms are exact. step
 * expects each call to send exactly one datagram. Free tests cover quick-slot resolution, timer
 * countdown and the attack animation on a bare DungeonRun.
 */
#include "client/dungeon/local_updates.h"
#include "client/dungeon/link/datagram.h"
#include "client/dungeon/input/input_step.h"
#include "client/dungeon/input/input_upkeep.h"
#include "client/dungeon/panels/local_panels.h"
#include "client/dungeon/link/prediction.h"
#include "client/dungeon/input/targeting.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/socket.h>

namespace morva {
namespace {

using namespace std::chrono_literals;
using test::RunFixture;

// Shorthands for one raw press or release, and for a gesture of the given kind on a button.
RawInput press(Button b) { return RawInput::pressed(b); }
RawInput release(Button b) { return RawInput::released(b); }
Gesture gesture(Gesture::Kind kind, Button b) { return Gesture{kind, b, Button::Up}; }

// A playing run against the fixture's UDP endpoint, on a clock that moves only
// when the test moves it.
class RunInputTest : public testing::Test {
protected:
    // Points the run at the fake clock, so that press times and hold lengths come from it alone.
    void SetUp() override
    {
        run = fixture.build(test::tiny_map());
        run->loading = false;
        run->time_source = &clock;
        // Drains the datagram sent at registration, so that each later receive returns the
        // datagram of a single step.
        fixture.server.drain(); // the registration datagram
    }

    // One input step; the datagram it sent, decoded.
    UdpInput step(std::vector<RawInput> input = {}, std::vector<Gesture> gestures = {})
    {
        // Each step is 0.05 s. A missing or undecodable datagram fails the expectation and yields
        // a default UdpInput, so the test continues with zeroed fields.
        last_step = run_input_phase(*run, fixture.assets, fixture.framebuffer, RunFrame{0.05f, 30, input, gestures});
        auto bytes = fixture.server.receive_within(500ms);
        EXPECT_TRUE(bytes.has_value());
        last_bytes = bytes.value_or(std::vector<u8>{});
        auto decoded = decode_value<UdpInput>(last_bytes);
        EXPECT_TRUE(decoded.has_value());
        return decoded ? decoded.value() : UdpInput{};
    }

    // A living enemy this far from the player's cell.
    EnemyState enemy_near(u32 id, f32 dx, f32 dy) const
    {
        // Health 10 makes the enemy count as alive. Its offset is from run->x and run->y, not from
        // the player's cell centre.
        EnemyState enemy;
        enemy.id = id;
        enemy.health = 10;
        enemy.x = run->x + dx;
        enemy.y = run->y + dy;
        return enemy;
    }

    void snapshot_with(std::vector<EnemyState> enemies, std::vector<EntityState> entities = {})
    {
        WorldSnapshot snapshot;
        snapshot.enemies = std::move(enemies);
        snapshot.entities = std::move(entities);
        // Replaces the whole latest snapshot, dropping any earlier enemies or entities.
        run->link.latest_snapshot = std::move(snapshot);
    }

    RunFixture fixture;
    test::FakeClock clock{0ns};
    std::unique_ptr<DungeonRun> run;
    // The phase's return value from the last step, kept for tests that need it.
    RunStep last_step;
    std::vector<u8> last_bytes;
};

TEST_F(RunInputTest, TheDatagramCarriesEveryFieldInWireOrder)
{
    run->input.target_enemy = 0x11223344u;
    const UdpInput sent = step();
    // Multi-byte fields are written low byte first: the target 0x11223344 goes out as 44 33 22 11.
    // Each optional target is one tag byte, 1 or 0, followed by the value only when present. The
    // first step gets seq 1.
    const std::vector<u8> expected{
        7, 0, 0, 0,                   // player id
        8, 7, 6, 5, 4, 3, 2, 1,       // run token
        1, 0, 0, 0,                   // seq
        0x00, 0x00, 0x20, 0x44,       // x 640
        0x00, 0x00, 0x40, 0x43,       // y 192
        0, 1,                         // facing down
        0, 0,                         // no actions
        1, 0x44, 0x33, 0x22, 0x11,    // the enemy target
        0,                            // no player target
    };
    EXPECT_EQ(last_bytes, expected);
    EXPECT_EQ(sent.seq, 1u);
    EXPECT_EQ(run->link.input_history.size(), 1u);
}

TEST_F(RunInputTest, AHeldJustUnderHalfASecondIsALightAttackAndHalfASecondHeavy)
{
    struct Case {
        std::chrono::milliseconds held;
        u8 expected_bit;
    };
    // Each case clears the actions and the press time, then holds A for the given time on the fake
    // clock.
    for (const Case c : {Case{499ms, ACTION_LIGHT}, Case{500ms, ACTION_HEAVY}}) {
        SCOPED_TRACE(c.held.count());
        run->input.actions = {};
        run->input.a_pressed_at.reset();
        step({press(Button::A)});
        clock.advance(c.held);
        const UdpInput held = step();
        const UdpInput released = step({release(Button::A)});
        if (c.expected_bit == ACTION_HEAVY) {
            EXPECT_EQ(held.actions[0], ACTION_HEAVY) << "triggered while still down";
            EXPECT_EQ(released.actions[0], ACTION_HEAVY) << "the release adds no light attack";
        } else {
            EXPECT_EQ(held.actions[0], 0);
            EXPECT_EQ(released.actions[0], ACTION_LIGHT);
        }
        // Two empty steps let the sent action bits expire before the next case.
        step();
        step(); // let the holds run out
    }
}

TEST_F(RunInputTest, ALightAttackIsInExactlyThreeDatagramsAndTheAbilityInFour)
{
    run->input.sprint_held = false;
    // A press time of now makes the release in the first step a light attack.
    run->input.a_pressed_at = clock.peek();
    std::vector<u8> light;
    light.push_back(step({release(Button::A)}).actions[0]);
    for (int i = 0; i < 3; ++i)
        light.push_back(step().actions[0]);
    // The light bit rides in the release datagram and the two after it, then clears.
    EXPECT_EQ(light, (std::vector<u8>{ACTION_LIGHT, ACTION_LIGHT, ACTION_LIGHT, 0}));

    std::vector<u8> ability;
    ability.push_back(step({press(Button::Y)}).actions[0]);
    for (int i = 0; i < 4; ++i)
        ability.push_back(step().actions[0]);
    // The ability bit rides in four datagrams, the press's included.
    EXPECT_EQ(ability, (std::vector<u8>{ACTION_ABILITY, ACTION_ABILITY, ACTION_ABILITY, ACTION_ABILITY, 0}));
}

TEST_F(RunInputTest, AnActionTriggeredWhileStunnedIsLost)
{
    EntityState local;
    local.id = run->link.player_id;
    local.stun_ticks = 20;
    snapshot_with({}, {local});
    run->stun_ticks = 20; // the snapshot intake's copy, which the datagram reads
    std::vector<u8> seen;
    seen.push_back(step({press(Button::Y)}).actions[0]);
    seen.push_back(step().actions[0]);
    run->link.latest_snapshot->entities[0].stun_ticks = 0;
    run->stun_ticks = 0;
    seen.push_back(step().actions[0]);
    seen.push_back(step().actions[0]);
    seen.push_back(step().actions[0]);
    // The ability was pressed while stunned, and its four-datagram window kept running. The first
    // two datagrams were blanked by the stun, so only the last two carry it.
    EXPECT_EQ(seen, (std::vector<u8>{0, 0, ACTION_ABILITY, ACTION_ABILITY, 0}));
}

TEST_F(RunInputTest, DeadOrDownedSendsNoActionsButStillPositionAndTarget)
{
    run->local_downed = true;
    run->input.target_enemy = 3u;
    const UdpInput sent = step({press(Button::Y)});
    // While downed, both action bytes are zero even with Y pressed, but the position and the
    // target still go out.
    EXPECT_EQ(sent.actions, (std::array<u8, 2>{0, 0}));
    EXPECT_EQ(sent.x, run->x);
    EXPECT_EQ(sent.target_enemy, std::optional<u32>(3u));
}

TEST_F(RunInputTest, TheSixtyFifthRecordEvictsTheOldest)
{
    for (int i = 0; i < 65; ++i)
        step();
    // After 65 steps the 64-entry history has dropped seq 1, so it holds seqs 2 to 65.
    ASSERT_EQ(run->link.input_history.size(), 64u);
    EXPECT_EQ(run->link.input_history.at(0).seq, 2u);
    EXPECT_EQ(run->link.input_history.at(63).seq, 65u);
}

TEST_F(RunInputTest, AShortL1PressCyclesOnceAndItsTapDoesNotCycleAgain)
{
    // Enemy 1 is 20 pixels away and enemy 2 is 60, so the first cycle picks 1.
    snapshot_with({enemy_near(1, 20.0f, 0.0f), enemy_near(2, 60.0f, 0.0f)});

    step({press(Button::L1)});
    clock.advance(149ms);
    // Released at 149 ms the press cycles on release and sets the manual lock. The Tap in the same
    // step does not cycle a second time.
    step({release(Button::L1)}, {gesture(Gesture::Kind::Tap, Button::L1)});
    EXPECT_EQ(run->input.target_enemy, std::optional<u32>(1u));
    EXPECT_TRUE(run->input.manual_lock);

    // A press of 150 ms does not cycle on release; its Tap does.
    step({press(Button::L1)});
    clock.advance(150ms);
    step({release(Button::L1)});
    EXPECT_EQ(run->input.target_enemy, std::optional<u32>(1u));
    step({}, {gesture(Gesture::Kind::Tap, Button::L1)});
    EXPECT_EQ(run->input.target_enemy, std::optional<u32>(2u));
}

TEST_F(RunInputTest, LootIsNotPickedUpWhileAnEnemyChasesThePlayerOnScreen)
{
    // A writer the test reads back: the messages the run sends.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    run->link.game_stream = UniqueFd(pair[0]);
    UniqueFd reader(pair[1]);

    GroundLoot loot;
    loot.item.id = 99;
    // The loot goes on the player's own tile: column (x + 16) / 16, row (y + 18) / 16.
    loot.x = static_cast<u16>((run->x + 16) / 16);
    loot.y = static_cast<u16>((run->y + 18) / 16);
    run->world.ground_loot.push_back(loot);

    struct Case {
        const char* name;
        f32 enemy_dx_tiles;
        bool picked;
    };
    // The chaser sits 160 and 168 pixels right of the player's x + 16. At 160 it blocks the
    // pickup; at 168 it does not.
    for (const Case c : {Case{"chaser on screen", 10.0f, false}, Case{"chaser beyond half a screen", 10.5f, true}}) {
        SCOPED_TRACE(c.name);
        EnemyState chaser;
        chaser.id = 4;
        chaser.health = 5;
        chaser.chasing_player_id = run->link.player_id;
        chaser.x = (run->x + 16) + c.enemy_dx_tiles * 16;
        chaser.y = run->y + 16;
        snapshot_with({chaser});
        run->input.a_pressed_at.reset();
        step({press(Button::A)});
        u8 buffer[64];
        // MSG_DONTWAIT makes recv return at once: positive only if the pickup wrote a message, and
        // -1 otherwise.
        const ssize_t got = ::recv(reader.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        EXPECT_EQ(got > 0, c.picked);
        // A pickup consumes the A press. A blocked pickup keeps it as the start of an attack.
        EXPECT_EQ(run->input.a_pressed_at.has_value(), !c.picked) << "the chain goes on to the attack";
        // Releases A so the next case starts without a held press.
        step({release(Button::A)});
    }
}

TEST_F(RunInputTest, LeaveChamberGoesBackToTownAndLogOutEndsTheProgram)
{
    // A Start tap opens the pause menu and keeps a frozen copy of the frame.
    step({}, {gesture(Gesture::Kind::Tap, Button::Start)});
    ASSERT_TRUE(run->panels.pause_menu.open);
    ASSERT_TRUE(run->panels.pause_menu.frozen_frame.has_value());
    step({press(Button::Up), press(Button::Up)});
    // Two Up presses from the first entry leave the cursor on 3.
    EXPECT_EQ(run->panels.pause_menu.cursor, 3u);

    const std::vector<RawInput> a{press(Button::A)};
    run->is_test_chamber = true;
    // Called directly, so the returned outcome can be checked: A leaves for town in the test
    // chamber and quits otherwise.
    const RunStep leave = run_input_phase(*run, fixture.assets, fixture.framebuffer, RunFrame{0.05f, 30, a, {}});
    ASSERT_TRUE(leave.has_value());
    EXPECT_TRUE(std::holds_alternative<DungeonOutcome::ReturnToTown>(leave->value));

    run->is_test_chamber = false;
    const RunStep quit = run_input_phase(*run, fixture.assets, fixture.framebuffer, RunFrame{0.05f, 30, a, {}});
    ASSERT_TRUE(quit.has_value());
    EXPECT_TRUE(std::holds_alternative<DungeonOutcome::Quit>(quit->value));
}

TEST_F(RunInputTest, AScreenshotFromThePauseMenuHandsOverTheFrozenFrame)
{
    // Marks the frame before a Start hold, then overwrites the mark as if the menu were drawn.
    fixture.framebuffer.back[0] = 0xAB;
    step({}, {gesture(Gesture::Kind::Hold, Button::Start)});
    fixture.framebuffer.back[0] = 0x00; // the menu drawn over it
    step({}, {gesture(Gesture::Kind::Tap, Button::Start)});
    step({press(Button::A)});
    EXPECT_FALSE(run->panels.pause_menu.open);
    ASSERT_TRUE(run->screenshot_request.has_value());
    // The request holds the marked frame.
    EXPECT_EQ((*run->screenshot_request)[0], 0xAB) << "a second Start does not capture again";
    EXPECT_FLOAT_EQ(run->hud.screenshot_flash, 0.4f);
}

TEST_F(RunInputTest, TheWarriorDashCostsFortyAndStartsTheCharge)
{
    // Class 0 with exactly 40 stamina, enough for one dash.
    run->class_ = 0;
    run->stamina = 40.0f;
    run->facing = {1, 0};
    const UdpInput sent = step({}, {gesture(Gesture::Kind::DoubleTap, Button::B)});
    // A double tap of B sets the charge bit in the second action byte, takes its direction from
    // the facing and spends all 40 stamina.
    EXPECT_EQ(sent.actions[1], ACTION_CHARGE);
    EXPECT_TRUE(run->input.charging);
    EXPECT_EQ(run->input.charge_dir, (WorldPoint{1.0f, 0.0f}));
    EXPECT_EQ(run->stamina, 0.0f);
    run->input.charging = false;
    // The charge flag is cleared and two steps let the bit expire; then a second double tap sends
    // nothing at 0 stamina.
    step();
    step();
    EXPECT_EQ(step({}, {gesture(Gesture::Kind::DoubleTap, Button::B)}).actions[1], 0) << "no stamina left";
}

// A food kind makes the entry food; without one it is a health potion.
Item bag_entry(u64 id, u32 amount, std::optional<FoodKind> food = std::nullopt)
{
    Item item;
    item.id = id;
    item.amount = amount;
    item.slot = food ? ItemKind::Food : ItemKind::HealthPotion;
    item.food_kind = food;
    return item;
}

TEST(ResolveQuickSlot, BoundItemElseForFoodTheFirstUnboundFood)
{
    struct Case {
        const char* name;
        std::array<std::optional<u64>, 3> bound;
        u32 slot;
        std::optional<u64> expected;
    };
    // Entry 2 has amount 0, and entries 3 and 4 are foods.
    const std::vector<Item> bag{bag_entry(1, 2), bag_entry(2, 0), bag_entry(3, 1, FoodKind::BreadLoaf),
                                bag_entry(4, 1, FoodKind::HeartyStew)};
    // A bound id resolves only if that item is still in the bag with a nonzero amount. Slot 2
    // falls back to the first food not bound to another slot, and slot 3 is out of range.
    const Case cases[] = {
        {"bound and present", {std::nullopt, 1u, std::nullopt}, 1, 1u},
        {"bound but empty", {std::nullopt, 2u, std::nullopt}, 1, std::nullopt},
        {"bound but gone", {99u, std::nullopt, std::nullopt}, 0, std::nullopt},
        {"food falls back", {std::nullopt, std::nullopt, 99u}, 2, 3u},
        {"food skips a bound food", {3u, std::nullopt, std::nullopt}, 2, 4u},
        {"out of range", {1u, 1u, 1u}, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        DungeonRun run;
        run.bag = bag;
        run.quick_slot_ids = c.bound;
        EXPECT_EQ(resolve_quick_slot(run, c.slot), c.expected) << c.name;
    }
}

TEST_F(RunInputTest, AHealthPotionGoesOutInExactlyOneDatagramAndLeavesTheBag)
{
    run->bag = {bag_entry(1, 1)};
    run->quick_slot_ids[1] = 1u;
    // R1 opens the quick picker, with its cursor on slot 1 where the potion is bound.
    step({press(Button::R1)});
    ASSERT_TRUE(run->panels.quick_picker_open);
    EXPECT_EQ(step({press(Button::A)}).actions[0], ACTION_HEALTH);
    EXPECT_EQ(step().actions[0], 0);
    EXPECT_FALSE(run->panels.quick_picker_open);
    // Using the last potion removes it from the bag, clears the slot's binding and starts a 2 s
    // cooldown.
    EXPECT_TRUE(run->bag.empty());
    EXPECT_FALSE(run->quick_slot_ids[1].has_value());
    EXPECT_FLOAT_EQ(run->input.quick_use_cooldown, 2.0f);
    // Within the cooldown a second use does nothing but close the picker.
    run->bag = {bag_entry(1, 3)};
    run->quick_slot_ids[1] = 1u;
    // Press and use in one step within the cooldown: the amount stays 3.
    step({press(Button::R1), press(Button::A)});
    EXPECT_EQ(run->bag[0].amount, 3u);
}

TEST_F(RunInputTest, ATapOfSelectOpensTheInventoryWithoutTheQuickSlotItems)
{
    run->bag = {bag_entry(1, 2), bag_entry(2, 1)};
    run->quick_slot_ids[1] = 2u;
    step({press(Button::Select)});
    clock.advance(299ms);
    step({release(Button::Select)});
    ASSERT_TRUE(run->panels.inventory.has_value());
    // A Select tap under 300 ms opens the inventory. Its bag leaves out item 2, which is bound to
    // quick slot 1 and listed there instead.
    ASSERT_EQ(run->panels.inventory->bag.size(), 1u);
    EXPECT_EQ(run->panels.inventory->bag[0].id, 1u);
    ASSERT_TRUE(run->panels.inventory->quick[1].has_value());
    EXPECT_EQ(run->panels.inventory->quick[1]->id, 2u);

    run->panels.inventory.reset();
    step({press(Button::Select)});
    clock.advance(300ms);
    step({release(Button::Select)});
    EXPECT_FALSE(run->panels.inventory.has_value()) << "0.3 s is a hold, not a tap";
}

// A playing run that also records its cues and what it writes on the game
// connection.
class RunInputLinkTest : public RunInputTest {
protected:
    void SetUp() override
    {
        // Runs the base setup first, so the run, the clock and the drained registration are in
        // place.
        RunInputTest::SetUp();
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        run->link.game_stream = UniqueFd(pair[0]);
        server_end = UniqueFd(pair[1]);
        // Records each cue name the run asks to play.
        run->sounds.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
    }
    // Reads back whatever ClientMessages the run has written to its end of the socketpair.
    std::vector<ClientMessage> sent() { return test::read_sent_messages(*run, server_end.get()); }
    void local_player(EntityState local = {})
    {
        local.id = run->link.player_id;
        // Health 100 keeps the local player alive in the snapshot.
        local.health = 100;
        snapshot_with({}, {local});
    }
    static Item worn(ItemKind kind)
    {
        Item item;
        // Gives each kind a distinct id of 500 plus the kind's value.
        item.id = 500 + static_cast<u64>(kind);
        item.slot = kind;
        return item;
    }

    UniqueFd server_end;
    std::vector<std::string> cues;
};

TEST_F(RunInputLinkTest, EveryActionPlaysItsCue)
{
    struct Case {
        const char* name;
        std::function<void(DungeonRun&)> setup;
        std::vector<RawInput> input;
        std::vector<Gesture> gestures;
        std::vector<std::string> expected;
    };
    const auto with_weapon = [](ItemKind kind) {
        // A press time of now makes the case's A release a light attack.
        return [kind](DungeonRun& r) { r.equipped = {worn(kind)}; r.input.a_pressed_at = r.time_source->now(); };
    };
    const auto of_class = [](u8 class_) {
        return [class_](DungeonRun& r) {
            r.class_ = class_;
            // Stamina 100 is enough for each class's dash.
            r.stamina = 100.0f;
        };
    };
    const auto with_tome = [](TomeAbility ability) {
        return [ability](DungeonRun& r) {
            Item tome = worn(ItemKind::Tome);
            tome.tome_ability = ability;
            r.equipped = {tome};
        };
    };
    const auto quick = [](u32 slot, std::optional<FoodKind> food) {
        return [slot, food](DungeonRun& r) {
            r.bag = {bag_entry(1, 3, food)};
            r.quick_slot_ids[slot] = 1u;
            // The picker is already open with its cursor on the slot, so a single A uses it.
            r.panels.quick_picker_open = true;
            r.panels.quick_picker_cursor = slot;
        };
    };
    const std::vector<Case> cases{
        {"warrior ability", of_class(0), {press(Button::Y)}, {}, {"F2"}},
        {"ranger ability", of_class(1), {press(Button::Y)}, {}, {"F4"}},
        {"arcanist ability", of_class(2), {press(Button::Y)}, {}, {"F5"}},
        {"sword swing", with_weapon(ItemKind::Sword), {release(Button::A)}, {}, {"E1"}},
        {"bow shot", with_weapon(ItemKind::Bow), {release(Button::A)}, {}, {"M1"}},
        {"staff bolt", with_weapon(ItemKind::Staff), {release(Button::A)}, {}, {"E3"}},
        {"bare fist", [](DungeonRun& r) { r.input.a_pressed_at = r.time_source->now(); }, {release(Button::A)}, {}, {"E1"}},
        {"warrior charge", of_class(0), {}, {gesture(Gesture::Kind::DoubleTap, Button::B)}, {"F1"}},
        {"ranger echo step", of_class(1), {}, {gesture(Gesture::Kind::DoubleTap, Button::B)}, {"F3"}},
        {"arcanist void shift", of_class(2), {}, {gesture(Gesture::Kind::DoubleTap, Button::B)}, {"F6"}},
        {"stamina potion", quick(0, std::nullopt), {press(Button::A)}, {}, {"B8"}},
        {"health potion", quick(1, std::nullopt), {press(Button::A)}, {}, {"B8"}},
        {"food", quick(2, FoodKind::BreadLoaf), {press(Button::A)}, {}, {"B9"}},
        {"grasp tome", with_tome(TomeAbility::Grasp), {press(Button::X)}, {}, {"G4"}},
        {"elemental tome", with_tome(TomeAbility::FrostElemental), {press(Button::X)}, {}, {"G21"}},
        {"returned tome", with_tome(TomeAbility::Returned), {press(Button::X)}, {}, {"M10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the run and hooks the cue again, so no state from an earlier case
        // carries over.
        run = fixture.build(test::tiny_map());
        run->loading = false;
        run->time_source = &clock;
        run->sounds.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
        local_player();
        cues.clear();
        c.setup(*run);
        step(c.input, c.gestures);
        EXPECT_EQ(cues, c.expected);
    }
}

TEST_F(RunInputLinkTest, TheHeavyCuePlaysWithEachDatagramUntilTheServerShowsTheCooldown)
{
    run->equipped = {worn(ItemKind::Bow)};
    local_player();
    step({press(Button::A)});
    clock.advance(500ms);
    // A held for 500 ms turns into a heavy attack with the bow. Its cue plays with a datagram that
    // carries the heavy bit.
    step();
    EXPECT_EQ(cues, (std::vector<std::string>{"M2"}));
    EXPECT_EQ(run->input.attack_started, 2) << "the attack start was handled";
    // While the server's snapshot shows a heavy cooldown, no cue plays even though the bit is
    // still sent.
    run->link.latest_snapshot->entities[0].heavy_attack_cooldown = 20;
    step();
    EXPECT_EQ(cues, (std::vector<std::string>{"M2"})) << "the server shows the cooldown: no cue";
    run->link.latest_snapshot->entities[0].heavy_attack_cooldown = 0;
    step();
    EXPECT_EQ(cues, (std::vector<std::string>{"M2", "M2"})) << "the third datagram with the bit";
    step({release(Button::A)});
    EXPECT_EQ(cues.size(), 2u) << "the release sends nothing more";
}

TEST_F(RunInputLinkTest, AHealthPotionShowsAFortyHealOverTheHead)
{
    run->bag = {bag_entry(1, 2)};
    run->quick_slot_ids[1] = 1u;
    step({press(Button::R1), press(Button::A)});
    ASSERT_EQ(run->world.floating_texts.size(), 1u);
    const FloatingText& heal = run->world.floating_texts[0];
    // The heal text starts at the player's x + 16 and head height, rises at 20 pixels per second
    // and shows 40. The used slot flashes for 2 s.
    EXPECT_EQ(heal, (FloatingText{.x = run->x + 16.0f, .y = run->y, .vy = -20.0f, .value = 40, .heal = true}));
    EXPECT_EQ(run->hud.quick_slot_flash, (std::optional<std::pair<u32, f32>>{{1u, 2.0f}}));
}

TEST_F(RunInputLinkTest, TheTomeLeavesItsLocalHints)
{
    const EnemyState grasped = enemy_near(9, 40.0f, -24.0f);
    EntityState local;
    local.id = run->link.player_id;
    snapshot_with({grasped}, {local});
    Item tome = worn(ItemKind::Tome);

    tome.tome_ability = TomeAbility::Grasp;
    run->equipped = {tome};
    // Grasp without a target enemy draws no tether.
    step({press(Button::X)});
    EXPECT_FALSE(run->world.grasp_tether.active) << "no target: no tether";
    run->input.target_enemy = 9u;
    step({press(Button::X)});
    EXPECT_TRUE(run->world.grasp_tether.active);
    // The tether runs from the enemy's x + 8, y + 8 to the player's x + 16, y + 18 and lasts 8
    // frames.
    EXPECT_EQ(run->world.grasp_tether.start_x, grasped.x + 8.0f);
    EXPECT_EQ(run->world.grasp_tether.start_y, grasped.y + 8.0f);
    EXPECT_EQ(run->world.grasp_tether.end_x, run->x + 16.0f);
    EXPECT_EQ(run->world.grasp_tether.end_y, run->y + 18.0f);
    EXPECT_EQ(run->world.grasp_tether.frames_left, 8);

    tome.tome_ability = TomeAbility::GaleForce;
    run->equipped = {tome};
    step({press(Button::X)});
    ASSERT_EQ(run->world.impact_particles.size(), 1u);
    // Gale Force leaves one impact particle at the player's x + 16, y + 18.
    EXPECT_EQ(run->world.impact_particles[0], (ImpactParticle{run->x + 16.0f, run->y + 18.0f, 0, 10}));

    // The server still shows the tome cooling down: no cast, no hint, no cue.
    run->world.impact_particles.clear();
    cues.clear();
    // A tome cooldown in the server's snapshot blocks the cast: no particle and no cue.
    run->link.latest_snapshot->entities[0].tome_cooldown = 30;
    step({press(Button::X)});
    EXPECT_TRUE(run->world.impact_particles.empty());
    EXPECT_TRUE(cues.empty());
}

TEST_F(RunInputLinkTest, ACrystalBallStartsFiveSecondsOfPonderingWhenNotCoolingDown)
{
    struct Case {
        const char* name;
        bool soul_bound;
        std::optional<std::pair<u32, u32>> charges;
        f32 cooldown;
        f32 channel;
        bool starts;
    };
    // A tome counts as a crystal ball when soul-bound (flawless) or carrying charges (clouded). A
    // running cooldown or an unfinished channel stops a new start.
    const Case cases[] = {
        {"flawless", true, std::nullopt, 0.0f, 0.0f, true},
        {"clouded", false, std::pair<u32, u32>{2, 3}, 0.0f, 0.0f, true},
        {"an ordinary tome", false, std::nullopt, 0.0f, 0.0f, false},
        {"cooling down", true, std::nullopt, 0.1f, 0.0f, false},
        {"already pondering", true, std::nullopt, 0.0f, 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Item ball = worn(ItemKind::Tome);
        ball.soul_bound = c.soul_bound;
        ball.charges = c.charges;
        run->equipped = {ball};
        run->input.orb_cooldown = c.cooldown;
        run->input.orb_channel = c.channel;
        run->world.impact_particles.clear();
        cues.clear();
        step({press(Button::X)});
        // A start sets a 5 s channel. Otherwise the channel keeps its earlier value.
        EXPECT_EQ(run->input.orb_channel, c.starts ? 5.0f : c.channel);
        EXPECT_EQ(cues, c.starts ? std::vector<std::string>{"G24"} : std::vector<std::string>{});
        std::vector<ImpactParticle> reveal;
        if (c.starts)
            reveal.push_back(ImpactParticle{run->x + 16.0f, run->y + 10.0f, 3, 16});
        EXPECT_EQ(run->world.impact_particles, reveal);
    }
}

BountyStatus bounty(bool accepted, bool claimed)
{
    BountyStatus status;
    status.accepted = accepted;
    status.claimed = claimed;
    return status;
}

TEST_F(RunInputLinkTest, R2OpensTheNotesWhichTakeEveryPressUntilClosed)
{
    // Two bounties taken and not claimed; the claimed one and the untaken posting do not count.
    run->hud.bounty_states = {bounty(true, false), bounty(true, true), bounty(false, false), bounty(true, false)};
    run->input.dpad_held = {true, false, false, true};
    step({press(Button::R2)});
    EXPECT_TRUE(run->panels.notes_panel_open);
    // Opening the notes clears every held d-pad direction, and a bounty request is sent.
    EXPECT_EQ(run->input.dpad_held, (std::array<bool, 4>{}));
    EXPECT_EQ(sent(), (std::vector<ClientMessage>{ClientMessage::RequestBounties{}}));

    step({press(Button::Down), press(Button::Down), press(Button::Down)});
    // Two counted bounties make the list two long, so three Downs stop at index 1.
    EXPECT_EQ(run->panels.notes_cursor, 1u) << "stops at the last entry";
    EXPECT_FALSE(run->input.dpad_held[1]) << "the panel keeps the d-pad from the character";
    step({press(Button::A)});
    EXPECT_EQ(run->panels.notes_detail, std::optional<u32>(1u));
    step({press(Button::Up), press(Button::Y)});
    EXPECT_EQ(run->panels.notes_cursor, 1u) << "the detail view takes no cursor moves";
    // Y in the detail view starts no ability.
    EXPECT_FALSE(run->input.actions.ability.active) << "nor the play keys";
    // R2 in the detail view returns to the list instead of closing the panel.
    step({press(Button::R2)});
    EXPECT_FALSE(run->panels.notes_detail.has_value());
    EXPECT_TRUE(run->panels.notes_panel_open);
    step({press(Button::Up), press(Button::Up)});
    EXPECT_EQ(run->panels.notes_cursor, 0u) << "stops at 0";
    step({press(Button::B)});
    EXPECT_FALSE(run->panels.notes_panel_open);
    // Closing sends nothing further.
    EXPECT_TRUE(sent().empty());

    // The tutorial run's nine lesson pages; with nothing taken, A opens nothing.
    run->panels.notes_panel_open = true;
    run->hud.objectives_known = true;
    run->panels.notes_cursor = 7;
    step({press(Button::Down), press(Button::Down)});
    EXPECT_EQ(run->panels.notes_cursor, 8u);
    run->hud.objectives_known = false;
    run->hud.bounty_states.clear();
    // With no lessons and no bounties, A opens no detail, and Down leaves the cursor at 8 without
    // pulling it back.
    step({press(Button::A), press(Button::Down)});
    EXPECT_FALSE(run->panels.notes_detail.has_value());
    EXPECT_EQ(run->panels.notes_cursor, 8u);
}

TEST_F(RunInputLinkTest, TheSummoningPanelOffersOneOrThreeCoresAndStaysOpen)
{
    run->panels.summon_panel_open = true;
    // A at cursor 0 sends SummonBoss{1}, and A at cursor 1 sends SummonBoss{2}.
    step({press(Button::A)});
    step({press(Button::Down), press(Button::A)});
    // Up then Down in one step returns the cursor to 1. Y is ignored, and A sends SummonBoss{2}
    // again.
    step({press(Button::Up), press(Button::Down), press(Button::Y), press(Button::A)});
    EXPECT_EQ(sent(), (std::vector<ClientMessage>{ClientMessage::SummonBoss{1}, ClientMessage::SummonBoss{2},
                                                  ClientMessage::SummonBoss{2}}));
    EXPECT_TRUE(run->panels.summon_panel_open);
    EXPECT_FALSE(run->input.actions.ability.active) << "the panel keeps Y from the play keys";
    step({press(Button::B)});
    EXPECT_FALSE(run->panels.summon_panel_open);
}

TEST_F(RunInputLinkTest, TheQuickChatWheelSendsAPhraseAndWaitsFourSeconds)
{
    snapshot_with({enemy_near(3, 20.0f, 0.0f)});

    step({press(Button::L2)});
    ASSERT_TRUE(run->panels.quick_chat.open);
    // L1 turns the category (COMBAT back to SOCIAL) instead of targeting.
    step({press(Button::L1)}, {gesture(Gesture::Kind::Tap, Button::L1), gesture(Gesture::Kind::DoubleTap, Button::L1)});
    step({release(Button::L1)});
    EXPECT_EQ(run->panels.quick_chat.category, 4u);
    EXPECT_FALSE(run->input.target_enemy.has_value());
    run->class_ = 0;
    run->stamina = 100.0f;
    // Right and a dash gesture go to the wheel: neither dash nor held d-pad.
    step({press(Button::Right)}, {gesture(Gesture::Kind::DoubleTap, Button::B)});
    EXPECT_FALSE(run->input.charging) << "no dash while the wheel is open";
    EXPECT_FALSE(run->input.dpad_held[3]);
    step({press(Button::A)});
    EXPECT_FALSE(run->panels.quick_chat.open);
    // A sends the phrase, closes the wheel and starts a 4 s cooldown.
    EXPECT_EQ(run->panels.quick_chat_cooldown, 4.0f);
    EXPECT_EQ(sent(), (std::vector<ClientMessage>{ClientMessage::QuickChat{"Nice one!"}}));

    step({press(Button::L2)});
    EXPECT_FALSE(run->panels.quick_chat.open) << "cooling down";
    run->panels.quick_chat_cooldown = 0.0f;
    run->panels.inventory = InventoryState{};
    step({press(Button::L2)});
    EXPECT_FALSE(run->panels.quick_chat.open) << "the inventory is open";
    run->panels.inventory.reset();

    // Without a connection the phrase is lost but the cooldown still starts.
    run->link.game_stream.reset();
    // With the stream gone the phrase cannot be written, yet the cooldown still starts.
    step({press(Button::L2), press(Button::Up), press(Button::A)});
    EXPECT_EQ(run->panels.quick_chat_cooldown, 4.0f);
    EXPECT_TRUE(sent().empty());
}

TEST_F(RunInputLinkTest, SelectInTheTestChamberTogglesTheSpawnMenuOnItsFirstPage)
{
    run->is_test_chamber = true;
    run->panels.spawn_page = 5;
    run->panels.spawn_cursor = 3;
    // A running extract hold is set so the test can check that the menu resets it to 0.
    run->input.extract_hold = 1.0f;
    step({press(Button::Select)});
    clock.advance(100ms);
    // In the test chamber a 100 ms Select tap opens the spawn menu on page 0, cursor 0, instead of
    // the inventory.
    step({release(Button::Select)});
    EXPECT_TRUE(run->panels.spawn_menu_open);
    EXPECT_EQ(run->panels.spawn_page, 0u);
    EXPECT_EQ(run->panels.spawn_cursor, 0u);
    EXPECT_FALSE(run->panels.inventory.has_value());
    EXPECT_FALSE(run->input.select_held);
    EXPECT_EQ(run->input.extract_hold, 0.0f);

    // While it is open it takes the presses and the gestures.
    run->class_ = 0;
    run->stamina = 100.0f;
    // Y, Up and a dash gesture are all swallowed by the open menu.
    step({press(Button::Y), press(Button::Up)}, {gesture(Gesture::Kind::DoubleTap, Button::B)});
    EXPECT_FALSE(run->input.actions.ability.active);
    EXPECT_FALSE(run->input.dpad_held[0]);
    EXPECT_FALSE(run->input.charging);

    run->panels.spawn_page = 2;
    step({release(Button::Select)}); // a release without its press does nothing
    EXPECT_TRUE(run->panels.spawn_menu_open);
    step({press(Button::Select)});
    // A press and release with no clock advance closes the menu, and the page set while open
    // stays.
    step({release(Button::Select)});
    EXPECT_FALSE(run->panels.spawn_menu_open);
    EXPECT_EQ(run->panels.spawn_page, 2u) << "closing keeps the page";
}

TEST_F(RunInputLinkTest, TheSpawnMenuEndsTheFrameWhileOpen)
{
    const RunFrame frame{0.05f, 30, {}, {}};
    // With no local panel open, the function returns nothing and the frame goes on.
    EXPECT_FALSE(run_local_panels(*run, fixture.framebuffer, frame).has_value());
    run->panels.spawn_menu_open = true;
    // With the spawn menu open, it returns a step that ends this frame but keeps the run going.
    const RunStep open = run_local_panels(*run, fixture.framebuffer, frame);
    ASSERT_TRUE(open.has_value());
    EXPECT_TRUE(open->continues());
    run->panels.inventory = InventoryState{};
    // The inventory being open makes it return nothing, even with the spawn menu open.
    EXPECT_FALSE(run_local_panels(*run, fixture.framebuffer, frame).has_value())
        << "the inventory screen goes first";
}

TEST(RunInputFrame, TheOpenSpawnMenuEndsTheTestChambersFrameBeforeTheWorldIsDrawn)
{
    RunFixture fixture;
    // Built as a test chamber, so the run is already out of loading.
    auto run = fixture.build(test::tiny_map(), RunEntryKind::TestChamber);
    ASSERT_FALSE(run->loading);
    run->panels.spawn_menu_open = true;
    run->input.quick_use_cooldown = 1.0f;
    EXPECT_TRUE(fixture.frame(*run, 0.05f).continues());
    EXPECT_EQ(run->world.view_clock, 0.0f) << "no world drawn";
    // The timers ran before the menu ended the frame: 1.0 - 0.05 = 0.95, while the world's view
    // clock stayed 0.
    EXPECT_FLOAT_EQ(run->input.quick_use_cooldown, 0.95f) << "the upkeep ran first";
    run->panels.spawn_menu_open = false;
    EXPECT_TRUE(fixture.frame(*run, 0.05f).continues());
    // Once the menu is closed, a frame draws the world and the view clock advances.
    EXPECT_GT(run->world.view_clock, 0.0f);
}

TEST_F(RunInputLinkTest, GesturesWaitWhileTheLootPanelOrTheCrucibleIsOpen)
{
    run->panels.loot_panel = LootPanel{};
    // With the loot panel open, a Start tap and a B hold change nothing.
    step({}, {gesture(Gesture::Kind::Tap, Button::Start), gesture(Gesture::Kind::Hold, Button::B)});
    EXPECT_FALSE(run->panels.pause_menu.open);
    EXPECT_FALSE(run->input.sprint_held);
    run->panels.loot_panel.reset();
    run->panels.crucible_panel = DungeonCruciblePanel{};
    // With the crucible panel open, a Start tap and a Y press change nothing.
    step({press(Button::Y)}, {gesture(Gesture::Kind::Tap, Button::Start)});
    EXPECT_FALSE(run->panels.pause_menu.open);
    EXPECT_FALSE(run->input.actions.ability.active) << "the crucible keeps the play keys too";
}

TEST_F(RunInputLinkTest, HittingABreakableCracksItAndShakesItUntilItBreaks)
{
    // The breakable sits one row below the player's (y + 16) / 16 row, in the player's column.
    const MapCellPos tile{static_cast<u16>((run->x + 16) / 16), static_cast<u16>((run->y + 16) / 16 + 1)};
    run->facing = {0, 1};
    run->world.breakable_tiles.insert(tile);
    for (u8 hit = 1; hit <= 4; ++hit) {
        SCOPED_TRACE(hit);
        run->world.breakable_shakes.clear();
        step({press(Button::A)});
        step({release(Button::A)});
        // The crack state follows the hit count up to 3 and stays there. Only hits 1 to 3 shake
        // the tile.
        EXPECT_EQ(run->world.breakable_states[tile], std::min<u8>(hit, 3));
        EXPECT_EQ(run->world.breakable_shakes.contains(tile), hit <= 3);
        EXPECT_FALSE(run->input.actions.light.active) << "the hit is no attack";
    }
    const std::vector<ClientMessage> hits(4, ClientMessage::HitBreakable{tile.first, tile.second});
    // All four hits, the fourth included, go out as HitBreakable messages.
    EXPECT_EQ(sent(), hits) << "every hit still goes to the server";
}

TEST(RunInputTimers, CountDownToZeroAndDropWhatRunsOut)
{
    DungeonRun run;
    run.input.quick_use_cooldown = 2.0f;
    run.input.unarmed_swing = 0.3f;
    run.hud.screenshot_flash = 0.4f;
    run.panels.quick_chat_cooldown = 4.0f;
    run.hud.quick_slot_flash = std::pair<u32, f32>{2, 0.5f};
    // One shake has less left than the step and one has more.
    run.world.breakable_shakes[{3, 4}] = 0.18f;
    run.world.breakable_shakes[{5, 6}] = 0.5f;
    // A 0.25 s step takes 0.25 off every timer. The shake with 0.18 left runs out and is removed.
    count_down_input_timers(run, 0.25f);
    EXPECT_FLOAT_EQ(run.input.quick_use_cooldown, 1.75f);
    EXPECT_FLOAT_EQ(run.input.unarmed_swing, 0.05f);
    EXPECT_FLOAT_EQ(run.hud.screenshot_flash, 0.15f);
    EXPECT_FLOAT_EQ(run.panels.quick_chat_cooldown, 3.75f);
    ASSERT_TRUE(run.hud.quick_slot_flash.has_value());
    EXPECT_FLOAT_EQ(run.hud.quick_slot_flash->second, 0.25f);
    EXPECT_EQ(run.world.breakable_shakes.size(), 1u);
    EXPECT_FLOAT_EQ(run.world.breakable_shakes.at({5, 6}), 0.25f);
    // Another 0.25 s clamps the swing and the flash at 0, drops the quick-slot flash and removes
    // the last shake.
    count_down_input_timers(run, 0.25f);
    EXPECT_EQ(run.input.unarmed_swing, 0.0f);
    EXPECT_EQ(run.hud.screenshot_flash, 0.0f);
    EXPECT_FALSE(run.hud.quick_slot_flash.has_value());
    EXPECT_TRUE(run.world.breakable_shakes.empty());
}

TEST(RunInputTimers, TheAttackShowsEachOfItsThreeFramesFor75Milliseconds)
{
    DungeonRun run;
    run.input.attack_anim_frame = 0;
    run.input.aim_timer = 0.25f;
    // 0.07 s is under one 75 ms frame, so the frame stays 0. The aim timer drops from 0.25 to
    // 0.18.
    advance_input_animations(run, 0.07f);
    EXPECT_EQ(run.input.attack_anim_frame, 0);
    EXPECT_FLOAT_EQ(run.input.aim_timer, 0.18f);
    run.input.attack_anim_time = 0.0f;
    std::vector<i32> frames;
    for (int i = 0; i < 4; ++i) {
        advance_input_animations(run, SWING_FRAME_SECONDS);
        frames.push_back(run.input.attack_anim_frame);
    }
    // Each full frame time advances the frame: 1, 2, then -1 once the third frame is over, and it
    // stays -1.
    EXPECT_EQ(frames, (std::vector<i32>{1, 2, -1, -1}));
    // The aim timer is clamped at 0.
    EXPECT_EQ(run.input.aim_timer, 0.0f);
}

} // namespace
} // namespace morva
