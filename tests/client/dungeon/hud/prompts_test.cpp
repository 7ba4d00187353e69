/*
 * Tests the dungeon HUD: which interaction prompt is shown and what it says, the edge arrows and
 * marks for things off the screen, the death fade, the screenshot flash, the downed and revive
 * texts, the extraction ring, and the notice rows beside the lesson checklist. Most tests start
 * from standing_run and either read interaction_prompt directly or draw into a Framebuffer. Draws
 * are checked in two ways: a DrawRecorder captures the text and fill calls, or the pixels of the
 * back buffer are counted. Labels come out twice, a shadow one pixel right and down first and then
 * the text, so a recorded text is usually expected twice.
 */
#include "client/dungeon/hud/hud.h"
#include "client/dungeon/hud/markers.h"
#include "client/dungeon/hud/prompts.h"
#include "client/dungeon/hud/screen_flashes.h"

#include "client/render/rect.h"
#include "tests/support/pixel_count.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"
#include "tests/support/pixel_count.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace morva {
namespace {

using test::count_pixels;
using test::DrawRecorder;
using test::PixelArea;



// Builds a ground item from only its name, kind and stack size; every other Item field keeps its
// default.
Item named(std::string name, ItemKind kind, u32 amount)
{
    Item item;
    item.name = std::move(name);
    item.slot = kind;
    item.amount = amount;
    return item;
}

// The player stands with its feet on tile (10, 10): x + 16 and y + 34 fall in it.
DungeonRun standing_run()
{
    DungeonRun run;
    run.loading = false;
    run.link.player_id = 7;
    run.x = 150.0f;
    run.y = 130.0f;
    // Facing right makes tile (11, 10) the faced tile, which the chest test relies on.
    run.facing = RunFacing{1, 0};
    run.world.camera_x = 10.0f;
    run.world.camera_y = 8.0f;
    return run;
}

// Returns the prompt's first count lines as plain strings, or an empty vector when no prompt is
// shown.
std::vector<std::string> prompt_texts(const DungeonRun& run)
{
    std::vector<std::string> texts;
    if (const auto prompt = interaction_prompt(run))
        for (u32 k = 0; k < prompt->count; ++k)
            texts.emplace_back(prompt->lines[k].text.view());
    return texts;
}

// ---- The interaction prompt ----

TEST(RunPrompts, LaterLootWinsATieAndReachIs24Pixels)
{
    // A and B share tile (10, 10), whose reference point is (168, 168) because 10 * 16 + 8 = 168.
    // Both are therefore at distance 0, and the later entry, index 1, must win the tie.
    std::vector<GroundLoot> loot{{named("A", ItemKind::Aether, 1), 10, 10},
                                 {named("B", ItemKind::Aether, 1), 10, 10},
                                 {named("far", ItemKind::Aether, 1), 20, 20}};
    const auto nearest = find_nearest_object_in_reach(loot, 168.0f, 168.0f);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->index, 1u);
    EXPECT_EQ(nearest->distance_squared, 0.0f);
    // 24 pixels to the right is still in reach and 24.5 is not, so the reach is compared
    // inclusively at 24.
    EXPECT_TRUE(find_nearest_object_in_reach(loot, 168.0f + 24.0f, 168.0f));
    EXPECT_FALSE(find_nearest_object_in_reach(loot, 168.0f + 24.5f, 168.0f));
    // A NaN position fails every distance comparison, so nothing is ever found.
    EXPECT_FALSE(find_nearest_object_in_reach(loot, std::numeric_limits<f32>::quiet_NaN(), 0.0f));
}

