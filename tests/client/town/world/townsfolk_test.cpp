// Townsfolk: the wander step, reach, collision boxes, lookups and drawing.
#include "client/town/world/townsfolk.h"

#include "client/render/rect.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morva {
namespace {

NpcDef npc_def(std::string id, i32 x, i32 y, NpcZone zone)
{
    NpcDef def;
    def.id = std::move(id);
    def.name = "Grim";
    def.sprite = "none";
    def.spawn = {x, y};
    def.zone = zone;
    return def;
}

TownfolkSet set_of(std::vector<NpcDef> defs)
{
    testing::internal::CaptureStderr(); // the sheets are missing
    TownfolkSet set = build_townfolk(std::move(defs), "/nonexistent-asset-root");
    testing::internal::GetCapturedStderr();
    return set;
}

const TileBlocked OPEN = [](i32, i32) { return false; };
constexpr f32 DT = 0.0625f; // exact in binary, so waits end on a known frame

TEST(TownsfolkRandom, SeedAndDraws)
{
    // FNV-1a of "grim" is 0xfb53967243dba8e6; the low bit is then set.
    u64 state = npc_seed("grim");
    EXPECT_EQ(state, 0xfb53967243dba8e7ull);
    EXPECT_EQ(npc_seed(""), 0xCBF29CE484222325ull);
    EXPECT_EQ(npc_draw(state), 0.775238037109375f);
    EXPECT_EQ(npc_draw(state), 0.087799072265625f);
}

TEST(TownsfolkWander, GoldenTraceOfOneNpc)
{
    // grim stands at (10, 10) in the zone 5..15 by 5..15. Its first wait is
    // 0.5 s: eight frames of 1/16 s. Then r1 = 0.7752 and r2 = 0.0878 give the
    // offsets int(r1 * 7) - 3 = 2 and int(r2 * 7) - 3 = -3: target (12, 7),
    // five tiles away, facing up-right (3) and up (3). The walk of sqrt(13) =
    // 3.606 tiles at 0.075 tiles a frame arrives on the 49th walking frame,
    // and the next draw 0.9486 sets the wait to 5 + 5 * 0.9486 = 9.743 s.
    TownfolkSet set = set_of({npc_def("grim", 10, 10, {5, 5, 11, 11})});
    Townfolk& npc = set.npcs[0];
    for (int frame = 0; frame < 7; ++frame)
        update_npc_wander(set, {}, OPEN, DT);
    EXPECT_FALSE(npc.moving);
    update_npc_wander(set, {}, OPEN, DT);
    ASSERT_TRUE(npc.moving);
    EXPECT_EQ(npc.target_x, 12);
    EXPECT_EQ(npc.target_y, 7);
    EXPECT_EQ(npc.facing8, 3u);
    EXPECT_EQ(npc.facing4, 3u);

    update_npc_wander(set, {}, OPEN, DT);
    EXPECT_NEAR(npc.x, 10.0f + 0.075f * 2.0f / std::sqrt(13.0f), 1e-5);
    EXPECT_NEAR(npc.y, 10.0f - 0.075f * 3.0f / std::sqrt(13.0f), 1e-5);
    for (int frame = 0; frame < 47; ++frame)
        update_npc_wander(set, {}, OPEN, DT);
    EXPECT_TRUE(npc.moving);
    update_npc_wander(set, {}, OPEN, DT);
    EXPECT_FALSE(npc.moving);
    EXPECT_EQ(npc.x, 12.0f);
    EXPECT_EQ(npc.y, 7.0f);
    EXPECT_EQ(npc.walk_frame, 1u);
    EXPECT_NEAR(npc.wait_timer, 9.742889f, 1e-5);
}

TEST(TownsfolkWander, ASingleTileZoneNeverMovesAndRetriesEveryHalfSecond)
{
    for (NpcZone zone : {NpcZone{3, 3, 1, 1}, NpcZone{3, 3, 0, -2}}) {
        TownfolkSet set = set_of({npc_def("elias", 3, 3, zone)});
        for (int frame = 0; frame < 400; ++frame) {
            update_npc_wander(set, {}, OPEN, DT);
            ASSERT_FALSE(set.npcs[0].moving);
        }
        EXPECT_EQ(set.npcs[0].x, 3.0f);
        EXPECT_LE(set.npcs[0].wait_timer, NPC_RETRY_WAIT);
    }
}

TEST(TownsfolkWander, ABlockedStepSnapsBackToTheClosestTileAndWaits)
{
    TownfolkSet set = set_of({npc_def("grim", 10, 10, {5, 5, 11, 11})});
    for (int frame = 0; frame < 8; ++frame)
        update_npc_wander(set, {}, OPEN, DT);
    update_npc_wander(set, {}, OPEN, DT); // one step toward (12, 7)
    update_npc_wander(set, {}, [](i32, i32) { return true; }, DT);
    const Townfolk& npc = set.npcs[0];
    EXPECT_FALSE(npc.moving);
    EXPECT_EQ(npc.x, 10.0f);
    EXPECT_EQ(npc.y, 10.0f);
    EXPECT_GE(npc.wait_timer, 5.0f);
    EXPECT_LT(npc.wait_timer, 10.0f);
}

TEST(TownsfolkWander, ATalkingNpcStandsAndTurnsOutsideTheDeadZone)
{
    TownfolkSet set = set_of({npc_def("grim", 10, 10, {5, 5, 11, 11})});
    Townfolk& npc = set.npcs[0];
    update_npc_wander(set, {true, 0, 10.8f, 10.5f}, OPEN, DT); // 0.3 right: inside the dead zone
    EXPECT_TRUE(npc.talking);
    EXPECT_EQ(npc.facing8, 0u);
    EXPECT_EQ(npc.facing4, 2u); // the larger axis still decides
    update_npc_wander(set, {true, 0, 9.5f, 11.5f}, OPEN, DT); // down-left
    EXPECT_EQ(npc.facing8, 7u);
    EXPECT_EQ(npc.wait_timer, 0.5f);
}

TEST(TownsfolkWander, TileModeKeepsToTheListedTiles)
{
    NpcDef def = npc_def("lira", 0, 0, {0, 0, 1, 1});
    def.zone_tiles = std::vector<std::pair<i32, i32>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    TownfolkSet set = set_of({def});
    for (int frame = 0; frame < 2000; ++frame) {
        update_npc_wander(set, {}, [](i32, i32) { return true; }, DT);
        ASSERT_EQ(set.npcs[0].y, 0.0f);
        ASSERT_GE(set.npcs[0].x, 0.0f);
        ASSERT_LE(set.npcs[0].x, 3.0f);
    }
}

TEST(TownsfolkReach, TiesGoToTheEarlierNpcAndTheEdgeIsInReach)
{
    TownfolkSet set = set_of({npc_def("a", 10, 10, {10, 10, 1, 1}), npc_def("b", 12, 10, {12, 10, 1, 1})});
    // Halfway between the two centres (10.5 and 12.5): distance 1 from each.
    EXPECT_EQ(npc_in_reach(set, 11.5f, 10.0f), 0u);
    EXPECT_EQ(npc_in_reach(set, 12.0f, 10.0f), 1u);
    // proximity 1 + 0.5: exactly 1.5 from the centre is in reach, beyond is not.
    EXPECT_EQ(npc_in_reach(set, 9.0f, 10.0f), 0u);
    EXPECT_FALSE(npc_in_reach(set, 8.99f, 10.0f));
    // The vertical span with no distance runs from y - 1 to y + 0.5.
    EXPECT_EQ(npc_in_reach(set, 10.5f, 7.5f), 0u);
    EXPECT_FALSE(npc_in_reach(set, 10.5f, 7.4f));
}

TEST(TownsfolkBoxes, TouchingEdgesDoNotOverlap)
{
    TownfolkSet set = set_of({npc_def("a", 10, 10, {10, 10, 1, 1})}); // centre (168, 168)
    EXPECT_EQ(npcs_in_box(set, 150, 150, 164, 164), std::vector<u32>{0});
    EXPECT_TRUE(npcs_in_box(set, 150, 150, 163, 163).empty());
    EXPECT_TRUE(npcs_in_box(set, 173, 160, 180, 170).empty());
    EXPECT_TRUE(npc_blocks_box(set, {}, 160, 160, 170, 170));
    EXPECT_FALSE(npc_blocks_box(set, {0}, 160, 160, 170, 170));
}

TEST(TownsfolkLookups, ByIdAndWithout)
{
    NpcDef def = npc_def("mira", 2, 3, {2, 3, 1, 1});
    def.portrait = "mira_face";
    TownfolkSet set = set_of({def});
    EXPECT_EQ(npc_position(set, "mira"), (std::pair<f32, f32>{40.0f, 56.0f}));
    EXPECT_EQ(npc_display_label(set, "mira"), "Grim");
    EXPECT_EQ(npc_portrait_path(set, "mira"), "mira_face");
    EXPECT_EQ(set.npcs[0].def.behavior, "vendor");
    TownfolkSet empty = set_of({});
    EXPECT_FALSE(find_npc(empty, "mira"));
    EXPECT_FALSE(npc_position(empty, "mira"));
    EXPECT_EQ(npc_display_label(empty, "old-mira"), "OLD-MIRA");
    EXPECT_FALSE(npc_portrait_path(empty, "mira"));
}

TEST(TownsfolkLoad, AMissingFileGivesNoTownsfolk)
{
    testing::internal::CaptureStderr();
    TownfolkSet set = load_townfolk("/nonexistent-asset-root");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[hub_npcs] /nonexistent-asset-root/hub_npcs.json not found \u2014 no NPCs\n");
    EXPECT_TRUE(set.npcs.empty());
}

TEST(TownsfolkDraw, ASheetTooSmallForTheCellDrawsThePlaceholder)
{
    TownfolkSet set = set_of({npc_def("a", 2, 2, {2, 2, 1, 1})});
    set.sheet_cache["none"] = Sprite{8, 8, std::vector<u8>(8 * 8 * 4, 0xFF)};
    Framebuffer fb;
    draw_townfolk(set, fb, 0, 0.0f, 0.0f, 32.0f, 0.0f);
    // The placeholder: 16 x 19 at (L + 8, sy + 32 - 29) = (72, 67).
    auto pixel = [&](u32 x, u32 y) {
        const u8* p = &fb.back[(y * 640 + x) * 4];
        return static_cast<u32>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24;
    };
    EXPECT_EQ(pixel(72, 67), 0xFFC878B4u);
    EXPECT_EQ(pixel(87, 85), 0xFFC878B4u);
    EXPECT_EQ(pixel(88, 85), 0u);
}

// A 64 x 64 sheet of 16-pixel cells (walk frame across, facing down): each
// cell a colour of its own, with a dark one-pixel rim and a light eye mark,
// so a picture shows which cell was taken and how it was scaled.
Sprite test_sheet()
{
    Sprite sheet{64, 64, std::vector<u8>(64 * 64 * 4, 0)};
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x) {
            const u32 column = x / 16;
            const u32 row = y / 16;
            const u32 cx = x % 16;
            const u32 cy = y % 16;
            u8* p = &sheet.pixels[(y * 64 + x) * 4];
            const bool rim = cx == 0 || cy == 0 || cx == 15 || cy == 15;
            const bool eye = cy == 5 && (cx == 5 || cx == 10);
            p[0] = rim ? 0x20 : eye ? 0xF0 : static_cast<u8>(0x40 + 0x30 * column);
            p[1] = rim ? 0x20 : eye ? 0xF0 : static_cast<u8>(0x40 + 0x30 * row);
            p[2] = rim ? 0x20 : eye ? 0xF0 : 0xA0;
            p[3] = 0xFF;
        }
    return sheet;
}

