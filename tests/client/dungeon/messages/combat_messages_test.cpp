/*
 * Tests how the run applies combat messages from the server. Each message becomes an entry in a
 * world list, a HUD timer, a local effect or a sound cue, and run_upkeep later counts these down
 * in ticks or seconds. CombatRun is a playing run with local id 7 that records cues and has no
 * connection, so these tests check state only. Other tests cover the caps on list sizes, limits on
 * radii and tile positions, a drop log held to one line a second by an injectable clock, and bag
 * changes from summons and the crystal ball. The last test sends messages through a channel to
 * show that the run's dispatch reaches this group.
 */
#include "client/dungeon/messages/combat_upkeep.h"
#include "client/dungeon/local_updates.h"
#include "client/dungeon/messages/groups.h"
#include "client/dungeon/messages/message_step.h"
#include "tests/client/shell/fake_clock.h"

#include <gtest/gtest.h>

#include <cmath>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace morva {
namespace {

using SM = ServerMessage;
constexpr u32 COMBAT_LOCAL_ID = 7;
constexpr f32 COMBAT_STEP = 1.0f / 32.0f;

// A run with no game stream; tests that need to read what the run sent use the loopback fixture
// instead.
struct CombatRun {
    DungeonRun run;
    std::vector<std::string> cues;

