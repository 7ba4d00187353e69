/*
 * Tests the per-frame local update of a dungeon run: holding Select to leave by the portal, sound
 * cues and loops, floating numbers, death animations, lists that count down in ticks, healing from
 * food, the crystal ball, remote swings, chest lids, the summon circle's cue, and HUD timers.
 * UpkeepRun places a playing run at an open portal and gives it one end of a loopback TCP pair, so
 * the test can read back what the run sent. It also records each sound hook call as a string. Time
 * advances in steps of 1/32 s, which float sums hold exactly, so the timing checks can use exact
 * equality.
 */
#include "client/dungeon/local_updates.h"

#include "tests/support/loopback.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

namespace morva {
namespace {

// Because 1/32 is exact in binary, 47 steps add up to exactly 1.46875 and 48 steps to exactly 1.5,
// so the checks at those times can compare exactly.
constexpr f32 STEP = 1.0f / 32.0f;
// The local player's id; the snapshots below give the player's own entity this id, and each
// extraction request must carry it.
constexpr u32 LOCAL = 7;

// A playing run next to an open portal at tile (10, 10), writing on a
// connection whose other end the test reads.
struct UpkeepRun {
    // The run writes on the first end and the test reads from the second.
    std::pair<UniqueFd, UniqueFd> link = test::tcp_pair();
    DungeonRun run;
    std::vector<std::string> sounds;

    UpkeepRun()
    {
        run.loading = false;
        run.link.player_id = LOCAL;
        run.link.game_stream = std::move(link.first);
        run.world.portal_tile = MapCellPos{10, 10};
        run.portal_opens_in_ticks = 0;
        run.x = 170.0f; // feet well inside the portal's 160..224 square
        run.y = 170.0f;
        // Each hook records a prefix and the name, so a test can compare the whole sequence of
        // cues, loops and stops in order.
        run.sounds.play_cue = [this](std::string_view cue) { sounds.push_back("cue " + std::string(cue)); };
        run.sounds.play_named_loop = [this](std::string_view loop) { sounds.push_back("loop " + std::string(loop)); };
        run.sounds.stop_named_loop = [this](std::string_view loop) { sounds.push_back("stop " + std::string(loop)); };
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            run_upkeep(run, STEP);
    }
    std::vector<ClientMessage> sent() { return test::read_sent_messages(run, link.second.get()); }
};

// Counts RequestExtraction messages and checks that each one names the local player.
u32 extraction_requests(const std::vector<ClientMessage>& sent)
{
    u32 count = 0;
    for (const ClientMessage& message : sent)
        if (const auto* request = message.get_if<ClientMessage::RequestExtraction>()) {
            EXPECT_EQ(request->player_id, LOCAL);
            ++count;
        }
    return count;
}

// At 47 frames (1.46875 s) nothing is sent yet. The 48th frame reaches 1.5 s, sends the request
// and clears both the held flag and the hold time. The next 100 frames send nothing more, so the
// count stays at one.
TEST(Extraction, HoldingSelectForOneAndAHalfSecondsSendsOneRequest)
{
    UpkeepRun r;
    r.run.input.select_held = true;
    r.frames(47); // 1.46875 s
    EXPECT_EQ(extraction_requests(r.sent()), 0u);
    r.frames(1); // 1.5 s exactly
    EXPECT_FALSE(r.run.input.select_held);
    EXPECT_EQ(r.run.input.extract_hold, 0.0f);
    // Holding on sends nothing more; Select must go down again.
    r.frames(100);
    EXPECT_EQ(extraction_requests(r.sent()), 1u);
    EXPECT_EQ(r.run.world.portal_glow, 1.0f);
}

// Stepping outside at 45 frames resets the hold to zero, so on coming back it takes a full 48
// frames again before a request goes out.
TEST(Extraction, LeavingTheAreaAtOnePointFourSecondsStartsTheHoldAgain)
{
    UpkeepRun r;
    r.run.input.select_held = true;
    r.frames(45); // 1.40625 s
    r.run.x = 400.0f;
    r.frames(1);
    EXPECT_FALSE(r.run.in_portal_area);
    EXPECT_EQ(r.run.input.extract_hold, 0.0f);
    r.run.x = 170.0f;
    r.frames(47);
    EXPECT_EQ(extraction_requests(r.sent()), 0u);
    r.frames(1);
    EXPECT_EQ(extraction_requests(r.sent()), 1u);
}

// An active portal block and a portal that has not yet opened each keep the player outside the
// area through two seconds of frames, so no request is sent.
TEST(Extraction, APortalBlockOrAClosedPortalCountsAsOutside)
{
    UpkeepRun r;
    r.run.input.select_held = true;
    r.run.local_effects.push_back({300.0f, PORTAL_BLOCK_EFFECT, 300});
    r.frames(64);
    EXPECT_FALSE(r.run.in_portal_area);
    r.run.local_effects.clear();
    r.run.portal_opens_in_ticks = 30;
    r.frames(64);
    EXPECT_FALSE(r.run.in_portal_area);
    EXPECT_EQ(extraction_requests(r.sent()), 0u);
}

// The overlap is strict. At x 136 the foot box's right edge is exactly 160, the portal's left
// edge, which does not count; at 136.5 it overlaps by half a pixel.
TEST(Extraction, TheFootBoxMustOverlapStrictly)
{
    UpkeepRun r;
    r.run.x = 136.0f; // foot box right edge x + 24 = 160: touching, not inside
    r.frames(1);
    EXPECT_FALSE(r.run.in_portal_area);
    r.run.x = 136.5f;
    r.frames(1);
    EXPECT_TRUE(r.run.in_portal_area);
}

// The loop hooks are set to null here, so only cues are recorded, and the update must run with
// those hooks missing. The cue plays once, a frame after the player enters, and is not repeated on
// the frames that follow.
TEST(LocalUpkeep, TheNearPortalCueFollowsTheAreaOfThePreviousFrame)
{
    UpkeepRun r;
    r.run.sounds.play_named_loop = nullptr;
    r.run.sounds.stop_named_loop = nullptr;
    r.frames(1); // enters the area; the cue waits for the next frame
    EXPECT_TRUE(r.sounds.empty());
    r.frames(3);
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"cue C5"}));
}

