/*
 * Tests apply_run_messages, the drain that applies a run's queued server messages once per frame,
 * through the MessageRun fixture. Messages go straight into the run's channel or are framed
 * through a TCP reader; one drain runs, and the test checks the run's fields, the recorded cues,
 * captured stderr, and the client messages written to the fixture's far connection end. The cases
 * cover the death wait, which takes the DeathResult that follows and drops what came between,
 * bounded by the fake clock. They also cover outcomes that end the frame, the per-frame message
 * cap, link loss or reconnect on a closed channel, each message kind's group, and cutting and
 * escaping of server text.
 */
#include "client/dungeon/messages/message_step.h"

#include "client/core/server_text.h"
#include "client/dungeon/messages/groups.h"
#include "client/net/framing.h"
#include "client/net/tcp_reader.h"
#include "tests/client/dungeon/messages/message_run_fixture.h"
#include "tests/support/loopback.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace morva {
namespace {

using SM = ServerMessage;
using test::holds;
using test::LOCAL_PLAYER;
using test::MessageRun;

TEST(RunMessages, DeathTakesTheResultThatFollowsAndDropsWhatCameBetween)
{
    MessageRun r;
    // Both are set before the death so the test can show the death clears them and sends exactly
    // one ReviveStop for the revive in progress.
    r.run.local_downed = true;
    r.run.reviving = 9;
    r.send(SM::PlayerDied{});
    r.send(SM::ForceLogout{"elsewhere"});
    r.send(SM::DeathResult{3, "Slain by a bat"});
    r.send(SM::ServerShutdown{60});
    testing::internal::CaptureStderr();
    // A death alone yields no outcome, so the RunStep is empty and the frame goes on.
    EXPECT_FALSE(r.drain());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.run.death_reason, "Slain by a bat");
    EXPECT_EQ(r.run.death_items_lost, 3u);
    // The death's elapsed time restarts at zero when its result arrives.
    EXPECT_EQ(r.run.death_elapsed, 0.0f);
    EXPECT_FALSE(r.run.local_downed);
    EXPECT_FALSE(r.run.reviving);
    EXPECT_FALSE(r.run.forced_logout_reason); // never applied
    EXPECT_EQ(r.run.hud.shutdown_seconds, 60u);   // the dispatch went on after the wait
    // Two cues in order: one at the death, then the first shutdown notice's K5; the dropped
    // ForceLogout adds none.
    EXPECT_EQ(r.cues, (std::vector<std::string>{"D8", "K5"}));
    EXPECT_NE(log.find("[client] player died — waiting for DeathResult\n"
                       "[client] death result: items_lost=3 reason=Slain by a bat\n"),
              std::string::npos);
    const auto sent = test::read_sent_messages(r.run, r.link.second.get());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].is<ClientMessage::ReviveStop>());
    // The DeathResult was already queued, so the wait found it without sleeping once.
    EXPECT_TRUE(r.clock.sleeps.empty());
}

TEST(RunMessages, WithoutADeathResultTheWaitEndsAfterThreeTenthsOfASecond)
{
    MessageRun r;
    r.send(SM::PlayerDied{});
    // The elapsed wait is measured on the fake clock, not on real time.
    const Nanoseconds start = r.clock.peek();
    EXPECT_FALSE(r.drain());
    EXPECT_EQ(r.run.death_reason, "");
    EXPECT_EQ(r.run.death_items_lost, 0u);
    const Nanoseconds waited = r.clock.peek() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    // The upper bound leaves room for one 5 ms sleep and the clock reads past the 0.3 s deadline.
    EXPECT_LT(waited, std::chrono::milliseconds(310));
    ASSERT_FALSE(r.clock.sleeps.empty());
    // An empty channel is polled in 5 ms sleeps on the fake clock.
    EXPECT_EQ(r.clock.sleeps[0], std::chrono::milliseconds(5));
}