    CombatRun()
    {
        run.loading = false;
        run.link.player_id = COMBAT_LOCAL_ID;
        run.sounds.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
    }
    void apply(const SM& message) { apply_combat_message(run, message); }
};

// Builds an item with only an id, a kind and an amount set.
Item stack(u64 id, ItemKind kind, u32 amount)
{
    Item item;
    item.id = id;
    item.slot = kind;
    item.amount = amount;
    return item;
}

// Lifetimes are set by kind: a beam lasts 6 ticks, a roar ring 18 with a tint of 15, a sprung trap
// 14 and a puff 12. A telegraph's total equals its ticks, and the watcher text shows for 3 s. A
// trap that carries a value becomes a SprungTrap; one with no value becomes a puff.
TEST(CombatMessages, EveryVariantOfTheGroupLandsInItsList)
{
    CombatRun r;
    r.apply(SM::SpellImpact{10.0f, 20.0f});
    r.apply(SM::EnemyBeam{1.0f, 2.0f, 3.0f, 4.0f});
    r.apply(SM::BossRoar{5.0f, 6.0f, 70.0f});
    r.apply(SM::BossSummon{{{1.0f, 1.0f}, {2.0f, 2.0f}}});
    r.apply(SM::TrapSprung{1, 30.0f, 40.0f, u8{3}});
    r.apply(SM::TrapSprung{2, 50.0f, 60.0f, std::nullopt});
    r.apply(SM::AreaTelegraph{8.0f, 9.0f, 48.0f, 45});
    r.apply(SM::EnemyBeamWindup{21, 40});
    r.apply(SM::CastWindup{COMBAT_LOCAL_ID, 12});
    r.apply(SM::WatcherTripped{11.0f, 12.0f, true});
    r.apply(SM::WatcherTripped{13.0f, 14.0f, false});
    r.apply(SM::SummonCircle{4, 5, true});

    EXPECT_EQ(r.run.world.spell_impacts, (std::vector<SpellImpact>{{10.0f, 20.0f, 0, 0}}));
    EXPECT_EQ(r.run.world.beams, (std::vector<Beam>{{1.0f, 2.0f, 3.0f, 4.0f, 6.0f}}));
    EXPECT_EQ(r.run.hud.roar_tint, 15.0f);
    EXPECT_EQ(r.run.world.roar_rings, (std::vector<RoarRing>{{5.0f, 6.0f, 70.0f, 18.0f}}));
    EXPECT_EQ(r.run.world.sprung_traps, (std::vector<SprungTrap>{{30.0f, 40.0f, 1, 3, 14.0f}}));
    EXPECT_EQ(r.run.world.trap_puffs, (std::vector<TrapPuff>{{50.0f, 60.0f, 12.0f}}));
    EXPECT_EQ(r.run.world.telegraphs, (std::vector<Telegraph>{{8.0f, 9.0f, 48.0f, 45.0f, 45.0f}}));
    EXPECT_EQ(r.run.world.beam_windups.at(21), 40.0f);
    EXPECT_EQ(r.run.world.cast_windups.at(COMBAT_LOCAL_ID), 12.0f);
    EXPECT_EQ(r.run.hud.watcher.text, "WATCHER TRIPPED");
    EXPECT_EQ(r.run.hud.watcher.timer, 3.0f);
    EXPECT_EQ(r.run.world.watcher_marks, (std::vector<WatcherMark>{{11.0f, 12.0f, 3.0f}}));
    // Flash rings appear in the order their messages arrived: one for each summon point, then the
    // trap, the puff and the two watcher marks.
    EXPECT_EQ(r.run.world.flash_rings, (std::vector<FlashRing>{{1.0f, 1.0f, 18.0f, 15.0f, 0xFF82FF5Au},
                                                          {2.0f, 2.0f, 18.0f, 15.0f, 0xFF82FF5Au},
                                                          {30.0f, 40.0f, 14.0f, 15.0f, 0xFFD2C8C8u},
                                                          {50.0f, 60.0f, 14.0f, 15.0f, 0xFFD2C8C8u},
                                                          {11.0f, 12.0f, 20.0f, 15.0f, 0xFFFFBE50u},
                                                          {13.0f, 14.0f, 20.0f, 15.0f, 0xFFFFBE50u}}));
    EXPECT_EQ(r.run.world.summon_circle, (MapCellPos{4, 5}));
    EXPECT_EQ(r.run.world.summon_circle_used, 1);
    // Of all twelve messages, only one plays a cue.
    EXPECT_EQ(r.cues, (std::vector<std::string>{"E10"}));
}

// One row of the effect table: the effect, its expected cue (empty for none) and whether it starts
// a ring.
struct EffectCase {
    StatusEffect effect;
    const char* cue; // "" for none
    bool ring;
};

class EffectCues : public testing::TestWithParam<EffectCase> {};

// An effect on the local player records its kind, its remaining time as a float and its total in
// ticks. A ring, when there is one, starts with 10 frames.
TEST_P(EffectCues, AnEffectOnTheLocalPlayerIsRecordedWithItsCueAndRing)
{
    const EffectCase& c = GetParam();
    CombatRun r;
    r.apply(SM::EffectApplied{COMBAT_LOCAL_ID, c.effect, 90});
    const u8 effect = static_cast<u8>(c.effect);
    ASSERT_EQ(r.run.local_effects.size(), 1u);
    EXPECT_EQ(r.run.local_effects[0].kind, effect);
    EXPECT_EQ(r.run.local_effects[0].remaining, 90.0f);
    EXPECT_EQ(r.run.local_effects[0].total, 90u);
    EXPECT_EQ(r.cues, std::string(c.cue).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.cue});
    const std::vector<EffectRing> rings = c.ring ? std::vector<EffectRing>{{effect, 10}} : std::vector<EffectRing>{};
    EXPECT_EQ(r.run.world.effect_rings, rings);
}

// Several effects share a cue. Stun, Knockback and PortalBlock play none, and Knockback alone has
// no ring.
INSTANTIATE_TEST_SUITE_P(
    Table, EffectCues,
    testing::Values(EffectCase{StatusEffect::Disease, "J1", true}, EffectCase{StatusEffect::Poison, "J1", true},
                    EffectCase{StatusEffect::Burn, "J2", true}, EffectCase{StatusEffect::Curse, "J6", true},
                    EffectCase{StatusEffect::Drained, "J6", true}, EffectCase{StatusEffect::Root, "J4", true},
                    EffectCase{StatusEffect::Slow, "J3", true}, EffectCase{StatusEffect::Stun, "", true},
                    EffectCase{StatusEffect::Knockback, "", false}, EffectCase{StatusEffect::PortalBlock, "", true},
                    EffectCase{StatusEffect::Songstruck, "M12", true}));

