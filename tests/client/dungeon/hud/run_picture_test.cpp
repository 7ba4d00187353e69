/*
 * Tests which layers draw_run_picture puts on the screen for a playing run and for each
 * full-screen panel. PictureScene builds a fixture run with the local player at 80 of 100 health
 * and an 1800-tick collapse timer, which shows as "EXTRACT  1:00". It then moves the camera off to
 * x -50. A frame that draws the world changes camera_x, so an unchanged camera means the world was
 * skipped. The recorded texts show whether the HUD, the corner label or a panel was drawn.
 */
#include "client/dungeon/hud/hud.h"

#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::DrawRecorder;


// The fixture's run, playing, with the local player in the latest snapshot
// and the portal's collapse counting.
struct PictureScene {
    // Owns the map, assets, framebuffer and player id that the run is built against.
    test::RunFixture fixture;
    // Held by pointer as fixture.build returns it; every test changes its panels before draw.
    std::unique_ptr<DungeonRun> run;

    PictureScene()
    {
        run = fixture.build(test::tiny_map());
        run->loading = false;
        run->character.name = "Morwen";
        WorldSnapshot snapshot;
        EntityState local;
        local.id = fixture.player_id;
        local.x = run->x;
        local.y = run->y;
        local.health = 80.0f;
        local.max_health = 100.0f;
        snapshot.entities.push_back(local);
        run->link.latest_snapshot = snapshot;
        run->portal_opens_in_ticks = 0;
        run->collapse_in_ticks = 1800;
        // A camera far from where the world view would put it shows whether
        // the world was drawn.
        run->world.camera_x = -50.0f;
    }

    // Draws one frame of 1/30 s with no input and no gestures.
    void draw() { draw_run_picture(fixture.framebuffer, *run, fixture.assets, RunFrame{1.0f / 30.0f, 30, {}, {}}); }
};

TEST(RunPicture, PlayingFrameDrawsTheWorldAndTheHud)
{
    PictureScene scene;
    DrawRecorder recorder;
    scene.draw();
    EXPECT_NE(scene.run->world.camera_x, -50.0f);
    EXPECT_TRUE(recorder.text("80/100"));
    // Two copies are expected: the shadow and the text.
    EXPECT_EQ(recorder.texts("EXTRACT  1:00").size(), 2u);
    test::save_screen(scene.fixture.framebuffer, "run_picture_playing.png");
}

TEST(RunPicture, CruciblePanelReplacesTheWorldAndKeepsACornerLabel)
{
    PictureScene scene;
    scene.run->panels.crucible_panel = DungeonCruciblePanel{};
    DrawRecorder recorder;
    scene.draw();
    // The crucible panel replaces the world, so the camera stays at -50 and no health text is
    // drawn.
    EXPECT_EQ(scene.run->world.camera_x, -50.0f);
    EXPECT_FALSE(recorder.text("80/100"));
    const auto label = recorder.text("EXTRACT  1:00");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->x, 4);
    EXPECT_EQ(label->y, SCREEN_HEIGHT - 40);
    // The label's backing box covers the 13-character label at 9 pixels plus 4, 121 wide, from (2,
    // 439).
    EXPECT_TRUE(recorder.has_fill(2, SCREEN_HEIGHT - 41, 9 * 13 + 4, 10, 0xFF0C0808));
}

TEST(RunPicture, InventoryScreenReplacesTheWorldAndTheHud)
{
    PictureScene scene;
    scene.run->panels.inventory = InventoryState{};
    // A hurt flash is set, but only the texts are checked: neither the health text nor the extract
    // label appears.
    scene.run->hud.hurt_flash = 0.5f;
    DrawRecorder recorder;
    scene.draw();
    EXPECT_EQ(scene.run->world.camera_x, -50.0f);
    EXPECT_FALSE(recorder.text("80/100"));
    EXPECT_TRUE(recorder.texts("EXTRACT  1:00").empty());
    test::save_screen(scene.fixture.framebuffer, "run_picture_inventory.png");
}

// The delete confirmation takes the presses over any full-screen panel, so it
// is drawn over each of them.
TEST(RunPicture, TheDeleteConfirmationShowsOverEveryFullScreenPanel)
{
    struct Case {
        const char* name;
        void (*open)(DungeonRun&);
        const char* panel_text;
    };
    const Case cases[] = {
        {"crucible", [](DungeonRun& run) { run.panels.crucible_panel = DungeonCruciblePanel{}; }, "SLOTS LEFT"},
        {"spawn_menu", [](DungeonRun& run) { run.panels.spawn_menu_open = true; }, "Prismatic Slime"},
        {"inventory", [](DungeonRun& run) { run.panels.inventory = InventoryState{}; }, "LOADOUT"},
    };
    for (const Case& c : cases) {
        PictureScene scene;
        // Each case opens its panel on a fresh scene, then sets a soul-bound item for deletion.
        // Both the panel's own text and the confirmation must appear, and the HUD must not.
        c.open(*scene.run);
        Item item;
        item.id = 4;
        item.name = "Soulbound Boots";
        item.soul_bound = true;
        scene.run->panels.delete_confirm = item;
        DrawRecorder recorder;
        scene.draw();
        const auto panel = recorder.texts(c.panel_text);
        const auto confirm = recorder.text("ITEM WILL BE PERMANENTLY");
        ASSERT_FALSE(panel.empty()) << c.name;
        ASSERT_TRUE(confirm) << c.name;
        EXPECT_FALSE(recorder.text("80/100")) << c.name;
        test::save_screen(scene.fixture.framebuffer, std::string("run_picture_delete_over_") + c.name + ".png");
    }
}

TEST(RunPicture, SpawnMenuFrameDrawsNothingElse)
{
    PictureScene scene;
    scene.run->panels.spawn_menu_open = true;
    DrawRecorder recorder;
    scene.draw();
    EXPECT_EQ(scene.run->world.camera_x, -50.0f);
    EXPECT_FALSE(recorder.text("80/100"));
}

TEST(RunPicture, AFrameThroughTheRunDrawsTheHud)
{
    PictureScene scene;
    DrawRecorder recorder;
    // Runs a whole frame through the fixture instead of draw_run_picture, which checks that the
    // frame path reaches the HUD.
    EXPECT_TRUE(scene.fixture.frame(*scene.run, 1.0f / 30.0f).continues());
    EXPECT_TRUE(recorder.text("80/100"));
}

} // namespace
} // namespace morva