TEST(RunMessages, AFloodDuringTheDeathWaitCannotHoldItPastItsDeadline)
{
    MessageRun r;
    r.send(SM::PlayerDied{});
    for (u32 i = 0; i < 10000; ++i)
        r.send(SM::Pong{i});
    EXPECT_FALSE(r.drain());
    // The reason is set even though no DeathResult ever came; with a timeout it is the empty
    // string.
    ASSERT_TRUE(r.run.death_reason);
    // Each reading of the clock moves it 0.1 ms and the wait reads it once a
    // message: the 0.3 s ran out after about 3000, and the frame took 255 more.
    const std::size_t left = r.left_in_channel();
    // Worked out: 10000 − about 3000 − 255 ≈ 6745 Pongs remain, inside the 6600..6900 window.
    EXPECT_GT(left, 6600u);
    EXPECT_LT(left, 6900u);
}

// Extraction is an outcome that ends the frame at once: the shutdown notice and logout behind it
// are not applied.
TEST(RunMessages, ExtractionEndsTheFrameAndLeavesTheRestQueued)
{
    MessageRun r;
    r.send(SM::PlayerExtracted{});
    r.send(SM::ServerShutdown{30});
    r.send(SM::ForceLogout{"x"});
    EXPECT_TRUE(holds<DungeonOutcome::Extracted>(r.drain()));
    EXPECT_EQ(r.cues, (std::vector<std::string>{"D5"}));
    EXPECT_FALSE(r.run.hud.shutdown_seconds);
    // The two messages after the extraction are still queued.
    EXPECT_EQ(r.left_in_channel(), 2u);
}

// RunFailed ends the frame with ReturnToTown, carrying the server's reason text.
TEST(RunMessages, AFailedRunGoesBackToTheTownWithItsReason)
{
    MessageRun r;
    r.send(SM::RunFailed{"The dungeon collapsed"});
    const RunStep step = r.drain();
    ASSERT_TRUE(holds<DungeonOutcome::ReturnToTown>(step));
    EXPECT_EQ(std::get<DungeonOutcome::ReturnToTown>(step->value).reason, "The dungeon collapsed");
}

TEST(RunMessages, ASecondShutdownNoticeUpdatesTheSecondsSilently)
{
    MessageRun r;
    r.send(SM::ServerShutdown{60});
    r.send(SM::ServerShutdown{30});
    r.send(SM::ForceLogout{"Kicked"});
    // Neither shutdown notices nor ForceLogout end the frame; the logout reason is only stored.
    EXPECT_FALSE(r.drain());
    EXPECT_EQ(r.run.hud.shutdown_seconds, 30u);
    EXPECT_EQ(r.run.forced_logout_reason, "Kicked");
    // K5 appears once, so the second notice does not repeat the first notice's cue.
    EXPECT_EQ(r.cues, (std::vector<std::string>{"K5", "K6"}));
}

TEST(RunMessages, DownedAndRevived)
{
    MessageRun r;
    // A revive in progress when the player is downed is stopped and reported to the server.
    r.run.reviving = 9;
    r.send(SM::PlayerDowned{25});
    EXPECT_FALSE(r.drain());
    EXPECT_TRUE(r.run.local_downed);
    EXPECT_EQ(r.run.downed_window_secs, 25u);
    EXPECT_FALSE(r.run.reviving);
    const auto sent = test::read_sent_messages(r.run, r.link.second.get());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].is<ClientMessage::ReviveStop>());
    r.send(SM::PlayerRevived{});
    EXPECT_FALSE(r.drain());
    EXPECT_FALSE(r.run.local_downed);
    // A revival clears the downed state and starts a 1.2 s flash on the HUD.
    EXPECT_EQ(r.run.hud.revive_flash, 1.2f);
    EXPECT_EQ(r.cues, (std::vector<std::string>{"M7", "M9"}));
}

// One parameter set: masks sent in order, the cues they should play and the banner time left
// afterwards.
struct ObjectivesCase {
    std::vector<u8> masks;
    std::vector<std::string> cues;
    f32 banner;
};

