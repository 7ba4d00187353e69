/*
 * These tests cover the run's world view: camera targeting, easing and glides, the figure
 * animation helpers, the depth-sorted draw list, target rings and ward bubbles, corpse timing,
 * vines and whole-scene golden pictures. figure_sheet builds synthetic RGBA sheets whose colours
 * encode each cell's column and row, so a wrong cell shows up in the saved pictures. ViewScene
 * wraps the fixture's run with the sheets installed, and busy_snapshot fills a snapshot with
 * ordinary and edge-case players and enemies. Each golden test draws once through draw_run_world
 * and compares picture_hash of the back buffer against a fixed value.
 */
#include "client/dungeon/world/camera.h"
#include "client/dungeon/draw.h"
#include "client/dungeon/world/characters.h"
#include "client/dungeon/world/figure_marks.h"
#include "client/dungeon/world/figures.h"
#include "client/dungeon/world/remains.h"
#include "client/dungeon/world/vines.h"

#include "client/render/rect.h"
#include "tests/support/picture_hash.h"
#include "tests/support/run_fixture.h"
#include "tests/support/pixel_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace morva {
namespace {

// A sheet of w×h cells: each cell a figure whose body colour names its column
// and whose head colour names its row, on a transparent background.
Sprite figure_sheet(u32 columns, u32 rows, u32 w, u32 h, u8 tone)
{
    // RGBA at 4 bytes per pixel; the width is widened to std::size_t before multiplying so the
    // byte count is not computed in u32, and every pixel starts at zero, which is transparent.
    Sprite sheet;
    sheet.width = columns * w;
    sheet.height = rows * h;
    sheet.pixels.assign(std::size_t{sheet.width} * sheet.height * 4, 0);
    for (u32 y = 0; y < sheet.height; ++y) {
        for (u32 x = 0; x < sheet.width; ++x) {
            // Cell-local coordinates and cell index; for w = 32 and x = 70, the column is 2 and cx
            // is 6.
            const u32 cx = x % w;
            const u32 cy = y % h;
            const u32 column = x / w;
            const u32 row = y / h;
            // With a 32×32 cell the head covers cx 12–19 and cy 4–11, and the body covers cx 8–23
            // and cy 12–31, so the body touches the cell's bottom edge.
            const bool head = cx >= w * 3 / 8 && cx < w * 5 / 8 && cy >= h / 8 && cy < h * 3 / 8;
            const bool body = cx >= w / 4 && cx < w * 3 / 4 && cy >= h * 3 / 8 && cy < h;
            // Pixels outside the head and body keep alpha 0.
            if (!head && !body)
                continue;
            u8* p = sheet.pixels.data() + (std::size_t{y} * sheet.width + x) * 4;
            // A dark outline marks the body's left column (w/4), its right column (3w/4 − 1) and
            // the cell's bottom row.
            const bool edge = cx == w / 4 || cx + 1 == w * 3 / 4 || cy + 1 == h;
            // Head bytes vary with the row and body bytes with the tone and column; for example, a
            // head in row 2 gets bytes 80 and 180 in the first two channels.
            p[0] = edge ? 20 : static_cast<u8>(head ? 40 * row : tone);
            p[1] = edge ? 20 : static_cast<u8>(head ? 220 - 20 * row : 60 + 8 * column);
            p[2] = edge ? 20 : static_cast<u8>(head ? 200 : 255 - tone);
            // Every drawn pixel is fully opaque.
            p[3] = 255;
        }
    }
    return sheet;
}

// Creature sheets are 3 columns by 4 rows of w×h cells, and the cell size is carried alongside the
// picture.
CreatureSheet creature(u32 w, u32 h, u8 tone)
{
    return CreatureSheet{figure_sheet(3, 4, w, h, tone), w, h};
}

// max_health is always 100 here, so a health of 50 means half a bar; tests that need another max
// overwrite it afterwards.
EnemyState enemy(u32 id, u32 kind, f32 x, f32 y, f32 health, u8 facing = 0)
{
    EnemyState e;
    e.id = id;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.health = health;
    e.max_health = 100.0f;
    e.facing = facing;
    return e;
}

// The fixture's run, playing, with figure sheets for the local and two other
// players, three creature kinds and a chest sheet.
struct ViewScene {
    // The fixture owns the assets and the framebuffer that draw() uses; the run is built from it
    // and kept here.
    test::RunFixture fixture;
    std::unique_ptr<DungeonRun> run;

    ViewScene()
    {
        run = fixture.build(test::tiny_map());
        // The run is taken out of its loading state.
        run->loading = false;
        // Player sheets are 29 columns by 8 facing rows of 32×32 cells, the same layout that
        // put_other gives the other players.
        run->local_sheet = figure_sheet(29, 8, 32, 32, 200);
        // Ids 9 and 11 match the other players in busy_snapshot, so their sheets are found in the
        // cache.
        put_other(9, 90);
        put_other(11, 150);
        // Kind 5 has 24-pixel cells and kind 6 has 16-pixel cells; creature_draw_size draws these
        // at 48 and 40 pixels respectively.
        fixture.assets.monster_sheets[5] = creature(24, 24, 30);
        fixture.assets.monster_sheets[6] = creature(16, 16, 240);
        // The chest sheet has 8 columns by 4 rows of 18×32 cells.
        fixture.assets.chest_sheet = figure_sheet(8, 4, 18, 32, 120);
    }

    // Another player's look (its weapon byte as given) with its figure sheet
    // in the run's cache, as a frame that drew the player would have built it.
    void put_other(u32 id, u8 tone, u8 weapon = 0)
    {
        PlayerLook look;
        look.recipe.hair_color = tone;
        look.gear.weapon = weapon;
        // The tone goes both into the look's hair colour and into the sheet's body colour, so the
        // two players look different.
        run->world.other_looks.put_sheet(id, look, figure_sheet(29, 8, 32, 32, tone));
    }

