/*
 * Tests the Loading and Syncing phases of a dungeon run. Each test builds a run over a loopback
 * TCP pair, pushes server messages into the fixture's channel, steps frames, and checks the phase,
 * the messages and datagrams sent, the log and the timeouts. The run stays in Loading until
 * DungeonStart arrives. It then stays in Syncing until a snapshot comes from the server's address
 * or 8 s pass, and after that it is in Playing. The last two tests call the downed-player and
 * revive-range helpers directly on a bare DungeonRun.
 */
#include "client/dungeon/link/load_sync.h"

#include "client/dungeon/dungeon_run.h"
#include "client/net/framing.h"
#include "tests/support/loopback.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::RunFixture;
using SM = ServerMessage;

// One frame at 32 per second. A multiple of 1/32 is exact in binary, so clock checks such as a
// clock of exactly 45.0f or a sync start equal to SYNC_STEP can use exact equality.
constexpr f32 SYNC_STEP = 1.0f / 32.0f;

bool continues(const DungeonOutcome& outcome)
{
    return outcome.continues();
}

// `link.first` becomes the run's game stream and `link.second` stays with the test, which reads
// from it what the client sent. The members are built in the order they are declared, so the
// fixture and the socket pair exist before the constructor uses them, and the run is destroyed
// before either of them.
struct LoadingRun {
    RunFixture fixture;
    std::pair<UniqueFd, UniqueFd> link = test::tcp_pair();
    std::unique_ptr<DungeonRun> run;

    explicit LoadingRun(RunEntryKind kind = RunEntryKind::Match)
    {
        run = fixture.build(test::tiny_map(), kind, std::move(link.first));
        // After this, `server.drain()` in a test sees only datagrams that its own frames sent.
        fixture.server.drain(); // the build's registration
    }
    // The fixture adds `dt` to `run->clock`: from 45 − 1/32, one default frame lands on exactly
    // 45.0.
    DungeonOutcome frame(f32 dt = SYNC_STEP) { return fixture.frame(*run, dt); }
    // The ASSERT fails the calling test if the channel no longer accepts messages.
    void send(SM message) { ASSERT_TRUE(fixture.messages->send(std::move(message))); }
};

// Two frames send ReadyToPlay only once, and `ready_total` already reads 1 before any status
// arrives. A status of {3, 4} is copied into the ready counts, and the run stays in Loading.
TEST(LoadSync, SendsReadyToPlayOnceAndShowsTheReadyCount)
{
    LoadingRun r;
    EXPECT_TRUE(continues(r.frame()));
    EXPECT_TRUE(continues(r.frame()));
    const auto sent = test::read_sent_messages(*r.run, r.link.second.get());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].is<ClientMessage::ReadyToPlay>());
    EXPECT_EQ(r.run->link.ready_total, 1);

    r.send(SM::DungeonReadyStatus{3, 4});
    EXPECT_TRUE(continues(r.frame()));
    EXPECT_EQ(r.run->link.ready_count, 3);
    EXPECT_EQ(r.run->link.ready_total, 4);
    EXPECT_EQ(run_phase(*r.run), RunPhase::Loading);

    // A total of 0 asks for ReadyToPlay again.
    r.send(SM::DungeonReadyStatus{0, 0});
    r.frame();
    r.frame();
    // This read returns only what arrived after the earlier read, so its single message is the
    // resent ReadyToPlay, sent once over two frames.
    EXPECT_EQ(test::read_sent_messages(*r.run, r.link.second.get()).size(), 1u);
}

// A `dt` of 0 leaves `run->clock` where the test set it. The interval is measured against that
// clock: 0.2999 s sends nothing, 0.3 s sends exactly one registration, and 0.5 s is only 0.2 s
// after that send.
TEST(LoadSync, ResendsTheRegistrationEveryThreeTenthsOfASecond)
{
    LoadingRun r;
    r.run->clock = 0.2999f;
    r.frame(0.0f);
    EXPECT_TRUE(r.fixture.server.drain().empty());
    EXPECT_EQ(r.run->link.last_registration_at, 0.0f);

    r.run->clock = 0.3f;
    r.frame(0.0f);
    const auto datagrams = r.fixture.server.drain();
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0], encode_udp_input(registration_input(7, r.fixture.run_token, 640.0f, 192.0f)));
    EXPECT_EQ(r.run->link.last_registration_at, 0.3f);

    // The interval starts again from that frame's clock.
    r.run->clock = 0.5f;
    r.frame(0.0f);
    EXPECT_TRUE(r.fixture.server.drain().empty());
}