class TutorialObjectives : public testing::TestWithParam<ObjectivesCase> {};

TEST_P(TutorialObjectives, CueEachNewLessonAndTheLastOnce)
{
    MessageRun r;
    for (u8 mask : GetParam().masks)
        r.send(SM::TutorialObjectives{mask, 2});
    EXPECT_FALSE(r.drain());
    EXPECT_EQ(r.cues, GetParam().cues);
    EXPECT_EQ(r.run.hud.objectives_banner, GetParam().banner);
    EXPECT_TRUE(r.run.hud.objectives_known);
    // The HUD keeps the last mask received.
    EXPECT_EQ(r.run.hud.objectives_mask, GetParam().masks.back());
    EXPECT_EQ(r.run.hud.objectives_light_hits, 2u);
}

// Mask 0 plays nothing; repeating mask 1 cues once; 1 then 3 cues twice; 255 plays its own cue and
// a 5 s banner; after 3, two more 255s cue M20 only once.
INSTANTIATE_TEST_SUITE_P(Masks, TutorialObjectives,
                         testing::Values(ObjectivesCase{{0}, {}, 0.0f}, ObjectivesCase{{1, 1}, {"M19"}, 0.0f},
                                         ObjectivesCase{{1, 3}, {"M19", "M19"}, 0.0f},
                                         ObjectivesCase{{255}, {"M20"}, 5.0f},
                                         ObjectivesCase{{3, 255, 255}, {"M19", "M20"}, 5.0f}));

// 10000 appearance messages for players outside the roster overflow the per-frame cap.
TEST(RunMessages, AFrameAppliesABoundedNumberOfMessages)
{
    MessageRun r;
    for (u32 i = 0; i < 10000; ++i)
        r.send(SM::PlayerAppearance{1000 + i, {}, {}});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.drain());
    const std::string log = testing::internal::GetCapturedStderr();
    // Exactly MAX_RUN_MESSAGES_PER_FRAME are applied and the rest stay queued for later frames.
    EXPECT_EQ(r.left_in_channel(), 10000u - MAX_RUN_MESSAGES_PER_FRAME);
    // Players outside the run's roster never get a look or a sheet, and the
    // flood of them is one line, not a line each.
    EXPECT_EQ(r.run.world.other_looks.look_count(), 0u);
    EXPECT_EQ(r.run.world.other_looks.sheet_count(), 0u);
    // The first and last positions of the phrase match, so it is logged at most once; the next
    // check shows it is logged.
    EXPECT_EQ(log.find("who is not in this run"), log.rfind("who is not in this run"));
    EXPECT_NE(log.find("[client] appearance for player 1000 who is not in this run"), std::string::npos);
}

TEST(RunMessages, AClosedChannelWithoutATokenLosesTheLink)
{
    MessageRun r;
    // Queued before the sender is dropped, so the drain applies it before noticing the close.
    r.send(SM::ServerShutdown{9});
    r.sender.reset();
    EXPECT_TRUE(holds<DungeonOutcome::LinkLost>(r.drain()));
    EXPECT_EQ(r.run.hud.shutdown_seconds, 9u); // what came before the close was applied
}

TEST(RunMessages, AClosedChannelWithATokenStartsTheReconnect)
{
    MessageRun r;
    r.run.link.session_token = "secret-token";
    // The test only checks that a reconnect starts, within a 10 ms window, not whether it reaches
    // this address.
    r.run.link.server_address = "127.0.0.1:1";
    r.run.link.reconnect_timing.window = std::chrono::milliseconds(10);
    r.sender.reset();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.drain());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[client] TCP dropped — starting reconnect\n"), std::string::npos);
    // The session token must never appear in the log.
    EXPECT_EQ(log.find("secret-token"), std::string::npos);
    // Starting a reconnect drops both the old channel and the old stream and sets up a pending
    // result and a deadline.
    EXPECT_FALSE(r.run.link.server_messages);
    EXPECT_FALSE(r.run.link.game_stream);
    EXPECT_TRUE(r.run.link.reconnect_result);
    ASSERT_TRUE(r.run.link.reconnect_deadline);
    EXPECT_EQ(run_phase(r.run), RunPhase::Reconnecting);
    // The old connection was shut down: its other end reads the end of the stream.
    char byte = 0;
    EXPECT_EQ(::recv(r.link.second.get(), &byte, 1, 0), 0);
}

