/*
 * Tests how the client corrects its predicted position from snapshots, and how it smooths other
 * creatures. `reconcile_local_position` looks up the input record that the snapshot's `ack_seq`
 * names. It places the player at the server's position plus the distance predicted since that
 * record, and stores the size of the change in `correction_px`. It drops the older records and
 * folds the record's age into `rtt_ms`. A prediction more than 24 px past the record snaps to the
 * server's position and is logged instead. The fixture-based tests run input, a fake server echo,
 * reconciliation and prediction in that order.
 */
#include "client/dungeon/input/input_step.h"
#include "client/dungeon/link/prediction.h"
#include "client/dungeon/link/reconcile.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using namespace std::chrono_literals;

// The snapshot entity with this id is the local player, because each run here sets the same
// `player_id`.
constexpr u32 PLAYER = 7;

EntityState local_at(f32 x, f32 y)
{
    EntityState local;
    local.id = PLAYER;
    local.x = x;
    local.y = y;
    local.health = 10;
    return local;
}

WorldSnapshot acknowledging(u32 ack_seq, EntityState local)
{
    WorldSnapshot snapshot;
    snapshot.ack_seq = ack_seq;
    snapshot.entities.push_back(local);
    return snapshot;
}

// A run whose inputs 1..5 went out at 1 s, 1.05 s, ... at x = 100, 102, ... and
// whose prediction now stands at (110, 50).
DungeonRun run_with_history()
{
    DungeonRun run;
    run.link.player_id = PLAYER;
    for (u32 seq = 1; seq <= 5; ++seq)
        run.link.input_history.push({Nanoseconds{1'000'000'000} + (seq - 1) * 50ms, seq, 98.0f + 2.0f * seq, 50.0f});
    run.x = 110.0f;
    run.y = 50.0f;
    return run;
}

TEST(Reconcile, ReplaysTheMovementSinceTheAcknowledgedInputOntoTheServerPosition)
{
    DungeonRun run = run_with_history();
    // Input 3 went out at x 104; since then the prediction moved 6 px.
    reconcile_local_position(run, acknowledging(3, local_at(101.0f, 50.0f)), {}, Nanoseconds{1'200'000'000});
    // 101 + (110 − 104) = 107, and the correction is |110 − 107| = 3. The 100 ms round-trip sample
    // moves `rtt_ms` a fifth of the way from 0, to 20.
    EXPECT_EQ(run.x, 107.0f);
    EXPECT_EQ(run.y, 50.0f);
    EXPECT_EQ(run.link.correction_px, 3.0f);
    EXPECT_EQ(run.link.input_history.size(), 3u) << "records below the ack go, the acknowledged one stays";
    EXPECT_EQ(run.link.input_history.at(0).seq, 3u);
    // Sent at 1.1 s, now 1.2 s: a 100 ms sample, smoothed from 0.
    EXPECT_EQ(run.link.rtt_ms, 20u);
}

// Ack 9 is past every record, so all five records are dropped. With no record to measure from, the
// position and `rtt_ms` stay as they were.
TEST(Reconcile, WithoutTheAcknowledgedRecordNothingChanges)
{
    DungeonRun run = run_with_history();
    run.link.rtt_ms = 40;
    reconcile_local_position(run, acknowledging(9, local_at(0.0f, 0.0f)), {}, Nanoseconds{2'000'000'000});
    EXPECT_EQ(run.x, 110.0f);
    EXPECT_EQ(run.link.rtt_ms, 40u);
    EXPECT_TRUE(run.link.input_history.empty());
}

struct DisplacementCase {
    const char* name;
    f32 predicted_x;  // the record is at 100
    f32 expected_x;   // the server says 100
    f32 correction;
    bool snap_line;
};

class Displacement : public testing::TestWithParam<DisplacementCase> {};

// Record 1 and the server both sit at x 100, so the replay distance is `predicted_x` − 100. 24 px
// is replayed to 124, while 24.5 px snaps to 100 and logs. In every case `correction_px` ends at
// 0, since the result either matches the prediction or is a snap.
TEST_P(Displacement, SnapsOnlyBeyondTwentyFourPixels)
{
    const DisplacementCase c = GetParam();
    DungeonRun run = run_with_history();
    run.x = c.predicted_x;
    testing::internal::CaptureStderr();
    reconcile_local_position(run, acknowledging(1, local_at(100.0f, 50.0f)), {}, Nanoseconds{1'000'000'000});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.x, c.expected_x);
    EXPECT_EQ(run.link.correction_px, c.correction);
    EXPECT_EQ(log.find("[client] impossible displacement (") != std::string::npos, c.snap_line) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Displacement,
    testing::Values(DisplacementCase{"exactly 24 px reconciles", 124.0f, 124.0f, 0.0f, false},
                    DisplacementCase{"24.5 px snaps", 124.5f, 100.0f, 0.0f, true},
                    DisplacementCase{"agreeing", 107.0f, 107.0f, 0.0f, false}),
    [](const auto& info) { return std::string(info.param.name[0] == 'e' ? "Exactly24" : info.param.name[0] == '2' ? "Beyond24" : "Agreeing"); });

// A correction of 0.5 px leaves x at 104, yet the 0.5 is still stored in `correction_px`.
TEST(Reconcile, ACorrectionOfHalfAPixelOrLessIsOnlyRecorded)
{
    DungeonRun run = run_with_history();
    run.x = 104.0f; // the record of input 3 is at 104
    reconcile_local_position(run, acknowledging(3, local_at(104.5f, 50.0f)), {}, Nanoseconds{1'100'000'000});
    EXPECT_EQ(run.x, 104.0f);
    EXPECT_EQ(run.link.correction_px, 0.5f);
}

// `prepare` sets one entity or motion state under which reconciliation leaves the position alone.
struct SkipCase {
    const char* name;
    void (*prepare)(EntityState&, LocalMotionState&);
};

class Skip : public testing::TestWithParam<SkipCase> {};

TEST_P(Skip, LeavesThePositionButMeasuresTheRoundTrip)
{
    DungeonRun run = run_with_history();
    EntityState local = local_at(0.0f, 0.0f);
    LocalMotionState motion;
    GetParam().prepare(local, motion);
    reconcile_local_position(run, acknowledging(1, local), motion, Nanoseconds{1'050'000'000});
    EXPECT_EQ(run.x, 110.0f);
    // Ack 1 was sent at 1.0 s and it is now 1.05 s. The 50 ms sample, smoothed from 0, gives 10,
    // so the round trip is measured even when the position is skipped.
    EXPECT_EQ(run.link.rtt_ms, 10u);
}

INSTANTIATE_TEST_SUITE_P(
    States, Skip,
    testing::Values(SkipCase{"Charging", [](EntityState& e, LocalMotionState&) { e.charging = true; }},
                    SkipCase{"EchoStepping", [](EntityState& e, LocalMotionState&) { e.echo_stepping = true; }},
                    SkipCase{"Ghost", [](EntityState& e, LocalMotionState&) { e.void_shift_ghost = true; }},
                    SkipCase{"Sinking", [](EntityState& e, LocalMotionState&) { e.void_shift_sink_ticks = 2; }},
                    SkipCase{"Stunned", [](EntityState& e, LocalMotionState&) { e.stun_ticks = 9; }},
                    SkipCase{"EchoEnded", [](EntityState&, LocalMotionState& m) { m.echo_ended = true; }},
                    SkipCase{"NotANumber",
                             [](EntityState& e, LocalMotionState&) {
                                 e.x = std::numeric_limits<f32>::quiet_NaN();
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

WorldSnapshot with_enemy(u32 id, f32 x, f32 y)
{
    WorldSnapshot snapshot;
    EnemyState enemy;
    enemy.id = id;
    enemy.x = x;
    enemy.y = y;
    snapshot.enemies.push_back(enemy);
    return snapshot;
}

TEST(Smoothing, GlidesSixtyPixelsAndJumpsSeventy)
{
    struct Case {
        f32 moved;
        f32 dt;
        f32 expected;
    };
    // The glide covers 0.625 of the gap in a 1/32 s frame (60 → 37.5, 64 → 40) and the whole gap
    // in a 0.05 s frame. A 70 px gap is jumped at once.
    for (const Case c : {Case{60.0f, 1.0f / 32.0f, 37.5f}, Case{70.0f, 1.0f / 32.0f, 70.0f}, Case{60.0f, 0.05f, 60.0f},
                         Case{64.0f, 1.0f / 32.0f, 40.0f}}) {
        SCOPED_TRACE(c.moved);
        DungeonRun run;
        run.link.player_id = PLAYER;
        update_display_positions(run, with_enemy(1, 0.0f, 0.0f));
        run.link.latest_snapshot = with_enemy(1, c.moved, 0.0f);
        smooth_remote_entities(run, c.dt);
        EXPECT_EQ(run.world.enemy_display_positions.at(1).x, c.expected);
    }
}

// The display maps hold only the ids in the latest snapshot, and never the local player. The
// previous positions keep enemy 2 at its (20, 20) from the first snapshot, while enemy 1 and
// player 9 are dropped.
TEST(Smoothing, MapsKeepOnlyTheSnapshotsCreaturesAndNeverTheLocalPlayer)
{
    DungeonRun run;
    run.link.player_id = PLAYER;
    WorldSnapshot first = with_enemy(1, 10.0f, 10.0f);
    first.enemies.push_back(with_enemy(2, 20.0f, 20.0f).enemies[0]);
    first.entities = {local_at(5.0f, 5.0f), local_at(6.0f, 6.0f)};
    first.entities[1].id = 9;
    update_display_positions(run, first);
    EXPECT_EQ(run.world.enemy_display_positions.size(), 2u);
    EXPECT_EQ(run.world.player_display_positions.size(), 1u);
    EXPECT_TRUE(run.world.player_display_positions.contains(9));

    WorldSnapshot second = with_enemy(2, 30.0f, 30.0f);
    remember_previous_positions(run, first);
    update_display_positions(run, second);
    EXPECT_EQ(run.world.enemy_display_positions.size(), 1u);
    EXPECT_EQ(run.link.previous_enemy_positions.size(), 1u);
    EXPECT_EQ(run.link.previous_enemy_positions.at(2), (WorldPoint{20.0f, 20.0f}));
    EXPECT_TRUE(run.world.player_display_positions.empty());
    EXPECT_TRUE(run.link.previous_player_positions.empty());
}

// The server side of the echo: reads each input datagram and answers with a
// snapshot that acknowledges it, placing the player where the input said, or
// displaced by the test.
class ReconcileEchoTest : public testing::Test {
protected:
    // The fake clock becomes the run's time source, so `run_now` follows `clock.advance`. Draining
    // first leaves only the frames' own input datagrams for `receive_within`.
    void SetUp() override
    {
        run = fixture.build(test::tiny_map());
        run->loading = false;
        run->time_source = &clock;
        (void)fixture.server.drain();
    }

    // One frame of the parts this test concerns: input and datagram, the
    // server's echo, reconciliation, then prediction.
    // `server_shift` moves the player on the server; `local_shift` moves the
    // prediction after the datagram went out, as a wrong local guess would.
    UdpInput frame(std::vector<RawInput> input, f32 server_shift = 0.0f, f32 local_shift = 0.0f)
    {
        // The 50 ms advance matches the 0.05 s step given to the input phase and to prediction.
        clock.advance(50ms);
        (void)run_input_phase(*run, fixture.assets, fixture.framebuffer, RunFrame{0.05f, 30, input, {}});
        const auto bytes = fixture.server.receive_within(500ms);
        EXPECT_TRUE(bytes.has_value());
        // If nothing arrives, a default UdpInput lets the frame finish after the failed EXPECT.
        const UdpInput sent = bytes ? decode_value<UdpInput>(*bytes).value() : UdpInput{};
        const WorldSnapshot echo = acknowledging(sent.seq, local_at(sent.x + server_shift, sent.y));
        // The shift comes after the datagram went out, so it shows up as the distance between the
        // prediction and the acknowledged record.
        run->x += local_shift;
        // Reconciliation runs before `latest_snapshot` is replaced and before prediction, so that
        // prediction blocks against and reads the echoed snapshot.
        reconcile_local_position(*run, echo, {}, run_now(*run));
        run->link.latest_snapshot = echo;
        predict_local_movement(*run, 0.05f, run_now(*run));
        return sent;
    }

    test::RunFixture fixture;
    test::FakeClock clock{0ns};
    std::unique_ptr<DungeonRun> run;
};

TEST_F(ReconcileEchoTest, SixtyFramesOfRightNeverSnapAndADisplacementDoes)
{
    run->x = 100.0f;
    run->y = 100.0f;
    testing::internal::CaptureStderr();
    frame({RawInput::pressed(Button::Right)});
    for (int i = 0; i < 59; ++i)
        frame({});
    const std::string quiet = testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet.find("impossible displacement"), std::string::npos);
    EXPECT_FLOAT_EQ(run->x, 100.0f + 60 * 2.0f);
    // Each echo comes back at the same fake-clock time it was sent, so every round-trip sample is
    // 0.
    EXPECT_EQ(run->link.rtt_ms, 0u) << "every echo comes back within the frame";

    // The server puts the player 40 px further: nothing was predicted since the
    // acknowledged input, so the player simply stands where the server says.
    const f32 before = run->x;
    frame({}, 40.0f);
    // Each datagram carries the position that was current when it was sent, so nothing was
    // predicted since the acknowledged record. The player lands on the server's +40 and then walks
    // the frame's 2 px.
    EXPECT_FLOAT_EQ(run->x, before + 40.0f + 2.0f);

    // A prediction 40 px off the acknowledged input cannot be replayed: it snaps.
    frame({RawInput::released(Button::Right)});
    const f32 server_x = run->x;
    testing::internal::CaptureStderr();
    frame({}, 0.0f, 40.0f);
    const std::string snapped = testing::internal::GetCapturedStderr();
    EXPECT_NE(snapped.find("[client] impossible displacement (40,0)"), std::string::npos) << snapped;
    EXPECT_EQ(run->link.correction_px, 0.0f);
    // After the snap, the next datagram reports the server's position and not the shifted
    // prediction.
    EXPECT_EQ(frame({}).x, server_x) << "the next datagram carries the server position";
}

TEST_F(ReconcileEchoTest, TwentyFourPixelsAheadOfTheAcknowledgedInputReconciles)
{
    run->x = 100.0f;
    run->y = 100.0f;
    // Nothing is held, so the only difference is the 24 px shift, which is still replayed: 100 +
    // 24 = 124 with no correction.
    frame({}, 0.0f, 24.0f);
    EXPECT_EQ(run->x, 124.0f);
    EXPECT_EQ(run->link.correction_px, 0.0f);
}

} // namespace
} // namespace morva
