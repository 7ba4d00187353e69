/*
 * Tests run_input_phase one step at a time. Each step sends one UdpInput datagram to the fixture's
 * UDP endpoint, and step() receives and decodes it. Because the run reads a FakeClock, held times
 * are exact, so the tests pin the thresholds between light and heavy attacks, short and long L1
 * presses, and Select taps and holds. Actions stay set for a fixed number of datagrams, and the
 * window keeps counting while the player can't act. Other tests cover the 64-entry input history,
 * the pause menu, quick slots and loot pickup, reading messages from a socket pair.
 */
#include "client/dungeon/run_datagram.h"
#include "client/dungeon/run_input.h"
#include "client/dungeon/run_prediction.h"
#include "client/dungeon/run_targeting.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

namespace morva {
namespace {

using namespace std::chrono_literals;
using test::RunFixture;

// Shorthands for raw press and release events; gesture() fills its second button with Up.
RawInput press(Button b) { return RawInput::pressed(b); }
RawInput release(Button b) { return RawInput::released(b); }
Gesture gesture(Gesture::Kind kind, Button b) { return Gesture{kind, b, Button::Up}; }

// A playing run against the fixture's UDP endpoint, on a clock that moves only
// when the test moves it.
class RunInputTest : public testing::Test {
protected:
    // Builds a playing run and drains the registration datagram, so every later receive is the
    // step's own.
    void SetUp() override
    {
        run = fixture.build(test::tiny_map());
        run->loading = false;
        run->time_source = &clock;
        fixture.server.drain(); // the registration datagram
    }

    // One input step; the datagram it sent, decoded.
    UdpInput step(std::vector<RawInput> input = {}, std::vector<Gesture> gestures = {})
    {
        last_step = run_input_phase(*run, fixture.assets, fixture.framebuffer, RunFrame{0.05f, 30, input, gestures});
        // Each step must send one datagram. A missing or undecodable one fails the test but
        // returns a default UdpInput so the test can go on.
        auto bytes = fixture.server.receive_within(500ms);
        EXPECT_TRUE(bytes.has_value());
        last_bytes = bytes.value_or(std::vector<u8>{});
        auto decoded = decode_value<UdpInput>(last_bytes);
        EXPECT_TRUE(decoded.has_value());
        return decoded ? decoded.value() : UdpInput{};
    }

    void snapshot_with(std::vector<EnemyState> enemies, std::vector<EntityState> entities = {})
    {
        // Replaces the latest snapshot outright, dropping any entities not passed in.
        WorldSnapshot snapshot;
        snapshot.enemies = std::move(enemies);
        snapshot.entities = std::move(entities);
        run->latest_snapshot = std::move(snapshot);
    }

