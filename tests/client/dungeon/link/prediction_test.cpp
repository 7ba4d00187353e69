/*
 * Drives `predict_local_movement` on a run built by hand: a small wall-and-floor map, dpad flags
 * set directly, and steps of 0.05 s in which a walk covers 2 px. The tests cover diagonal scaling,
 * sliding along walls, sprint stamina and exhaustion, local effects, scrambled controls, charges,
 * blocking creatures, position clamping, walk-frame timing and the facing at a charge's end. The
 * last test runs full fixture frames to show how snapshots set and end the local stun.
 */
#include "client/dungeon/link/prediction.h"

#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

constexpr f32 DT = 0.05f;

// 30 x 20 cells: four rows of wall on top (the lower three solid, the fourth a
// walkable face), floor below.
DungeonRun open_floor_run()
{
    DungeonRun run;
    run.loading = false;
    run.world.map.width = 30;
    run.world.map.height = 20;
    for (u32 y = 0; y < run.world.map.height; ++y)
        for (u32 x = 0; x < run.world.map.width; ++x)
            run.world.map.tiles.push_back(y < 4 ? MapTile::Wall : MapTile::Floor);
    run.x = 100.0f;
    run.y = 100.0f;
    run.stamina = 100.0f;
    run.stamina_max = 100.0f;
    return run;
}

// The flags go in the order up, down, left, right, which is the order of `dpad_held`.
void hold(DungeonRun& run, bool up, bool down, bool left, bool right) { run.input.dpad_held = {up, down, left, right}; }

TEST(Prediction, ADiagonalStepIsScaledOnBothAxes)
{
    DungeonRun run = open_floor_run();
    hold(run, false, true, false, true);
    predict_local_movement(run, DT, Nanoseconds{0});
    // 0.70710677 is 1/√2, so the 2 px step becomes about 1.414 px on each axis, and the facing
    // becomes (1, 1).
    EXPECT_FLOAT_EQ(run.x, 100.0f + 2.0f * 0.70710677f);
    EXPECT_FLOAT_EQ(run.y, 100.0f + 2.0f * 0.70710677f);
    EXPECT_EQ(run.facing, (RunFacing{1, 1}));
    EXPECT_TRUE(run.world.moving);
}

TEST(Prediction, AgainstAWallTheDiagonalSlidesAlongIt)
{
    DungeonRun run = open_floor_run();
    run.y = 38.0f; // the foot box's top edge on the wall's face
    hold(run, true, false, false, true);
    predict_local_movement(run, DT, Nanoseconds{0});
    EXPECT_FLOAT_EQ(run.x, 100.0f + 2.0f * 0.70710677f);
    // y stays exactly on the face, while x keeps only its diagonal share and does not get the full
    // 2 px.
    EXPECT_EQ(run.y, 38.0f);
}

TEST(Prediction, ASlowedSprintMovesAtThirtyPixelsASecond)
{
    DungeonRun run = open_floor_run();
    // Under this local effect with sprint held, 20 steps of 0.05 s move exactly 30 px. Over that
    // second stamina falls by 15 in net.
    run.local_effects.push_back({10.0f, 6, 30});
    run.input.sprint_held = true;
    hold(run, false, false, false, true);
    for (int i = 0; i < 20; ++i)
        predict_local_movement(run, DT, Nanoseconds{0});
    EXPECT_FLOAT_EQ(run.x, 130.0f);
    EXPECT_FLOAT_EQ(run.stamina, 85.0f);
}

// At 1.5 stamina the first sprint step leaves the sprint held. The second step empties the
// stamina, marks the run exhausted and releases the sprint.
TEST(Prediction, StaminaDrainedToZeroReleasesTheSprint)
{
    DungeonRun run = open_floor_run();
    run.stamina = 1.5f;
    run.input.sprint_held = true;
    hold(run, false, false, false, true);
    predict_local_movement(run, DT, Nanoseconds{0});
    EXPECT_TRUE(run.input.sprint_held);
    predict_local_movement(run, DT, Nanoseconds{0});
    EXPECT_EQ(run.stamina, 0.0f);
    EXPECT_TRUE(run.exhausted);
    EXPECT_FALSE(run.input.sprint_held);
    // Exhausted, stamina comes back at 5 a second once the 0.5 s delay is over.
    for (int i = 0; i < 18; ++i)
        predict_local_movement(run, 1.0f / 32.0f, Nanoseconds{0});
    EXPECT_EQ(run.stamina, 2.0f * 5.0f / 32.0f);
    EXPECT_TRUE(run.exhausted);
}

// With no direction held, the sprint costs nothing and stamina rises by 0.5 in 0.05 s, 10 a second
// while not exhausted.
TEST(Prediction, SprintWithNoDirectionDoesNotDrain)
{
    DungeonRun run = open_floor_run();
    run.stamina = 50.0f;
    run.input.sprint_held = true;
    predict_local_movement(run, DT, Nanoseconds{0});
    EXPECT_FLOAT_EQ(run.stamina, 50.5f);
    EXPECT_FALSE(run.world.moving);
}