// A floating number rises 20 pixels a second: at 1.375 s it sits at 100 - 27.5. It is gone by
// 1.40625 s, the first frame past 1.4 s.
TEST(LocalUpkeep, AFloatingNumberLivesOnePointFourSeconds)
{
    UpkeepRun r;
    r.run.world.floating_texts.push_back(FloatingText{.x = 10.0f, .y = 100.0f, .value = 3});
    r.frames(44); // 1.375 s
    ASSERT_EQ(r.run.world.floating_texts.size(), 1u);
    EXPECT_EQ(r.run.world.floating_texts[0].y, 100.0f - 20.0f * 1.375f);
    r.frames(1); // 1.40625 s
    EXPECT_TRUE(r.run.world.floating_texts.empty());
}

// With vx 24, half a second of toppling reaches an angle of pi/2 and moves the body 24 × 0.5 = 12
// pixels. The next half second settles it. It is still there at 47 frames and removed at the 48th,
// which is 1.5 s.
TEST(LocalUpkeep, ADeathAnimationTopplesSettlesAndFadesInHalfASecondEach)
{
    UpkeepRun r;
    r.run.world.dying_enemies.push_back(DyingEnemy{.kind = 1, .vx = 24.0f});
    r.frames(16);
    EXPECT_EQ(r.run.world.dying_enemies[0].angle, std::numbers::pi_v<f32> / 2.0f);
    EXPECT_EQ(r.run.world.dying_enemies[0].x, 12.0f);
    r.frames(16);
    EXPECT_EQ(r.run.world.dying_enemies[0].settle, 1.0f);
    EXPECT_EQ(r.run.world.dying_enemies[0].opacity, 1.0f);
    r.frames(15);
    ASSERT_EQ(r.run.world.dying_enemies.size(), 1u);
    r.frames(1);
    EXPECT_TRUE(r.run.world.dying_enemies.empty());
}