// One expected routing: the wire name printed on failure, a default message of that kind and its
// group.
struct GroupCase {
    std::string_view name;
    ServerMessage message;
    RunMessageGroup group;
};

// Builds one case per message kind, each group listing its kinds once.
std::vector<GroupCase> group_cases()
{
    using G = RunMessageGroup;
    std::vector<GroupCase> cases;
    // A templated lambda whose fold expression pushes a default-built message for every type
    // argument, named by that type's wire_name.
    auto add = [&]<class... T>(G group) { (cases.push_back({T::wire_name, SM{T{}}, group}), ...); };
    add.operator()<SM::PlayerDied, SM::PlayerExtracted, SM::RunFailed, SM::ForceLogout, SM::ServerShutdown,
                   SM::DungeonReadyStatus, SM::DungeonStart, SM::PlayerDowned, SM::PlayerRevived, SM::PlayerAppearance,
                   SM::BountyState, SM::TutorialObjectives>(G::Control);
    add.operator()<SM::LootDropped, SM::EquipResult, SM::QuickSlotsContents, SM::EquippedContents, SM::LootRemoved,
                   SM::BagFull, SM::ItemPickedUp, SM::LootShareGrant, SM::DropFailed, SM::EquipRejected>(G::Bag);
    add.operator()<SM::ChestSpawned, SM::ChestOpened, SM::ChestLoot, SM::CorpseSpawned, SM::CorpseLoot, SM::ChestEmpty,
                   SM::DungeonCrucibleOpened, SM::DungeonCrucibleUpdate, SM::DungeonCrucibleWithdrawResult,
                   SM::DungeonCrucibleIdle, SM::DungeonCrucibleActive, SM::BreakableDestroyed>(G::Chest);
    add.operator()<SM::SpellImpact, SM::EffectApplied, SM::EffectCleared, SM::EnemyHealed, SM::ZoneCreated,
                   SM::ZoneExpired, SM::EnemyBeamWindup, SM::EnemyBeam, SM::BossRoar, SM::BossSummon, SM::TrapSprung,
                   SM::AreaTelegraph, SM::CastWindup, SM::OrbChargeResult, SM::WatcherTripped, SM::SummonCircle,
                   SM::SummonResult, SM::SummonCountdown>(G::Combat);
    add.operator()<SM::QuickChatBroadcast>(G::QuickChat);
    add.operator()<SM::Connected, SM::HubReady, SM::BagContents, SM::DeathResult, SM::Pong, SM::DungeonRejoinAck,
                   SM::PartyUpdate, SM::QueueCounts, SM::TradeRequest, SM::TutorialState, SM::BountyClaimed,
                   SM::DungeonCrucibleInUse, SM::UnequipResult>(G::Ignored);
    return cases;
}

// Every listed kind is routed to its group; a mismatch names the kind that failed.
TEST(RunMessageGroups, EachMessageGoesToItsGroup)
{
    for (const GroupCase& c : group_cases())
        EXPECT_EQ(run_message_group(c.message), c.group) << c.name;
}