// The 45 s load limit is strict. At a clock of exactly 45.0 the run goes on. The next frame, at
// 45.03125, returns to town with the reason and writes the timeout line.
TEST(LoadSync, FortyFiveSecondsExactlyAreNotTheEnd)
{
    LoadingRun r;
    r.run->clock = 45.0f - SYNC_STEP;
    EXPECT_TRUE(continues(r.frame()));
    EXPECT_EQ(r.run->clock, 45.0f);

    testing::internal::CaptureStderr();
    const DungeonOutcome outcome = r.frame();
    const std::string log = testing::internal::GetCapturedStderr();
    const auto* back = std::get_if<DungeonOutcome::ReturnToTown>(&outcome.value);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->reason, "Dungeon failed to start");
    EXPECT_NE(log.find("[client] dungeon load timed out after 45s — aborting"), std::string::npos);
}

// In one frame the first LootDropped is applied at (4, 5), and DungeonStart then switches the run
// to Syncing and stops the reading. The sync start is the clock after that frame, 1/32 s.
TEST(LoadSync, TheQueueBehindDungeonStartWaitsForTheNextFrame)
{
    LoadingRun r;
    Item sword;
    sword.id = 99;
    sword.slot = ItemKind::Sword;
    r.send(SM::LootDropped{sword, 4, 5});
    r.send(SM::DungeonStart{});
    r.send(SM::LootDropped{sword, 6, 7});
    r.send(SM::ForceLogout{"bye"});

    EXPECT_TRUE(continues(r.frame()));
    EXPECT_EQ(run_phase(*r.run), RunPhase::Syncing);
    ASSERT_EQ(r.run->world.ground_loot.size(), 1u);
    EXPECT_EQ(r.run->world.ground_loot[0].x, 4);
    EXPECT_EQ(r.run->link.sync_started_at, SYNC_STEP);

    // Syncing reads no messages: both wait in the channel for the playing phase.
    EXPECT_TRUE(continues(r.frame()));
    EXPECT_EQ(r.run->world.ground_loot.size(), 1u);
    // Popping the channel by hand shows that the second LootDropped is still first in line, ahead
    // of the ForceLogout.
    auto next = r.run->link.server_messages->try_receive();
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->is<SM::LootDropped>());
}

// While loading, a ForceLogout is consumed without setting `forced_logout_reason`, and the run
// keeps going.
TEST(LoadSync, AForcedLogoutWhileLoadingIsDropped)
{
    LoadingRun r;
    r.send(SM::ForceLogout{"bye"});
    EXPECT_TRUE(continues(r.frame()));
    EXPECT_TRUE(continues(r.frame()));
    EXPECT_FALSE(r.run->forced_logout_reason);
}

TEST(LoadSync, TheChannelClosingWhileLoadingLosesTheLink)
{
    LoadingRun r;
    // Dropping the fixture's sending end closes the channel the run reads, and the run reports
    // LinkLost rather than waiting.
    r.fixture.messages.reset();
    const DungeonOutcome outcome = r.frame();
    EXPECT_TRUE(std::holds_alternative<DungeonOutcome::LinkLost>(outcome.value));
}

