// Drawing the town frame: the camera, the depth-sorted draw list, the speech
// bubbles, the full-screen cases, and golden frames of a whole scene.
#include "client/town/world/draw.h"

#include "client/panels/compact_strips.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/town_banners.h"
#include "client/town/world/hud.h"
#include "client/town/world/hud_layout.h"
#include "client/town/link/snapshot.h"
#include "client/town/town_state.h"
#include "tests/client/panels/town_overlay_fixture.h"
#include "tests/client/town/town_draw_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"
#include "tests/support/pixel_count.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace morva {
namespace {

using test::add_fringe;
using test::add_remote;
using test::add_townsfolk;
using test::block;
using test::small_town;

constexpr Colour BUBBLE_OUTLINE = 0xFF9BB4C8u;

struct CameraCase {
    f32 x;
    f32 y;
    f32 cam_x;
    f32 cam_y;
    f32 off_x;
    f32 off_y;
    i32 first_x;
    i32 last_x;
    i32 first_y;
    i32 last_y;
};

TEST(TownView, FollowsThePlayerInsideTheTownsBounds)
{
    const CameraCase cases[] = {
        // Near the top-left corner the map's corner stays at the screen's.
        {0.0f, 0.0f, 10.0f, 7.5f, 0.0f, 0.0f, 0, 21, 0, 16},
        {40.0f, 20.0f, 10.0f, 7.5f, 0.0f, 0.0f, 0, 21, 0, 16},
        // In the middle: the player's cell centre is the screen's centre.
        {752.0f, 600.0f, 48.0f, 38.5f, -1216.0f, -992.0f, 37, 59, 30, 47},
        // A half world pixel moves the world one screen pixel.
        {752.5f, 600.0f, 48.03125f, 38.5f, -1217.0f, -992.0f, 37, 60, 30, 47},
        // Near the far corner the camera stops at 96 tiles less half a screen.
        {1520.0f, 1520.0f, 86.0f, 88.5f, -2432.0f, -2592.0f, 75, 95, 80, 95},
    };
    for (const CameraCase& c : cases) {
        const TownView view = town_view(c.x, c.y);
        EXPECT_FLOAT_EQ(view.cam_x, c.cam_x) << c.x;
        EXPECT_FLOAT_EQ(view.cam_y, c.cam_y) << c.y;
        EXPECT_FLOAT_EQ(view.off_x, c.off_x) << c.x;
        EXPECT_FLOAT_EQ(view.off_y, c.off_y) << c.y;
        EXPECT_EQ(view.first_x, c.first_x) << c.x;
        EXPECT_EQ(view.last_x, c.last_x) << c.x;
        EXPECT_EQ(view.first_y, c.first_y) << c.y;
        EXPECT_EQ(view.last_y, c.last_y) << c.y;
    }
    const TownView view = town_view(752.5f, 600.0f);
    EXPECT_EQ(view.tile_x(38), -1217 + 38 * 32);
    EXPECT_EQ(view.point_x(800.25f), -1217 + 1600);
}

// A wall two rows high (rows 37 and 38 of columns 46 to 50) under two rows of
// fringe (35 and 36): the fringe's key is the bottom of the wall run, 39 × 16.
// The local player stands in front of it, one player behind it, another level
// with a townsfolk.
TownState wall_scene()
{
    TownState town = small_town(752.0f, 600.0f);
    for (u32 tx = 46; tx <= 50; ++tx) {
        add_fringe(town, tx, 35, 1);
        add_fringe(town, tx, 36, 1);
        block(town, tx, 37);
        block(town, tx, 38);
    }
    add_remote(town, 11, "BRAN", 768.0f, 560.0f, 0xFFC03030u);
    add_remote(town, 12, "CORA", 832.0f, 624.0f, 0xFF30A040u, true);
    add_townsfolk(town, "mira", "Mira", 52.0f, 40.0f);
    return town;
}

TEST(TownDepth, FringeKeysComeFromTheBottomOfTheWallRun)
{
    const TownState town = wall_scene();
    EXPECT_EQ(fringe_base_row(town, 46, 35, 60), 38);
    EXPECT_EQ(fringe_base_row(town, 46, 36, 60), 38);
    // Open ground without fringe right below: its own row.
    EXPECT_EQ(fringe_base_row(town, 20, 20, 60), 20);
    // Rows past the map's bottom count as wall, up to the limit.
    EXPECT_EQ(fringe_base_row(town, 10, 95, 101), 101);
}

TEST(TownDepth, TheListIsSortedByKeyWithTiesInTheOrderAdded)
{
    const TownState town = wall_scene();
    std::vector<DepthEntry> list;
    build_depth_list(town, town_view(town.x, town.y), list);
    std::vector<DepthKind> kinds;
    for (const DepthEntry& entry : list)
        kinds.push_back(entry.kind);
    std::vector<DepthKind> expected{DepthKind::RemotePlayer};
    expected.insert(expected.end(), 10, DepthKind::FringeCell);
    expected.insert(expected.end(), {DepthKind::LocalPlayer, DepthKind::RemotePlayer, DepthKind::Townsfolk});
    ASSERT_EQ(kinds, expected);
    EXPECT_EQ(list[0].index, 0u); // BRAN, behind the wall
    EXPECT_FLOAT_EQ(list[1].key, 624.0f);
    // The fringe cells keep the row-by-row order they were added in.
    EXPECT_EQ(list[1].index, 46u);
    EXPECT_EQ(list[1].cell_y, 35u);
    EXPECT_EQ(list[6].cell_y, 36u);
    EXPECT_FLOAT_EQ(list[12].key, 656.0f); // CORA
    EXPECT_FLOAT_EQ(list[13].key, 656.0f); // Mira, over CORA
}

TEST(TownDepth, SpritesOffTheScreenAreLeftOut)
{
    TownState town = wall_scene();
    add_remote(town, 13, "FAR", 100.0f, 100.0f, 0xFF808080u);
    add_townsfolk(town, "pell", "Pell", 5.0f, 5.0f);
    std::vector<DepthEntry> list;
    build_depth_list(town, town_view(town.x, town.y), list);
    EXPECT_EQ(list.size(), 14u);
}

TEST(TownDepth, ANaNPositionFromTheServerSortsLast)
{
    TownState town = wall_scene();
    town.remote_players.clear();
    town.hub_players[1].y = std::numeric_limits<f32>::quiet_NaN();
    town.hub_players[1].x = 832.0f;
    std::vector<DepthEntry> list;
    build_depth_list(town, town_view(town.x, town.y), list);
    Framebuffer framebuffer;
    draw_town_frame(town, framebuffer, 30);
    // A NaN player is drawn at the screen's top-left, so it never leaves the list,
    // and it sorts after every number.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().kind, DepthKind::RemotePlayer);
}

// Positions from the server can be anything: the frame still draws, with the
// hitbox, the grid, the bubbles and the prompt, and nothing overflows.
TEST(TownFrame, PositionsFarOffOrNotANumberStillDraw)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    for (const auto& [x, y] : {std::pair{1e30f, nan}, std::pair{-1e30f, 3e38f}, std::pair{nan, nan}}) {
        TownState town = small_town(x, y);
        town.show_hitboxes = true;
        town.show_grid = true;
        add_remote(town, 11, "BRAN", y, x, 0xFFC03030u);
        add_remote(town, 12, "CORA", 2e9f, -2e9f, 0xFF30A040u);
        town.remote_looks.forget(12);
        store_chat_bubble(town.chat_bubbles, 7, "Hello!");
        store_chat_bubble(town.chat_bubbles, 11, "Hello!");
        town.player_here = TownInvite{"Bran", 11, CharacterClass::Warrior};
        Framebuffer framebuffer;
        draw_town_frame(town, framebuffer, 30);
    }
}