    void draw()
    {
        // The back buffer is cleared before every draw, so a hash depends only on this frame and
        // equals an empty frame's hash when nothing is drawn.
        std::fill(fixture.framebuffer.back.begin(), fixture.framebuffer.back.end(), u8{0});
        draw_run_world(fixture.framebuffer, *run, fixture.assets);
    }
};

// The chest stands on tile (6, 6), its depth 112: the local character above it
// (depth 102) is drawn under it, the player Bea below it (depth 120) over it.
WorldSnapshot busy_snapshot()
{
    // Player depth is y + 32: player 7 at y 70 gives 102 and Bea at y 88 gives 120. The chest's
    // 112 is tile 6 × 16 + 16.
    WorldSnapshot snapshot;
    snapshot.tick = 30;
    snapshot.entities.push_back(test::snapshot_player(7, 80.0f, 70.0f, CharacterClass::Ranger));
    snapshot.entities.push_back(test::snapshot_player(9, 100.0f, 88.0f, CharacterClass::Warrior));
    // A class the client does not know draws the plain figure.
    EntityState stranger = test::snapshot_player(11, 150.0f, 120.0f, static_cast<CharacterClass>(9));
    stranger.ability_active = true;
    snapshot.entities.push_back(stranger);
    // Enemy ids 1 and 2 use kinds 5 and 6, which have sheets, and they face rows 1 and 2.
    snapshot.enemies.push_back(enemy(1, 5, 130.0f, 60.0f, 100.0f, 1));
    snapshot.enemies.push_back(enemy(2, 6, 60.0f, 110.0f, 50.0f, 2));
    // A facing past 3 counts as up; a kind without a sheet shows its bar only.
    snapshot.enemies.push_back(enemy(3, 5, 190.0f, 90.0f, 20.0f, 200));
    snapshot.enemies.push_back(enemy(4, 4000, 200.0f, 40.0f, 80.0f));
    // Health that is not a number, and a max health of 0.
    EnemyState broken = enemy(5, 6, 40.0f, 50.0f, std::numeric_limits<f32>::quiet_NaN());
    broken.max_health = 0.0f;
    snapshot.enemies.push_back(broken);
    return snapshot;
}

// With the run at (80, 70) the camera target is ((80 + 16)/16, (70 + 16)/16) = (6, 5.375), which
// is clamped up to the half-screen minimum (10, 7.5).
TEST(RunViewGolden, ASmallSceneInDepthOrder)
{
    ViewScene scene;
    scene.run->x = 80.0f;
    scene.run->y = 70.0f;
    scene.run->link.latest_snapshot = busy_snapshot();
    scene.draw();
    test::save_screen(scene.fixture.framebuffer, "run_view_scene.png");
    EXPECT_EQ(scene.run->world.camera_x, 10.0f);
    EXPECT_EQ(scene.run->world.camera_y, 7.5f);
    // The fixed hash covers everything in busy_snapshot, including the NaN health, the unknown
    // class and the sheetless kind.
    EXPECT_EQ(test::picture_hash(scene.fixture.framebuffer.back), 16479935055266439135ull);
}

TEST(RunViewGolden, TheCameraStopsAtTheMapCorner)
{
    ViewScene scene;
    scene.run->x = 8.0f;
    scene.run->y = 200.0f;
    WorldSnapshot snapshot;
    // x 8 gives a target of 24/16 = 1.5, clamped to 10; y 200 gives 216/16 = 13.5, clamped to 8.5,
    // the bottom limit for the tiny map.
    snapshot.entities.push_back(test::snapshot_player(7, 8.0f, 200.0f, CharacterClass::Warrior));
    // An enemy near the corner, facing row 3.
    snapshot.enemies.push_back(enemy(1, 6, 40.0f, 210.0f, 70.0f, 3));
    scene.run->link.latest_snapshot = snapshot;
    scene.draw();
    test::save_screen(scene.fixture.framebuffer, "run_view_corner.png");
    EXPECT_EQ(scene.run->world.camera_x, 10.0f);
    EXPECT_EQ(scene.run->world.camera_y, 8.5f);
    EXPECT_EQ(test::picture_hash(scene.fixture.framebuffer.back), 8946404274909210176ull);
}

// The map size is in tiles, the position in world pixels, and the expected camera centre in tiles.
struct CameraCase {
    const char* name;
    u32 width;
    u32 height;
    f32 x;
    f32 y;
    f32 camera_x;
    f32 camera_y;
};

class RunCameraTarget : public testing::TestWithParam<CameraCase> {};

TEST_P(RunCameraTarget, HoldsTheViewInsideTheMap)
{
    // The target is (position + 16)/16, clamped between half the screen (10 by 7.5 tiles) and the
    // map size less that half. A map narrower than the screen is centred instead.
    const CameraCase& c = GetParam();
    const RunCamera camera = camera_target(c.x, c.y, c.width, c.height);
    EXPECT_EQ(camera.x, c.camera_x);
    EXPECT_EQ(camera.y, c.camera_y);
}

// Centre: (304 + 16)/16 = 20 on both axes. BottomRightCorner: 48.5 clamps to 48 − 10 = 38, and
// (630 + 16)/16 clamps to 40 − 7.5 = 32.5. A 12×9 map centres at (6, 4.5). A NaN position falls to
// the minimum.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunCameraTarget,
    testing::Values(CameraCase{"Centre", 48, 40, 304.0f, 304.0f, 20.0f, 20.0f},
                    CameraCase{"ExactScreenMap", 20, 15, 100.0f, 10.0f, 10.0f, 7.5f},
                    CameraCase{"TopLeftCorner", 48, 40, 0.0f, 0.0f, 10.0f, 7.5f},
                    CameraCase{"BottomRightCorner", 48, 40, 760.0f, 630.0f, 38.0f, 32.5f},
                    CameraCase{"NarrowMapIsCentred", 12, 9, 100.0f, 100.0f, 6.0f, 4.5f},
                    CameraCase{"PositionNotANumber", 48, 40, std::numeric_limits<f32>::quiet_NaN(), 0.0f, 10.0f,
                               7.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunCamera, APointFarOffTheScreenStaysFarWithRoomForTheDrawersOffsets)
{
    // A camera at (10, 7.5) maps world (x, y) to screen (2x, 2y), so (160, 120) lands at (320,
    // 240).
    const RunCamera camera{10.0f, 7.5f};
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        f32 x, y;
        i32 sx, sy;
    };
    // Coordinates beyond ±SCREEN_POINT_LIMIT are clamped to it: 3.0e9 doubled exceeds it on y. A
    // NaN coordinate maps to 0.
    for (const Case& c : {Case{160.0f, 120.0f, 320, 240}, Case{1.0e30f, -1.0e30f, SCREEN_POINT_LIMIT, -SCREEN_POINT_LIMIT},
                          Case{nan, 3.0e9f, 0, SCREEN_POINT_LIMIT}}) {
        const ScreenPoint p = world_to_screen(c.x, c.y, camera);
        EXPECT_EQ(p.x, c.sx) << c.x;
        EXPECT_EQ(p.y, c.sy) << c.y;
    }
    // Every drawer adds offsets of at most a few thousand pixels.
    static_assert(SCREEN_POINT_LIMIT < std::numeric_limits<i32>::max() / 2);
}

TEST(RunCamera, AfterAStunItEasesForTwentyThreeFramesThenSnaps)
{
    DungeonRun run;
    run.world.map.width = 100;
    run.world.map.height = 100;
    // Position 304 targets tile 20; the first update, made during a stun, moves only part of the
    // way there.
    run.x = 304.0f;
    run.y = 304.0f;
    run.stun_ticks = 5;
    update_run_camera(run); // eases from (0, 0)
    run.stun_ticks = 0;
    // The new target is (800 + 16)/16 = 51.
    run.x = 800.0f;
    int easing = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const f32 before = run.world.camera_x;
        update_run_camera(run);
        // The loop stops at the first update that lands on 51 or leaves the camera where it was,
        // so easing counts only the updates strictly in between.
        if (run.world.camera_x != 51.0f && run.world.camera_x != before)
            ++easing;
        else
            break;
    }
    EXPECT_EQ(easing, 23);
    // The update after the 23 easing frames puts the camera exactly on 51.
    update_run_camera(run);
    EXPECT_EQ(run.world.camera_x, 51.0f);
}

