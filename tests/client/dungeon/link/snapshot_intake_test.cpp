/*
 * Tests how world snapshots reach a dungeon run and what applying them changes. Datagrams are
 * first decoded and offered as a per-frame candidate, where only a strictly newer tick replaces
 * the held one. The drain step then takes the newest candidate of a frame into the run's link, and
 * undecodable input is logged at most once a second. Applying a snapshot compares it with the
 * health, timers and flags remembered from the previous one. From those changes it adds floating
 * numbers, particles, falling enemies, cues, HUD flashes and position snaps, while the maps keyed
 * by server ids keep only the entities in the latest snapshot.
 */
#include "client/dungeon/link/snapshot_intake.h"

#include "client/dungeon/messages/combat_upkeep.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

// The id the run treats as its own player, so that entities with this id take the local-player
// paths such as the hurt flash and the hard snap.
constexpr u32 OWN_ID = 7;

// A run already playing, with its sounds going to a list.
struct SnapshotRun {
    // Loading is switched off in the constructor because a loading run does not take snapshots the
    // way a playing one does.
    DungeonRun run;
    // Every cue name played during the test, in the order played, so tests can compare the exact
    // sequence.
    std::vector<std::string> cues;

    SnapshotRun()
    {
        run.loading = false;
        run.link.player_id = OWN_ID;
        // The lambda captures this, so a SnapshotRun must stay where it was built; copying or
        // moving it would leave the callback writing into the old object's list.
        run.sounds.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
    }
    void apply(WorldSnapshot snapshot) { apply_world_snapshot(run, std::move(snapshot)); }
};

// Every enemy sits at (100, 200) with a maximum health of 100, so the expected effect positions
// below are fixed offsets from that point, such as x 108 = 100 + 8.
EnemyState enemy(u32 id, f32 health, u32 kind = 1)
{
    EnemyState e;
    e.id = id;
    e.kind = kind;
    e.x = 100.0f;
    e.y = 200.0f;
    e.health = health;
    e.max_health = 100.0f;
    return e;
}

// Every player sits at (40, 60) with a maximum health of 100; the hard-snap tests check for x 40.
EntityState player(u32 id, f32 health)
{
    EntityState p;
    p.id = id;
    p.x = 40.0f;
    p.y = 60.0f;
    p.health = health;
    p.max_health = 100.0f;
    return p;
}

// Only the tick and the enemies are set, so the players list is empty and player-driven effects
// stay out of these tests.
WorldSnapshot with_enemies(u32 tick, std::vector<EnemyState> enemies)
{
    WorldSnapshot snapshot;
    snapshot.tick = tick;
    snapshot.enemies = std::move(enemies);
    return snapshot;
}

WorldSnapshot with_players(u32 tick, std::vector<EntityState> players)
{
    WorldSnapshot snapshot;
    snapshot.tick = tick;
    snapshot.entities = std::move(players);
    return snapshot;
}

// The ack_seq carries no meaning to the intake and only labels each datagram, so a test can tell
// which one of several with the same tick was kept.
std::vector<u8> datagram(u32 tick, u32 ack_seq = 0)
{
    WorldSnapshot snapshot;
    snapshot.tick = tick;
    snapshot.ack_seq = ack_seq;
    return encode_value(snapshot);
}

// Only dt is set; the snapshot steps here read nothing else from the frame.
RunFrame frame_of(f32 dt)
{
    RunFrame frame;
    frame.dt = dt;
    return frame;
}