TEST(LoadSync, TheFirstSnapshotFromTheServerEndsTheSync)
{
    LoadingRun r;
    r.send(SM::DungeonStart{});
    r.frame();
    ASSERT_EQ(run_phase(*r.run), RunPhase::Syncing);

    // A snapshot from another address is not the server's.
    const test::UdpEndpoint spoof = test::bind_udp(test::RUN_SPOOF_HOST);
    ASSERT_TRUE(spoof.send_to_port(test::run_udp_port(*r.run), test::snapshot_datagram(5)));
    // The wait makes sure the datagram has reached the run's UDP socket before the frame reads it,
    // so the check does not depend on timing.
    ASSERT_TRUE(test::wait_for_datagram(*r.run, std::chrono::seconds(2)));
    EXPECT_TRUE(continues(r.frame()));
    EXPECT_EQ(run_phase(*r.run), RunPhase::Syncing);

    // Undecodable bytes are skipped; the snapshot after them counts.
    ASSERT_TRUE(r.fixture.server.send_to_port(test::run_udp_port(*r.run), {1, 2, 3}));
    // `{1, 2, 3}` is sent from the server's own address, so only its failure to decode keeps it
    // from ending the sync.
    ASSERT_TRUE(r.fixture.server.send_to_port(test::run_udp_port(*r.run), test::snapshot_datagram(6)));
    ASSERT_TRUE(test::wait_for_datagram(*r.run, std::chrono::seconds(2)));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(continues(r.frame()));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run_phase(*r.run), RunPhase::Playing);
    EXPECT_NE(log.find("[client] first snapshot received — world synced"), std::string::npos);
    // The first snapshot is not applied.
    EXPECT_FALSE(r.run->link.latest_snapshot);
}

// The sync starts at 1/32 s. After the clock is set to 8.0, one frame takes it to 8.03125, which
// is exactly 8 s after the start, and the run still syncs. The next frame passes 8 s and enters
// Playing. The timeout line must appear only once across those two frames.
TEST(LoadSync, SyncingWaitsEightSecondsExactly)
{
    LoadingRun r;
    r.send(SM::DungeonStart{});
    r.frame();
    ASSERT_EQ(r.run->link.sync_started_at, SYNC_STEP);
    r.run->clock = 8.0f;
    r.frame();
    EXPECT_EQ(run_phase(*r.run), RunPhase::Syncing);

    testing::internal::CaptureStderr();
    r.frame();
    r.frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run_phase(*r.run), RunPhase::Playing);
    const std::string line = "[client] world sync timed out — entering without confirmation";
    const auto first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(line, first + 1), std::string::npos);
}

// With no UDP socket there is nothing to wait for, so DungeonStart goes straight to Playing in the
// same frame.
TEST(LoadSync, WithoutASocketDungeonStartGoesStraightToPlaying)
{
    LoadingRun r;
    r.run->link.udp_socket.reset();
    r.send(SM::DungeonStart{});
    EXPECT_TRUE(continues(r.frame()));
    EXPECT_EQ(run_phase(*r.run), RunPhase::Playing);
}

// An ItemPickedUp with amount 0 removes both food entries with id 5 from the bag, while the sword
// with id 6 stays with its amount set to 0. Only the appearance for player 9 is kept.
// EquippedContents sets the bag capacity to 20 and holds one equipped item.
TEST(LoadSync, PickedUpItemsAndAppearancesWhileLoading)
{
    LoadingRun r;
    Item food;
    food.id = 5;
    food.slot = ItemKind::Food;
    food.amount = 2;
    Item sword;
    sword.id = 6;
    sword.slot = ItemKind::Sword;
    sword.amount = 1;
    r.run->bag = {food, sword, food};
    Item emptied_food = food;
    emptied_food.amount = 0;
    Item emptied_sword = sword;
    emptied_sword.amount = 0;
    r.send(SM::ItemPickedUp{emptied_food});
    r.send(SM::ItemPickedUp{emptied_sword});
    r.send(SM::PlayerAppearance{9, DEFAULT_RECIPE, GearVisual{.weapon = 2}});
    r.send(SM::PlayerAppearance{12345, DEFAULT_RECIPE, GearVisual{.weapon = 3}});
    r.send(SM::EquippedContents{{sword}, 20});
    r.frame();

    ASSERT_EQ(r.run->bag.size(), 1u);
    EXPECT_EQ(r.run->bag[0].id, 6u);
    EXPECT_EQ(r.run->bag[0].amount, 0u);
    // The looks are kept; their sheets are built when a frame draws the players.
    ASSERT_NE(r.run->world.other_looks.look_of(9), nullptr);
    EXPECT_EQ(r.run->world.other_looks.look_of(9)->gear.weapon, 2);
    EXPECT_FALSE(r.run->world.other_looks.has_look(12345));
    EXPECT_EQ(r.run->world.other_looks.look_count(), 1u);
    EXPECT_EQ(r.run->bag_capacity, 20);
    EXPECT_EQ(r.run->equipped.size(), 1u);
}