// 16 frames are 0.5 s, or 15 ticks. That is enough to end the effect with 15 ticks left, a default
// blink trail and a hurt flash of 0.5 s. The ring with a life of 18 keeps 3 ticks, which the next
// 3.75 ticks use up.
TEST(LocalUpkeep, TickListsAndEffectsCountDownAtThirtyTicksASecond)
{
    UpkeepRun r;
    r.run.world.blink_trails.push_back(BlinkTrail{});
    r.run.world.flash_rings.push_back(FlashRing{.life = 18.0f});
    r.run.local_effects.push_back({15.0f, 1, 30});
    r.run.hud.hurt_flash = 0.5f;
    r.frames(16); // 15 ticks
    EXPECT_TRUE(r.run.world.blink_trails.empty());
    EXPECT_TRUE(r.run.local_effects.empty());
    ASSERT_EQ(r.run.world.flash_rings.size(), 1u);
    EXPECT_EQ(r.run.hud.hurt_flash, 0.0f);
    r.frames(4);
    EXPECT_TRUE(r.run.world.flash_rings.empty());
}

// The portal is removed so that no portal sound joins the record. Health of 24 out of 100 is below
// a quarter and starts the loop; exactly 25 stops it; 0 issues the stop again, so a stop is not
// held back when the loop is already off.
TEST(LocalUpkeep, TheLowHealthLoopPlaysBelowAQuarter)
{
    UpkeepRun r;
    r.run.world.portal_tile.reset();
    WorldSnapshot snapshot;
    EntityState self;
    self.id = LOCAL;
    self.health = 24.0f;
    self.max_health = 100.0f;
    snapshot.entities = {self};
    r.run.link.latest_snapshot = snapshot;
    r.frames(1);
    r.run.link.latest_snapshot->entities[0].health = 25.0f;
    r.frames(1);
    r.run.link.latest_snapshot->entities[0].health = 0.0f;
    r.frames(1);
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"loop E15", "stop E15", "stop E15"}));
}

// A cooldown of 90 ticks heals 2 at once and again once a second passes, so 32 frames give two
// heal numbers. Once the cooldown is 0, the heal timer goes back to zero.
TEST(LocalUpkeep, FoodHealsTwoEverySecondWhileItsCooldownRuns)
{
    UpkeepRun r;
    WorldSnapshot snapshot;
    EntityState self;
    self.id = LOCAL;
    self.food_cooldown = 90;
    snapshot.entities = {self};
    r.run.link.latest_snapshot = snapshot;
    r.frames(32); // 1 s: the first heal at once, the second at 1 s
    ASSERT_EQ(r.run.world.floating_texts.size(), 2u);
    EXPECT_TRUE(r.run.world.floating_texts[0].heal);
    EXPECT_EQ(r.run.world.floating_texts[0].value, 2u);
    r.run.link.latest_snapshot->entities[0].food_cooldown = 0;
    r.frames(1);
    EXPECT_EQ(r.run.food_tick_timer, 0.0f);
}

// Finishing a half-second channel sets a cooldown of 60 and a spent timer of 15, and sends one
// SpendOrbCharge without revealing the portal. With a soul-bound tome equipped, a channel that
// ends in one frame reveals the portal and sends nothing.
TEST(LocalUpkeep, TheCrystalBallSpendsAChargeUnlessTheTomeIsBound)
{
    UpkeepRun r;
    r.run.world.portal_tile.reset();
    r.run.input.orb_channel = 0.5f;
    r.frames(16);
    EXPECT_EQ(r.run.input.orb_cooldown, 60.0f);
    EXPECT_EQ(r.run.input.orb_spent_timer, 15.0f);
    EXPECT_FALSE(r.run.portal_revealed);
    const auto sent = r.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].is<ClientMessage::SpendOrbCharge>());

    Item tome;
    tome.slot = ItemKind::Tome;
    tome.soul_bound = true;
    r.run.equipped = {tome};
    r.run.input.orb_channel = 0.03125f;
    r.frames(1);
    EXPECT_TRUE(r.run.portal_revealed);
    EXPECT_TRUE(r.sent().empty());
}