TEST(RunCamera, AVoidShiftGlideStartsAtTheOldCentreAndArrivesInTenFrames)
{
    DungeonRun run;
    run.world.map.width = 100;
    run.world.map.height = 100;
    // y 304 targets 20, the same as the glide's start on y.
    run.x = 784.0f; // target 50
    run.y = 304.0f;
    // A glide of 10 frames starting from the old centre (20, 20).
    run.world.camera_glide_frames = 10;
    run.world.camera_glide_from = WorldPoint{20.0f, 20.0f};
    // The first glide frame shows exactly the old centre.
    update_run_camera(run);
    EXPECT_EQ(run.world.camera_x, 20.0f);
    for (int i = 0; i < 9; ++i)
        update_run_camera(run);
    // After ten updates the glide's start point is cleared and x sits at 49.7, short of the
    // target; the next update lands on 50.
    EXPECT_FALSE(run.world.camera_glide_from);
    EXPECT_FLOAT_EQ(run.world.camera_x, 49.7f);
    update_run_camera(run);
    EXPECT_EQ(run.world.camera_x, 50.0f);
}

TEST(RunFigures, FacingRowsRunRoundTheCompass)
{
    // Each case is {dx, dy, expected row}. Rows step by 45° starting from down (0, 1) = 0, through
    // right (1, 0) = 2, up (0, −1) = 4 and left (−1, 0) = 6. No motion gives row 0.
    const std::array<std::array<i32, 3>, 9> cases = {{{0, 1, 0}, {1, 1, 1}, {1, 0, 2}, {1, -1, 3}, {0, -1, 4},
                                                      {-1, -1, 5}, {-1, 0, 6}, {-1, 1, 7}, {0, 0, 0}}};
    for (const auto& [dx, dy, row] : cases)
        EXPECT_EQ(facing_row(dx, dy), static_cast<u32>(row)) << dx << "," << dy;
}

TEST(RunFigures, TheWalkColumnsAndTheIdleToggle)
{
    // While walking, steps 0–3 give columns 2, 3, 4, 3. walk_frame_for_step gives 0 when standing,
    // while default_player_column alternates 0 and 1 with the step's low bit.
    const std::array<u32, 4> walking = {2, 3, 4, 3};
    for (u32 step = 0; step < 4; ++step) {
        EXPECT_EQ(walk_frame_for_step(step, true), walking[step]);
        EXPECT_EQ(walk_frame_for_step(step, false), 0u);
        EXPECT_EQ(default_player_column(step, true), walking[step]);
        EXPECT_EQ(default_player_column(step, false), step & 1u);
    }
}

TEST(RunFigures, AStandingPlayerTogglesItsIdleFrameEveryTenFrames)
{
    PlayerAnim anim;
    std::vector<u32> columns;
    // The position stays at (10, 10), so the player stands and only the idle toggle changes the
    // column.
    for (int frame = 0; frame < 30; ++frame)
        columns.push_back(animate_remote_player(anim, false, 10.0f, 10.0f).column);
    // Timer 5 at creation: the first flip comes on the fifth frame, then every ten.
    EXPECT_EQ(columns[3], 0u);
    // Index 4 is the fifth call. The column holds through index 13 and flips back at index 14, ten
    // calls later.
    EXPECT_EQ(columns[4], 1u);
    EXPECT_EQ(columns[13], 1u);
    EXPECT_EQ(columns[14], 0u);
    EXPECT_EQ(columns[24], 1u);
}

TEST(RunFigures, AWalkingPlayerCyclesItsWalkColumns)
{
    PlayerAnim anim;
    // The timer starts at 0 here instead of at its default, so the first step change comes on the
    // first frame.
    anim.timer = 0;
    std::vector<u32> columns;
    for (int frame = 0; frame < 21; ++frame)
        columns.push_back(animate_remote_player(anim, false, 2.0f * static_cast<f32>(frame + 1), 0.0f).column);
    // Steps 1, 2, 3, 0 last 6, 4, 6, 4 frames.
    const std::vector<u32> expected = {3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 3};
    EXPECT_EQ(columns, expected);
    EXPECT_EQ(anim.row, 2u);
}

TEST(RunFigures, ShallowDiagonalsFaceSideways)
{
    PlayerAnim anim;
    // A move mostly leftward with a small downward part takes the plain left row 6, not the
    // diagonal row 7.
    animate_remote_player(anim, false, -10.0f, 3.0f);
    EXPECT_EQ(anim.row, 6u);
}