TEST(TownsfolkDraw, GoldenPictureOfSheetPlaceholderNamesAndMarker)
{
    NpcDef vendor = npc_def("grim", 2, 2, {0, 0, 8, 8});
    vendor.name = "Grim";
    vendor.sprite = "grim_sheet";
    vendor.behavior = "vendor";
    NpcDef lore = npc_def("veyra", 6, 2, {0, 0, 8, 8});
    lore.name = "Veyra";
    lore.sprite = "missing";
    lore.behavior = "lore";
    NpcDef walker = npc_def("pell", 10, 2, {0, 0, 12, 8});
    walker.name = "Pell";
    walker.sprite = "grim_sheet";
    TownfolkSet set = set_of({vendor, lore, walker});
    set.sheet_cache["grim_sheet"] = test_sheet();
    set.sheet_cache["missing"] = std::nullopt;
    set.npcs[0].walk_frame = 1;
    set.npcs[0].facing4 = 2;
    set.npcs[2].walk_frame = 3;
    set.npcs[2].facing4 = 3;
    set.npcs[2].x = 10.5f; // between tiles, as a walk leaves it
    set.marked_ids = {"grim", "veyra"};

    Framebuffer fb;
    fill_rect(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF304030u);
    for (u32 i = 0; i < set.npcs.size(); ++i)
        draw_townfolk(set, fb, i, 16.0f, 24.0f, 32.0f, 0.25f);
    test::save_screen(fb, "townsfolk_draw.png");

    auto pixel = [&](u32 x, u32 y) {
        const u8* p = &fb.back[(y * SCREEN_WIDTH + x) * 4];
        return static_cast<u32>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24;
    };
    // grim at tile (2, 2): sx 80, sy 88, its cell 32 x 38 from (80, 82); the
    // sheet's cell (1, 2) scaled twice across and 38/16 down.
    EXPECT_EQ(pixel(80, 82), 0xFF202020u);
    EXPECT_EQ(pixel(90, 90), 0xFFA0A070u);
    // veyra's placeholder: 16 x 19 at (sx + 8, sy + 3).
    EXPECT_EQ(pixel(216, 91), 0xFFC878B4u);
    EXPECT_EQ(test::picture_hash(fb.back), 5161711269333583459u);
}

} // namespace
} // namespace morva