TEST(SnapshotCandidate, ANewerTickReplacesAnEqualOrOlderOneDoesNot)
{
    std::optional<WorldSnapshot> candidate;
    RepeatedLogLine failures;
    offer_snapshot_datagram(candidate, datagram(10, 1), failures, Nanoseconds{0});
    // Replacement needs a strictly greater tick, so ack 2 is ignored and ack 1 remains.
    offer_snapshot_datagram(candidate, datagram(10, 2), failures, Nanoseconds{0}); // same tick: the first stays
    offer_snapshot_datagram(candidate, datagram(9, 3), failures, Nanoseconds{0});  // older: dropped
    ASSERT_TRUE(candidate);
    EXPECT_EQ(candidate->tick, 10u);
    EXPECT_EQ(candidate->ack_seq, 1u);
    // Tick 11 is greater than 10, so this one replaces the held candidate.
    offer_snapshot_datagram(candidate, datagram(11, 4), failures, Nanoseconds{0});
    EXPECT_EQ(candidate->ack_seq, 4u);
}

TEST(SnapshotCandidate, AnUndecodableDatagramIsLoggedAndSkipped)
{
    std::optional<WorldSnapshot> candidate;
    RepeatedLogLine failures;
    testing::internal::CaptureStderr();
    // Three bytes that do not decode: the candidate stays empty and the failure goes to stderr
    // together with the byte count.
    offer_snapshot_datagram(candidate, std::vector<u8>{1, 2, 3}, failures, Nanoseconds{0});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(candidate);
    EXPECT_NE(log.find("[udp] WorldSnapshot deserialize FAILED (3 bytes): "), std::string::npos);
}

TEST(SnapshotDrain, TheNewestOfTheFrameIsAppliedAndAnOlderOneLaterStillIs)
{
    test::RunFixture fixture;
    auto run = fixture.build(test::tiny_map());
    run->loading = false;
    // The run owns a real UDP socket; the fixture's server sends to the port it is bound to.
    const u16 port = test::run_udp_port(*run);
    // All four wait on the run's socket before the frame reads it.
    ASSERT_TRUE(fixture.server.send_all_to_port(port, {datagram(20, 1), datagram(22, 2), datagram(22, 3),
                                                       datagram(21, 4)}));
    // Ticks 20, 22, 22 and 21 arrive in one frame: 22 with ack 2 wins, because the second 22 is
    // not newer and 21 is older.
    take_world_snapshots(*run, frame_of(0.05f));
    ASSERT_TRUE(run->link.latest_snapshot);
    EXPECT_EQ(run->link.latest_snapshot->tick, 22u);
    EXPECT_EQ(run->link.latest_snapshot->ack_seq, 2u);
    EXPECT_EQ(run->link.last_snapshot_at, fixture.clock.peek() - std::chrono::microseconds(100));

    // No comparison across frames: an older tick in a later frame is applied.
    ASSERT_TRUE(fixture.server.send_to_port(port, datagram(5, 9)));
    // The wait makes sure the datagram is already readable before the frame drains the socket.
    ASSERT_TRUE(test::wait_for_datagram(*run, std::chrono::seconds(2)));
    take_world_snapshots(*run, frame_of(0.05f));
    // Tick 5 replaces tick 22 because the candidate starts empty in every frame.
    EXPECT_EQ(run->link.latest_snapshot->tick, 5u);

    // A frame without datagrams changes nothing.
    take_world_snapshots(*run, frame_of(0.05f));
    EXPECT_EQ(run->link.latest_snapshot->tick, 5u);
}