TEST(RunPrompts, StacksAreCountedAndChasersBlockThePickup)
{
    DungeonRun run = standing_run();
    // The loot lies on (10, 9), one row above the feet tile. A Crux Fragment stack of 5 gets an "
    // x5" suffix, while a stack of 1 shows the bare name.
    run.world.ground_loot = {{named("CRUX FRAGMENT", ItemKind::CruxFragment, 5), 10, 9}};
    EXPECT_EQ(prompt_texts(run), (std::vector<std::string>{"CRUX FRAGMENT x5", "A: PICK UP"}));
    run.world.ground_loot = {{named("CRUX FRAGMENT", ItemKind::CruxFragment, 1), 10, 9}};
    EXPECT_EQ(prompt_texts(run), (std::vector<std::string>{"CRUX FRAGMENT", "A: PICK UP"}));
    // A sword with amount 3 still shows only its name, so the count suffix depends on the item
    // kind and not just on the amount.
    run.world.ground_loot = {{named("Rusty Blade", ItemKind::Sword, 3), 10, 9}};
    EXPECT_EQ(prompt_texts(run)[0], "Rusty Blade");

    WorldSnapshot snapshot;
    EnemyState chaser;
    // An enemy that chases another player (id 8) does not block the pickup. Only one that chases
    // the local player id 7 turns the second line into the warning, drawn in its own colour.
    chaser.chasing_player_id = 8;
    snapshot.enemies.push_back(chaser);
    run.link.latest_snapshot = snapshot;
    EXPECT_EQ(prompt_texts(run)[1], "A: PICK UP");
    run.link.latest_snapshot->enemies[0].chasing_player_id = 7;
    EXPECT_EQ(prompt_texts(run)[1], "A: ENEMIES NEAR");
    EXPECT_EQ(interaction_prompt(run)->lines[1].colour, 0xFFA03C3Cu);
}

TEST(RunPrompts, AnEmptiedChestEndsTheChainEvenOverRemains)
{
    DungeonRun run = standing_run();
    // The chest stands on the faced tile (11, 10), and remains lie underfoot on (10, 10). The
    // chest prompt wins over the remains while the chest is closed, and still wins once
    // chest_opened has an entry for it.
    run.world.chests.emplace_back(u16{11}, u16{10}, u8{0});
    run.world.corpses[MapCellPos{10, 10}] = Corpse{"bea", 9, 0, 0.0f};
    EXPECT_EQ(prompt_texts(run), (std::vector<std::string>{"A: OPEN CHEST"}));
    run.world.chest_opened[MapCellPos{11, 10}] = 3;
    EXPECT_EQ(prompt_texts(run), (std::vector<std::string>{"A: OPEN CHEST"}));
    run.world.emptied_chests.insert(MapCellPos{11, 10});
    // Once the chest is in emptied_chests, the chain ends with no prompt at all instead of falling
    // through to the remains.
    EXPECT_TRUE(prompt_texts(run).empty());
    // Facing away, the remains underfoot are found.
    run.facing = RunFacing{-1, 0};
    // The corpse's name comes out upper-cased with "'S REMAINS" appended.
    EXPECT_EQ(prompt_texts(run), (std::vector<std::string>{"BEA'S REMAINS", "A: SEARCH"}));
}

TEST(RunPrompts, CrucibleIsOpenedFromTwoTilesBelowIt)
{
    DungeonRun run = standing_run();
    run.facing = RunFacing{0, 1};
    run.world.map.crucibles = {MapCellPos{4, 4}, MapCellPos{8, 6}};
    // run.x = tile_left - 12, so the feet column (x + 16) / 16 works out to 8, 9, 10 and 11 for
    // the four cases. The prompt shows only in columns 9 and 10, with the feet row at 10 below the
    // crucible on (8, 6).
    const std::pair<f32, bool> cases[] = {{8 * 16.0f, false}, {9 * 16.0f, true}, {10 * 16.0f, true},
                                          {11 * 16.0f, false}};
    for (const auto& [tile_left, shown] : cases) {
        run.x = tile_left - 16.0f + 4.0f;
        EXPECT_EQ(prompt_texts(run) == std::vector<std::string>{"A: OPEN CRUCIBLE"}, shown) << tile_left;
    }
    // x = 132 gives column 9, which shows the prompt; here the open crucible panel alone
    // suppresses it.
    run.x = 9 * 16.0f - 12.0f;
    run.panels.crucible_panel = DungeonCruciblePanel{};
    EXPECT_TRUE(prompt_texts(run).empty());
}