// Effects on another id are ignored completely; this includes Songstruck, which would otherwise
// scramble the controls.
TEST(CombatMessages, AnotherPlayersEffectChangesNothingAndPlaysNothing)
{
    CombatRun r;
    r.apply(SM::EffectApplied{COMBAT_LOCAL_ID + 1, StatusEffect::Burn, 60});
    r.apply(SM::EffectApplied{COMBAT_LOCAL_ID + 1, StatusEffect::Songstruck, 60});
    EXPECT_TRUE(r.run.local_effects.empty());
    EXPECT_TRUE(r.run.world.effect_rings.empty());
    EXPECT_FALSE(r.run.controls_scrambled);
    EXPECT_TRUE(r.cues.empty());
}

// A second Burn updates its entry in place, at index 0, instead of adding one. Its old ring is
// dropped and a fresh 10-frame ring is added after Slow's, so the kinds read 6 (Slow, as the last
// check shows) then 2. Clearing an effect on another id changes nothing.
TEST(CombatMessages, BurnAgainReplacesItsTimeAndStartsItsRingAgain)
{
    CombatRun r;
    r.apply(SM::EffectApplied{COMBAT_LOCAL_ID, StatusEffect::Burn, 60});
    r.apply(SM::EffectApplied{COMBAT_LOCAL_ID, StatusEffect::Slow, 30});
    r.run.world.effect_rings[0].frames_left = 2;
    r.run.local_effects[0].remaining = 5.0f;
    r.apply(SM::EffectApplied{COMBAT_LOCAL_ID, StatusEffect::Burn, 120});
    ASSERT_EQ(r.run.local_effects.size(), 2u);
    EXPECT_EQ(r.run.local_effects[0].remaining, 120.0f);
    EXPECT_EQ(r.run.local_effects[0].total, 120u);
    EXPECT_EQ(r.run.world.effect_rings, (std::vector<EffectRing>{{6, 10}, {2, 10}}));

    r.apply(SM::EffectCleared{COMBAT_LOCAL_ID + 1, StatusEffect::Burn});
    EXPECT_EQ(r.run.local_effects.size(), 2u);
    r.apply(SM::EffectCleared{COMBAT_LOCAL_ID, StatusEffect::Burn});
    ASSERT_EQ(r.run.local_effects.size(), 1u);
    EXPECT_EQ(r.run.local_effects[0].kind, 6);
}

// The permutation is ticks % 3 + 1: 90 gives 1, 91 gives 2 and 92 gives 3.
TEST(CombatMessages, SongstruckScramblesByItsDurationModThreePlusOne)
{
    for (const auto& [ticks, permutation] : std::vector<std::pair<u32, u8>>{{90, 1}, {91, 2}, {92, 3}}) {
        CombatRun r;
        r.apply(SM::EffectApplied{COMBAT_LOCAL_ID, StatusEffect::Songstruck, ticks});
        EXPECT_TRUE(r.run.controls_scrambled);
        EXPECT_EQ(r.run.scramble_permutation, permutation) << ticks;
    }
}

// An unknown effect kind or zone kind is logged to stderr and otherwise ignored, with no entry and
// no cue.
TEST(CombatMessages, AnEffectNumberBeyondTheTableIsIgnored)
{
    CombatRun r;
    testing::internal::CaptureStderr();
    r.apply(SM::EffectApplied{COMBAT_LOCAL_ID, static_cast<StatusEffect>(11), 60});
    r.apply(SM::ZoneCreated{1, static_cast<GroundZoneKind>(200), 16.0f, 16.0f, 30.0f});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.run.local_effects.empty());
    EXPECT_TRUE(r.run.world.effect_rings.empty());
    EXPECT_TRUE(r.run.world.zones.empty());
    EXPECT_TRUE(r.cues.empty());
    EXPECT_NE(log.find("unknown status effect 11"), std::string::npos);
    EXPECT_NE(log.find("unknown ground zone kind 200"), std::string::npos);
}

