// The run's depth list: the map's objects culled to those whose drawing can
// reach the screen, with the picture unchanged, and every kind held to its bound.
#include "client/dungeon/draw.h"

#include "tests/client/render/render_test_support.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/client/tiles/tileset_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace morva {
namespace {

using test::count_differences;
using test::first_difference;

// Reaches so wide that nothing on a map of any size is left out: the picture
// the cut must leave unchanged.
constexpr CellReach EVERYTHING{1 << 20, 1 << 20, 1 << 20, 1 << 20};

enum class Side : u8 { Left, Up, Right, Down };
constexpr std::array<Side, 4> SIDES = {Side::Left, Side::Up, Side::Right, Side::Down};

const char* side_name(Side side)
{
    constexpr std::array<const char*, 4> NAMES = {"left", "up", "right", "down"};
    return NAMES[static_cast<std::size_t>(side)];
}

// The reach a cell short on one side.
CellReach a_cell_short(CellReach reach, Side side)
{
    i32* edge[] = {&reach.left, &reach.up, &reach.right, &reach.down};
    *edge[static_cast<std::size_t>(side)] -= 32;
    return reach;
}

// The cameras the scenes are drawn from: on whole cells, where an object's
// drawing ends on the screen's edge, and on fractions of a cell, where the
// corners are truncated toward zero from either side.
constexpr std::array<RunCamera, 8> CAMERAS = {{{30.0f, 30.0f},
                                               {30.5f, 29.5f},
                                               {31.37f, 28.81f},
                                               {30.03125f, 30.96875f},
                                               {29.999f, 30.001f},
                                               {30.0625f, 30.1875f},
                                               {30.90625f, 29.9375f},
                                               {30.75f, 30.25f}}};

// A chest sheet of eight kinds whose every pixel is opaque and tells its kind,
// row and spot, so overlapping chests never look alike.
Sprite chest_sheet()
{
    Sprite sheet;
    sheet.width = CHEST_SHEET_ROW_LENGTH;
    sheet.height = 4 * CHEST_FRAME_HEIGHT;
    sheet.pixels.resize(std::size_t{sheet.width} * sheet.height * 4);
    for (u32 y = 0; y < sheet.height; ++y) {
        for (u32 x = 0; x < sheet.width; ++x) {
            const u32 spot = ((y % CHEST_FRAME_HEIGHT) * CHEST_FRAME_WIDTH + x % CHEST_FRAME_WIDTH) % 256;
            store_pixel(sheet.pixels.data() + (std::size_t{y} * sheet.width + x) * 4,
                        0xFF000000u | (0x40u + x / CHEST_FRAME_WIDTH * 20u) << 16 | (y / CHEST_FRAME_HEIGHT * 60u) << 8 |
                            spot);
        }
    }
    return sheet;
}

// How the crucibles of a scene are drawn: lit, with flicker frames about a
// light cell in the block's top-left or bottom-right corner, with pulsing light
// tiles on both corners instead, or as the plain box of a tileset without one.
enum class CrucibleLook : u8 { NearLight, FarLight, LightTiles, Box };

DungeonAssets scene_assets(CrucibleLook look)
{
    DungeonAssets assets;
    assets.tileset = test::make_tileset(8, 8);
    assets.chest_sheet = chest_sheet();
    assets.tileset_config.breakables = {{{0, 0}, {1, 0}, std::nullopt, std::nullopt},
                                        {{2, 0}, {3, 0}, std::nullopt, std::nullopt},
                                        {{4, 1}, {5, 1}, std::nullopt, std::nullopt}};
    if (look == CrucibleLook::Box)
        return assets;
    CrucibleConfig crucible;
    for (u32 i = 0; i < CRUCIBLE_CELLS; ++i) {
        CrucibleCell cell;
        cell.tile_ground = TilePos{i % 4, 2 + i / 4};
        cell.tile = TilePos{6, 0};
        cell.tile_alt = TilePos{7, 0};
        cell.tile_light = TilePos{6, 6};
        cell.light = (i == 0 && look != CrucibleLook::FarLight) || (i == 15 && look != CrucibleLook::NearLight);
        crucible.cells.push_back(cell);
    }
    crucible.light_flicker = TilePos{2, 2};
    crucible.light_flicker_rotation = 45.0f;
    assets.tileset_config.crucible = crucible;
    // Turned about 45 degrees, the frames are as large as any can be.
    if (look != CrucibleLook::LightTiles)
        assets.crucible_flicker = build_flicker_frames(view_of(assets.tileset), TilePos{2, 2}, 45.0f);
    return assets;
}

// The cells on the lines just inside and just outside each edge of a window:
// a column or row of them every five cells along the edge and at its ends, so
// that objects of the same line do not cover one another.
std::vector<MapCellPos> edge_cells(const CellWindow& window)
{
    std::set<MapCellPos> cells;
    const auto add = [&](i64 x, i64 y) { cells.insert(MapCellPos{static_cast<u16>(x), static_cast<u16>(y)}); };
    const auto along = [](i64 first, i64 last) {
        std::vector<i64> steps;
        for (i64 at = first; at < last; at += 5)
            steps.push_back(at);
        steps.push_back(last);
        return steps;
    };
    for (const i64 y : along(window.y0 - 1, window.y1 + 1))
        for (const i64 x : {window.x0 - 1, window.x0, window.x1, window.x1 + 1})
            add(x, y);
    for (const i64 x : along(window.x0 - 1, window.x1 + 1))
        for (const i64 y : {window.y0 - 1, window.y0, window.y1, window.y1 + 1})
            add(x, y);
    return {cells.begin(), cells.end()};
}

// A run holding only objects of `kind` on the edge cells of that kind's window
// under `camera`: chests of every kind, closed, opening and open; breakables
// standing, some of them shaking to either side; crucibles lit and not.
std::unique_ptr<DungeonRun> edge_scene(DrawKind kind, RunCamera camera)
{
    auto scene = std::make_unique<DungeonRun>();
    DungeonRun& run = *scene;
    run.x = -100000.0f; // the local character far off the screen
    run.y = -100000.0f;
    run.clock = 0.7f;
    const CellReach reach = kind == DrawKind::Chest       ? CHEST_REACH
                            : kind == DrawKind::Breakable ? BREAKABLE_REACH
                                                          : CRUCIBLE_REACH;
    const std::vector<MapCellPos> cells = edge_cells(reach_window(camera.x, camera.y, reach));
    u32 n = 0;
    for (const auto& [x, y] : cells) {
        ++n;
        if (kind == DrawKind::Chest) {
            run.world.chests.emplace_back(x, y, static_cast<u8>(n % 8));
            if (n % 3 == 1)
                run.world.chest_opened[MapCellPos{x, y}] = 1;
            if (n % 3 == 2)
                run.world.chest_open_timers[MapCellPos{x, y}] = 0.1f;
        } else if (kind == DrawKind::Breakable) {
            run.world.map.breakables.emplace_back(x, y, static_cast<u8>(n % 3));
            // Shakes that carry the tile furthest to the left and up, and to the right.
            if (n % 3 != 0)
                run.world.breakable_shakes[MapCellPos{x, y}] = BREAKABLE_WOBBLE_SECONDS * (n % 3 == 1 ? 0.7f : 0.9f);
        } else {
            run.world.map.crucibles.emplace_back(x, y);
            run.world.crucible_lit[MapCellPos{x, y}] = n % 4 == 0 ? 0 : 1;
        }
    }
    run.world.breakable_tiles = CellSet::of(cells);
    return scene;
}

Framebuffer draw_depth_pass(DungeonRun& run, const DungeonAssets& assets, RunCamera camera,
                            const DepthListReaches& reaches)
{
    build_run_depth_list(run, assets, camera, reaches);
    Framebuffer framebuffer;
    draw_run_depth_list(framebuffer, run, assets, camera, 0.0f);
    return framebuffer;
}

DepthListReaches all(CellReach reach)
{
    return DepthListReaches{reach, reach, reach};
}

DepthListReaches with_reach(DrawKind kind, CellReach reach)
{
    DepthListReaches reaches;
    if (kind == DrawKind::Chest)
        reaches.chest = reach;
    else if (kind == DrawKind::Breakable)
        reaches.breakable = reach;
    else
        reaches.crucible = reach;
    return reaches;
}

struct CutCase {
    const char* name;
    DrawKind kind;
    std::vector<CrucibleLook> looks;
};

class DepthListCutTest : public testing::TestWithParam<CutCase> {};

// Objects just inside and just outside the cut on every side, from cameras on
// whole cells and on fractions of one: the depth pass draws the same picture
// as one that leaves nothing out, though it leaves the outer objects out. With
// the reach a cell short on any one side, some scene's picture changes, so the
// cut is no wider than the drawers need.
TEST_P(DepthListCutTest, DrawsWhatTheUncutListDrawsAndNoCellLess)
{
    const CutCase& c = GetParam();
    std::array<bool, 4> side_matters{};
    std::size_t drawn_scenes = 0;
    for (const CrucibleLook look : c.looks) {
        const DungeonAssets assets = scene_assets(look);
        for (const RunCamera camera : CAMERAS) {
            const std::unique_ptr<DungeonRun> scene = edge_scene(c.kind, camera);
            DungeonRun& run = *scene;
            const Framebuffer everything = draw_depth_pass(run, assets, camera, all(EVERYTHING));
            const std::size_t uncut = run.world.draw_list.size();
            // A scene of edge cells alone may show nothing from one camera (a
            // rotated light frame's corners are clear); some camera shows it.
            if (count_differences(everything, Framebuffer{}) > 0)
                ++drawn_scenes;
            const Framebuffer cut = draw_depth_pass(run, assets, camera, DepthListReaches{});
            EXPECT_LT(run.world.draw_list.size(), uncut) << camera.x << "," << camera.y;
            EXPECT_EQ(first_difference(everything, cut), "")
                << "look " << static_cast<int>(look) << " camera " << camera.x << "," << camera.y;
            const DepthListReaches own;
            const CellReach reach = c.kind == DrawKind::Chest       ? own.chest
                                    : c.kind == DrawKind::Breakable ? own.breakable
                                                                    : own.crucible;
            for (const Side side : SIDES) {
                const Framebuffer short_cut =
                    draw_depth_pass(run, assets, camera, with_reach(c.kind, a_cell_short(reach, side)));
                if (count_differences(everything, short_cut) > 0)
                    side_matters[static_cast<std::size_t>(side)] = true;
            }
        }
    }
    EXPECT_GE(drawn_scenes, c.looks.size());
    for (const Side side : SIDES)
        EXPECT_TRUE(side_matters[static_cast<std::size_t>(side)]) << "a cell short on the " << side_name(side);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DepthListCutTest,
    testing::Values(CutCase{"Chests", DrawKind::Chest, {CrucibleLook::Box}},
                    CutCase{"Breakables", DrawKind::Breakable, {CrucibleLook::Box}},
                    CutCase{"Crucibles", DrawKind::Crucible,
                            {CrucibleLook::NearLight, CrucibleLook::FarLight, CrucibleLook::LightTiles,
                             CrucibleLook::Box}}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

std::array<std::size_t, DRAW_KIND_COUNT> count_kinds(const DungeonRun& run)
{
    std::array<std::size_t, DRAW_KIND_COUNT> counts{};
    for (const DrawEntry& entry : run.world.draw_list)
        ++counts[static_cast<std::size_t>(entry.kind)];
    return counts;
}

// The largest map, with a chest, a standing breakable and a crucible on every
// cell: from any camera each kind takes exactly the objects of its window, all
// of them, and the windows' bounds are met, so they are neither short nor wide.
TEST(DepthListBound, AFullMapMeetsEachKindsBoundAndNeverPassesIt)
{
    DungeonRun run;
    run.world.draw_list.reserve(depth_list_entries_at_most());
    const DrawEntry* room = run.world.draw_list.data();
    std::vector<MapCellPos> cells;
    for (u16 y = 0; y < 200; ++y) {
        for (u16 x = 0; x < 200; ++x) {
            run.world.chests.emplace_back(x, y, u8{0});
            run.world.map.breakables.emplace_back(x, y, u8{0});
            run.world.map.crucibles.emplace_back(x, y);
            cells.emplace_back(x, y);
        }
    }
    run.world.breakable_tiles = CellSet::of(cells);
    std::array<std::size_t, DRAW_KIND_COUNT> most{};
    for (int step = 0; step < 96; ++step) {
        // Whole cells and 32nds across, other 32nds down, so that some camera
        // gives each kind's window its most columns and rows at once.
        const RunCamera camera{60.0f + static_cast<f32>(step) * 1.03125f,
                               60.0f + static_cast<f32>(step * 7 % 32) / 32.0f};
        build_run_depth_list(run, DungeonAssets{}, camera);
        const std::array<std::size_t, DRAW_KIND_COUNT> counts = count_kinds(run);
        for (const DrawKind kind : {DrawKind::Chest, DrawKind::Breakable, DrawKind::Crucible}) {
            const CellReach reach = kind == DrawKind::Chest       ? CHEST_REACH
                                    : kind == DrawKind::Breakable ? BREAKABLE_REACH
                                                                  : CRUCIBLE_REACH;
            const CellWindow window = reach_window(camera.x, camera.y, reach);
            const auto in_window = static_cast<std::size_t>((window.x1 - window.x0 + 1) * (window.y1 - window.y0 + 1));
            const auto k = static_cast<std::size_t>(kind);
            EXPECT_EQ(counts[k], in_window) << static_cast<int>(kind) << " camera " << camera.x << "," << camera.y;
            EXPECT_LE(counts[k], depth_list_kind_at_most(kind));
            most[k] = std::max(most[k], counts[k]);
        }
        EXPECT_EQ(run.world.depth_list_cuts.held_back(), 0u);
    }
    EXPECT_EQ(most[static_cast<std::size_t>(DrawKind::Chest)], DEPTH_LIST_CHESTS_AT_MOST);
    EXPECT_EQ(most[static_cast<std::size_t>(DrawKind::Breakable)], DEPTH_LIST_BREAKABLES_AT_MOST);
    EXPECT_EQ(most[static_cast<std::size_t>(DrawKind::Crucible)], DEPTH_LIST_CRUCIBLES_AT_MOST);
    EXPECT_EQ(run.world.draw_list.data(), room);
    EXPECT_EQ(run.world.draw_list.capacity(), depth_list_entries_at_most());
}

// A hostile map lists each object thousands of times on one cell on the
// screen, beside a snapshot as full as a datagram carries and every falling
// enemy the run keeps: each kind stops at its bound, in push order, the list
// fills its room exactly and never moves, and the cut is noted once a frame,
// written at most once a second.
TEST(DepthListBound, DuplicatesStopAtTheBoundAndTheListNeverGrows)
{
    DungeonRun run;
    test::FakeClock clock{Nanoseconds{0}};
    run.time_source = &clock;
    run.world.draw_list.reserve(depth_list_entries_at_most());
    const DrawEntry* room = run.world.draw_list.data();
    for (u32 i = 0; i < 5000; ++i) {
        run.world.chests.emplace_back(u16{30}, u16{30}, u8{0});
        run.world.map.breakables.emplace_back(u16{30}, u16{30}, u8{0});
        run.world.map.crucibles.emplace_back(u16{30}, u16{30});
    }
    run.world.breakable_tiles = CellSet{MapCellPos{30, 30}};
    DungeonAssets assets;
    assets.monster_sheets[5] = CreatureSheet{test::plain_sprite(0xFFFFFFFFu, 48, 64), 16, 16};
    WorldSnapshot snapshot;
    snapshot.entities.resize(SNAPSHOT_PLAYERS_AT_MOST + 1); // the local player's own entry besides
    snapshot.entities.front().id = run.link.player_id;
    for (std::size_t i = 1; i < snapshot.entities.size(); ++i)
        snapshot.entities[i].id = static_cast<u32>(100 + i);
    snapshot.enemies.resize(SNAPSHOT_ENEMIES_AT_MOST);
    snapshot.decoys.resize(SNAPSHOT_DECOYS_AT_MOST);
    run.link.latest_snapshot = snapshot;
    run.world.dying_enemies.assign(MAX_EFFECT_ENTRIES, DyingEnemy{.kind = 5});
    for (int frame = 0; frame < 3; ++frame)
        build_run_depth_list(run, assets, RunCamera{30.0f, 30.0f});
    EXPECT_EQ(run.world.draw_list.size(), depth_list_entries_at_most());
    EXPECT_EQ(run.world.draw_list.data(), room);
    EXPECT_EQ(run.world.draw_list.capacity(), depth_list_entries_at_most());
    const std::array<std::size_t, DRAW_KIND_COUNT> counts = count_kinds(run);
    for (const DrawKind kind : {DrawKind::LocalPlayer, DrawKind::Chest, DrawKind::Breakable, DrawKind::Crucible,
                                DrawKind::Enemy, DrawKind::RemotePlayer, DrawKind::Decoy, DrawKind::FallingEnemy})
        EXPECT_EQ(counts[static_cast<std::size_t>(kind)], depth_list_kind_at_most(kind)) << static_cast<int>(kind);
    // All on one cell, the chests keep their push order: the first ones listed.
    u32 next_chest = 0;
    for (const DrawEntry& entry : run.world.draw_list) {
        if (entry.kind == DrawKind::Chest) {
            EXPECT_EQ(entry.index, next_chest++);
        }
    }
    // Three frames within a second: the first line written, two held back.
    EXPECT_EQ(run.world.depth_list_cuts.held_back(), 2u);
}

} // namespace
} // namespace morva
