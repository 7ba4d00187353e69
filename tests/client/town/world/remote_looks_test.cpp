// Other players' looks: kept as bytes, capped, pruned by snapshots, and drawn
// from a bounded cache of sheets that equal looks share.
#include "client/town/world/remote_looks.h"

#include "client/town/link/snapshot.h"
#include "client/town/world/figures.h"
#include "client/render/puny/sheet.h"
#include "tests/client/frontend/characters/charselect_test_support.h"
#include "tests/client/town/town_draw_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace morva {
namespace {

PlayerLook numbered_look(u32 number)
{
    PlayerLook look;
    look.recipe.hair_color = static_cast<u8>(number);
    look.recipe.facial_color = static_cast<u8>(number >> 8);
    look.recipe.eye_color = static_cast<u8>(number >> 16);
    return look;
}

// A library without art: every sheet is built transparent, quickly.
PunyLibrary empty_library() { return new_puny_library("/nonexistent/puny"); }

TEST(RemoteLooks, EqualLooksShareOneSheetBuiltOnlyWhenDrawn)
{
    PunyLibrary library = empty_library();
    RemoteLooks looks;
    looks.store(1, numbered_look(5), {});
    looks.store(2, numbered_look(5), {});
    looks.store(3, numbered_look(6), {});
    EXPECT_EQ(looks.sheet_count(), 0u) << "nothing is built before a frame shows it";
    looks.begin_frame();
    looks.ready(1, library);
    looks.ready(2, library);
    EXPECT_EQ(looks.sheet_count(), 1u);
    ASSERT_NE(looks.sheet_of(1), nullptr);
    EXPECT_EQ(looks.sheet_of(1), looks.sheet_of(2));
    EXPECT_EQ(looks.sheet_of(1)->width, TOWN_FIGURE_SHEET_WIDTH);
    EXPECT_EQ(looks.sheet_of(3), nullptr);
    // A new look is a new sheet; the old one is not drawn for it.
    looks.store(1, numbered_look(7), {});
    EXPECT_EQ(looks.sheet_of(1), nullptr);
}

TEST(RemoteLooks, TheCacheHoldsItsCapacityAndReplacesTheSheetDrawnLeastRecently)
{
    PunyLibrary library = empty_library();
    RemoteLooks looks;
    const u32 count = static_cast<u32>(TOWN_FIGURE_SHEETS) + 10;
    for (u32 id = 0; id < count; ++id)
        looks.store(id, numbered_look(id), {});
    // Frame by frame within the build budget, the first TOWN_FIGURE_SHEETS players.
    for (u32 id = 0; id < TOWN_FIGURE_SHEETS; ++id) {
        if (id % TOWN_FIGURE_BUILDS_PER_FRAME == 0)
            looks.begin_frame();
        looks.ready(id, library);
    }
    EXPECT_EQ(looks.sheet_count(), TOWN_FIGURE_SHEETS);
    // Everyone but player 0 is drawn again; then a new player's sheet takes player 0's place.
    looks.begin_frame();
    for (u32 id = 1; id < TOWN_FIGURE_SHEETS; ++id)
        looks.ready(id, library);
    looks.begin_frame();
    looks.ready(TOWN_FIGURE_SHEETS, library);
    EXPECT_EQ(looks.sheet_count(), TOWN_FIGURE_SHEETS);
    EXPECT_NE(looks.sheet_of(TOWN_FIGURE_SHEETS), nullptr);
    EXPECT_EQ(looks.sheet_of(0), nullptr);
    EXPECT_NE(looks.sheet_of(1), nullptr);
}

TEST(RemoteLooks, AFrameNeverReplacesASheetItDrawsAndBuildsAtMostItsBudget)
{
    PunyLibrary library = empty_library();
    RemoteLooks looks;
    const u32 count = static_cast<u32>(TOWN_FIGURE_SHEETS) + 50;
    for (u32 id = 0; id < count; ++id)
        looks.store(id, numbered_look(id), {});
    looks.begin_frame();
    for (u32 id = 0; id < count; ++id)
        looks.ready(id, library);
    EXPECT_EQ(looks.sheet_count(), TOWN_FIGURE_BUILDS_PER_FRAME);
    // Frames go on until everything that fits is built: the rest wait, drawn plain.
    for (int frame = 0; frame < 40; ++frame) {
        looks.begin_frame();
        for (u32 id = 0; id < count; ++id)
            looks.ready(id, library);
    }
    EXPECT_EQ(looks.sheet_count(), TOWN_FIGURE_SHEETS);
    u32 drawn = 0;
    for (u32 id = 0; id < count; ++id)
        drawn += looks.sheet_of(id) != nullptr ? 1 : 0;
    EXPECT_EQ(drawn, TOWN_FIGURE_SHEETS);
}

// The town's whole crowd of distinct looks in shaded art, more colours to a
// figure than a byte's palette holds, all drawn by every frame: every sheet
// is kept at once within the cache's bytes, and every seventh (each skin,
// hair colour and weapon among them) shows pixel for pixel the figure of four
// bytes a pixel composed for its look.
TEST(RemoteLooks, ACrowdOfShadedArtIsAllKeptAndDrawnExactly)
{
    const test::PreviewArt art(test::PreviewShading::Shaded);
    PunyLibrary library = new_puny_library(art.asset_root() + "/puny");
    RemoteLooks looks;
    const u32 count = static_cast<u32>(TOWN_FIGURE_SHEETS);
    for (u32 id = 0; id < count; ++id) {
        PlayerLook look;
        look.recipe.hair_color = static_cast<u8>(id % 17);
        look.recipe.skin_tone = static_cast<u8>(id / 17 % 7);
        look.recipe.hair = static_cast<u8>(id / 119);
        look.gear.weapon = static_cast<u8>(id % 3);
        looks.store(id, look, {});
    }
    test::ready_all_drawn(looks, count, library, (count + TOWN_FIGURE_BUILDS_PER_FRAME - 1) / TOWN_FIGURE_BUILDS_PER_FRAME,
                          look_cache_bytes_at_most(TOWN_LOOK_LIMITS));
    EXPECT_EQ(looks.sheet_count(), TOWN_FIGURE_SHEETS);
    test::expect_kept_wide_and_exact(looks, count, library, TOWN_FIGURE_COLUMNS, 7);
}

TEST(RemoteLooks, AFloodOfLooksForUnlistedPlayersIsCappedAndPrunedFirst)
{
    RemoteLooks looks;
    std::vector<HubPlayerState> listed(1);
    listed[0].player_id = 7;
    looks.store(7, numbered_look(7), listed);
    testing::internal::CaptureStderr();
    for (u32 id = 100; id < 100 + 3 * TOWN_LOOKS_KEPT; ++id)
        looks.store(id, numbered_look(id), listed);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LE(looks.look_count(), TOWN_LOOKS_KEPT);
    EXPECT_TRUE(looks.has_look(7)) << "a listed player's look survives the flood";
    EXPECT_EQ(looks.sheet_count(), 0u);

    // With every kept look listed, a new one is dropped, logged once.
    std::vector<HubPlayerState> everyone(TOWN_LOOKS_KEPT);
    RemoteLooks full;
    for (u32 id = 0; id < TOWN_LOOKS_KEPT; ++id) {
        everyone[id].player_id = id;
        full.store(id, numbered_look(id), everyone);
    }
    testing::internal::CaptureStderr();
    full.store(TOWN_LOOKS_KEPT, numbered_look(1), everyone);
    full.store(TOWN_LOOKS_KEPT + 1, numbered_look(1), everyone);
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_EQ(full.look_count(), TOWN_LOOKS_KEPT);
    EXPECT_FALSE(full.has_look(TOWN_LOOKS_KEPT));
    EXPECT_EQ(refused.find("dropped"), refused.rfind("dropped"));
    EXPECT_NE(refused.find("dropped"), std::string::npos);
}

TEST(TownFigures, OnlyAPlayerTheFrameDrawsGetsASheetAndNoneBehindAFullScreenPanel)
{
    TownState town;
    town.puny_library = empty_library();
    town.x = 400.0f;
    town.y = 400.0f;
    HubPlayerState near;
    near.player_id = 5;
    near.x = 420.0f;
    near.y = 400.0f;
    town.hub_players = {near};
    town.remote_looks.store(5, numbered_look(1), town.hub_players);

    // The inventory hides the world: the frame draws no figure, so none is built.
    town.inventory.emplace();
    ready_town_figures(town);
    EXPECT_EQ(town.remote_looks.sheet_of(5), nullptr);

    town.inventory.reset();
    ready_town_figures(town);
    EXPECT_NE(town.remote_looks.sheet_of(5), nullptr);
}

// A snapshot of `count` players from `first` on, all within the screen around
// the player of test::small_town(752, 600): a block of 16 a row.
std::vector<HubPlayerState> players_in_view(u32 first, u32 count)
{
    std::vector<HubPlayerState> players;
    for (u32 k = 0; k < count; ++k) {
        HubPlayerState player;
        player.player_id = first + k;
        player.x = 752.0f - 150.0f + 18.0f * static_cast<f32>(k % 16);
        player.y = 600.0f - 110.0f + 11.0f * static_cast<f32>(k % 256 / 16);
        players.push_back(player);
    }
    return players;
}

// Frames until every kept player has a sheet (at most `limit`); no frame
// builds more than its budget.
u32 frames_until_all_drawn(TownState& town, u32 limit)
{
    for (u32 frame = 1; frame <= limit; ++frame) {
        const u64 built = town.remote_looks.sheets_built();
        ready_town_figures(town);
        EXPECT_LE(town.remote_looks.sheets_built() - built, TOWN_FIGURE_BUILDS_PER_FRAME);
        const bool all = std::all_of(town.hub_players.begin(), town.hub_players.end(), [&](const HubPlayerState& p) {
            return town.remote_looks.sheet_of(p.player_id) != nullptr;
        });
        if (all)
            return frame;
    }
    return limit + 1;
}

// Three hundred players with looks of their own come into view, more than the
// town keeps; then the snapshot turns to the others. Every player kept is
// drawn from a sheet within a second of frames each time.
TEST(TownFigures, EveryPlayerDrawnHasAFigureWithinASecondOfFramesHoweverManyLooksPass)
{
    constexpr u32 crowd = 300;
    constexpr u32 a_second = 30;
    TownState town = test::small_town(752.0f, 600.0f);
    town.puny_library = empty_library();
    std::vector<HubPlayerState> first = players_in_view(1000, crowd);
    apply_town_snapshot(town, first, crowd, 0);
    ASSERT_EQ(town.hub_players.size(), MAX_TOWN_PLAYERS);
    for (u32 k = 0; k < crowd; ++k)
        town.remote_looks.store(1000 + k, numbered_look(k), town.hub_players);
    EXPECT_LE(frames_until_all_drawn(town, a_second), a_second);

    // The players the town could not keep move into view ahead of the rest.
    std::vector<HubPlayerState> turned = players_in_view(1000 + MAX_TOWN_PLAYERS, crowd - MAX_TOWN_PLAYERS);
    for (u32 k = 0; k < crowd - (crowd - MAX_TOWN_PLAYERS); ++k)
        turned.push_back(first[k]);
    for (u32 k = 0; k < turned.size(); ++k) {
        turned[k].x = first[k].x;
        turned[k].y = first[k].y;
    }
    apply_town_snapshot(town, turned, crowd, 0);
    for (u32 k = MAX_TOWN_PLAYERS; k < crowd; ++k)
        town.remote_looks.store(1000 + k, numbered_look(k), town.hub_players);
    EXPECT_LE(frames_until_all_drawn(town, a_second), a_second);
    EXPECT_LE(town.remote_looks.sheet_count(), TOWN_FIGURE_SHEETS);
}

} // namespace
} // namespace morva