// A zone id that arrives again replaces the earlier zone: id 4 is removed and the new one is added
// after zone 5. ZoneExpired removes a zone by its id.
TEST(CombatMessages, AZoneIdCreatedAgainReplacesThatZone)
{
    CombatRun r;
    r.apply(SM::ZoneCreated{4, GroundZoneKind::SporeCloud, 10.0f, 10.0f, 30.0f});
    r.apply(SM::ZoneCreated{5, GroundZoneKind::WebZone, 50.0f, 50.0f, 20.0f});
    r.apply(SM::ZoneCreated{4, GroundZoneKind::MagmaPool, 90.0f, 90.0f, 40.0f});
    EXPECT_EQ(r.run.world.zones, (std::vector<GroundZone>{{5, 50.0f, 50.0f, 20.0f, 0}, {4, 90.0f, 90.0f, 40.0f, 2}}));
    r.apply(SM::ZoneExpired{4});
    EXPECT_EQ(r.run.world.zones, (std::vector<GroundZone>{{5, 50.0f, 50.0f, 20.0f, 0}}));
}

// The wall at (40, 70) blocks tile (2, 4), which fits 16-pixel tiles, and the tile is stored under
// zone id 9. Expiring an unknown id or a zone of another kind leaves the tile blocked; expiring 9
// frees it but keeps the build's own tile (1, 1).
TEST(CombatMessages, AThornWallBlocksItsTileUntilItsOwnExpiry)
{
    CombatRun r;
    r.run.world.blocked_tiles.insert({1, 1}); // a crucible's tile from the build
    r.apply(SM::ZoneCreated{9, GroundZoneKind::ThornWall, 40.0f, 70.0f, 8.0f});
    EXPECT_TRUE(r.run.world.blocked_tiles.contains({2, 4}));
    EXPECT_EQ(r.run.world.thorn_wall_tiles.at(9), (MapCellPos{2, 4}));
    r.apply(SM::ZoneExpired{8});
    r.apply(SM::ZoneCreated{10, GroundZoneKind::VoidField, 40.0f, 70.0f, 8.0f});
    r.apply(SM::ZoneExpired{10});
    EXPECT_TRUE(r.run.world.blocked_tiles.contains({2, 4}));
    r.apply(SM::ZoneExpired{9});
    EXPECT_FALSE(r.run.world.blocked_tiles.contains({2, 4}));
    EXPECT_TRUE(r.run.world.thorn_wall_tiles.empty());
    EXPECT_TRUE(r.run.world.blocked_tiles.contains({1, 1}));
}

// Tile coordinates are held to the range of a tile index: -50 becomes 0, 1e12 becomes 65535, NaN
// becomes 0, and 32 gives tile 2.
TEST(CombatMessages, AThornWallTileFromAWildPositionIsHeldToTheTileRange)
{
    CombatRun r;
    r.apply(SM::ZoneCreated{1, GroundZoneKind::ThornWall, -50.0f, 1e12f, 8.0f});
    r.apply(SM::ZoneCreated{2, GroundZoneKind::ThornWall, std::nanf(""), 32.0f, 8.0f});
    EXPECT_EQ(r.run.world.thorn_wall_tiles.at(1), (MapCellPos{0, 65535}));
    EXPECT_EQ(r.run.world.thorn_wall_tiles.at(2), (MapCellPos{0, 2}));
}

// Both walls land on tile (2, 2), so the tile stays blocked until the last wall on it expires, not
// the first.
TEST(CombatMessages, TwoThornWallsOnOneTileKeepItBlockedUntilBothAreGone)
{
    CombatRun r;
    r.apply(SM::ZoneCreated{1, GroundZoneKind::ThornWall, 40.0f, 40.0f, 8.0f});
    r.apply(SM::ZoneCreated{2, GroundZoneKind::ThornWall, 41.0f, 41.0f, 8.0f});
    r.apply(SM::ZoneExpired{1});
    EXPECT_TRUE(r.run.world.blocked_tiles.contains({2, 2}));
    r.apply(SM::ZoneExpired{2});
    EXPECT_FALSE(r.run.world.blocked_tiles.contains({2, 2}));
}