    RunFixture fixture;
    test::FakeClock clock{0ns};
    std::unique_ptr<DungeonRun> run;
    RunStep last_step;
    std::vector<u8> last_bytes;
};

TEST_F(RunInputTest, TheDatagramCarriesEveryFieldInWireOrder)
{
    // The target set here shows in the expected bytes after a presence byte of 1, least
    // significant byte first.
    run->target_enemy = 0x11223344u;
    const UdpInput sent = step();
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
    // The bytes are compared exactly; the first step carries seq 1 and records one history entry.
    EXPECT_EQ(last_bytes, expected);
    EXPECT_EQ(sent.seq, 1u);
    EXPECT_EQ(run->input_history.size(), 1u);
}

TEST_F(RunInputTest, AHeldJustUnderHalfASecondIsALightAttackAndHalfASecondHeavy)
{
    struct Case {
        std::chrono::milliseconds held;
        u8 expected_bit;
    };
    // 499 ms is the longest light press and 500 ms the shortest heavy one.
    for (const Case c : {Case{499ms, ACTION_LIGHT}, Case{500ms, ACTION_HEAVY}}) {
        SCOPED_TRACE(c.held.count());
        // Clearing leftover action windows and the press time makes each case start fresh.
        run->actions = {};
        run->a_pressed_at.reset();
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
        step();
        step(); // let the holds run out
    }
}

TEST_F(RunInputTest, ALightAttackIsInExactlyThreeDatagramsAndTheAbilityInFour)
{
    run->sprint_held = false;
    // Pretends A went down now, so the release in the next step has held 0 ms and counts as a
    // light attack.
    run->a_pressed_at = clock.peek();
    std::vector<u8> light;
    light.push_back(step({release(Button::A)}).actions[0]);
    for (int i = 0; i < 3; ++i)
        light.push_back(step().actions[0]);
    // A light attack stays set in three datagrams and the ability in four, then both clear.
    EXPECT_EQ(light, (std::vector<u8>{ACTION_LIGHT, ACTION_LIGHT, ACTION_LIGHT, 0}));

    std::vector<u8> ability;
    ability.push_back(step({press(Button::Y)}).actions[0]);
    for (int i = 0; i < 4; ++i)
        ability.push_back(step().actions[0]);
    EXPECT_EQ(ability, (std::vector<u8>{ACTION_ABILITY, ACTION_ABILITY, ACTION_ABILITY, ACTION_ABILITY, 0}));
}

TEST_F(RunInputTest, AnActionTriggeredWhileStunnedIsLost)
{
    EntityState local;
    local.id = run->player_id;
    local.stun_ticks = 20;
    snapshot_with({}, {local});
    std::vector<u8> seen;
    seen.push_back(step({press(Button::Y)}).actions[0]);
    seen.push_back(step().actions[0]);
    // The stun ends after two steps.
    run->latest_snapshot->entities[0].stun_ticks = 0;
    seen.push_back(step().actions[0]);
    seen.push_back(step().actions[0]);
    seen.push_back(step().actions[0]);
    // The ability's four-datagram window keeps counting under the stun: two datagrams carry 0 and
    // only the last two carry the ability.
    EXPECT_EQ(seen, (std::vector<u8>{0, 0, ACTION_ABILITY, ACTION_ABILITY, 0}));
}

TEST_F(RunInputTest, DeadOrDownedSendsNoActionsButStillPositionAndTarget)
{
    run->local_downed = true;
    run->target_enemy = 3u;
    const UdpInput sent = step({press(Button::Y)});
    // While downed, no action bits go out even though Y was pressed, but position and enemy target
    // still do.
    EXPECT_EQ(sent.actions, (std::array<u8, 2>{0, 0}));
    EXPECT_EQ(sent.x, run->x);
    EXPECT_EQ(sent.target_enemy, std::optional<u32>(3u));
}

TEST_F(RunInputTest, TheSixtyFifthRecordEvictsTheOldest)
{
    // 65 steps send seq 1 to 65, and the cap of 64 drops seq 1.
    for (int i = 0; i < 65; ++i)
        step();
    ASSERT_EQ(run->input_history.size(), 64u);
    EXPECT_EQ(run->input_history.at(0).seq, 2u);
    EXPECT_EQ(run->input_history.at(63).seq, 65u);
}

TEST_F(RunInputTest, AShortL1PressCyclesOnceAndItsTapDoesNotCycleAgain)
{
    // Two live enemies on the player's row, 20 px and 60 px to the right; the first cycle picks
    // the nearer one.
    EnemyState near;
    near.id = 1;
    near.health = 10;
    near.x = run->x + 20;
    near.y = run->y;
    EnemyState far = near;
    far.id = 2;
    far.x = run->x + 60;
    snapshot_with({near, far});

    step({press(Button::L1)});
    clock.advance(149ms);
    // After 149 ms the release cycles to enemy 1, and the Tap gesture in the same step does not
    // cycle a second time.
    step({release(Button::L1)}, {gesture(Gesture::Kind::Tap, Button::L1)});
    EXPECT_EQ(run->target_enemy, std::optional<u32>(1u));
    EXPECT_TRUE(run->manual_lock);

    // A press of 150 ms does not cycle on release; its Tap does.
    step({press(Button::L1)});
    clock.advance(150ms);
    step({release(Button::L1)});
    EXPECT_EQ(run->target_enemy, std::optional<u32>(1u));
    step({}, {gesture(Gesture::Kind::Tap, Button::L1)});
    EXPECT_EQ(run->target_enemy, std::optional<u32>(2u));
}

TEST_F(RunInputTest, LootIsNotPickedUpWhileAnEnemyChasesThePlayerOnScreen)
{
    // A writer the test reads back: the messages the run sends.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    run->game_stream = UniqueFd(pair[0]);
    UniqueFd reader(pair[1]);

    GroundLoot loot;
    loot.item.id = 99;
    // The loot lies on the tile under a point 16 px right of and 18 px below the run's position.
    loot.x = static_cast<u16>((run->x + 16) / 16);
    loot.y = static_cast<u16>((run->y + 18) / 16);
    run->ground_loot.push_back(loot);

    struct Case {
        const char* name;
        f32 enemy_dx_tiles;
        bool picked;
    };
    // A chaser 10 tiles right of that point blocks the pickup, while one at 10.5 tiles does not.
    for (const Case c : {Case{"chaser on screen", 10.0f, false}, Case{"chaser beyond half a screen", 10.5f, true}}) {
        SCOPED_TRACE(c.name);
        EnemyState chaser;
        chaser.id = 4;
        chaser.health = 5;
        chaser.chasing_player_id = run->player_id;
        chaser.x = (run->x + 16) + c.enemy_dx_tiles * 16;
        chaser.y = run->y + 16;
        snapshot_with({chaser});
        run->a_pressed_at.reset();
        step({press(Button::A)});
        u8 buffer[64];
        // This is a non-blocking read, and any bytes mean a pickup message was written.
        const ssize_t got = ::recv(reader.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        EXPECT_EQ(got > 0, c.picked);
        EXPECT_EQ(run->a_pressed_at.has_value(), !c.picked) << "the chain goes on to the attack";
        // Releasing A ends the press before the next case.
        step({release(Button::A)});
    }
}

TEST_F(RunInputTest, LeaveChamberGoesBackToTownAndLogOutEndsTheProgram)
{
    step({}, {gesture(Gesture::Kind::Tap, Button::Start)});
    ASSERT_TRUE(run->pause_menu.open);
    ASSERT_TRUE(run->pause_menu.frozen_frame.has_value());
    // Two Ups put the pause cursor on entry 3.
    step({press(Button::Up), press(Button::Up)});
    EXPECT_EQ(run->pause_menu.cursor, 3u);

    const std::vector<RawInput> a{press(Button::A)};
    // The same A is run twice: in a test chamber it returns to town, otherwise it quits.
    run->is_test_chamber = true;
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
    // Marks the back buffer so the captured frame can be told apart from later drawing.
    fixture.framebuffer.back[0] = 0xAB;
    // Holding Start opens the menu and captures the frame while back[0] is 0xAB.
    step({}, {gesture(Gesture::Kind::Hold, Button::Start)});
    fixture.framebuffer.back[0] = 0x00; // the menu drawn over it
    step({}, {gesture(Gesture::Kind::Tap, Button::Start)});
    step({press(Button::A)});
    EXPECT_FALSE(run->pause_menu.open);
    ASSERT_TRUE(run->screenshot_request.has_value());
    EXPECT_EQ((*run->screenshot_request)[0], 0xAB) << "a second Start does not capture again";
    EXPECT_FLOAT_EQ(run->screenshot_flash, 0.4f);
}

TEST_F(RunInputTest, TheWarriorDashCostsFortyAndStartsTheCharge)
{
    run->class_ = 0;
    // With exactly 40 stamina the dash goes through and leaves 0.
    run->stamina = 40.0f;
    run->facing = {1, 0};
    const UdpInput sent = step({}, {gesture(Gesture::Kind::DoubleTap, Button::B)});
    EXPECT_EQ(sent.actions[1], ACTION_CHARGE);
    EXPECT_TRUE(run->charging);
    EXPECT_EQ(run->charge_dir, (WorldPoint{1.0f, 0.0f}));
    EXPECT_EQ(run->stamina, 0.0f);
    // Clearing the charge leaves empty stamina as the only thing that can refuse the next dash.
    run->charging = false;
    step();
    step();
    EXPECT_EQ(step({}, {gesture(Gesture::Kind::DoubleTap, Button::B)}).actions[1], 0) << "no stamina left";
}

// Makes a bag item that is Food of the given FoodKind if one is passed, otherwise a HealthPotion.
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
    // Ids 1 and 2 are potions (id 2 with amount 0), and ids 3 and 4 are foods.
    const std::vector<Item> bag{bag_entry(1, 2), bag_entry(2, 0), bag_entry(3, 1, FoodKind::BreadLoaf),
                                bag_entry(4, 1, FoodKind::HeartyStew)};
    // A bound id resolves only when present with a nonzero amount. Slot 2 falls back to the first
    // food not bound to another slot, and slot 3 is outside the three slots.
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
    // R1 opens the quick picker, and A then uses the potion bound to slot 1.
    step({press(Button::R1)});
    ASSERT_TRUE(run->quick_picker_open);
    EXPECT_EQ(step({press(Button::A)}).actions[0], ACTION_HEALTH);
    EXPECT_EQ(step().actions[0], 0);
    EXPECT_FALSE(run->quick_picker_open);
    EXPECT_TRUE(run->bag.empty());
    // Using the last potion empties the bag and unbinds the slot.
    EXPECT_FALSE(run->quick_slot_ids[1].has_value());
    EXPECT_FLOAT_EQ(run->quick_use_cooldown, 2.0f);
    // Within the cooldown a second use does nothing but close the picker.
    run->bag = {bag_entry(1, 3)};
    run->quick_slot_ids[1] = 1u;
    // Within the 2 s cooldown, R1 and A in one step consume nothing.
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
    ASSERT_TRUE(run->inventory.has_value());
    // The slot-bound item 2 leaves the inventory's bag list and shows in quick slot 1.
    ASSERT_EQ(run->inventory->bag.size(), 1u);
    EXPECT_EQ(run->inventory->bag[0].id, 1u);
    ASSERT_TRUE(run->inventory->quick[1].has_value());
    EXPECT_EQ(run->inventory->quick[1]->id, 2u);

    run->inventory.reset();
    step({press(Button::Select)});
    clock.advance(300ms);
    step({release(Button::Select)});
    EXPECT_FALSE(run->inventory.has_value()) << "0.3 s is a hold, not a tap";
}

} // namespace
} // namespace morva