// Loading applies loot against the run's budget as the playing phase does:
// loot of 1.6 MB each fills it after three, the rest is refused with one line
// a second, and the honest loot after them lies on the floor.
TEST(LoadSync, LootWhileLoadingIsHeldToTheRunsBudget)
{
    LoadingRun r;
    for (u64 id = 500; id < 510; ++id) {
        Item heavy;
        heavy.id = id;
        // Ten heavy drops and one honest drop. Three heavy drops fill the budget, so four items
        // lie on the ground. Seven drops are refused: the first writes the log line and the other
        // six are counted as held back.
        heavy.affixes.assign(200'000, Affix{AffixStat::Ward, 1});
        r.send(SM::LootDropped{std::move(heavy), 3, 4});
    }
    Item honest;
    honest.id = 800;
    honest.name = "Honest";
    r.send(SM::LootDropped{honest, 5, 5});
    testing::internal::CaptureStderr();
    r.frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LE(measure_run_holdings(*r.run), RUN_HOLDINGS_BUDGET);
    ASSERT_EQ(r.run->world.ground_loot.size(), 4u);
    EXPECT_EQ(r.run->world.ground_loot.back().item.id, 800u);
    EXPECT_NE(log.find("[client] a server message LootDropped not applied: the run keeps "), std::string::npos);
    EXPECT_EQ(r.run->holdings.budget.refusals_held_back(), 6u);
}

// A party that gathers for longer than the silence watch's limit: DungeonStart
// arrives 20 s after the build, with loot right behind it.
struct LateStart : LoadingRun {
    Item sword;
    LateStart()
    {
        sword.id = 99;
        sword.slot = ItemKind::Sword;
        // The watch needs a token to reconnect with; nothing listens at the address.
        run->link.session_token = "token";
        run->link.server_address = "127.0.0.1:1";
        run->link.reconnect_timing.window = std::chrono::milliseconds(10);
        // Each pass moves the fixture's clock by a full second but the run's clock by only 1/20 s.
        // The silence watch sees 20 s go by while the run stays far inside its 45 s load limit.
        for (int i = 0; i < 20; ++i) {
            fixture.clock.advance(std::chrono::seconds(1));
            frame(1.0f / 20.0f);
        }
        send(SM::DungeonStart{});
        send(SM::LootDropped{sword, 6, 7});
        // This frame handles DungeonStart and enters Syncing. The LootDropped sent behind it stays
        // queued.
        frame();
    }
};

// The sync ends well after the fixture's clock passed 20 s, yet no silence line appears and no
// reconnect deadline is set. Advancing a further 9 s then trips the watch.
TEST(LoadSync, ALateStartConfirmedBySnapshotKeepsItsLink)
{
    LateStart r;
    ASSERT_EQ(run_phase(*r.run), RunPhase::Syncing);
    ASSERT_TRUE(r.fixture.server.send_to_port(test::run_udp_port(*r.run), test::snapshot_datagram(6)));
    ASSERT_TRUE(test::wait_for_datagram(*r.run, std::chrono::seconds(2)));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(continues(r.frame())); // syncs and plays on in the same frame
    EXPECT_TRUE(continues(r.frame()));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run_phase(*r.run), RunPhase::Playing);
    EXPECT_EQ(log.find("no snapshots for 8s"), std::string::npos) << log;
    EXPECT_FALSE(r.run->link.reconnect_deadline);
    // What came right behind DungeonStart reached the run instead of being
    // dropped with the channel.
    ASSERT_TRUE(r.run->link.server_messages);
    ASSERT_EQ(r.run->world.ground_loot.size(), 1u);
    EXPECT_EQ(r.run->world.ground_loot[0].x, 6);

    // The watch still judges the silence, counted from the sync.
    r.fixture.clock.advance(std::chrono::seconds(9));
    testing::internal::CaptureStderr();
    r.frame();
    const std::string later = testing::internal::GetCapturedStderr();
    EXPECT_NE(later.find("no snapshots for 8s"), std::string::npos);
    EXPECT_TRUE(r.run->link.reconnect_deadline);
}

