/*
 * Checks run_report_details on a DungeonRun. The seed, the client's own position, the bag size and
 * the phase come from the run. server_x and server_y come from the latest snapshot entity whose id
 * equals link.player_id, and stay empty without one. gather_bug_report_context keeps the seed.
 */
#include "client/shell/run_report.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

TEST(RunReport, CarriesTheSeedThePositionsAndTheBag)
{
    DungeonRun run;
    run.link.player_id = 4;
    run.world.map.seed = 0xDEADBEEFCAFEull;
    run.x = 320.0f;
    run.y = 64.0f;
    run.bag.resize(3);
    run.link.latest_snapshot = WorldSnapshot{};
    EntityState other;
    other.id = 9;
    EntityState self;
    self.id = 4;
    self.x = 330.0f;
    self.y = 70.0f;
    // The matching entity is second, so the id decides the match, not the order.
    run.link.latest_snapshot->entities = {other, self};

    const RunReportDetails details = run_report_details(run);
    EXPECT_EQ(details.seed, 0xDEADBEEFCAFEull);
    EXPECT_EQ(details.player_x, 320.0f);
    EXPECT_EQ(details.player_y, 64.0f);
    EXPECT_EQ(details.server_x, 330.0f);
    EXPECT_EQ(details.server_y, 70.0f);
    EXPECT_EQ(details.item_count, 3u);
    EXPECT_EQ(details.state_byte, static_cast<u8>(RunPhase::Loading));

    BugReportSource source;
    source.screen = BugReportScreen::Dungeon;
    source.run = details;
    EXPECT_EQ(gather_bug_report_context(source).seed, 0xDEADBEEFCAFEull);
}

TEST(RunReport, WithoutItsOwnEntityTheServerPositionIsAbsent)
{
    DungeonRun run;
    const RunReportDetails details = run_report_details(run);
    EXPECT_FALSE(details.server_x);
    EXPECT_FALSE(details.server_y);
}

} // namespace
} // namespace morva