TEST(RunPrompts, TheOwnTileIsTakenAtTheFeet)
{
    // (y + 18) / 16 is row 9 and (y + 34) / 16 row 10: the remains on row 10 count.
    DungeonRun run = standing_run();
    run.facing = RunFacing{-1, 0};
    // The corpse on row 9 is where (y + 18) / 16 lands, yet no prompt appears, so only the feet
    // row is searched for the own tile.
    run.world.corpses[MapCellPos{10, 9}] = Corpse{"ada", 9, 0, 0.0f};
    EXPECT_TRUE(prompt_texts(run).empty());
    run.world.corpses[MapCellPos{10, 10}] = Corpse{"bo", 9, 0, 0.0f};
    EXPECT_EQ(prompt_texts(run)[0], "BO'S REMAINS");
}

TEST(RunPrompts, NoPromptWithThePauseMenuOrInThePortalArea)
{
    DungeonRun run = standing_run();
    run.world.ground_loot = {{named("Aether", ItemKind::Aether, 1), 10, 9}};
    // Each suppressor is tested alone; the loot on the tile above would otherwise give a prompt.
    run.panels.pause_menu.open = true;
    EXPECT_FALSE(interaction_prompt(run));
    run.panels.pause_menu.open = false;
    run.in_portal_area = true;
    EXPECT_FALSE(interaction_prompt(run));
}

TEST(RunPrompts, PromptLinesSitUnderThePlayerAndStayInsideTheScreen)
{
    DungeonRun run = standing_run();
    run.world.ground_loot = {{named("Aether", ItemKind::Aether, 1), 10, 9}};
    Framebuffer framebuffer;
    {
        DrawRecorder recorder;
        draw_interaction_prompt(framebuffer, run);
        // The expected positions are measured from the player's own screen point, not from the
        // loot's tile.
        const ScreenPoint cell = world_to_screen(run.x, run.y, run_camera(run.world));
        const auto texts = recorder.texts("Aether");
        ASSERT_EQ(texts.size(), 2u);
        // "Aether" is 6 characters at 9 pixels each, 54 wide, so the line is centred on cell.x +
        // 32 by starting 27 to the left of it.
        EXPECT_EQ(texts[1].x, cell.x + 32 - 27);
        EXPECT_EQ(texts[1].y, cell.y + 67);
        // The shadow sits one row below the text, and the second line starts 10 rows lower, at
        // +77.
        EXPECT_EQ(texts[0].y, cell.y + 68);
        EXPECT_EQ(recorder.texts("A: PICK UP")[1].y, cell.y + 77);
    }
    // A 75-character name cannot fit between the margins: it is cut with the
    // mark from x 2 and ends inside the right margin, its shadow one pixel on.
    run.world.ground_loot[0].item.name = std::string(75, 'N');
    DrawRecorder recorder;
    draw_interaction_prompt(framebuffer, run);
    // With 640 columns, (640 - 4 - 18) / 9 = 68 characters fit before the two-character ".." mark.
    // The cut line is 70 * 9 = 630 wide, so starting at x 2 it ends at 632, within the 2-pixel
    // right margin.
    const std::string cut = std::string((SCREEN_WIDTH - 4 - 18) / 9, 'N') + "..";
    const auto texts = recorder.texts(cut);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].x, 3);
    EXPECT_EQ(texts[1].x, 2);
    EXPECT_LE(texts[1].x + text_width(cut, TextStyle::Classic), SCREEN_WIDTH - 2);
}

// ---- Off-screen arrows ----