TEST(RunFigures, AnEnemyMovingExactlyTwoTenthsStands)
{
    EnemyAnim anim;
    // A movement of exactly 0.2 does not count as walking, so the figure shows the standing column
    // 0. Facing 9, which is past 3, takes row 3.
    const SheetCell cell = animate_enemy(anim, false, 9, 0.2f, 0.2f, 0.05f);
    EXPECT_EQ(cell, (SheetCell{0, 3}));
    EXPECT_EQ(anim.timer, 5u);
}

TEST(RunFigures, AnAttackStartsALungeInTheFacingRow)
{
    EnemyAnim anim;
    // An attack sets the lunge to 0.27 and records facing 1 as the row to lunge in.
    animate_enemy(anim, true, 1, 0.0f, 0.0f, 0.05f);
    EXPECT_EQ(anim.lunge, 0.27f);
    EXPECT_EQ(anim.lunge_row, 1u);
}

TEST(RunFigures, SmallCreaturesAreDrawnTwoAndAHalfTimes)
{
    // A 16×16 creature is drawn at 40×40 and shifted by (−4, −8); a 24×24 creature is doubled to
    // 48×48 with no shift.
    EXPECT_EQ(creature_draw_size(16, 16), (CreatureDrawSize{40, 40, -4, -8}));
    EXPECT_EQ(creature_draw_size(24, 24), (CreatureDrawSize{48, 48, 0, 0}));
}

TEST(RunFigures, HealthBarFills)
{
    // The full bar is 28 pixels and half health fills 14, in a different colour from full health.
    // A max of 0 or a NaN health fills nothing, and infinite health is clamped to the full 28.
    EXPECT_EQ(enemy_health_fill(50.0f, 100.0f), (HealthBarFill{14, 0xFFBEB414u}));
    EXPECT_EQ(enemy_health_fill(100.0f, 100.0f), (HealthBarFill{28, 0xFF00B414u}));
    EXPECT_EQ(enemy_health_fill(10.0f, 0.0f).width, 0);
    EXPECT_EQ(enemy_health_fill(std::numeric_limits<f32>::quiet_NaN(), 100.0f).width, 0);
    EXPECT_EQ(enemy_health_fill(std::numeric_limits<f32>::infinity(), 100.0f).width, 28);
}

TEST(RunFigures, ACellOutsideTheSheetDrawsNothing)
{
    Framebuffer framebuffer;
    const Sprite sheet = figure_sheet(2, 1, 32, 32, 100);
    // The sheet has only 2 columns and 1 row, so column 24 and row 7 both fall outside it; neither
    // call may write a pixel.
    draw_player(framebuffer, sheet, RunCamera{10.0f, 7.5f}, 144.0f, 104.0f, SheetCell{24, 0});
    draw_player(framebuffer, sheet, RunCamera{10.0f, 7.5f}, 144.0f, 104.0f, SheetCell{1, 7});
    EXPECT_EQ(test::picture_hash(framebuffer.back), test::picture_hash(Framebuffer{}.back));
}

// Lists the draw list's kinds in sorted order.
std::vector<DrawKind> depth_kinds(const DungeonRun& run)
{
    std::vector<DrawKind> kinds;
    for (const DrawEntry& entry : run.world.draw_list)
        kinds.push_back(entry.kind);
    return kinds;
}

// The chest on tile (6, 6) has depth 112; the breakable on (8, 8) 144. Both
// are on the screen of a camera at (10, 7.5), which shows tiles 0 to 19 across.
TEST(RunDepth, ACharacterBelowAChestIsDrawnOverItAndOneAboveUnderIt)
{
    DungeonRun run;
    // A chest on tile (6, 6); the breakable on (8, 8) is drawn only while its tile is in
    // breakable_tiles.
    run.world.chests.emplace_back(u16{6}, u16{6}, u8{1});
    run.world.map.breakables.emplace_back(u16{8}, u16{8}, u8{0});
    run.world.breakable_tiles.insert(MapCellPos{8, 8});
    const DungeonAssets assets;
    run.y = 81.0f; // depth 113
    build_run_depth_list(run, assets, RunCamera{10.0f, 7.5f});
    // 113 is greater than the chest's 112, so the local character follows the chest; the breakable
    // at 144 comes last.
    EXPECT_EQ(depth_kinds(run), (std::vector<DrawKind>{DrawKind::Chest, DrawKind::LocalPlayer, DrawKind::Breakable}));
    run.y = 79.0f; // depth 111
    build_run_depth_list(run, assets, RunCamera{10.0f, 7.5f});
    EXPECT_EQ(depth_kinds(run), (std::vector<DrawKind>{DrawKind::LocalPlayer, DrawKind::Chest, DrawKind::Breakable}));
    // Equal depths keep the push order: the local character before the chest.
    run.y = 80.0f;
    build_run_depth_list(run, assets, RunCamera{10.0f, 7.5f});
    EXPECT_EQ(depth_kinds(run), (std::vector<DrawKind>{DrawKind::LocalPlayer, DrawKind::Chest, DrawKind::Breakable}));
    // Once destroyed, the breakable leaves the sorted pass.
    run.world.breakable_tiles.clear();
    build_run_depth_list(run, assets, RunCamera{10.0f, 7.5f});
    EXPECT_EQ(depth_kinds(run), (std::vector<DrawKind>{DrawKind::LocalPlayer, DrawKind::Chest}));
}