TEST(Prediction, RootedTurnsWithoutMovingAndClearsTheHeldDirection)
{
    DungeonRun run = open_floor_run();
    // Under this effect the held left only turns the facing to (−1, 0). The position stays put and
    // the held flags are cleared.
    run.local_effects.push_back({10.0f, 5, 30});
    hold(run, false, false, true, false);
    predict_local_movement(run, DT, Nanoseconds{0});
    EXPECT_EQ(run.x, 100.0f);
    EXPECT_EQ(run.facing, (RunFacing{-1, 0}));
    EXPECT_EQ(run.input.dpad_held, (std::array<bool, 4>{}));
}

// One scrambled-dpad case: a permutation index, the held flags, and the expected offset after one
// 0.05 s step.
struct ScrambleCase {
    u8 permutation;
    std::array<bool, 4> held; // up, down, left, right
    f32 expected_dx;
    f32 expected_dy;
};

class Scramble : public testing::TestWithParam<ScrambleCase> {};

TEST_P(Scramble, PermutesTheDpad)
{
    const ScrambleCase c = GetParam();
    DungeonRun run = open_floor_run();
    run.controls_scrambled = true;
    run.scramble_permutation = c.permutation;
    run.input.dpad_held = c.held;
    predict_local_movement(run, DT, Nanoseconds{0});
    EXPECT_FLOAT_EQ(run.x - 100.0f, c.expected_dx);
    EXPECT_FLOAT_EQ(run.y - 100.0f, c.expected_dy);
}

// Traced through the cases: permutation 2 turns up into down (+2 y), 1 turns up into right (+2 x),
// 3 turns left into down, and 7 leaves up as up (−2 y).
INSTANTIATE_TEST_SUITE_P(Permutations, Scramble,
                         testing::Values(ScrambleCase{2, {true, false, false, false}, 0.0f, 2.0f},
                                         ScrambleCase{1, {true, false, false, false}, 2.0f, 0.0f},
                                         ScrambleCase{3, {false, false, true, false}, 0.0f, 2.0f},
                                         ScrambleCase{7, {true, false, false, false}, 0.0f, -2.0f}));

// A walk stops short of the breakable at cell (8, 7), not past x 107. A charge moves 9 px in its
// first 0.05 s step and ignores the held up. After 13 steps, 0.65 s, the charge is over.
TEST(Prediction, AChargePassesABreakableThatStopsAWalk)
{
    DungeonRun walker = open_floor_run();
    walker.world.breakable_tiles.insert({8, 7});
    hold(walker, false, false, false, true);
    for (int i = 0; i < 20; ++i)
        predict_local_movement(walker, DT, Nanoseconds{0});
    EXPECT_LE(walker.x, 107.0f) << "the walk stops at the breakable's inner box";

    DungeonRun charger = open_floor_run();
    charger.world.breakable_tiles.insert({8, 7});
    charger.input.charging = true;
    charger.input.charge_dir = {1.0f, 0.0f};
    hold(charger, true, false, false, false); // ignored while charging
    predict_local_movement(charger, DT, Nanoseconds{0});
    EXPECT_FLOAT_EQ(charger.x, 109.0f);
    EXPECT_EQ(charger.y, 100.0f);
    EXPECT_EQ(charger.facing, (RunFacing{1, 0}));
    for (int i = 0; i < 12; ++i)
        predict_local_movement(charger, DT, Nanoseconds{0});
    EXPECT_FALSE(charger.input.charging) << "a charge lasts 0.6 s";
}

TEST(Prediction, AHostileCreatureBlocksTheStepAndAnAllyDoesNot)
{
    // An enemy at (124.5, 108) stops the 2 px step when hostile. Giving it the run's own team lets
    // the step reach x 102.
    for (const bool friendly : {false, true}) {
        DungeonRun run = open_floor_run();
        WorldSnapshot snapshot;
        EnemyState enemy;
        enemy.id = 1;
        enemy.health = 5;
        enemy.x = 124.5f;
        enemy.y = 108.0f;
        if (friendly)
            enemy.friendly_team = run.team;
        snapshot.enemies.push_back(enemy);
        run.link.latest_snapshot = snapshot;
        hold(run, false, false, false, true);
        predict_local_movement(run, DT, Nanoseconds{0});
        EXPECT_EQ(run.x, friendly ? 102.0f : 100.0f) << friendly;
    }
}

// A NaN x is clamped to 0. A huge y is clamped to 20 × 16 − 32 on the 20-row map.
TEST(Prediction, APositionOffTheMapOrNotANumberIsClampedBack)
{
    DungeonRun run = open_floor_run();
    run.x = std::numeric_limits<f32>::quiet_NaN();
    run.y = 1.0e9f;
    predict_local_movement(run, DT, Nanoseconds{0});
    EXPECT_EQ(run.x, 0.0f);
    EXPECT_EQ(run.y, 20.0f * 16.0f - 32.0f);
}