TEST(CombatMessages, AHugeRoarOrTelegraphRadiusIsHeldBeforeAnythingLoopsOverIt)
{
    CombatRun r;
    r.apply(SM::BossRoar{0.0f, 0.0f, 1e6f});
    r.apply(SM::AreaTelegraph{0.0f, 0.0f, 1e6f, 30});
    r.apply(SM::AreaTelegraph{0.0f, 0.0f, std::nanf(""), 30});
    r.apply(SM::ZoneCreated{3, GroundZoneKind::FireBreath, 0.0f, 0.0f, -4.0f});
    EXPECT_EQ(r.run.world.roar_rings[0].radius, MAX_EFFECT_RADIUS);
    EXPECT_EQ(r.run.world.telegraphs[0].radius, MAX_EFFECT_RADIUS);
    EXPECT_EQ(r.run.world.telegraphs[1].radius, 0.0f);
    EXPECT_EQ(r.run.world.zones[0].radius, 0.0f);
    // The strike that follows the telegraph keeps the held radius too.
    const auto expired = tick_pending_effects(r.run.world.telegraphs, 1.0f);
    ASSERT_EQ(expired.size(), 2u);
    EXPECT_EQ(expired[0].radius, MAX_EFFECT_RADIUS);
}

// A telegraph of zero ticks keeps 0 remaining but a total of 1, so any ratio of remaining to total
// stays defined.
TEST(CombatMessages, ATelegraphOfNoTicksNeverHasATotalOfZero)
{
    CombatRun r;
    r.apply(SM::AreaTelegraph{1.0f, 2.0f, 30.0f, 0});
    EXPECT_EQ(r.run.world.telegraphs, (std::vector<Telegraph>{{1.0f, 2.0f, 30.0f, 0.0f, 1.0f}}));
}

// Each wall lands on its own tile i, so zones, wall tiles and blocked tiles all reach the cap
// together. Beams keep the newest entries. The log shows that the first cast wind-up dropped is id
// 256, so wind-ups refuse new ids once full instead of replacing old ones.
TEST(CombatMessages, AFloodOfEffectsKeepsTheListsBounded)
{
    CombatRun r;
    testing::internal::CaptureStderr();
    for (u32 i = 0; i < 1000; ++i) {
        r.apply(SM::EnemyBeam{static_cast<f32>(i), 0.0f, 0.0f, 0.0f});
        r.apply(SM::ZoneCreated{i, GroundZoneKind::ThornWall, static_cast<f32>(i) * 16.0f, 0.0f, 8.0f});
        r.apply(SM::CastWindup{i, 90});
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cast wind-up for id 256 dropped"), std::string::npos);
    EXPECT_EQ(r.run.world.beams.size(), MAX_EFFECT_ENTRIES);
    EXPECT_EQ(r.run.world.beams.back().x0, 999.0f); // the newest stay
    EXPECT_EQ(r.run.world.zones.size(), MAX_EFFECT_ENTRIES);
    EXPECT_EQ(r.run.world.thorn_wall_tiles.size(), MAX_EFFECT_ENTRIES);
    EXPECT_EQ(r.run.world.blocked_tiles.size(), MAX_EFFECT_ENTRIES);
    EXPECT_LE(r.run.world.cast_windups.size(), MAX_EFFECT_ENTRIES);
}

// Counts occurrences that do not overlap, moving past each match; part must not be empty.
std::size_t count_of(const std::string& text, std::string_view part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The fake clock starts at 0 and stands in for the run's time. Once both maps are full, the ids
// after that make 4000 beam drops and 4000 cast drops in the same second, and only the first of
// these, beam id 256, writes a line.
TEST(CombatMessages, ThousandsOfDroppedWindupsWriteOneLineASecond)
{
    CombatRun r;
    test::FakeClock clock{std::chrono::nanoseconds{0}};
    r.run.time_source = &clock;
    testing::internal::CaptureStderr();
    // Both maps full, then 4000 more of each kind within one second.
    for (u32 i = 0; i < MAX_EFFECT_ENTRIES + 4000; ++i) {
        r.apply(SM::EnemyBeamWindup{i, 40});
        r.apply(SM::CastWindup{i, 90});
    }
    // Only the drops' lines are counted: a reader an earlier test started may
    // still write its last line while this one captures.
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(log, "dropped: too many at once"), 1u) << log;
    EXPECT_NE(log.find("beam wind-up for id 256 dropped: too many at once"), std::string::npos) << log;
    EXPECT_EQ(r.run.world.beam_windups.size(), MAX_EFFECT_ENTRIES);
    EXPECT_EQ(r.run.world.cast_windups.size(), MAX_EFFECT_ENTRIES);

    // A second later the next drop writes its line with the count of the rest.
    clock.advance(std::chrono::seconds(1));
    testing::internal::CaptureStderr();
    const u32 late = static_cast<u32>(MAX_EFFECT_ENTRIES) + 5000;
    r.apply(SM::CastWindup{late, 90});
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(log, "dropped: too many at once"), 1u) << log;
    EXPECT_NE(log.find("[client] cast wind-up for id " + std::to_string(late) +
                       " dropped: too many at once (and 7999 more since the last line)\n"),
              std::string::npos)
        << log;
}