TEST(RunDepth, DepthsThatAreNotNumbersSortLastAndTiesKeepPushOrder)
{
    DungeonRun run;
    // Local depth is 100 + 32 = 132.
    run.y = 100.0f; // depth 132
    WorldSnapshot snapshot;
    // Enemy index 0 has a NaN y, so its depth is NaN.
    snapshot.enemies.push_back(enemy(1, 9, 0.0f, std::numeric_limits<f32>::quiet_NaN(), 10.0f));
    snapshot.enemies.push_back(enemy(2, 9, 0.0f, 116.0f, 10.0f)); // no sheet: depth y + 16 = 132
    snapshot.entities.push_back(test::snapshot_player(3, 0.0f, 100.0f, std::nullopt)); // 132
    DecoyState decoy;
    decoy.y = 100.0f; // 132
    snapshot.decoys.push_back(decoy);
    // Enemy index 2 at y −50 has depth −34, the smallest, so it sorts first.
    snapshot.enemies.push_back(enemy(4, 9, 0.0f, -50.0f, 10.0f));
    run.link.latest_snapshot = snapshot;
    build_run_depth_list(run, DungeonAssets{}, RunCamera{10.0f, 7.5f});
    std::vector<std::pair<DrawKind, u32>> order;
    for (const DrawEntry& entry : run.world.draw_list)
        order.emplace_back(entry.kind, entry.index);
    // entry.index is the position within its own list, not the id. Among the four ties at 132, the
    // order is local player, enemies, remote players, decoys, which is the order they are pushed.
    // The NaN enemy comes after all of them.
    const std::vector<std::pair<DrawKind, u32>> expected = {{DrawKind::Enemy, 2},      {DrawKind::LocalPlayer, 0},
                                                            {DrawKind::Enemy, 1},      {DrawKind::RemotePlayer, 0},
                                                            {DrawKind::Decoy, 0},      {DrawKind::Enemy, 0}};
    EXPECT_EQ(order, expected);
}

TEST(RunFigures, VoidShiftTicksFromTheServerStayInsideTheCell)
{
    Framebuffer framebuffer;
    const Sprite sheet = figure_sheet(29, 8, 32, 32, 100);
    const RunCamera camera{10.0f, 7.5f};
    // With all-zero ticks nothing is drawn and the call returns false.
    EXPECT_FALSE(draw_void_shift(framebuffer, sheet, camera, 144.0f, 104.0f, SheetCell{0, 0}, {}));
    // Extreme tick values of 255, a single tick, or the flag alone each draw, even with the
    // sheet's last cell (28, 7), which is still within the 29×8 sheet.
    for (const VoidShiftTicks ticks : {VoidShiftTicks{255, 0, false}, VoidShiftTicks{0, 255, false},
                                       VoidShiftTicks{0, 1, false}, VoidShiftTicks{0, 0, true}})
        EXPECT_TRUE(draw_void_shift(framebuffer, sheet, camera, 144.0f, 104.0f, SheetCell{28, 7}, ticks));
}

TEST(RunFigures, AnimationMapsArePrunedToTheSnapshotPastTheirCap)
{
    DungeonRun run;
    WorldSnapshot snapshot;
    snapshot.enemies.push_back(enemy(3, 1, 0.0f, 0.0f, 1.0f));
    run.link.latest_snapshot = snapshot;
    // Ids 0 to MAX_FIGURE_ANIMS inclusive make one entry more than the cap, which triggers
    // pruning.
    for (u32 id = 0; id <= MAX_FIGURE_ANIMS; ++id)
        run.world.enemy_anims[id] = EnemyAnim{};
    prune_figure_anims(run);
    // Only enemy 3, which is still in the snapshot, survives the prune.
    EXPECT_EQ(run.world.enemy_anims.size(), 1u);
    EXPECT_TRUE(run.world.enemy_anims.contains(3));
}

struct PoseCase {
    const char* name;
    std::optional<ItemKind> weapon;
    i32 attack_frame;
    bool charging;
    bool a_held;
    bool heavy_sent;
    bool enemy_target;
    bool player_target;
    // The expected column, or nullopt when the figure keeps its ordinary cell.
    std::optional<u32> column;
};

class LocalPoseColumn : public testing::TestWithParam<PoseCase> {};

