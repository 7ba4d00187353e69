/*
 * Checks what building a dungeon run does, using a RunFixture that supplies assets, a clock, a
 * progress recorder and a local UDP server. Tests build runs from test::tiny_map or an altered
 * copy, then inspect the start position, the indexed tile sets, the progress reports, the link
 * state and the registration datagram the server receives. Refused builds are checked for their
 * log line, a missing socket and a ReturnToTown outcome on the next frame. collect_blocked_tiles
 * is checked on its own against a three-entry clutter config.
 */
#include "client/dungeon/link/build.h"

#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morva {
namespace {

using test::RunFixture;

// Copies an object's bytes in host memory order; the expected datagram below is assembled from
// these raw bytes.
std::vector<u8> le_bytes(const void* data, std::size_t size)
{
    std::vector<u8> bytes(size);
    std::memcpy(bytes.data(), data, size);
    return bytes;
}

template <class T>
void append(std::vector<u8>& out, T value)
{
    const auto bytes = le_bytes(&value, sizeof value);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

TEST(RunBuild, StartsAtTheSpawnTileAndRegistersThatPosition)
{
    RunFixture fixture;
    auto run = fixture.build(test::tiny_map());
    EXPECT_EQ(run->x, 640.0f);
    EXPECT_EQ(run->y, 192.0f);
    EXPECT_EQ(run->facing, (RunFacing{0, 1}));

    // The build sends its registration straight away, so it should arrive within two seconds.
    const auto datagram = fixture.server.receive_within(std::chrono::seconds(2));
    ASSERT_TRUE(datagram);
    std::vector<u8> expected;
    // Fields in order are a u32 of 7, a u64, a u32 of 0, the two spawn coordinates as floats and
    // six trailing bytes: 4 + 8 + 4 + 4 + 4 + 6 = 30.
    append<u32>(expected, 7);
    append<u64>(expected, 0x0102030405060708ull);
    append<u32>(expected, 0);
    append<f32>(expected, 640.0f);
    append<f32>(expected, 192.0f);
    expected.insert(expected.end(), {0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
    ASSERT_EQ(expected.size(), 30u);
    EXPECT_EQ(*datagram, expected);
}

TEST(RunBuild, ReportsTheSheetAndTheBakeInsideItsOwnMarks)
{
    RunFixture fixture;
    auto run = fixture.build(test::tiny_map());
    const std::vector<float>& builds = fixture.progress.builds;

    ASSERT_GE(builds.size(), 4u);
    EXPECT_FLOAT_EQ(builds.front(), 0.02f);
    // The mark is found by exact float match; every report between the leading 0.02 and it belongs
    // to the sheet.
    const auto mark = std::find(builds.begin(), builds.end(), 0.55f);
    ASSERT_NE(mark, builds.end());
    // The sheet's reports: 0.03 + 0.5 k / n before each of its n layers.
    const std::size_t layers = static_cast<std::size_t>(mark - builds.begin()) - 1;
    for (std::size_t k = 0; k < layers; ++k)
        EXPECT_NEAR(builds[1 + k], 0.03 + 0.5 * double(k) / double(layers), 1e-6) << k;
    // The bake of 16 rows reports before rows 0 and 8.
    EXPECT_EQ(std::vector<float>(mark, builds.end()), (std::vector<float>{0.55f, 0.55f, 0.55f + 0.43f * 0.5f}));
}

TEST(RunBuild, IndexesTheMapAndStartsLoading)
{
    RunFixture fixture;
    DungeonMap map = test::tiny_map();
    // The canal and platform are added here, while the chest, breakable, portal and torch come
    // from test::tiny_map.
    map.canal.emplace_back(u16{3}, u16{4}, CanalKind::Water);
    map.platforms.emplace_back(u16{5}, u16{5});
    auto run = fixture.build(std::move(map));

    EXPECT_EQ(run->world.portal_tile, (MapCellPos{44, 3}));
    EXPECT_TRUE(run->world.canal_tiles.contains({3, 4}));
    EXPECT_TRUE(run->world.platform_tiles.contains({5, 5}));
    EXPECT_TRUE(run->world.chest_tiles.contains({6, 6}));
    EXPECT_TRUE(run->world.breakable_tiles.contains({8, 8}));
    // The torches are drawn from the run's map itself.
    EXPECT_EQ(run->world.map.torches, (std::vector<MapKindCell>{{5, 0, 0}}));
    EXPECT_EQ(run->world.baked.width, 48u);
    EXPECT_EQ(run->world.ground.picture_width, 48u * 16 + 320);
    EXPECT_EQ(run->world.ground.cells.width, GROUND_WINDOW_PIXELS);
    EXPECT_EQ(run->local_sheet.width, 928u);
    EXPECT_EQ(run->stamina, 130.0f); // a Ranger
    EXPECT_EQ(run->stamina_max, 130.0f);
    // A normal entry starts in Loading, unlike the test chamber below, which starts in Playing
    // with loading cleared.
    EXPECT_EQ(run_phase(*run), RunPhase::Loading);
    EXPECT_EQ(run->world.tier, 0);
    EXPECT_TRUE(run->link.udp_socket);
    EXPECT_TRUE(run->link.server_udp_addr);
}

TEST(RunBuild, WithoutObjectsThereIsNoPortal)
{
    RunFixture fixture;
    DungeonMap map = test::tiny_map();
    // The portal tile is taken from the map's objects, so clearing them leaves it empty.
    map.objects.clear();
    EXPECT_FALSE(fixture.build(std::move(map))->world.portal_tile);
}

TEST(RunBuild, TheTestChamberStartsPlaying)
{
    RunFixture fixture;
    auto run = fixture.build(test::tiny_map(), RunEntryKind::TestChamber);
    EXPECT_TRUE(run->is_test_chamber);
    EXPECT_FALSE(run->loading);
    EXPECT_EQ(run_phase(*run), RunPhase::Playing);
}

TEST(RunBuild, AnUnparsableAddressOpensTheSocketButNeverRegisters)
{
    RunFixture fixture;
    DungeonAssets assets = fixture.load();
    DungeonRunRequest request;
    request.map = test::tiny_map();
    // This address fails to parse: the socket still opens, but with no server address no
    // registration goes out, which the 50 ms receive confirms.
    request.udp_server = "not an address";
    request.clock = &fixture.clock;
    auto run = build_dungeon_run(std::move(request), assets, {});
    EXPECT_TRUE(run->link.udp_socket);
    EXPECT_FALSE(run->link.server_udp_addr);
    EXPECT_FALSE(fixture.server.receive_within(std::chrono::milliseconds(50)));
}

TEST(RunBuild, AFailedRegistrationSendIsReportedAfterItsLine)
{
    RunFixture fixture;
    DungeonAssets assets = fixture.load();
    DungeonRunRequest request;
    request.map = test::tiny_map();
    request.player_id = 3;
    // An IPv6 endpoint cannot be reached from the run's IPv4 socket.
    request.udp_server = "[::1]:9877";
    request.clock = &fixture.clock;
    testing::internal::CaptureStderr();
    auto run = build_dungeon_run(std::move(request), assets, {});
    const std::string log = testing::internal::GetCapturedStderr();
    const auto sent = log.find("[client] sent registration UDP (player_id=3)\n");
    ASSERT_NE(sent, std::string::npos);
    // The sent line is 45 characters including its newline, so the failure message must begin
    // directly after it.
    EXPECT_EQ(log.find("[client] registration UDP failed: "), sent + 45);
}

TEST(RunBuild, AMapBeyondTheTileEnginesLimitGoesBackToTown)
{
    RunFixture fixture;
    DungeonMap map = test::tiny_map();
    // A 4000 by 4000 map is refused: the build logs why, bakes no ground and opens no socket.
    map.width = 4000;
    map.height = 4000;
    testing::internal::CaptureStderr();
    auto run = fixture.build(std::move(map));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[client] dungeon map refused: "), std::string::npos);
    EXPECT_TRUE(run->world.baked.ground.empty());
    EXPECT_FALSE(run->link.udp_socket);

    // The refused run is still returned, and its first frame sends the player back to town.
    const DungeonOutcome outcome = fixture.frame(*run, 0.05f);
    EXPECT_TRUE(std::holds_alternative<DungeonOutcome::ReturnToTown>(outcome.value));
}

TEST(RunBuild, MissingRequiredImagesGoBackToTown)
{
    RunFixture fixture;
    DungeonAssets assets = fixture.load();
    // Naming a required image as missing makes the build refuse before it registers.
    assets.missing_required = "/assets/character_sprites/character_1/character_1_base.png";
    DungeonRunRequest request;
    request.map = test::tiny_map();
    request.player_id = 3;
    request.udp_server = fixture.server.address();
    request.clock = &fixture.clock;
    testing::internal::CaptureStderr();
    auto run = build_dungeon_run(std::move(request), assets, {});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[client] dungeon refused: /assets/character_sprites/character_1/character_1_base.png "
                       "missing \u2014 returning to town"),
              std::string::npos)
        << log;
    EXPECT_FALSE(run->link.udp_socket);
    EXPECT_TRUE(fixture.server.drain().empty()) << "no registration for a refused run";

    const DungeonOutcome outcome = fixture.frame(*run, 0.05f);
    const auto* back = std::get_if<DungeonOutcome::ReturnToTown>(&outcome.value);
    ASSERT_NE(back, nullptr);
    // Town gets a short reason, while the log line carries the missing path.
    EXPECT_EQ(back->reason, "Dungeon images missing");
}

// Clutter kinds index this list: 0 is a solid 2x2, 1 is the same size without collision, and 2 is
// a solid 1x2.
TilesetConfig clutter_config()
{
    TilesetConfig config;
    ClutterEntry solid;
    solid.size = ClutterSize::TwoByTwo;
    solid.collision = true;
    ClutterEntry soft = solid;
    soft.collision = false;
    ClutterEntry post;
    post.size = ClutterSize::OneByTwo;
    post.collision = true;
    config.clutter = {solid, soft, post};
    return config;
}

TEST(RunBuild, BlockedTilesAreCruciblesAndTheLowerRowOfSolidClutter)
{
    DungeonMap map;
    map.crucibles.emplace_back(u16{10}, u16{20});
    // Entries are x, y, kind. Kind 0 blocks its lower row (5,6) and (6,6), kind 1 has no
    // collision, kind 7 has no config entry, and kind 2 blocks only (50,51). The crucible at
    // (10,20) blocks the 4x4 square starting there.
    map.clutter = {{5, 5, 0}, {30, 30, 1}, {40, 40, 7}, {50, 50, 2}};
    const CellSet blocked = collect_blocked_tiles(map, clutter_config());

    CellSet expected;
    for (u16 y = 20; y < 24; ++y)
        for (u16 x = 10; x < 14; ++x)
            expected.insert({x, y});
    expected.insert({5, 6});
    expected.insert({6, 6});
    expected.insert({50, 51});
    EXPECT_EQ(blocked, expected);
}

TEST(RunBuild, BlockedTilesNeverWrapPastTheLastColumnOrRow)
{
    DungeonMap map;
    map.crucibles.emplace_back(u16{65534}, u16{65533});
    map.clutter = {{65535, 65535, 0}};
    const CellSet blocked = collect_blocked_tiles(map, clutter_config());
    // Columns 65534 and 65535 of rows 65533 to 65535; the solid 2x2 clutter's
    // lower row lies past the last row.
    EXPECT_EQ(blocked.size(), 6u);
    // No coordinate wrapped round to a small value: every cell lies at or past the crucible's
    // corner.
    for (const auto& [x, y] : blocked) {
        EXPECT_GE(x, 65534);
        EXPECT_GE(y, 65533);
    }
}

} // namespace
} // namespace morva