// A flood of undecodable datagrams over a real socket: one line a second of
// the run's clock, the later ones with how many were held back.
TEST(SnapshotDrain, UndecodableDatagramsAreLoggedOnceASecondWithACount)
{
    test::RunFixture fixture;
    auto run = fixture.build(test::tiny_map());
    run->loading = false;
    const u16 port = test::run_udp_port(*run);
    testing::internal::CaptureStderr();
    // 50 frames of 0.05 s (2.5 s) with 20 bad datagrams each: 1,000 failures.
    const std::vector<std::vector<u8>> bad(20, std::vector<u8>{0xFF, 0xFF, 0xFF});
    for (int frame = 0; frame < 50; ++frame) {
        ASSERT_TRUE(fixture.server.send_all_to_port(port, bad));
        take_world_snapshots(*run, frame_of(0.05f));
        // The run's clock moves 50 ms per frame, so the limiter sees 0 to 2.5 s: one line at the
        // start and one in each of the two later seconds, three lines in all.
        fixture.clock.advance(std::chrono::milliseconds(50));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    // Only lines that begin with the "[udp]" tag are kept, so other stderr output cannot change
    // the count.
    for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
        if (log.compare(start, 5, "[udp]") == 0)
            lines.push_back(log.substr(start, end - start));
    ASSERT_EQ(lines.size(), 3u) << log;
    EXPECT_EQ(lines[0], "[udp] WorldSnapshot deserialize FAILED (3 bytes): " +
                            read_world_snapshot(std::vector<u8>{0xFF, 0xFF, 0xFF}).error().text);
    EXPECT_TRUE(lines[1].ends_with(" more since the last line)")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(" more since the last line)")) << lines[2];
    EXPECT_FALSE(run->link.latest_snapshot);
}

TEST(SnapshotIntake, AVanishedEnemyShowsItsRemainingHealthRounded)
{
    SnapshotRun r;
    // Enemy 3 has 30.4 health left when it vanishes and enemy 4 is already at 0, so only enemy 3
    // gets a number.
    r.apply(with_enemies(1, {enemy(3, 30.4f), enemy(4, 0.0f)}));
    r.apply(with_enemies(2, {}));
    ASSERT_EQ(r.run.world.floating_texts.size(), 1u);
    // The number sits at x 100 + 8 = 108 and shows 30.4 rounded to 30.
    EXPECT_EQ(r.run.world.floating_texts[0], (FloatingText{108.0f, 200.0f, 0.0f, -20.0f, 30, 0.0f, false}));
    // Both leave the health map, the dead one too.
    EXPECT_TRUE(r.run.link.last_health.empty());
}

struct HealCase {
    f32 healed;
    bool number;
    u32 value;
};

class FriendlyHeal : public testing::TestWithParam<HealCase> {};

TEST_P(FriendlyHeal, ShowsANumberFromFivePoints)
{
    SnapshotRun r;
    // A friendly-team enemy counts as a summon: its first appearance gives one arrival burst at
    // (108, 208).
    EnemyState summon = enemy(5, 50.0f);
    summon.friendly_team = 1;
    r.apply(with_enemies(1, {summon}));
    // The arrival burst, once.
    ASSERT_EQ(r.run.world.impact_particles.size(), 1u);
    EXPECT_EQ(r.run.world.impact_particles[0], (ImpactParticle{108.0f, 208.0f, 4, 12}));
    // Heals under 5 points show nothing; from 5 the truncated amount shows together with a second
    // particle at (108, 212).
    summon.health = 50.0f + GetParam().healed;
    r.apply(with_enemies(2, {summon}));
    if (GetParam().number) {
        ASSERT_EQ(r.run.world.floating_texts.size(), 1u);
        EXPECT_TRUE(r.run.world.floating_texts[0].heal);
        EXPECT_EQ(r.run.world.floating_texts[0].value, GetParam().value);
        ASSERT_EQ(r.run.world.impact_particles.size(), 2u);
        EXPECT_EQ(r.run.world.impact_particles[1], (ImpactParticle{108.0f, 212.0f, 5, 10}));
    } else {
        EXPECT_TRUE(r.run.world.floating_texts.empty());
        EXPECT_EQ(r.run.world.impact_particles.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Heals, FriendlyHeal,
                         testing::Values(HealCase{4.9f, false, 0}, HealCase{5.0f, true, 5}, HealCase{7.9f, true, 7}));

TEST(SnapshotIntake, AKillingBlowPlaysItsCueAndTopplesTheEnemy)
{
    SnapshotRun r;
    EnemyState rat = enemy(3, 10.0f);
    rat.facing = 2;
    EnemyState boss = enemy(4, 10.0f, 117);
    EnemyState bat = enemy(6, 50.0f);
    r.apply(with_enemies(1, {rat, boss, bat}));
    // The first snapshot only records health, so there is nothing to compare it with and no cue
    // plays.
    EXPECT_TRUE(r.cues.empty()); // nothing is remembered on the first snapshot
    rat.health = -2.5f;
    boss.health = 0.0f;
    bat.health = 40.0f;
    r.apply(with_enemies(2, {rat, boss, bat}));
    // One cue for each enemy that lost health, in snapshot order: rat, boss, bat.
    EXPECT_EQ(r.cues, (std::vector<std::string>{"E6", "H15", "E6"}));
    ASSERT_EQ(r.run.world.floating_texts.size(), 3u);
    // The rat fell from 10 to -2.5, a 12.5 hit, which shows as 13.
    EXPECT_EQ(r.run.world.floating_texts[0].value, 13u); // 12.5 rounds away from zero
    EXPECT_EQ(r.run.world.floating_texts[1].value, 10u);
    EXPECT_EQ(r.run.world.floating_texts[2].value, 10u);
    // Only the rat and the boss reached zero or less, so the bat at 40 does not fall.
    ASSERT_EQ(r.run.world.dying_enemies.size(), 2u);
    // The rat with facing 2 falls toward +x unflipped; the boss with its default facing falls
    // toward -x and is flipped.
    EXPECT_EQ(r.run.world.dying_enemies[0].vx, 24.0f);
    EXPECT_FALSE(r.run.world.dying_enemies[0].flip);
    EXPECT_EQ(r.run.world.dying_enemies[1].vx, -24.0f);
    EXPECT_TRUE(r.run.world.dying_enemies[1].flip);
}

// Snapshots of as many enemies as a datagram carries, every one of them
// killed, leave at most MAX_EFFECT_ENTRIES numbers and falling enemies, the
// latest: the kills of the last snapshot are all there.
TEST(SnapshotIntake, ManyKillsKeepTheLatestNumbersAndFalls)
{
    SnapshotRun r;
    // Three rounds of a full snapshot of live enemies, then the same enemies at 0 health, give
    // three times as many kills as a snapshot holds.
    for (u32 round = 0; round < 3; ++round) {
        std::vector<EnemyState> alive;
        for (u32 i = 0; i < SNAPSHOT_ENEMIES_AT_MOST; ++i)
            alive.push_back(enemy(1000 * (round + 1) + i, 10.0f));
        r.apply(with_enemies(2 * round + 1, alive));
        for (EnemyState& e : alive)
            e.health = 0.0f;
        r.apply(with_enemies(2 * round + 2, alive));
    }
    EXPECT_EQ(r.run.world.floating_texts.size(), MAX_EFFECT_ENTRIES);
    EXPECT_EQ(r.run.world.dying_enemies.size(), MAX_EFFECT_ENTRIES);
    // The last number kept comes from the last round, each one a 10-point killing blow.
    EXPECT_EQ(r.run.world.floating_texts.back().value, 10u);
}

TEST(SnapshotIntake, ALeapingKillKeepsItsMomentum)
{
    SnapshotRun r;
    EnemyState leaper = enemy(3, 10.0f);
    r.apply(with_enemies(1, {leaper}));
    leaper.health = 0.0f;
    // Halfway along an arc from x 120 to its x of 100, the enemy is drawn at 120 + (100 - 120) *
    // 0.5 = 110; the remaining 100 - 110 = -10 doubled gives vx -20.
    leaper.arc_t = 0.5f;
    leaper.arc_ox = 120.0f;
    leaper.arc_oy = 200.0f;
    r.apply(with_enemies(2, {leaper}));
    ASSERT_EQ(r.run.world.dying_enemies.size(), 1u);
    // Drawn at 110: it flies on at twice the distance still to go.
    EXPECT_EQ(r.run.world.dying_enemies[0].vx, -20.0f);
    EXPECT_EQ(r.run.world.dying_enemies[0].vy, 0.0f);
    EXPECT_TRUE(r.run.world.dying_enemies[0].flip);
}

TEST(SnapshotIntake, TheLocalPlayerHurtFlashesAndOthersSwing)
{
    SnapshotRun r;
    EntityState self = player(OWN_ID, 100.0f);
    EntityState other = player(9, 100.0f);
    r.apply(with_players(1, {self, other}));
    self.health = 90.0f;
    other.health = 95.0f;
    other.heavy_attack_cooldown = 20;
    r.apply(with_players(2, {self, other}));
    // Only the local player's loss sets the hurt flash and plays a cue.
    EXPECT_EQ(r.run.hud.hurt_flash, 0.5f);
    EXPECT_EQ(r.cues, (std::vector<std::string>{"E14"}));
    ASSERT_EQ(r.run.world.floating_texts.size(), 2u);
    // The own player's number sits at 40 + 16 = 56, and the other player's loss of 5 makes the
    // second number.
    EXPECT_EQ(r.run.world.floating_texts[0].x, 56.0f);
    // Player health is stored under the id with PLAYER_HEALTH_KEY_BIT set, which keeps it apart
    // from an enemy that has the same id.
    EXPECT_EQ(r.run.link.last_health.at(OWN_ID | PLAYER_HEALTH_KEY_BIT), 90.0f);
    // A heavy cooldown that goes up from 0 to 20 starts a swing for the remote player at frame 0;
    // the local player never gets one.
    ASSERT_TRUE(r.run.world.remote_swings.contains(9));
    EXPECT_EQ(r.run.world.remote_swings[9].frame, 0);
    EXPECT_FALSE(r.run.world.remote_swings.contains(OWN_ID));
    // A cooldown still running does not start another swing.
    r.run.world.remote_swings[9].frame = -1;
    // Going from 20 down to 19 is no rise, so the swing set to -1 by hand stays as it is.
    other.heavy_attack_cooldown = 19;
    r.apply(with_players(3, {self, other}));
    EXPECT_EQ(r.run.world.remote_swings[9].frame, -1);
}

struct SnapCase {
    const char* name;
    void (*set)(EntityState&);
    bool snaps;
};

class LocalHardSnap : public testing::TestWithParam<SnapCase> {};

TEST_P(LocalHardSnap, PlacesThePlayerAtTheServerPosition)
{
    SnapshotRun r;
    // The run starts far from the server's x of 40, so any snap shows as x 40.
    r.run.x = 500.0f;
    r.run.y = 500.0f;
    EntityState self = player(OWN_ID, 100.0f);
    GetParam().set(self);
    r.apply(with_players(1, {self}));
    // A player with no special state keeps the local position; each of the other states moves it
    // to the server's x.
    EXPECT_EQ(r.run.x, GetParam().snaps ? 40.0f : 500.0f) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    States, LocalHardSnap,
    testing::Values(SnapCase{"free", [](EntityState&) {}, false},
                    SnapCase{"echo", [](EntityState& e) { e.echo_stepping = true; }, true},
                    SnapCase{"sinking", [](EntityState& e) { e.void_shift_sink_ticks = 3; }, true},
                    SnapCase{"emerging", [](EntityState& e) { e.void_shift_emerge_ticks = 3; }, true},
                    SnapCase{"stunned", [](EntityState& e) { e.stun_ticks = 3; }, true}));

TEST(SnapshotIntake, TheEndOfAnEchoStepSnapsOnceMore)
{
    SnapshotRun r;
    EntityState self = player(OWN_ID, 100.0f);
    self.echo_stepping = true;
    r.apply(with_players(1, {self}));
    self.echo_stepping = false;
    self.x = 80.0f;
    r.run.x = 500.0f;
    // On the snapshot where echo stepping ends, the player snaps once more, to x 80.
    r.apply(with_players(2, {self}));
    EXPECT_EQ(r.run.x, 80.0f);
    self.x = 90.0f;
    // With no special state left, the server's x of 90 no longer moves the run from 80.
    r.apply(with_players(3, {self}));
    EXPECT_EQ(r.run.x, 80.0f);
}

struct TimerCase {
    u32 portal_from, portal_to, collapse_from, collapse_to;
    std::vector<std::string> cues;
};

class SnapshotTimers : public testing::TestWithParam<TimerCase> {};

TEST_P(SnapshotTimers, CueThePortalOpeningAndTheLastThirtySeconds)
{
    SnapshotRun r;
    WorldSnapshot snapshot;
    snapshot.portal_opens_in_ticks = GetParam().portal_from;
    snapshot.collapse_in_ticks = GetParam().collapse_from;
    r.apply(snapshot);
    // The first snapshot only sets the timers; the cues are cleared so that only the change
    // between the two is checked.
    r.cues.clear();
    snapshot.portal_opens_in_ticks = GetParam().portal_to;
    snapshot.collapse_in_ticks = GetParam().collapse_to;
    r.apply(snapshot);
    EXPECT_EQ(r.cues, GetParam().cues);
    EXPECT_EQ(r.run.portal_opens_in_ticks, GetParam().portal_to);
    EXPECT_EQ(r.run.collapse_in_ticks, GetParam().collapse_to);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SnapshotTimers,
    testing::Values(TimerCase{0xFFFFFFFF, 0xFFFFFFFF, 901, 900, {"D7"}}, TimerCase{0xFFFFFFFF, 0xFFFFFFFF, 900, 899, {}},
                    TimerCase{0xFFFFFFFF, 0xFFFFFFFF, 901, 0, {}}, TimerCase{0xFFFFFFFF, 0, 0, 0, {}},
                    TimerCase{30, 0, 0, 0, {"D3"}}, TimerCase{30, 29, 0, 0, {}}));

TEST(SnapshotIntake, TheFirstSnapshotWritesThreeLines)
{
    SnapshotRun r;
    // Colours keyed by 9 and 3 make those ids allies; the log prints them sorted as [3, 9].
    r.run.world.team_colours = {{9, 0xFF00FF00}, {3, 0xFF0000FF}};
    r.run.world.other_looks.store(12, PlayerLook{});
    r.run.world.other_looks.store(4, PlayerLook{});
    testing::internal::CaptureStderr();
    // Ids 20 and 21 are neither the run's own id nor allies, so they are logged as enemy players.
    r.apply(with_players(77, {player(OWN_ID, 1.0f), player(9, 1.0f), player(20, 1.0f), player(21, 1.0f)}));
    // A second snapshot writes nothing, so the three lines belong to the first snapshot alone.
    r.apply(with_players(78, {}));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[udp] first snapshot tick=77 entities=4 enemies=0\n"
                   "[udp] team_colors ally ids=[3, 9] self=7 other_looks=[4, 12]\n"
                   "[udp] enemy players in snapshot=[20, 21]\n");
}

TEST(SnapshotIntake, StunFlashesOnceAndStaminaRefillEndsExhaustion)
{
    SnapshotRun r;
    r.run.exhausted = true;
    EntityState self = player(OWN_ID, 100.0f);
    // Stamina at its maximum ends the exhaustion the run started with.
    self.stamina = 100.0f;
    self.stamina_max = 100.0f;
    self.stun_ticks = 20;
    self.bleed_ticks = 4;
    r.apply(with_players(1, {self}));
    EXPECT_FALSE(r.run.exhausted);
    EXPECT_EQ(r.run.hud.stun_flash, 12.0f);
    EXPECT_EQ(r.run.bleed_ticks, 4u);
    // The stun cue comes before the second cue, and the stun flash starts at 12.
    EXPECT_EQ(r.cues, (std::vector<std::string>{"J5", "E16"}));
    // A stun that only counts down, 20 to 19, plays no cue again.
    self.stun_ticks = 19;
    r.apply(with_players(2, {self}));
    EXPECT_EQ(r.cues.size(), 2u);
}

TEST(SnapshotIntake, BlinkersLeaveTrailsAndBossesRingOnceAtHalfHealth)
{
    SnapshotRun r;
    EnemyState blinker = enemy(3, 10.0f, 37);
    EnemyState walker = enemy(4, 10.0f, 1);
    EnemyState boss = enemy(5, 60.0f, 118);
    r.apply(with_enemies(1, {blinker, walker, boss}));
    // The trail needs a jump of more than 48 px, so exactly 48 gives none; the walker's 100 px
    // gives none either, whatever its distance.
    blinker.x += 48.0f; // exactly 48 px: no trail
    walker.x += 100.0f;
    boss.health = 50.0f;
    r.apply(with_enemies(2, {blinker, walker, boss}));
    EXPECT_TRUE(r.run.world.blink_trails.empty());
    ASSERT_EQ(r.run.world.flash_rings.size(), 1u);
    // At 50 of 100 health the boss rings once at its position plus 16 on each axis.
    EXPECT_EQ(r.run.world.flash_rings[0], (FlashRing{116.0f, 216.0f, 42.0f, 18.0f, 0xFFFF2828}));
    blinker.x += 49.0f;
    boss.health = 40.0f;
    r.apply(with_enemies(3, {blinker, walker, boss}));
    ASSERT_EQ(r.run.world.blink_trails.size(), 1u);
    // The 49 px jump gives a trail from x 148 to x 197 for kind 37, with 15 as the trail's last
    // field.
    EXPECT_EQ(r.run.world.blink_trails[0], (BlinkTrail{37, 148.0f, 200.0f, 197.0f, 200.0f, 15.0f}));
    // A drop to 40 does not ring again once the half-health ring has played.
    EXPECT_EQ(r.run.world.flash_rings.size(), 1u);
}

TEST(SnapshotIntake, PartyPresenceFollowsTheSnapshot)
{
    SnapshotRun r;
    r.run.world.party = {DungeonAlly{"Bea", 9}, DungeonAlly{"Cal", 11}};
    r.apply(with_players(1, {player(OWN_ID, 1.0f), player(11, 1.0f)}));
    // Party entries follow the party list order: ally 9 is absent from the snapshot and ally 11 is
    // present.
    EXPECT_EQ(r.run.hud.party_present, (std::vector<bool>{false, true}));
}

TEST(SnapshotIntake, MapsKeyedByServerIdsKeepOnlyTheLatestEntities)
{
    SnapshotRun r;
    // Every tick brings a new summon id and a new player id; after 200 ticks each map must hold
    // only the latest ones.
    for (u32 tick = 1; tick <= 200; ++tick) {
        EnemyState summon = enemy(1000 + tick, 50.0f, 118);
        summon.friendly_team = 1;
        EntityState other = player(5000 + tick, 10.0f);
        other.attack_cooldown = 3;
        WorldSnapshot snapshot = with_enemies(tick, {summon});
        snapshot.entities = {other};
        r.apply(snapshot);
    }
    // One enemy entry and one player entry, kept apart by the player key bit.
    EXPECT_EQ(r.run.link.last_health.size(), 2u);
    EXPECT_EQ(r.run.link.seen_friendlies.size(), 1u);
    EXPECT_EQ(r.run.hud.half_health_bosses.size(), 1u);
    EXPECT_EQ(r.run.world.remote_swings.size(), 1u);
    EXPECT_EQ(r.run.world.remote_light_cooldowns.size(), 1u);
    EXPECT_EQ(r.run.world.remote_heavy_cooldowns.size(), 1u);
}

} // namespace
} // namespace morva