TEST_P(LocalPoseColumn, FollowsTheAttackTheChargeAndTheHeldButton)
{
    const PoseCase& c = GetParam();
    DungeonRun run;
    if (c.weapon) {
        // A helmet is equipped before the weapon, so the weapon is not the first item in the list.
        run.equipped.push_back(Item{});
        run.equipped.back().slot = ItemKind::Helmet;
        run.equipped.push_back(Item{});
        run.equipped.back().slot = *c.weapon;
    }
    run.input.attack_anim_frame = c.attack_frame;
    run.input.charging = c.charging;
    // The charge frame is fixed at 2 for every case.
    run.input.charge_anim_frame = 2;
    // A recorded press time marks the A button as held.
    if (c.a_held)
        run.input.a_pressed_at = Nanoseconds{5};
    run.input.a_heavy_sent = c.heavy_sent;
    if (c.enemy_target)
        run.input.target_enemy = 3;
    if (c.player_target)
        run.input.target_player = 9;
    EXPECT_EQ(local_pose_column(run), c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalPoseColumn,
    testing::Values(PoseCase{"Idle", ItemKind::Sword, -1, false, false, false, false, false, std::nullopt},
                    PoseCase{"SwordSwing", ItemKind::Sword, 1, false, false, false, false, false, 7u},
                    PoseCase{"BowLastFrameHeld", ItemKind::Bow, 5, false, false, false, false, false, 12u},
                    PoseCase{"StaffFirstFrame", ItemKind::Staff, 0, false, false, false, false, false, 13u},
                    PoseCase{"UnarmedSwingsNothing", std::nullopt, 1, false, false, false, false, false,
                             std::nullopt},
                    PoseCase{"ChargeWalks", std::nullopt, -1, true, false, false, false, false, 4u},
                    PoseCase{"AttackBeforeCharge", ItemKind::Sword, 2, true, true, false, true, false, 8u},
                    PoseCase{"HeldWithoutTarget", ItemKind::Sword, -1, false, true, false, false, false,
                             std::nullopt},
                    PoseCase{"HeldTowardAnEnemy", ItemKind::Bow, -1, false, true, false, true, false, 9u},
                    PoseCase{"HeldTowardAPlayer", ItemKind::Staff, -1, false, true, false, false, true, 13u},
                    PoseCase{"HeldUnarmed", std::nullopt, -1, false, true, false, true, true, std::nullopt},
                    PoseCase{"HeavySent", ItemKind::Sword, -1, false, true, true, true, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteSwingColumn, FollowsTheWeaponOfTheSwingingPlayer)
{
    struct Row {
        std::optional<u8> weapon;
        i32 frame;
        std::optional<u32> column;
    };
    // Each row is {stored weapon byte, swing frame, expected column}. Bytes 0, 1 and 200, and a
    // player without a stored look, give 6 + frame. Byte 2 starts at 10 and clamps at 12 by frame
    // 9. Byte 3 at frame 1 gives 14. Frame −1 gives no column.
    const std::array<Row, 8> rows = {{{std::nullopt, 0, 6u},
                                      {0, 1, 7u},
                                      {1, 2, 8u},
                                      {2, 0, 10u},
                                      {2, 9, 12u},
                                      {3, 1, 14u},
                                      {200, 2, 8u},
                                      {3, -1, std::nullopt}}};
    for (const Row& row : rows) {
        DungeonRun run;
        if (row.weapon) {
            ASSERT_TRUE(run.world.other_looks.store(9, PlayerLook{{}, GearVisual{.weapon = *row.weapon}}));
        }
        // Only player 9 is swinging, so player 10 never gets a swing column.
        run.world.remote_swings[9] = RemoteSwing{row.frame, 0.0f};
        EXPECT_EQ(remote_swing_column(run, 9), row.column) << row.frame;
        EXPECT_EQ(remote_swing_column(run, 10), std::nullopt);
    }
}

TEST(LocalFigureCell, TheAimTurnsTheFigureButAFallFacesTheWalk)
{
    DungeonRun run;
    run.link.player_id = 7;
    // The walk faces right (row 2), but a running aim timer turns the figure to the aim's row,
    // facing_row(−1, −1) = 5.
    run.facing = RunFacing{1, 0};
    run.input.aim_facing = {-1, -1};
    run.input.aim_timer = 0.2f;
    EXPECT_EQ(local_figure_cell(run), (SheetCell{0, 5}));
    // Once the local player is downed, the figure ignores the aim, falls in the walk's row 2 and
    // uses column 23.
    run.world.downed_time[7] = 0.3f;
    EXPECT_EQ(local_figure_cell(run), (SheetCell{23, 2}));
    run.death_reason = "";
    // After 0.7 s of death the figure uses column 24 in the same row.
    run.death_elapsed = 0.7f;
    EXPECT_EQ(local_figure_cell(run), (SheetCell{24, 2}));
}

TEST(RunRemains, ThePoolSpreadsAndTheBodyFallsThenDarkens)
{
    struct Row {
        f32 age;
        i32 pool;
        u32 column;
        u8 shade;
    };
    // Each row is {age, pool width, column, shade alpha}. The pool appears after 0.1 and reaches
    // its cap of 75 by 0.6. The column steps from 22 to 23 to 24. The shade starts after 0.35 and
    // reaches its cap of 150 by 1.0.
    const std::array<Row, 8> rows = {{{0.0f, 0, 22, 0},
                                      {0.1f, 0, 22, 0},
                                      {0.22f, 18, 23, 0},
                                      {0.35f, 37, 23, 0},
                                      {0.6f, 75, 24, 37},
                                      {0.8f, 75, 24, 112},
                                      {1.0f, 75, 24, 150},
                                      {30.0f, 75, 24, 150}}};
    for (const Row& row : rows) {
        EXPECT_EQ(corpse_pool_width(row.age), row.pool) << row.age;
        EXPECT_EQ(corpse_column(row.age), row.column) << row.age;
        EXPECT_EQ(corpse_shade_alpha(row.age), row.shade) << row.age;
    }
    // A NaN age gives no pool and no shade.
    EXPECT_EQ(corpse_pool_width(std::numeric_limits<f32>::quiet_NaN()), 0);
    EXPECT_EQ(corpse_shade_alpha(std::numeric_limits<f32>::quiet_NaN()), 0);
}

TEST(RunDepth, FallingEnemiesSortByTheirFeetAndThoseWithoutASheetAreLeftOut)
{
    DungeonRun run;
    run.y = 100.0f; // depth 132
    DungeonAssets assets;
    assets.monster_sheets[5] = creature(24, 24, 30);
    // A falling enemy's depth is its y plus its 24-pixel cell height: 100 gives 124 and 120 gives
    // 144, on either side of the local player's 132.
    run.world.dying_enemies.push_back(DyingEnemy{.kind = 5, .x = 0.0f, .y = 100.0f}); // 124
    // Kind 77 has no sheet, so it gets no entry, and the third enemy keeps its index 2.
    run.world.dying_enemies.push_back(DyingEnemy{.kind = 77, .x = 0.0f, .y = 0.0f});
    run.world.dying_enemies.push_back(DyingEnemy{.kind = 5, .x = 0.0f, .y = 120.0f}); // 144
    build_run_depth_list(run, assets, RunCamera{10.0f, 7.5f});
    std::vector<std::pair<DrawKind, u32>> order;
    for (const DrawEntry& entry : run.world.draw_list)
        order.emplace_back(entry.kind, entry.index);
    const std::vector<std::pair<DrawKind, u32>> expected = {
        {DrawKind::FallingEnemy, 0}, {DrawKind::LocalPlayer, 0}, {DrawKind::FallingEnemy, 2}};
    EXPECT_EQ(order, expected);
}


TEST(RunFigureMarks, TheWardBubbleIsDimWithItsLastHitAndBrightBefore)
{
    // Blended at alpha 90 over black: each byte becomes byte·90/255.
    Framebuffer last;
    draw_ward_bubble(last, ScreenPoint{100, 100}, 1);
    // Offset (32, 28) from the bubble's origin lands on the bubble; one hit left gives the dim
    // colour.
    EXPECT_EQ(test::pixel_word(last, 132, 128), 0x002A1531u);
    Framebuffer strong;
    // Three hits give the brighter colour at the same pixel.
    draw_ward_bubble(strong, ScreenPoint{100, 100}, 3);
    EXPECT_EQ(test::pixel_word(strong, 132, 128), 0x0046234Du);
    Framebuffer none;
    // No hits draws no bubble at all.
    draw_ward_bubble(none, ScreenPoint{100, 100}, 0);
    EXPECT_EQ(test::picture_hash(none.back), test::picture_hash(Framebuffer{}.back));
}

TEST(RunFigureMarks, TargetRingsSitUnderTheEnemyAndThePlayer)
{
    DungeonRun run;
    run.input.target_enemy = 1;
    run.input.target_player = 9;
    WorldSnapshot snapshot;
    // Enemy 1 has no sheet and is treated as 16×16.
    snapshot.enemies.push_back(enemy(1, 77, 100.0f, 100.0f, 10.0f)); // no sheet: 16×16
    snapshot.entities.push_back(test::snapshot_player(9, 200.0f, 60.0f, CharacterClass::Warrior));
    run.link.latest_snapshot = snapshot;
    // The display position differs from the snapshot's x of 200, and the ring must follow the
    // display position.
    run.world.player_display_positions[9] = WorldPoint{210.0f, 60.0f};
    Framebuffer framebuffer;
    // The camera at (10, 7.5) puts world (x, y) at screen (2x, 2y).
    draw_target_markers(framebuffer, run, DungeonAssets{}, RunCamera{10.0f, 7.5f});
    // The enemy's ring centres on (200 + 16, 200 + 28).
    EXPECT_EQ(test::pixel_word(framebuffer, 216 + 30, 228), 0xFFFFDC00u);
    // At 30 pixels from the centre the ring's outer colour shows, at 26 a darker inner colour, and
    // the centre stays empty, so the mark is a ring rather than a disc.
    EXPECT_EQ(test::pixel_word(framebuffer, 216 + 26, 228), 0xFFB48C00u);
    EXPECT_EQ(test::pixel_word(framebuffer, 216, 228), 0u);
    // The player's ring follows its display position: (420 + 32, 120 + 40).
    EXPECT_EQ(test::pixel_word(framebuffer, 452 - 30, 160), 0xFFDC3C00u);
    // The player's ring uses its own colours, different from the enemy's.
    EXPECT_EQ(test::pixel_word(framebuffer, 452 - 26, 160), 0xFF8C1E00u);
    // Without a snapshot there is nothing to mark.
    run.link.latest_snapshot.reset();
    Framebuffer empty;
    draw_target_markers(empty, run, DungeonAssets{}, RunCamera{10.0f, 7.5f});
    EXPECT_EQ(test::picture_hash(empty.back), test::picture_hash(Framebuffer{}.back));
}

TEST(RunView, TheFullScreenPanelsHideTheWorld)
{
    ViewScene scene;
    scene.run->x = 80.0f;
    scene.run->y = 70.0f;
    // With the spawn menu open, nothing of the world reaches the cleared frame.
    scene.run->panels.spawn_menu_open = true;
    scene.draw();
    EXPECT_EQ(test::picture_hash(scene.fixture.framebuffer.back), test::picture_hash(Framebuffer{}.back));
    scene.run->panels.spawn_menu_open = false;
    // An open crucible panel also leaves the frame empty.
    scene.run->panels.crucible_panel = DungeonCruciblePanel{};
    scene.draw();
    EXPECT_EQ(test::picture_hash(scene.fixture.framebuffer.back), test::picture_hash(Framebuffer{}.back));
}

// Corpses with and without a sheet at three ages, two enemies toppling over
// and the two target rings; the camera at (11, 7.5) puts world (x, y) at
// screen (2x − 32, 2y).
TEST(RunViewGolden, RemainsFallingEnemiesAndTargetRings)
{
    ViewScene scene;
    DungeonRun& run = *scene.run;
    run.x = 160.0f;
    // Run position x 160 targets (160 + 16)/16 = 11, which is inside the map, so the camera stays
    // at 11.
    run.y = 100.0f;
    WorldSnapshot snapshot;
    snapshot.tick = 40;
    snapshot.entities.push_back(test::snapshot_player(7, 160.0f, 100.0f, CharacterClass::Ranger));
    snapshot.entities.push_back(test::snapshot_player(9, 100.0f, 60.0f, CharacterClass::Warrior));
    snapshot.enemies.push_back(enemy(1, 5, 230.0f, 80.0f, 60.0f));
    run.link.latest_snapshot = snapshot;
    run.input.target_enemy = 1;
    run.input.target_player = 9;
    run.world.player_display_positions[9] = WorldPoint{104.0f, 62.0f};
    // The corpse of id 99 has no player sheet. Ages 0.3, 0.05 and 2.0 fall in the falling,
    // not-yet-spread and darkened phases of the remains table.
    run.world.corpses[MapCellPos{5, 9}] = Corpse{"Bea", 9, 1, 0.3f};
    run.world.corpses[MapCellPos{9, 11}] = Corpse{"Stranger", 99, 1, 0.05f};
    run.world.corpses[MapCellPos{14, 10}] = Corpse{"Ada", 7, 1, 2.0f};
    // The first enemy is partly tipped, mirrored and fully opaque.
    run.world.dying_enemies.push_back(DyingEnemy{.kind = 5, .x = 60.0f, .y = 40.0f, .angle = 0.8f, .settle = 0.3f,
                                           .opacity = 1.0f, .flip = true});
    // The second enemy is a full quarter turn, settled and faded to 0.6 opacity.
    run.world.dying_enemies.push_back(DyingEnemy{.kind = 6, .x = 250.0f, .y = 40.0f,
                                           .angle = std::numbers::pi_v<f32> / 2.0f, .settle = 1.0f,
                                           .opacity = 0.6f});
    scene.draw();
    test::save_screen(scene.fixture.framebuffer, "run_view_remains.png");
    EXPECT_EQ(run.world.camera_x, 11.0f);
    EXPECT_EQ(test::picture_hash(scene.fixture.framebuffer.back), 5391537714287621466ull);
}

// The local Arcanist charging at the top of a stun hop with its ward up and a
// bubble; Bea swinging a bow; Cal charging with the regeneration buff and one
// ward hit left; three allied summons with their particles and one of another team.
TEST(RunViewGolden, PosesChargesWardsBubblesAndSummons)
{
    ViewScene scene;
    DungeonRun& run = *scene.run;
    // Each summon kind gets a 16×16 sheet whose tone is its kind number.
    for (const u32 kind : {54u, 109u, 110u})
        scene.fixture.assets.monster_sheets[kind] = creature(16, 16, static_cast<u8>(kind));
    run.class_ = static_cast<u8>(CharacterClass::Arcanist);
    run.x = 160.0f;
    run.y = 100.0f;
    run.facing = RunFacing{1, 0};
    run.input.charging = true;
    run.input.charge_dir = WorldPoint{1.0f, 0.0f};
    run.input.charge_anim_frame = 1;
    // Both clocks are set to fixed values so the pulsing effects come out the same in every run
    // and the hash stays stable.
    run.hud.stun_flash = 6.0f; // the top of the stun hop: 20 pixels up
    run.clock = 0.37f;
    run.world.anim_clock = 0.41f;
    WorldSnapshot snapshot;
    snapshot.tick = 40;
    EntityState self = test::snapshot_player(7, 160.0f, 100.0f, CharacterClass::Arcanist);
    self.arcane_ward_hits = 2;
    snapshot.entities.push_back(self);
    snapshot.entities.push_back(test::snapshot_player(9, 100.0f, 90.0f, CharacterClass::Ranger));
    EntityState cal = test::snapshot_player(11, 220.0f, 110.0f, CharacterClass::Arcanist);
    cal.charging = true;
    cal.buffs = 0x02;
    cal.arcane_ward_hits = 1;
    snapshot.entities.push_back(cal);
    // Cal's previous x of 212 against the snapshot's 220 makes it walk right, in row 2.
    run.world.remote_anims[11] = PlayerAnim{.prev_x = 212.0f, .prev_y = 110.0f, .row = 2};
    // Bea gets weapon byte 2 and swings at frame 1.
    scene.put_other(9, 90, 2);
    run.world.remote_swings[9] = RemoteSwing{1, 0.0f};
    run.world.team_colours[7] = 0xFF3CA0FFu;
    run.world.team_colours[9] = 0xFF50DC50u;
    store_chat_bubble(run.world.chat_bubbles, 7, "Need help!");
    store_chat_bubble(run.world.chat_bubbles, 9, "On my way");
    f32 x = 60.0f;
    // Summons at x 60, 110 and 160 join the run's team; the last one, at x 210, gets the next team
    // number.
    for (const u32 kind : {54u, 109u, 110u, 54u}) {
        EnemyState summon = enemy(200 + kind, kind, x, 150.0f, 40.0f);
        summon.friendly_team = x < 200.0f ? run.team : static_cast<u8>(run.team + 1);
        snapshot.enemies.push_back(summon);
        x += 50.0f;
    }
    run.link.latest_snapshot = snapshot;
    scene.draw();
    test::save_screen(scene.fixture.framebuffer, "run_view_poses.png");
    EXPECT_EQ(test::picture_hash(scene.fixture.framebuffer.back), 2895236775826529632ull);
}

// Artefact for a person to look at: every player pose and facing, every
// creature frame at both drawn sizes, the vine strands and the void shift.
TEST(RunViewArtefact, ContactSheetOfPosesAndCreatures)
{
    Framebuffer framebuffer;
    // An opaque background makes transparent sheet pixels and blended effects visible.
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF504030u);
    const Sprite sheet = figure_sheet(29, 8, 32, 32, 200);
    // The camera at (10, 7.5) puts world (x, y) at screen (2x, 2y).
    const RunCamera camera{10.0f, 7.5f};
    // Columns 0–24 of row 0, 13 per line; each step of 12 world pixels is 24 on screen, and the
    // second line sits 44 world pixels lower.
    for (u32 column = 0; column < 25; ++column)
        draw_player(framebuffer, sheet, camera, 5.0f + 12.0f * static_cast<f32>(column % 13),
                    10.0f + 44.0f * static_cast<f32>(column / 13), SheetCell{column, 0});
    // Column 0 in each of the 8 facing rows.
    for (u32 row = 0; row < 8; ++row)
        draw_player(framebuffer, sheet, camera, 5.0f + 20.0f * static_cast<f32>(row), 100.0f, SheetCell{0, row});
    const CreatureSheet big = creature(24, 24, 30);
    const CreatureSheet small = creature(16, 16, 240);
    // Each of the 12 creature cells (3 columns by 4 rows) is drawn at both sizes, 48 and 40
    // pixels.
    for (u32 frame = 0; frame < 12; ++frame) {
        draw_enemy(framebuffer, big, SheetCell{frame % 3, frame / 3}, 5.0f + 26.0f * static_cast<f32>(frame), 150.0f,
                   camera, EnemyAnim{});
        draw_enemy(framebuffer, small, SheetCell{frame % 3, frame / 3}, 5.0f + 26.0f * static_cast<f32>(frame),
                   190.0f, camera, EnemyAnim{});
    }
    // Nothing is asserted here; the picture is only saved for viewing.
    draw_vine_strands(framebuffer, 560, 220, 0.0f);
    draw_void_shift(framebuffer, sheet, camera, 250.0f, 100.0f, SheetCell{0, 0}, VoidShiftTicks{5, 0, false});
    draw_void_shift(framebuffer, sheet, camera, 270.0f, 100.0f, SheetCell{0, 0}, VoidShiftTicks{0, 0, true});
    test::save_screen(framebuffer, "run_view_contact_sheet.png");
}

TEST(RunVines, TheStrandsArePlottedOnlyInsideTheSurface)
{
    Framebuffer framebuffer;
    // Strands centred 2 pixels from either corner of the screen; the calls must not write outside
    // the framebuffer.
    draw_vine_strands(framebuffer, 2, 2, 1.0f);
    draw_vine_strands(framebuffer, SCREEN_WIDTH - 2, SCREEN_HEIGHT - 2, 1.0f);
    // The leaf at the top of the second strand: its colour is written, not blended.
    Framebuffer alone;
    draw_vine_strands(alone, 320, 240, 0.0f);
    u32 leaf = 0;
    for (std::size_t i = 0; i < alone.back.size(); i += 4) {
        u32 word = 0;
        // Each pixel is read as one native-order word and compared with the leaf colour exactly.
        std::memcpy(&word, alone.back.data() + i, 4);
        leaf += word == 0xFF4BCD37u ? 1 : 0;
    }
    // The exact-colour count is 4 × 29 pixels; any blending over the black background would change
    // the word so that no pixel matched.
    EXPECT_EQ(leaf, 4u * 29u);
}

} // namespace
} // namespace morva