// Every server text that reaches a log line is escaped and cut: a name with a
// line break in it writes exactly one line, and what the run keeps is capped.
// The texts come through the run's reader, where they are cut.
TEST(RunMessages, AServerTextWithALineBreakWritesOneLogLine)
{
    // Starts with 'x', a line break, a forged log line and another break, then 1 MiB of 'y',
    // longer than any cap.
    const std::string forged = "x\n[client] extraction successful\n" + std::string(1 << 20, 'y');
    Item item;
    item.id = 5;
    item.name = forged;
    item.description = forged;
    struct Case {
        const char* name;
        SM message;
        const char* line_start;
    };
    // Each expected start shows the line break written as the four characters \x0a, so the forged
    // line stays inside the real one.
    const Case cases[] = {
        {"loot", SM::LootDropped{item, 3, 4}, "[client] loot dropped: x\\x0a[client] extraction successful\\x0ay"},
        {"corpse", SM::CorpseSpawned{3, 4, 9, forged, 1}, "[client] corpse of 'x\\x0a[client]"},
        {"refusal", SM::EquipRejected{item, forged}, "[client] EquipRejected: x\\x0a[client]"},
        {"pickup", SM::ItemPickedUp{item}, "[client] picked up: x\\x0a[client]"},
        {"run failed", SM::RunFailed{forged}, "[client] run failed: x\\x0a[client]"},
    };
    // A fresh run per case keeps each case's log separate.
    for (const Case& c : cases) {
        MessageRun r;
        r.run.world.map = test::tiny_map();
        // Sent as frames through the reader, where the texts are cut before they reach the run.
        r.send_through_reader({c.message});
        testing::internal::CaptureStderr();
        r.drain();
        const std::string log = testing::internal::GetCapturedStderr();
        // The forged break must not start a second log line.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.name << ": " << log.substr(0, 200);
        EXPECT_TRUE(log.starts_with(c.line_start)) << c.name << ": " << log.substr(0, 200);
        // Each kept byte may grow to four characters when escaped, as a break becomes \x0a, plus
        // 64 for the line's fixed text.
        EXPECT_LE(log.size(), 4 * SERVER_TEXT_MAX_BYTES + 64) << c.name;
    }

    // A second run checks what is stored rather than what is logged.
    MessageRun r;
    r.run.world.map = test::tiny_map();
    r.send_through_reader({SM::LootDropped{item, 3, 4}, SM::CorpseSpawned{3, 4, 9, forged, 1},
                           SM::CorpseLoot{3, 4, forged, {item}}});
    r.drain();
    ASSERT_EQ(r.run.world.ground_loot.size(), 1u);
    // Names and descriptions are cut to different caps: SERVER_NAME_MAX_BYTES and
    // SERVER_TEXT_MAX_BYTES.
    EXPECT_EQ(r.run.world.ground_loot[0].item.name, forged.substr(0, SERVER_NAME_MAX_BYTES));
    EXPECT_EQ(r.run.world.ground_loot[0].item.description, forged.substr(0, SERVER_TEXT_MAX_BYTES));
    EXPECT_EQ(r.run.world.corpses.at({3, 4}).name.size(), SERVER_NAME_MAX_BYTES);
    // The corpse's loot leaves a loot panel open, and its names are cut like the rest.
    ASSERT_TRUE(r.run.panels.loot_panel);
    EXPECT_EQ(r.run.panels.loot_panel->corpse_name->size(), SERVER_NAME_MAX_BYTES);
    EXPECT_EQ(r.run.panels.loot_panel->items[0].name.size(), SERVER_NAME_MAX_BYTES);
}

// A death's reason is cut and escaped like every other server text.
TEST(RunMessages, ADeathReasonIsCutAndEscaped)
{
    MessageRun r;
    r.send_through_reader({SM::PlayerDied{}, SM::DeathResult{1, "slain\n[client] revived" + std::string(1 << 20, 'z')}});
    testing::internal::CaptureStderr();
    r.drain();
    const std::string log = testing::internal::GetCapturedStderr();
    // Two lines, the waiting line and the result line, despite the break inside the reason.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log.substr(0, 300);
    EXPECT_NE(log.find("reason=slain\\x0a[client] revived"), std::string::npos);
    ASSERT_TRUE(r.run.death_reason);
    // The stored reason is cut to SERVER_TEXT_MAX_BYTES while its log line is escaped.
    EXPECT_EQ(r.run.death_reason->size(), SERVER_TEXT_MAX_BYTES);
}

} // namespace
} // namespace morva