// A heal is shown at the enemy's position in the snapshot when it is there, otherwise at its drawn
// position, each shifted 8 pixels right: (100, 50) becomes 108 and (200, 60) becomes 208. An enemy
// found in neither place gets no number.
TEST(CombatMessages, AnEnemyHealShowsOverTheSnapshotEnemyElseItsDrawnPosition)
{
    CombatRun r;
    WorldSnapshot snapshot;
    EnemyState enemy;
    enemy.id = 3;
    enemy.x = 100.0f;
    enemy.y = 50.0f;
    snapshot.enemies.push_back(enemy);
    r.run.link.latest_snapshot = snapshot;
    r.run.world.enemy_display_positions[4] = {200.0f, 60.0f};
    r.apply(SM::EnemyHealed{3, 12});
    r.apply(SM::EnemyHealed{4, 5});
    r.apply(SM::EnemyHealed{5, 9}); // nowhere to be seen
    ASSERT_EQ(r.run.world.floating_texts.size(), 2u);
    EXPECT_EQ(r.run.world.floating_texts[0], (FloatingText{.x = 108.0f, .y = 50.0f, .value = 12, .heal = true}));
    EXPECT_EQ(r.run.world.floating_texts[1], (FloatingText{.x = 208.0f, .y = 60.0f, .value = 5, .heal = true}));
}

TEST(CombatMessages, TheCrystalBallLosesAChargeOrShatters)
{
    CombatRun r;
    Item plain_tome = stack(1, ItemKind::Tome, 1);
    Item ball = stack(2, ItemKind::Tome, 1);
    ball.charges = std::pair<u32, u32>{3, 5};
    r.run.equipped = {stack(9, ItemKind::Sword, 1), plain_tome, ball};
    r.apply(SM::OrbChargeResult{2, false});
    EXPECT_EQ(r.run.equipped[2].charges, (std::pair<u32, u32>{2, 5}));
    EXPECT_TRUE(r.cues.empty());
    r.apply(SM::OrbChargeResult{0, true});
    ASSERT_EQ(r.run.equipped.size(), 2u);
    EXPECT_EQ(r.run.equipped[1].id, 1u);
    EXPECT_EQ(r.run.hud.notice.text, "CLOUDED CRYSTAL BALL SHATTERED");
    EXPECT_EQ(r.run.hud.notice.timer, 3.5f);
    EXPECT_EQ(r.cues, (std::vector<std::string>{"G26"}));
}

// Three cores are owed. The first stack of 2 is used up and removed, and 1 more comes from the
// stack of 5, leaving 4. The food stack is untouched, the panel closes, and the message's text is
// not shown.
TEST(CombatMessages, ThreeCoresOwedFromStacksOfTwoAndFiveLeaveFour)
{
    CombatRun r;
    r.run.panels.summon_panel_open = true;
    r.run.bag = {stack(1, ItemKind::AetherCore, 2), stack(2, ItemKind::Food, 3), stack(3, ItemKind::AetherCore, 5)};
    r.apply(SM::SummonResult{true, 1, 3, "ignored"});
    ASSERT_EQ(r.run.bag.size(), 2u);
    EXPECT_EQ(r.run.bag[0].slot, ItemKind::Food);
    EXPECT_EQ(r.run.bag[1].id, 3u);
    EXPECT_EQ(r.run.bag[1].amount, 4u);
    EXPECT_FALSE(r.run.panels.summon_panel_open);
    EXPECT_FALSE(r.run.hud.summon_failure.text);
}