struct ArrowCase {
    // Target point in screen pixels, which may lie far outside the 640 by 480 screen.
    double x;
    double y;
    // The expected edge, plus the expected column and row where the arrow meets that edge.
    ScreenEdge edge;
    i32 edge_x;
    i32 edge_y;
};

TEST(RunMarkers, EdgeArrowGeometry)
{
    // Rays run from the centre (320, 240); the left and top edges are 320 and 240 away, the right
    // and bottom 319 and 239. For (960, 720) the ray is (640, 480): the bottom's 239 / 480 is just
    // under the right's 319 / 640, so the bottom wins and x = 320 + 640 * 0.498 truncates to 638.
    // For (720, -360) the top's 240 / 600 = 0.4 beats 0.8, giving x = 320 + 400 * 0.4 = 480.
    const ArrowCase cases[] = {
        {320.0, -100.0, ScreenEdge::Top, 320, 0},     {320.0, 718.0, ScreenEdge::Bottom, 320, 479},
        {958.0, 240.0, ScreenEdge::Right, 639, 240},  {-50.0, 240.0, ScreenEdge::Left, 0, 240},
        // Equal parameters keep the side edge: the top or bottom wins only when nearer.
        {958.0, 718.0, ScreenEdge::Right, 639, 479},  {-320.0, -240.0, ScreenEdge::Left, 0, 0},
        {960.0, 720.0, ScreenEdge::Bottom, 638, 479}, {720.0, -360.0, ScreenEdge::Top, 480, 0},
    };
    for (const ArrowCase& c : cases) {
        const auto arrow = edge_arrow_toward(c.x, c.y);
        ASSERT_TRUE(arrow) << c.x << "," << c.y;
        EXPECT_EQ(arrow->edge, c.edge) << c.x << "," << c.y;
        EXPECT_EQ(arrow->x, c.edge_x) << c.x << "," << c.y;
        EXPECT_EQ(arrow->y, c.edge_y) << c.x << "," << c.y;
    }
    // Points on the screen, corners included, get no arrow, and neither does a NaN point.
    EXPECT_FALSE(edge_arrow_toward(0.0, 0.0));
    EXPECT_FALSE(edge_arrow_toward(639.0, 479.0));
    EXPECT_FALSE(edge_arrow_toward(std::numeric_limits<double>::quiet_NaN(), 5.0));
}

TEST(RunMarkers, AllyStraightAboveGetsAnArrowTipOnTheTopRow)
{
    Framebuffer framebuffer;
    const std::map<u32, Colour> team{{7, 0xFF0000FF}, {9, 0xFF3CC8DC}};
    EntityState ally;
    ally.id = 9;
    // With the camera at tile (10, 7.5) the screen centre is world (160, 120):
    // the ally's cell middle lies straight above it.
    ally.x = 144.0f;
    ally.y = -200.0f;
    // Markers are drawn for team ids other than the local id 7, so only the ally 9 colour can
    // appear.
    const RunCamera camera{10.0f, 7.5f};
    ASSERT_EQ(world_to_screen(ally.x, ally.y, camera).x + 32, SCREEN_WIDTH / 2);
    draw_world_markers(framebuffer, team, {}, std::vector<EntityState>{ally}, camera, 7);
    const auto arrow = edge_arrow_toward(SCREEN_WIDTH / 2, -368.0);
    ASSERT_TRUE(arrow);
    const EdgeArrowShape shape = edge_arrow_shape(*arrow);
    // The outline's tip sits one row above the screen, and the arrow's own tip sits on row 0.
    EXPECT_EQ(shape.outline[0], (ScreenPoint{SCREEN_WIDTH / 2, -1}));
    EXPECT_EQ(shape.arrow[0], (ScreenPoint{SCREEN_WIDTH / 2, 0}));
    // Column 320 holds the ally's colour in rows 0 to 7 and the outline colour in row 8, and row 9
    // is untouched.
    EXPECT_EQ(test::pixel_word(framebuffer, SCREEN_WIDTH / 2, 0), 0xFF3CC8DCu);
    EXPECT_EQ(test::pixel_word(framebuffer, SCREEN_WIDTH / 2, 7), 0xFF3CC8DCu);
    EXPECT_EQ(test::pixel_word(framebuffer, SCREEN_WIDTH / 2, 8), 0xDC141414u);
    EXPECT_EQ(test::pixel_word(framebuffer, SCREEN_WIDTH / 2, 9), 0u);
}