// The whole scene of the wall, with a leafy fringe_top tile over a player, a
// spawn chest, a fountain, a light and the portal, and both kinds of bubble.
TownState golden_scene()
{
    TownState town = wall_scene();
    for (u32 tx = 53; tx <= 55; ++tx)
        add_fringe(town, tx, 39, 2, 1);
    add_remote(town, 14, "DUNE", 848.0f, 600.0f, 0xFFD0A020u);
    town.map.spawn_zones.push_back(SpawnZone{{40, 40, 44, 42}, 42, 41, 43, 41});
    town.spawn_zone = 0;
    town.images.chest_sheet = test::framed_sprite(18, 128, 0xFF6A4020u, 2);
    town.images.chest_sheet_width = 18;
    town.map.fountains.push_back({41, 33});
    town.images.fountain = test::framed_sprite(96, 32, 0xFF4080E0u, 4);
    LightGroup lights;
    lights.lights.emplace_back(u16{44}, u16{36}, u8{0});
    lights.frames.push_back(test::framed_sprite(32, 32, 0xFFFFE080u, 8));
    town.images.light_groups.push_back(std::move(lights));
    test::add_portal(town, 57, 36);
    store_chat_bubble(town.chat_bubbles, 12, "Hello!");
    store_chat_bubble(town.chat_bubbles, 7, "On my way");
    town.ping_ms = 42;
    return town;
}

TEST(TownFrame, GoldenDepthOrderingScene)
{
    const TownState town = golden_scene();
    Framebuffer framebuffer;
    test::paint_backdrop(framebuffer);
    draw_town_frame(town, framebuffer, 30);
    test::save_screen(framebuffer, "town_frame_depth.png");
    EXPECT_EQ(test::picture_hash(framebuffer.back), 0x312f99879759d430ull);
}

TEST(TownFrame, DrawingTwiceGivesTheSamePicture)
{
    const TownState town = golden_scene();
    Framebuffer first;
    Framebuffer second;
    draw_town_frame(town, first, 30);
    draw_town_frame(town, second, 30);
    draw_town_frame(town, second, 30);
    EXPECT_EQ(first.back, second.back);
}