// On failure the reason is shown for 3 s and the bag is left as it was, with the panel still open.
TEST(CombatMessages, AFailedSummonShowsItsReason)
{
    CombatRun r;
    r.run.panels.summon_panel_open = true;
    r.run.bag = {stack(1, ItemKind::AetherCore, 2)};
    r.apply(SM::SummonResult{false, 0, 3, "Not enough cores"});
    EXPECT_EQ(r.run.hud.summon_failure.text, "Not enough cores");
    EXPECT_EQ(r.run.hud.summon_failure.timer, 3.0f);
    EXPECT_EQ(r.run.bag[0].amount, 2u);
    EXPECT_TRUE(r.run.panels.summon_panel_open);
    EXPECT_EQ(r.cues, (std::vector<std::string>{"A4"}));
}

// 45 ticks at 30 ticks a second is 1.5 s. A countdown of 0 clears the timer and plays M18.
TEST(CombatMessages, ASummonCountdownOfFortyFiveTicksShowsOneAndAHalfSeconds)
{
    CombatRun r;
    r.apply(SM::SummonCountdown{45});
    EXPECT_EQ(r.run.hud.summon_countdown, 1.5f);
    EXPECT_TRUE(r.cues.empty());
    r.apply(SM::SummonCountdown{0});
    EXPECT_FALSE(r.run.hud.summon_countdown);
    EXPECT_EQ(r.cues, (std::vector<std::string>{"M18"}));
}

// Eight steps of 1/32 s are 0.25 s, or 7.5 ticks. The beam at 6 is gone, 18 becomes 10.5 and 9
// becomes 1.5. The watcher marks count down in seconds, 3 to 2.75. The roar tint stops at 0
// instead of going below it.
TEST(CombatUpkeep, TickListsCountDownAtThirtyTicksASecondAndGo)
{
    CombatRun r;
    r.run.world.beams = {{0, 0, 0, 0, 6.0f}};
    r.run.world.roar_rings = {{0, 0, 10.0f, 18.0f}};
    r.run.world.sprung_traps = {{0, 0, 1, 0, 14.0f}};
    r.run.world.trap_puffs = {{0, 0, 12.0f}};
    r.run.world.watcher_marks = {{0, 0, 3.0f}};
    r.run.world.beam_windups[1] = 9.0f;
    r.run.world.cast_windups[2] = 30.0f;
    r.run.hud.roar_tint = 15.0f;
    for (int i = 0; i < 8; ++i) // 0.25 s = 7.5 ticks
        run_upkeep(r.run, COMBAT_STEP);
    EXPECT_TRUE(r.run.world.beams.empty());
    EXPECT_EQ(r.run.world.roar_rings[0].life, 10.5f);
    EXPECT_EQ(r.run.world.sprung_traps[0].life, 6.5f);
    EXPECT_EQ(r.run.world.trap_puffs[0].life, 4.5f);
    EXPECT_EQ(r.run.world.watcher_marks[0].life, 2.75f);
    EXPECT_EQ(r.run.world.beam_windups.at(1), 1.5f);
    EXPECT_EQ(r.run.world.cast_windups.at(2), 22.5f);
    EXPECT_EQ(r.run.hud.roar_tint, 7.5f);
    for (int i = 0; i < 8; ++i)
        run_upkeep(r.run, COMBAT_STEP);
    EXPECT_EQ(r.run.hud.roar_tint, 0.0f); // half a second, then it rests at 0
    EXPECT_TRUE(r.run.world.beam_windups.empty());
    EXPECT_TRUE(r.run.world.trap_puffs.empty());
}