TEST(RunMarkers, OffscreenAllyShowsItsChatBubbleBesideTheArrow)
{
    Framebuffer framebuffer;
    EntityState ally;
    ally.id = 9;
    // The ally lies 440 pixels right of the screen centre's world x of 160, so its arrow is on the
    // right edge.
    ally.x = 600.0f;
    ally.y = 120.0f;
    ChatBubbles bubbles;
    store_chat_bubble(bubbles, 9, "Need help!");
    draw_world_markers(framebuffer, {{9, 0xFFDC8C3C}}, bubbles, std::vector<EntityState>{ally},
                       RunCamera{10.0f, 7.5f}, 7);
    test::save_screen(framebuffer, "run_markers_bubble.png");
    // The bubble's body colour shows left of the right-edge arrow.
    EXPECT_GT(count_pixels(framebuffer, 0xEB373C6E, PixelArea{SCREEN_WIDTH - 140, SCREEN_HEIGHT / 2 - 20, 130, 40}), 500u);
}

TEST(RunMarkers, PortalArrowNeedsSeenCloudedOrFlawless)
{
    DungeonRun run = standing_run();
    run.world.portal_tile = MapCellPos{60, 8};
    Framebuffer framebuffer;
    // The back buffer is cleared before each draw so that the count reflects only this call's
    // arrow pixels.
    const auto arrows = [&] {
        std::fill(framebuffer.back.begin(), framebuffer.back.end(), u8{0});
        draw_portal_and_crucible_arrows(framebuffer, run);
        return count_pixels(framebuffer, 0xFFDC50B4);
    };
    // The portal on tile (60, 8) is off the screen. It gets no arrow until one of three things
    // holds: it was seen, the orb-spent timer is running, or portal_revealed is set. Each of these
    // alone is enough.
    EXPECT_EQ(arrows(), 0u);
    run.world.portal_seen = true;
    EXPECT_GT(arrows(), 0u);
    run.world.portal_seen = false;
    run.input.orb_spent_timer = 3.0f;
    EXPECT_GT(arrows(), 0u);
    run.input.orb_spent_timer = 0.0f;
    run.portal_revealed = true;
    EXPECT_GT(arrows(), 0u);
    // On the screen the portal needs no arrow.
    run.world.portal_tile = MapCellPos{12, 8};
    EXPECT_EQ(arrows(), 0u);
}

TEST(RunMarkers, CrucibleArrowsForSeenCrucibles)
{
    DungeonRun run = standing_run();
    run.world.map.crucibles = {MapCellPos{40, 8}, MapCellPos{10, 60}};
    Framebuffer framebuffer;
    // crucibles_seen holds indices into map.crucibles. Only the second crucible, on (10, 60) far
    // below, is marked seen, so its colour shows in the bottom strip and none shows in the right
    // strip.
    run.world.crucibles_seen.insert(1);
    draw_portal_and_crucible_arrows(framebuffer, run);
    EXPECT_GT(count_pixels(framebuffer, 0xFFD25014, PixelArea{0, SCREEN_HEIGHT - 10, SCREEN_WIDTH, 10}), 0u);
    EXPECT_EQ(count_pixels(framebuffer, 0xFFD25014, PixelArea{SCREEN_WIDTH - 10, 0, 10, SCREEN_HEIGHT}), 0u);
}