// Only the start of upkeep is called, in steps of 0.025 s. The sequence fits a new swing frame
// every 0.075 s: frame 0 for two steps, then 1 and 2 for three steps each, then -1 for rest.
TEST(LocalUpkeep, ARemoteSwingShowsThreeFramesThenRests)
{
    DungeonRun run;
    run.world.remote_swings[9] = RemoteSwing{0, 0.0f};
    std::vector<i32> frames;
    for (int i = 0; i < 12; ++i) {
        run_upkeep_start(run, 0.025f);
        frames.push_back(run.world.remote_swings[9].frame);
    }
    EXPECT_EQ(frames, (std::vector<i32>{0, 0, 1, 1, 1, 2, 2, 2, -1, -1, -1, -1}));
}

// Ten steps (0.3125 s) send nothing. Two more steps send exactly one LootChest for the chest's
// tile and remove its timer, so a third request cannot follow.
TEST(LocalUpkeep, AChestLidAsksForTheContentsOnceAfterItsAnimation)
{
    UpkeepRun r;
    r.run.world.chest_open_timers[MapCellPos{12, 9}] = 0.0f;
    for (int i = 0; i < 10; ++i) // 0.3125 s
        run_upkeep_start(r.run, STEP);
    EXPECT_TRUE(r.sent().empty());
    run_upkeep_start(r.run, STEP); // 0.34375 s
    run_upkeep_start(r.run, STEP);
    const auto sent = r.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get_if<ClientMessage::LootChest>(), (ClientMessage::LootChest{12, 9}));
    EXPECT_TRUE(r.run.world.chest_open_timers.empty());
}

// The circle's centre is (352, 192); these positions put the player 121 pixels out, which is
// silent, then 119 pixels out, which plays the cue. It plays once over three frames. Stepping out
// and back after the circle is marked used plays nothing new.
TEST(LocalUpkeep, TheCircleCuePlaysOnEnteringItsRangeUntilTheCircleIsUsed)
{
    UpkeepRun r;
    r.run.in_portal_area = false;
    r.run.world.summon_circle = MapCellPos{20, 10}; // centre (352, 192)
    r.run.x = 352.0f - 16.0f - 121.0f;
    r.run.y = 192.0f - 16.0f;
    r.frames(1);
    EXPECT_TRUE(r.sounds.empty() || r.sounds.back() != "cue M16");
    r.run.x += 2.0f;
    r.frames(3);
    EXPECT_EQ(std::count(r.sounds.begin(), r.sounds.end(), "cue M16"), 1);
    r.run.x -= 40.0f;
    r.frames(1);
    r.run.x += 40.0f;
    r.run.world.summon_circle_used = 1;
    r.frames(1);
    EXPECT_EQ(std::count(r.sounds.begin(), r.sounds.end(), "cue M16"), 1) << "a used circle is quiet";
}

// A bag-full timer of 2 s reaches zero in 64 frames. A chat bubble is still there at 2 s and gone
// by 4 s.
TEST(LocalUpkeep, BagFullAndSpeechBubblesRunOut)
{
    UpkeepRun r;
    r.run.hud.bag_full_timer = 2.0f;
    store_chat_bubble(r.run.world.chat_bubbles, 9, "Need help!");
    r.frames(64); // 2 s
    EXPECT_EQ(r.run.hud.bag_full_timer, 0.0f);
    EXPECT_TRUE(r.run.world.chat_bubbles.contains(9));
    r.frames(64); // 4 s
    EXPECT_FALSE(r.run.world.chat_bubbles.contains(9));
}

} // namespace
} // namespace morva