// Adding 8.5 s to the run's clock ends the sync by timeout. The watch stays quiet here too, and
// the queued loot is still applied.
TEST(LoadSync, ALateStartWhoseSyncTimesOutKeepsItsLink)
{
    LateStart r;
    ASSERT_EQ(run_phase(*r.run), RunPhase::Syncing);
    r.run->clock += 8.5f;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(continues(r.frame()));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run_phase(*r.run), RunPhase::Playing);
    EXPECT_NE(log.find("[client] world sync timed out"), std::string::npos);
    EXPECT_EQ(log.find("no snapshots for 8s"), std::string::npos) << log;
    EXPECT_FALSE(r.run->link.reconnect_deadline);
    EXPECT_EQ(r.run->world.ground_loot.size(), 1u);
}

// A `downed` value of nullopt means the entity is not downed. `health` lets a test tell a revived
// entity (50) from a dead one (0).
EntityState downed_player(u32 id, f32 x, f32 y, std::optional<f32> downed, f32 health = 50.0f)
{
    EntityState entity;
    entity.id = id;
    entity.x = x;
    entity.y = y;
    entity.downed_frac = downed;
    entity.health = health;
    return entity;
}

// Two calls add 2/32 s to player 2's downed time. Then player 2 is up with health 50 and gets one
// burst at (116, 68), which is 16 and 18 px past its (100, 50). Player 3 is up with health 0 and
// gets none. The local player, now downed, sets `local_downed`. Because player 2's downed time is
// erased, a fourth call adds no further burst.
TEST(DownedPlayers, ARevivedPlayerGetsOneBurstAndADeadOneNone)
{
    DungeonRun run;
    run.link.player_id = 1;
    run.link.latest_snapshot = WorldSnapshot{};
    run.link.latest_snapshot->entities = {downed_player(1, 0, 0, std::nullopt), downed_player(2, 100, 50, 0.5f), downed_player(3, 10, 10, 0.5f)};
    update_downed_players(run, SYNC_STEP);
    update_downed_players(run, SYNC_STEP);
    EXPECT_EQ(run.world.downed_time.at(2), 2 * SYNC_STEP);
    EXPECT_TRUE(run.world.sparkle_bursts.empty());

    run.link.latest_snapshot->entities = {downed_player(1, 0, 0, 0.5f), downed_player(2, 100, 50, std::nullopt),
                                     downed_player(3, 10, 10, std::nullopt, 0.0f)};
    update_downed_players(run, SYNC_STEP);
    ASSERT_EQ(run.world.sparkle_bursts.size(), 1u);
    EXPECT_EQ(run.world.sparkle_bursts[0], (SparkleBurst{116.0f, 68.0f, 48}));
    EXPECT_FALSE(run.world.downed_time.contains(2));
    EXPECT_TRUE(run.local_downed);

    update_downed_players(run, SYNC_STEP);
    EXPECT_EQ(run.world.sparkle_bursts.size(), 1u);
}

TEST(DownedPlayers, TheReviveHoldEndsWhenSomeoneElseIsNearer)
{
    auto link = test::tcp_pair();
    DungeonRun run;
    run.link.player_id = 1;
    // The run needs a game stream so the ReviveStop can be sent and read back from the other end.
    run.link.game_stream = std::move(link.first);
    run.reviving = 7;
    run.link.latest_snapshot = WorldSnapshot{};
    run.link.latest_snapshot->entities = {downed_player(1, 0, 0, std::nullopt), downed_player(7, 20, 0, 0.5f)};
    check_revive_range(run);
    EXPECT_EQ(run.reviving, 7u);

    // Player 9, 10 px away, is nearer than target 7 at 20 px. The hold ends and exactly one
    // ReviveStop goes out.
    run.link.latest_snapshot->entities.push_back(downed_player(9, 10, 0, 0.5f));
    check_revive_range(run);
    EXPECT_FALSE(run.reviving);
    const auto sent = test::read_sent_messages(run, link.second.get());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].is<ClientMessage::ReviveStop>());

    run.reviving = 9;
    // With no one nearer, a target 30.1 px away also ends the hold.
    run.link.latest_snapshot->entities = {downed_player(1, 0, 0, std::nullopt), downed_player(9, 30.1f, 0, 0.5f)};
    check_revive_range(run);
    EXPECT_FALSE(run.reviving);
}

} // namespace
} // namespace morva