// The bubbles: a snapshot player's over its name; the local player's is the
// one whose speaker the snapshot does not list, whatever id the server gives the
// local player; none for a player who has left.
TEST(TownFrame, BubblesFollowTheirSpeakers)
{
    TownState town = small_town(752.0f, 600.0f); // the character's id is 7
    const TownView view = town_view(town.x, town.y);
    const i32 sx = view.point_x(town.x);
    const i32 sy = view.point_y(town.y);
    const auto own_area = [&](const Framebuffer& framebuffer) {
        return test::count_pixels(framebuffer, BUBBLE_OUTLINE, {sx - 40, sy - 24, 144, 24});
    };

    // A player says something, then leaves the snapshot: the bubble goes too.
    HubPlayerState leaving;
    leaving.player_id = 21;
    leaving.name = "GONE";
    leaving.x = 752.0f;
    leaving.y = 540.0f;
    apply_town_snapshot(town, {leaving}, 1, 0);
    store_chat_bubble(town.chat_bubbles, 21, "Sorry!");
    apply_town_snapshot(town, {}, 0, 0);
    Framebuffer none;
    draw_town_frame(town, none, 30);
    EXPECT_EQ(test::count_pixels(none, BUBBLE_OUTLINE), 0u);

    // The server's id for the local player need not be the character's.
    store_chat_bubble(town.chat_bubbles, 501, "Hello!");
    Framebuffer own;
    draw_town_frame(town, own, 30);
    const std::size_t own_pixels = test::count_pixels(own, BUBBLE_OUTLINE);
    EXPECT_GT(own_pixels, 0u);
    // The pill stands on the player's screen point, above it.
    EXPECT_EQ(own_area(own), own_pixels);

    // A listed player with a smaller id: its bubble over its name, ours still at us.
    add_remote(town, 3, "ECHO", 752.0f, 540.0f, 0xFF808080u);
    store_chat_bubble(town.chat_bubbles, 3, "Hi!");
    Framebuffer both;
    draw_town_frame(town, both, 30);
    const i32 their_y = view.point_y(540.0f) - 15;
    EXPECT_EQ(own_area(both), own_pixels);
    EXPECT_GT(test::count_pixels(both, BUBBLE_OUTLINE, {sx - 40, their_y - 24, 144, 24}), 0u);

    // Another player carrying the character's id: the bubble is theirs, over their name.
    TownState other = small_town(752.0f, 600.0f);
    store_chat_bubble(other.chat_bubbles, 7, "Hello!");
    add_remote(other, 7, "ECHO", 752.0f, 540.0f, 0xFF808080u);
    Framebuffer theirs;
    draw_town_frame(other, theirs, 30);
    EXPECT_EQ(own_area(theirs), 0u);
    EXPECT_GT(test::count_pixels(theirs, BUBBLE_OUTLINE, {sx - 40, their_y - 24, 144, 24}), 0u);
}

// A full-screen case draws its panel and the shutdown banner, in its compact
// form, and nothing of the world.
TEST(TownFrame, AFullScreenPanelHidesTheWorld)
{
    TownState town = small_town(752.0f, 600.0f);
    town.chest_popup = true;
    town.chest_popup_items.resize(2);
    town.chest_popup_items[0].name = "Rusty Key";
    town.chest_popup_items[1].name = "Ember Tonic";
    town.shutdown_seconds = 45;
    Framebuffer drawn;
    Framebuffer expected;
    test::paint_backdrop(drawn);
    test::paint_backdrop(expected);
    std::optional<test::RecordedDraw> banner;
    {
        test::DrawRecorder recorder;
        draw_town_frame(town, drawn, 30);
        banner = recorder.text("SERVER SHUTTING DOWN IN 45s");
    }
    draw_chest_popup(town.chest_popup_items, expected, item_text_colour);
    ASSERT_TRUE(banner);
    EXPECT_TRUE(test::text_shows_whole(drawn, *banner));
    // Outside the banner's box the picture is the popup's alone.
    const i32 left = banner->x - COMPACT_TEXT_INSET;
    const i32 top = banner->y - COMPACT_TEXT_TOP;
    for (i32 y = top; y < top + COMPACT_STRIP_HEIGHT; ++y) {
        const std::size_t at = (static_cast<std::size_t>(y) * SCREEN_WIDTH + static_cast<std::size_t>(left)) * 4;
        std::memcpy(drawn.back.data() + at, expected.back.data() + at, static_cast<std::size_t>(SCREEN_WIDTH - left) * 4);
    }
    EXPECT_EQ(drawn.back, expected.back);

    // The drop warning comes first of all, over the picture already there.
    town.drop_warning = DropWarning{};
    town.drop_warning->item.name = "Old Boot";
    town.drop_warning->never_show = true;
    town.shutdown_seconds.reset();
    test::paint_backdrop(drawn);
    test::paint_backdrop(expected);
    draw_town_frame(town, drawn, 30);
    draw_drop_warning(expected, *town.drop_warning);
    EXPECT_EQ(drawn.back, expected.back);
    test::save_screen(drawn, "town_drop_warning.png");
}

} // namespace
} // namespace morva