// Each 0.05 s step is 1.5 ticks, so the 3-tick telegraph expires on the second step. It strikes
// with a flash ring of its radius lasting 18 ticks and a falling streak of 10. The 60-tick
// telegraph stays.
TEST(CombatUpkeep, AnExpiredTelegraphStrikesWithARingAndFallingArrows)
{
    CombatRun r;
    r.apply(SM::AreaTelegraph{100.0f, 200.0f, 40.0f, 3});
    r.apply(SM::AreaTelegraph{10.0f, 20.0f, 30.0f, 60});
    run_upkeep(r.run, 0.05f); // 1.5 ticks
    EXPECT_EQ(r.run.world.telegraphs.size(), 2u);
    EXPECT_TRUE(r.run.world.flash_rings.empty());
    run_upkeep(r.run, 0.05f);
    ASSERT_EQ(r.run.world.telegraphs.size(), 1u);
    EXPECT_EQ(r.run.world.telegraphs[0].x, 10.0f);
    EXPECT_EQ(r.run.world.flash_rings, (std::vector<FlashRing>{{100.0f, 200.0f, 40.0f, 18.0f, 0xFFFFC83Cu}}));
    EXPECT_EQ(r.run.world.falling_streaks, (std::vector<FallingStreak>{{100.0f, 200.0f, 40.0f, 10}}));
}

// These texts count down in seconds: the 0.05 s failure text goes after one step, and the 0.1 s
// notice goes after two, with its timer left at 0.
TEST(CombatUpkeep, TimedTextsGoWithTheirTimers)
{
    CombatRun r;
    r.run.hud.notice = {"GREEN", 0.1f};
    r.run.hud.watcher = {"GOLD", 3.0f};
    r.run.hud.summon_failure = {"NO", 0.05f};
    run_upkeep(r.run, 0.05f);
    EXPECT_FALSE(r.run.hud.summon_failure.text);
    EXPECT_EQ(r.run.hud.notice.text, "GREEN");
    run_upkeep(r.run, 0.05f);
    EXPECT_FALSE(r.run.hud.notice.text);
    EXPECT_EQ(r.run.hud.notice.timer, 0.0f);
    EXPECT_EQ(r.run.hud.watcher.text, "GOLD");
}

TEST(CombatUpkeep, TheCircleFadesOnlyOnceUsedAndWithoutACountdown)
{
    CombatRun r;
    r.run.world.corpses[{3, 3}] = Corpse{"Ana", 2, 1, 0.0f};
    r.apply(SM::SummonCircle{4, 4, false});
    run_upkeep(r.run, 0.05f);
    EXPECT_EQ(r.run.world.circle_glow, 1.0f);
    r.apply(SM::SummonCircle{4, 4, true});
    r.apply(SM::SummonCountdown{3}); // 0.1 s
    run_upkeep(r.run, 0.05f);
    EXPECT_EQ(r.run.world.circle_glow, 1.0f);
    EXPECT_TRUE(r.run.hud.summon_countdown);
    run_upkeep(r.run, 0.05f); // the countdown ends and the fade starts in the same frame
    EXPECT_FALSE(r.run.hud.summon_countdown);
    EXPECT_FLOAT_EQ(r.run.world.circle_glow, 1.0f - 0.05f / 1.5f);
    for (int i = 0; i < 40; ++i)
        run_upkeep(r.run, 0.05f);
    EXPECT_EQ(r.run.world.circle_glow, 0.0f);
    EXPECT_FLOAT_EQ(r.run.world.corpses.at({3, 3}).age, 0.05f * 43);
}

} // namespace
} // namespace morva

namespace morva {
namespace {

// Both messages go through the run's message channel; the wall at (33, 33) blocks tile (2, 2), and
// the Root effect is recorded.
TEST(CombatMessages, TheRunsDispatchHandsTheGroupOver)
{
    DungeonRun run;
    run.loading = false;
    run.link.player_id = COMBAT_LOCAL_ID;
    auto channel = make_channel<ServerMessage>();
    run.link.server_messages = std::move(channel.receiver);
    ASSERT_TRUE(channel.sender.send(SM::ZoneCreated{2, GroundZoneKind::ThornWall, 33.0f, 33.0f, 8.0f}));
    ASSERT_TRUE(channel.sender.send(SM::EffectApplied{COMBAT_LOCAL_ID, StatusEffect::Root, 30}));
    EXPECT_FALSE(apply_run_messages(run, RunFrame{}));
    EXPECT_TRUE(run.world.blocked_tiles.contains({2, 2}));
    EXPECT_EQ(run.local_effects.size(), 1u);
}

} // namespace
} // namespace morva