TEST(RunMarkers, WatcherMarkOnScreenDrawsNothingOffScreenPulsesInside)
{
    DungeonRun run = standing_run();
    run.world.watcher_marks = {WatcherMark{200.0f, 120.0f, 2.0f}};
    Framebuffer framebuffer;
    draw_watcher_marks(framebuffer, run);
    // A mark that is on the screen draws nothing, and every pixel stays zero.
    EXPECT_EQ(count_pixels(framebuffer, 0u), static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    // 2400 px right of the centre and 16 up: pulled in to 300 px right, 2 up.
    run.world.watcher_marks = {WatcherMark{1360.0f, 120.0f, 2.0f}};
    draw_watcher_marks(framebuffer, run);
    // The alpha byte is masked off because the mark pulses, so only its colour bits are fixed.
    EXPECT_EQ(test::pixel_word(framebuffer, SCREEN_WIDTH - 20, SCREEN_HEIGHT / 2 - 2) & 0xFFFFFF, 0xFFDC78u);
    std::size_t ring = 0;
    for (i32 y = 0; y < SCREEN_HEIGHT; ++y)
        for (i32 x = 0; x < SCREEN_WIDTH; ++x)
            ring += (test::pixel_word(framebuffer, x, y) & 0xFFFFFF) == 0xFFBE50 ? 1 : 0;
    EXPECT_GT(ring, 40u);
}

// ---- Flashes, texts and the death fade ----

TEST(RunScreenFlashes, DeathFadesToBlackBetweenOneAndTwoSeconds)
{
    // Alpha is 0 up to 1 s and reaches 255 at 2 s. At 1.5 s it is 255 * 0.5 = 127.5, truncated to
    // 127, and it stays clamped at 255 after 2 s.
    EXPECT_EQ(death_fade_alpha(0.0f), 0);
    EXPECT_EQ(death_fade_alpha(1.0f), 0);
    EXPECT_EQ(death_fade_alpha(1.5f), 127);
    EXPECT_EQ(death_fade_alpha(2.0f), 255);
    EXPECT_EQ(death_fade_alpha(2.3f), 255);

    DungeonRun run = standing_run();
    run.death_reason = "Slain";
    Framebuffer framebuffer;
    // At 0.5 s and 1.0 s the fade leaves every pixel of the test fill unchanged, so a zero alpha
    // draws nothing at all.
    for (const f32 elapsed : {0.5f, 1.0f}) {
        fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF8090A0);
        run.death_elapsed = elapsed;
        draw_revive_flash_and_death_fade(framebuffer, run);
        EXPECT_EQ(count_pixels(framebuffer, 0xFF8090A0), static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT) << elapsed;
    }
    run.death_elapsed = 2.0f;
    draw_revive_flash_and_death_fade(framebuffer, run);
    EXPECT_EQ(count_pixels(framebuffer, 0xFF000000), static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
}

TEST(RunScreenFlashes, ScreenshotFrameFadesFromGrey200)
{
    DungeonRun run = standing_run();
    Framebuffer framebuffer;
    run.hud.screenshot_flash = 0.5f;
    draw_screenshot_flash(framebuffer, run.hud);
    // The flash paints a frame at the screen border: column 3 is grey at 0.5 s, while column 6 is
    // left untouched.
    EXPECT_EQ(test::pixel_word(framebuffer, 3, 200), 0xFFC8C8C8u);
    EXPECT_EQ(test::pixel_word(framebuffer, 6, 200), 0u);
    run.hud.screenshot_flash = 0.1f;
    draw_screenshot_flash(framebuffer, run.hud);
    // With 0.1 s left the same frame is drawn much darker, down to the bottom-right corner pixel.
    EXPECT_EQ(test::pixel_word(framebuffer, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1), 0xFF323232u);
}

TEST(RunPrompts, DownedWithoutSnapshotCountsTheWholeWindow)
{
    DungeonRun run = standing_run();
    run.local_downed = true;
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_downed_texts(framebuffer, run);
    const auto text = recorder.text("A TEAMMATE CAN REVIVE YOU - 30S");
    ASSERT_TRUE(text);
    // Without a snapshot the text shows the full 30 s. Its 31 characters at 13 pixels are 403
    // wide, so it starts at (640 - 403) / 2 = 118.
    EXPECT_EQ(text->x, (SCREEN_WIDTH - 13 * 31) / 2);
    // A bar 220 wide is filled completely, matching the full window.
    EXPECT_TRUE(recorder.has_fill(SCREEN_WIDTH / 2 - 110, 200, 220, 6, 0xFFDC3C28));
}

TEST(RunPrompts, RevivingAnAllyShowsItsProgress)
{
    DungeonRun run = standing_run();
    WorldSnapshot snapshot;
    EntityState ally;
    ally.id = 9;
    ally.revive_frac = 0.456f;
    snapshot.entities.push_back(ally);
    run.link.latest_snapshot = snapshot;
    run.reviving = 9u;
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_downed_texts(framebuffer, run);
    // 0.456 is truncated to 45 percent, not rounded to 46.
    ASSERT_TRUE(recorder.text("REVIVING... 45%"));
    EXPECT_EQ(recorder.text("REVIVING... 45%")->y, 330);
    // The bar's full width is 180 from centre - 90, and 0.456 * 180 = 82.08 gives an 82-pixel
    // fill.
    EXPECT_TRUE(recorder.has_fill(SCREEN_WIDTH / 2 - 90, 350, 82, 5, 0xFF3CC8DC));
}

TEST(RunPrompts, ExtractionRingLightsADotPerSixteenthOfASecond)
{
    DungeonRun run = standing_run();
    run.in_portal_area = true;
    run.input.extract_hold = 0.75f;
    Framebuffer framebuffer;
    draw_extraction_ring(framebuffer, run);
    // 0.75 s at one dot per sixteenth of a second lights 12 dots, and each dot is 13 pixels.
    EXPECT_EQ(count_pixels(framebuffer, 0xFF14DCFA), 12u * 13u);
    // The dots circle (320, 120) at radius 20: the top dot is lit, while the left one still has
    // the unlit colour.
    EXPECT_EQ(test::pixel_word(framebuffer, SCREEN_WIDTH / 2, SCREEN_HEIGHT / 4 - 20), 0xFF14DCFAu);
    EXPECT_EQ(test::pixel_word(framebuffer, SCREEN_WIDTH / 2 - 20, SCREEN_HEIGHT / 4), 0xFF1E3232u);
}

TEST(RunPrompts, CircleTextsAndTheFeedPrompt)
{
    DungeonRun run = standing_run();
    run.world.summon_circle = MapCellPos{8, 7};
    // Puts the player at x 144, y 166 near the circle on (8, 7).
    run.x = 8 * 16.0f + 16.0f;
    run.y = 9 * 16.0f - 18.0f + 40.0f;
    run.hud.summon_countdown = 2.2f;
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_circle_texts(framebuffer, run, notice_rows(run));
    // A countdown of 2.2 s is shown rounded up as 3. The 20-character banner at 12 pixels each is
    // centred from x 200.
    ASSERT_EQ(recorder.texts("THE CIRCLE STIRS - 3").size(), 2u);
    EXPECT_EQ(recorder.texts("THE CIRCLE STIRS - 3")[1].x, (SCREEN_WIDTH - 12 * 20) / 2);
    EXPECT_EQ(recorder.texts("A: FEED THE CIRCLE").size(), 2u);
    recorder.clear();
    // One pixel lower and with a failure set, the feed prompt is gone; the failure text shows
    // upper-cased.
    run.y += 1.0f;
    run.hud.summon_countdown.reset();
    run.hud.summon_failure.text = "Not enough cores";
    draw_circle_texts(framebuffer, run, notice_rows(run));
    EXPECT_EQ(recorder.texts("NOT ENOUGH CORES").size(), 2u);
    EXPECT_TRUE(recorder.texts("A: FEED THE CIRCLE").empty());
}

TEST(RunPrompts, NoticesFadeThroughTheirAlphaByte)
{
    // Above the fade window the alpha is the given maximum. With 0.2 s left it is half, 110 of
    // 220, and with 0 or NaN left it is 0.
    EXPECT_EQ(notice_alpha(3.0f, 220.0f), 220u);
    EXPECT_EQ(notice_alpha(0.2f, 220.0f), 110u);
    EXPECT_EQ(notice_alpha(0.0f, 200.0f), 0u);
    EXPECT_EQ(notice_alpha(std::numeric_limits<f32>::quiet_NaN(), 200.0f), 0u);
    DungeonRun run = standing_run();
    run.hud.bag_full_timer = 0.2f;
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_bag_full_notice(framebuffer, run, notice_rows(run));
    ASSERT_TRUE(recorder.text("BAG FULL"));
    // The BAG FULL colour's top byte 0x6E is 110, the same halving from 0.2 s left.
    EXPECT_EQ(recorder.text("BAG FULL")->colour, 0x6EC82828u);
}

// Beside the lesson checklist a notice keeps its own row unless it would
// touch a line; then it moves up past the lines it meets.
TEST(RunPrompts, NoticesKeepTheirRowsBesideTheChecklistUnlessTheyTouchALine)
{
    DungeonRun run = standing_run();
    run.hud.objectives_known = true;
    run.hud.objectives_light_hits = 2;
    run.hud.bag_full_timer = 2.0f;
    run.hud.summon_countdown = 3.0f;
    run.hud.notice.text = "CLOUDED CRYSTAL BALL SHATTERED";
    run.hud.watcher.text = "WATCHER TRIPPED";
    // The checklist is known with two light hits, and all four notices are active at once.
    const NoticeRows rows = notice_rows(run);
    EXPECT_EQ(rows.bag_full, 180) << "right of the short lessons at its rows";
    EXPECT_EQ(rows.circle_banner, 56);
    EXPECT_EQ(rows.green, 280);
    // "WATCHER TRIPPED" (x 230 to 410) would touch "[ ] HEAVY: HOLD A,
    // RELEASE" (to x 243, rows 144 to 153) at 150, and the first lesson's
    // "(2/3)" (to x 261, rows 133 to 142) above it: it stands 4 rows over that.
    EXPECT_EQ(rows.gold, 133 - 4 - 14);
}

TEST(RunPrompts, ChecklistLinesCarryTheHitsAndTheirDoneMarks)
{
    // Hits are shown clamped to 3, so 9 reads 3/3. Bit 0 of the mask marks lesson 0 done.
    EXPECT_EQ(lesson_line(0, 0, 2).view(), "[ ] TAP A: LAND 3 HITS (2/3)");
    EXPECT_EQ(lesson_line(0, 1, 9).view(), "[*] TAP A: LAND 3 HITS (3/3)");
    // Lesson 7 is marked done by bit 0x80 and carries no hit count.
    EXPECT_EQ(lesson_line(7, 0x80, 0).view(), "[*] CAST IT: PRESS X");
    DungeonRun run = standing_run();
    run.hud.objectives_known = true;
    // All eight lesson bits set.
    run.hud.objectives_mask = 255;
    Framebuffer framebuffer;
    DrawRecorder recorder;
    draw_lesson_checklist(framebuffer, run);
    ASSERT_EQ(recorder.texts("REACH THE PORTAL - EXTRACT").size(), 2u);
    EXPECT_EQ(recorder.texts("REACH THE PORTAL - EXTRACT")[1].colour, 0xFFE6BE50u);
    // Lines start at row 133 and step 11 rows, so + 44 is the fifth line.
    EXPECT_EQ(recorder.texts("[*] SMASH A BARREL")[1].y, 133 + 44);
}

} // namespace
} // namespace morva
