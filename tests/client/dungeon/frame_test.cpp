/*
 * Tests the per-frame driver of a dungeon run and the helpers it leans on: the death delay, a
 * forced logout, the clock and revive flash, the position-jump watch, the control scramble and the
 * phase picked from the run's flags. Most tests make a run with playing_run, advance it through
 * frame and then read the returned outcome and the run's fields. frame hands run_dungeon_frame one
 * shared asset set, a new framebuffer on each call and a fixed step. The jump-watch tests call
 * watch_position_jump directly on a bare run, with parameter cases placed on both sides of the
 * distance threshold.
 */
#include "client/dungeon/dungeon_run.h"
#include "client/dungeon/prologue.h"

#include <gtest/gtest.h>

#include <memory>

namespace morva {
namespace {

// 0.05 is not exact in binary, so tests that add up many steps pass 1/32 instead, which sums
// without rounding.
constexpr f32 FRAME_STEP = 0.05f;

// A run already playing: no loading, no socket, no messages.
DungeonRun playing_run()
{
    DungeonRun run;
    // Cleared so that run_phase reports Playing unless another flag is set; FollowsTheFlagsInOrder
    // shows that loading outranks every phase except a pending death.
    run.loading = false;
    return run;
}

DungeonOutcome frame(DungeonRun& run, f32 dt = FRAME_STEP)
{
    // Built once and shared by every call, while the framebuffer below is new on each frame, so no
    // frame sees pixels left by an earlier one.
    static const DungeonAssets assets;
    Framebuffer framebuffer;
    return run_dungeon_frame(run, assets, framebuffer, dt, 30, {}, {});
}

TEST(RunFrame, DiesOnTheFrameTheDeathSlotReachesItsDelay)
{
    DungeonRun run = playing_run();
    run.death_reason = "Slain by a rat";
    run.death_items_lost = 4;
    // A death reason on its own makes the phase DeathPending, yet each frame still returns a
    // continuing outcome until the delay runs out.
    EXPECT_EQ(run_phase(run), RunPhase::DeathPending);
    // 1/32 sums exactly: 76 frames make 2.375 s, the 77th 2.40625 s.
    for (int i = 0; i < 76; ++i)
        ASSERT_TRUE(frame(run, 1.0f / 32.0f).continues()) << i;
    const DungeonOutcome outcome = frame(run, 1.0f / 32.0f);
    const auto* died = std::get_if<DungeonOutcome::Died>(&outcome.value);
    ASSERT_NE(died, nullptr);
    EXPECT_EQ(died->reason, "Slain by a rat");
    EXPECT_EQ(died->items_lost, 4u);
}

TEST(RunFrame, AForcedLogoutLeavesAtStepFourOfTheNextFrame)
{
    DungeonRun run = playing_run();
    run.forced_logout_reason = "Logged in elsewhere";
    const DungeonOutcome outcome = frame(run);
    const auto* to_menu = std::get_if<DungeonOutcome::ToMenu>(&outcome.value);
    ASSERT_NE(to_menu, nullptr);
    EXPECT_EQ(to_menu->message, "Logged in elsewhere");
    // The reason is consumed, so a later frame would not leave for the menu a second time.
    EXPECT_FALSE(run.forced_logout_reason);
    // The prologue ran first.
    EXPECT_EQ(run.clock, FRAME_STEP);
}

TEST(RunFrame, TheClockAndTheReviveFlashMoveInEveryPhase)
{
    DungeonRun run = playing_run();
    run.hud.revive_flash = 0.03125f;
    EXPECT_TRUE(frame(run, 1.0f / 32.0f).continues());
    EXPECT_TRUE(frame(run, 1.0f / 32.0f).continues());
    // Two steps of 1/32 sum exactly to 0.0625, so plain equality holds here without a tolerance.
    EXPECT_EQ(run.clock, 0.0625f);
    // It may go below zero; only positive values are drawn.
    EXPECT_EQ(run.hud.revive_flash, 0.0f);
}

struct JumpCase {
    f32 to_x;
    f32 to_y;
    bool sparks;
};

class JumpWatch : public testing::TestWithParam<JumpCase> {};

TEST_P(JumpWatch, ComparesTheManhattanDistanceWithTwentyFourPixels)
{
    DungeonRun run;
    run.jump_watch_frames = 12;
    run.jump_watch_pos = {100.0f, 100.0f};
    run.x = GetParam().to_x;
    run.y = GetParam().to_y;
    watch_position_jump(run);
    if (GetParam().sparks) {
        // A jump leaves two sparks, one at the old point and one at the new, each offset by (16,
        // 18). It ends the watch and keeps the old point.
        EXPECT_EQ(run.world.impact_particles,
                  (std::vector<ImpactParticle>{{116.0f, 118.0f, 1, 14}, {run.x + 16.0f, run.y + 18.0f, 2, 14}}));
        EXPECT_EQ(run.jump_watch_frames, 0);
        EXPECT_EQ(run.jump_watch_pos, (WorldPoint{100.0f, 100.0f}));
    } else {
        EXPECT_TRUE(run.world.impact_particles.empty());
        // Without a jump, one watched frame is spent and the watched point moves to the player's
        // current spot.
        EXPECT_EQ(run.jump_watch_frames, 11);
        EXPECT_EQ(run.jump_watch_pos, (WorldPoint{run.x, run.y}));
    }
}

// Measured from (100, 100): (124, 100) is exactly 24 away and (112, 88) is 12 + 12 = 24, and both
// stay quiet, while 24.1 and 40 spark, so only a distance strictly greater than 24 counts.
INSTANTIATE_TEST_SUITE_P(Distances, JumpWatch,
                         testing::Values(JumpCase{124.0f, 100.0f, false}, JumpCase{112.0f, 88.0f, false},
                                         JumpCase{124.1f, 100.0f, true}, JumpCase{100.0f, 60.0f, true}));

TEST(RunFrame, WithoutTheWatchATeleportDrawsNothing)
{
    DungeonRun run;
    run.x = 500.0f;
    // jump_watch_frames keeps its default here, so even a large move is not checked.
    watch_position_jump(run);
    EXPECT_TRUE(run.world.impact_particles.empty());
}

TEST(RunFrame, TheScrambleEndsWithTheLastLiveSongstruck)
{
    DungeonRun run = playing_run();
    run.controls_scrambled = true;
    // The first entry is the songstruck effect and the second is a different effect that is still
    // live.
    run.local_effects = {{3.0f, SONGSTRUCK_EFFECT, 90}, {5.0f, 2, 90}};
    frame(run);
    EXPECT_TRUE(run.controls_scrambled);
    // Expiring only the songstruck entry clears the flag on the next frame, even though the other
    // effect keeps running.
    run.local_effects[0].remaining = 0.0f;
    frame(run);
    EXPECT_FALSE(run.controls_scrambled);
}

TEST(RunPhase, FollowsTheFlagsInOrder)
{
    // On the heap: GCC's inliner takes the optional text of a run on the
    // stack for uninitialised here.
    const auto owned = std::make_unique<DungeonRun>();
    DungeonRun& run = *owned;
    // Every flag is set at once and then removed one at a time, which fixes the priority as death,
    // loading, syncing, reconnecting, playing.
    run.loading = true;
    run.syncing = true;
    run.link.reconnect_deadline = Nanoseconds{5};
    run.death_reason = "x";
    EXPECT_EQ(run_phase(run), RunPhase::DeathPending);
    run.death_reason.reset();
    EXPECT_EQ(run_phase(run), RunPhase::Loading);
    run.loading = false;
    EXPECT_EQ(run_phase(run), RunPhase::Syncing);
    run.syncing = false;
    EXPECT_EQ(run_phase(run), RunPhase::Reconnecting);
    run.link.reconnect_deadline.reset();
    EXPECT_EQ(run_phase(run), RunPhase::Playing);
}

} // namespace
} // namespace morva
