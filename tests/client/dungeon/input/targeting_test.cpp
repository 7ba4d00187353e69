/*
 * Checks the dungeon targeting rules by building a bare run around a fresh empty snapshot, filling
 * its enemy and entity lists, then calling one targeting function and reading the run's input
 * fields. auto_target is tested for its reach box, its 0.64 squared-distance switch margin and
 * what it skips. cycle_target is tested for its distance order over enemies and rival entities,
 * target_in_direction for its distance-over-cosine score, and aim_at_target for its facing choice
 * and timer.
 */
#include "client/dungeon/input/targeting.h"

#include <gtest/gtest.h>

#include <limits>

namespace morva {
namespace {

// A run in the middle of a 60 x 40 map at (400, 300), facing down.
DungeonRun targeting_run()
{
    DungeonRun run;
    run.link.player_id = 7;
    run.world.map.width = 60;
    run.world.map.height = 40;
    run.x = 400.0f;
    run.y = 300.0f;
    // The snapshot starts empty, so each test can fill its lists through the optional's arrow.
    run.link.latest_snapshot = WorldSnapshot{};
    return run;
}

EnemyState enemy_at(u32 id, f32 x, f32 y)
{
    EnemyState enemy;
    enemy.id = id;
    enemy.x = x;
    enemy.y = y;
    // Nonzero health keeps the enemy a candidate; the dead enemy in
    // SkipsAlliesTheDeadAndAManualLock gets zero instead.
    enemy.health = 10.0f;
    return enemy;
}

struct SwitchCase {
    const char* name;
    f32 current_dx; // the current target's offset on x
    f32 other_dx;
    bool switches;
};

class AutoTargetSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(AutoTargetSwitch, SwitchesOnlyToAClearlyNearerEnemy)
{
    const SwitchCase c = GetParam();
    DungeonRun run = targeting_run();
    // Both enemies sit on the player's row, so each x offset is the whole distance.
    run.link.latest_snapshot->enemies = {enemy_at(1, run.x + c.current_dx, run.y), enemy_at(2, run.x + c.other_dx, run.y)};
    // The preset target is what auto_target must either keep or trade for enemy 2; 79.5 squared is
    // 6320.25, just under 6400, so only that case switches.
    run.input.target_enemy = 1u;
    auto_target(run);
    EXPECT_EQ(run.input.target_enemy, std::optional<u32>(c.switches ? 2u : 1u));
}

// Squared distances 100·100 = 10000 against 80·80 = 6400 = 0.64·10000 exactly.
INSTANTIATE_TEST_SUITE_P(Cases, AutoTargetSwitch,
                         testing::Values(SwitchCase{"EightTenthsStays", 100.0f, 80.0f, false},
                                         SwitchCase{"JustNearerSwitches", 100.0f, 79.5f, true},
                                         SwitchCase{"FartherStays", 100.0f, 120.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoTarget, ReachIsAHundredSeventySixAcrossAndAHundredThirtySixDown)
{
    struct Case {
        f32 dx, dy;
        bool picked;
    };
    // Each pair sits one unit either side of an edge: 176 is in reach across and 177 is not, while
    // downward the edge is 136 against 137.
    for (const Case c : {Case{176, 0, true}, Case{177, 0, false}, Case{0, 136, true}, Case{0, 137, false}}) {
        DungeonRun run = targeting_run();
        run.link.latest_snapshot->enemies = {enemy_at(5, run.x + c.dx, run.y + c.dy)};
        auto_target(run);
        EXPECT_EQ(run.input.target_enemy.has_value(), c.picked) << c.dx << "," << c.dy;
    }
}

TEST(AutoTarget, SkipsAlliesTheDeadAndAManualLock)
{
    DungeonRun run = targeting_run();
    EnemyState ally = enemy_at(1, run.x + 10, run.y);
    // Sharing the run's team makes this enemy an ally that auto_target passes over, as the dead
    // one is.
    ally.friendly_team = run.team;
    EnemyState dead = enemy_at(2, run.x + 20, run.y);
    dead.health = 0.0f;
    run.link.latest_snapshot->enemies = {ally, dead, enemy_at(3, run.x + 30, run.y)};
    auto_target(run);
    EXPECT_EQ(run.input.target_enemy, std::optional<u32>(3u));

    // Id 99 is in no snapshot, yet with manual_lock set auto_target leaves it in place.
    run.input.target_enemy = 99u;
    run.input.manual_lock = true;
    auto_target(run);
    EXPECT_EQ(run.input.target_enemy, std::optional<u32>(99u));
}

TEST(CycleTarget, GoesThroughEnemiesThenRivalsByDistanceAndKeepsNaNLast)
{
    DungeonRun run = targeting_run();
    run.link.latest_snapshot->enemies = {enemy_at(1, run.x + 40, run.y), enemy_at(2, run.x + 10, run.y),
                                    enemy_at(3, std::numeric_limits<f32>::quiet_NaN(), run.y)};
    EntityState rival;
    rival.id = 9;
    rival.health = 5.0f;
    rival.x = run.x + 20;
    rival.y = run.y;
    EntityState mate = rival;
    mate.id = 10;
    run.world.team_colours[10] = 0xFF00FF00;
    run.link.latest_snapshot->entities = {rival, mate};
    const DungeonAssets assets;
    std::vector<std::pair<std::optional<u32>, std::optional<u32>>> seen;
    // Three calls step through the valid candidates in distance order: enemy 2 at 10, rival 9 at
    // 20, then enemy 1 at 40. Entity 10 has a team colour entry and never appears.
    for (int i = 0; i < 3; ++i) {
        cycle_target(run, assets);
        seen.emplace_back(run.input.target_enemy, run.input.target_player);
    }
    // The NaN enemy is not on screen, so it is never a candidate at all.
    const std::vector<std::pair<std::optional<u32>, std::optional<u32>>> expected{
        {2u, std::nullopt}, {std::nullopt, 9u}, {1u, std::nullopt}};
    EXPECT_EQ(seen, expected);
}

TEST(TargetInDirection, PicksByDistanceOverCosineAndIgnoresWhatIsBehind)
{
    DungeonRun run = targeting_run();
    const DungeonAssets assets;
    // Offsets count from (x + 8, y + 8): enemy 1 is 60 behind on x, enemy 2 is 40 across and 40
    // down, and enemy 3 is 70 straight ahead.
    run.link.latest_snapshot->enemies = {enemy_at(1, run.x - 60, run.y + 8), enemy_at(2, run.x + 8 + 40, run.y + 8 + 40),
                                    enemy_at(3, run.x + 8 + 70, run.y + 8)};
    target_in_direction(run, assets, 1, 0);
    EXPECT_EQ(run.input.target_enemy, std::optional<u32>(3u)) << "70 straight ahead beats 56.6 at 45 degrees (80)";
    EXPECT_FALSE(run.input.manual_lock);

    run.input.target_enemy = 3u;
    // Looking up finds nothing, because every enemy is level with or below the point.
    target_in_direction(run, assets, 0, -1);
    EXPECT_EQ(run.input.target_enemy, std::optional<u32>(3u)) << "nothing above: no change";
}

TEST(AimAtTarget, TurnsTowardTheEnemyAlongTheDominantAxis)
{
    DungeonRun run = targeting_run();
    run.link.latest_snapshot->enemies = {enemy_at(1, run.x + 8 + 100, run.y + 8 + 30)};
    run.input.target_enemy = 1u;
    run.input.aim_request = true;
    run.input.aim_hold = 0.25f;
    aim_at_target(run);
    // From (x + 8, y + 8) the enemy is 100 across and 30 down, so x dominates and the facing
    // points right.
    EXPECT_EQ(run.input.aim_facing, (std::array<i8, 2>{1, 0}));
    // The timer takes aim_hold, and the request is consumed by the call.
    EXPECT_EQ(run.input.aim_timer, 0.25f);
    EXPECT_FALSE(run.input.aim_request);
}

} // namespace
} // namespace morva