TEST(Prediction, WalkFramesAdvanceByTheirTimesAndIdleFlips)
{
    DungeonRun run = open_floor_run();
    hold(run, false, true, false, false);
    std::vector<u32> frames;
    for (int i = 0; i < 8; ++i) {
        predict_local_movement(run, 1.0f / 32.0f, Nanoseconds{0});
        frames.push_back(run.world.walk_frame);
    }
    // 0.14 s ends in the 5th step (0.15625), 0.20 s more in the 12th.
    EXPECT_EQ(frames, (std::vector<u32>{0, 0, 0, 0, 1, 1, 1, 1}));
    hold(run, false, false, false, false);
    // Resetting the walk time starts the idle timer fresh. Twelve 1/32 s steps make 0.375 s, which
    // covers the 0.35 s after which the even frame 2 flips to 1.
    run.input.walk_time = 0.0f;
    run.world.walk_frame = 2;
    for (int i = 0; i < 12; ++i)
        predict_local_movement(run, 1.0f / 32.0f, Nanoseconds{0});
    EXPECT_EQ(run.world.walk_frame, 1u) << "an even frame flips to 1 after 0.35 s";
}

TEST(Prediction, TheFrameAChargeEndsFacesTheHeldDirection)
{
    DungeonRun run = open_floor_run();
    run.input.charging = true;
    run.input.charge_dir = {1.0f, 0.0f};
    // 0.58 + 0.05 passes 0.6, so the charge ends in this frame, and the held down decides the
    // facing (0, 1).
    run.input.charge_time = 0.58f; // the 0.6 s run out within this frame
    hold(run, false, true, false, false);
    predict_local_movement(run, DT, Nanoseconds{0});
    ASSERT_FALSE(run.input.charging);
    EXPECT_TRUE(run.world.moving);
    EXPECT_EQ(run.facing, (RunFacing{0, 1}));

    // With nothing held the charge's direction stays.
    DungeonRun idle = open_floor_run();
    idle.input.charging = true;
    idle.input.charge_dir = {1.0f, 0.0f};
    idle.input.charge_time = 0.58f;
    predict_local_movement(idle, DT, Nanoseconds{0});
    EXPECT_EQ(idle.facing, (RunFacing{1, 0}));
}

// The local player as a snapshot lists it, at the run's position.
EntityState own_entity(const DungeonRun& run, u32 stun_ticks)
{
    EntityState self;
    self.id = run.link.player_id;
    self.x = run.x;
    self.y = run.y;
    self.health = 100.0f;
    self.max_health = 100.0f;
    self.stamina = 100.0f;
    self.stamina_max = 100.0f;
    self.stun_ticks = stun_ticks;
    return self;
}

// The datagram comes from the server's address and is waited for, so the next frame surely reads
// it.
void deliver(test::RunFixture& fixture, DungeonRun& run, const std::vector<u8>& datagram)
{
    ASSERT_TRUE(fixture.server.send_to_port(test::run_udp_port(run), datagram));
    ASSERT_TRUE(test::wait_for_datagram(run, std::chrono::seconds(2)));
}

// A snapshot listing the local player with 30 stun ticks sets the stun. A later snapshot without
// the player leaves it at 30, and a later snapshot with 0 ticks ends it.
TEST(Prediction, ASnapshotWithoutTheLocalPlayerDoesNotEndTheStun)
{
    test::RunFixture fixture;
    auto run = fixture.build(test::tiny_map());
    run->loading = false; // playing from the first frame
    deliver(fixture, *run, test::snapshot_datagram(1, {own_entity(*run, 30)}));
    fixture.frame(*run, DT);
    ASSERT_EQ(run->stun_ticks, 30u);

    // The next snapshot leaves the local player out: still stunned, so the
    // held direction moves nothing and the attack goes out as no action.
    const f32 start_x = run->x;
    hold(*run, false, false, false, true);
    deliver(fixture, *run, test::snapshot_datagram(2));
    fixture.frame(*run, DT);
    EXPECT_EQ(run->x, start_x);
    EXPECT_EQ(run->stun_ticks, 30u);

    fixture.server.drain();
    // While stunned, the triggered light attack still produces one datagram, but its two action
    // bytes, 26 and 27, are zero.
    run->input.actions.light.trigger(LIGHT_ATTACK_DATAGRAMS);
    fixture.frame(*run, DT);
    const auto sent = fixture.server.drain();
    ASSERT_EQ(sent.size(), 1u);
    // Checking the size first keeps the reads of bytes 26 and 27 inside the datagram.
    ASSERT_GE(sent[0].size(), 28u);
    EXPECT_EQ(sent[0][26], 0) << "actions byte 0";
    EXPECT_EQ(sent[0][27], 0) << "actions byte 1";
    EXPECT_EQ(run->x, start_x);

    // A snapshot that lists the player unstunned ends it.
    hold(*run, false, false, false, true);
    deliver(fixture, *run, test::snapshot_datagram(3, {own_entity(*run, 0)}));
    fixture.frame(*run, DT);
    EXPECT_EQ(run->stun_ticks, 0u);
    EXPECT_GT(run->x, start_x);
}

} // namespace
} // namespace morva
