// Walking the town: the box, point and tile tests, the step with its corner
// slide, the zone and player reach, and what A chooses.
#include "client/town/world/movement.h"

#include "client/town/world/map.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace morva {
namespace {

// A 10 x 10 town of free tiles; `codes` sets some tiles' collision codes.
TownState small_town(std::vector<std::tuple<u32, u32, u8>> codes = {})
{
    TownState town;
    town.map.width = 10;
    town.map.height = 10;
    town.map.collision.assign(100, 0);
    for (auto [tx, ty, code] : codes)
        town.map.collision[ty * 10 + tx] = code;
    return town;
}

InteractionZone zone(MapObjectKind kind, i32 x, i32 y, std::optional<TileRect> rect = std::nullopt)
{
    return InteractionZone{rect, "zone", x, y, kind};
}

struct BoxCase {
    const char* name;
    f32 left, top, right, bottom;
    bool blocked;
};

TEST(TownCollision, BoxTestTable)
{
    // (2, 2) left half, (6, 2) bottom half, an object on (4, 6), the spawn chest on (7, 7).
    TownState town = small_town({{2, 2, 2}, {6, 2, 5}});
    town.map.zones.push_back(zone(MapObjectKind::Crowe, 4, 6));
    town.spawn_chest = std::pair<u16, u16>{7, 7};
    const BoxCase cases[] = {
        {"free ground", 10, 10, 22, 22, false},
        {"into the left half of a code-2 tile", 30, 34, 33, 40, true},
        {"in the free right half of a code-2 tile", 40, 34, 47, 40, false},
        {"touching the left half's right edge", 40, 32, 44, 36, false},
        {"above a code-5 tile's blocked lower half", 96, 32, 108, 40, false},
        {"into a code-5 tile's lower half", 96, 32, 108, 41, true},
        {"the object's tile is whole", 70, 100, 72, 102, true},
        {"the spawn chest's tile is whole", 115, 115, 117, 117, true},
        {"the row below the map is solid", 20, 150, 30, 161, true},
        {"touching the row below the map", 20, 150, 30, 160, false},
        {"past the map's width is solid", 155, 20, 161, 30, true},
        {"left of the map is solid", -1, 20, 5, 30, true},
        {"a box with no finite edge", std::numeric_limits<f32>::quiet_NaN(), 0, 1, 1, true},
    };
    for (const BoxCase& c : cases)
        EXPECT_EQ(is_box_blocked(town, c.left, c.top, c.right, c.bottom), c.blocked) << c.name;
}

TEST(TownCollision, PointAndTileTests)
{
    TownState town = small_town({{1, 1, 2}, {2, 1, 3}, {3, 1, 4}, {4, 1, 5}, {5, 1, 9}});
    town.spawn_chest = std::pair<u16, u16>{7, 7};
    struct PointCase {
        f32 x, y;
        bool blocked;
    };
    const PointCase cases[] = {
        {16 + 7.9f, 20, true}, {16 + 8.0f, 20, false}, // left half
        {32 + 7.9f, 20, false}, {32 + 8.0f, 20, true}, // right half
        {50, 16 + 7.9f, true}, {50, 16 + 8.0f, false}, // top half
        {70, 16 + 7.9f, false}, {70, 16 + 8.0f, true}, // bottom half
        {85, 20, false},                                 // codes past 5 are free
        {120, 120, true},                                // the spawn chest
        {-0.5f, 20, true}, {20, 160, true},              // outside the map
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(is_point_blocked(town, c.x, c.y), c.blocked) << c.x << ", " << c.y;

    // Townsfolk see half tiles as blocked and walk over the spawn chest.
    EXPECT_TRUE(is_tile_blocked(town.map, 1, 1));
    EXPECT_FALSE(is_tile_blocked(town.map, 7, 7));
    EXPECT_TRUE(is_tile_blocked(town.map, -1, 0));
    EXPECT_TRUE(is_tile_blocked(town.map, 0, 10));
}

TEST(TownCollision, TheSpawnMarkerDoesNotHoldThePlayerFast)
{
    TownState town = small_town();
    town.map.zones.push_back(zone(MapObjectKind::Spawn, 4, 4));
    town.map.zones.push_back(zone(MapObjectKind::Portal, 8, 8));
    EXPECT_FALSE(is_box_blocked(town, 66, 66, 70, 70));
    EXPECT_TRUE(is_box_blocked(town, 130, 130, 134, 134));
}

TEST(TownCollision, FountainsAndLightsFillTheTilesTheyAreDrawnOver)
{
    // The objects as the map file lists them: a fountain at (5, 4), drawn over
    // (5..6, 4..5), a light at (2, 7) and the spawn marker at (1, 1).
    const auto map = parse_town_map(R"({"width": 10, "height": 10, "objects": [
        {"kind": "fountain", "x": 5, "y": 4},
        {"kind": "light", "ts": "lights.png", "uv": [1, 2], "x": 2, "y": 7},
        {"kind": "spawn", "name": "start", "x": 1, "y": 1}]})",
                                    "hub.json");
    ASSERT_TRUE(map);
    TownState town;
    town.map = *map;
    struct TileCase {
        const char* name;
        i32 tx, ty;
        bool blocked;
    };
    const TileCase cases[] = {
        {"the fountain's anchor tile", 5, 4, true},
        {"the fountain's right half", 6, 4, true},
        {"the fountain's lower half", 5, 5, true},
        {"the fountain's far corner", 6, 5, true},
        {"right of the fountain", 7, 4, false},
        {"below the fountain", 5, 6, false},
        {"left of the fountain", 4, 4, false},
        {"the light's tile", 2, 7, true},
        {"the spawn marker's tile", 1, 1, false},
    };
    for (const TileCase& c : cases) {
        const f32 left = static_cast<f32>(c.tx) * 16.0f;
        const f32 top = static_cast<f32>(c.ty) * 16.0f;
        EXPECT_EQ(is_box_blocked(town, left + 4, top + 4, left + 8, top + 8), c.blocked) << c.name;
        EXPECT_EQ(is_point_blocked(town, left + 8, top + 8), c.blocked) << c.name;
        EXPECT_EQ(is_tile_blocked(town.map, c.tx, c.ty), c.blocked) << c.name;
    }

    // Walking right along row 4 towards the fountain stops at its tile's edge:
    // the foot box's right side (x + 22) reaches 80 and goes no further.
    town.x = 20.0f;
    town.y = 4.0f * 16.0f - 13.0f; // the foot box (y + 14 .. y + 26) lies within row 4
    town.held_buttons = HeldButtons{.right = true};
    for (int i = 0; i < 40; ++i)
        move_town_player(town, 0.05f);
    EXPECT_FLOAT_EQ(town.x + 22.0f, 80.0f);
}

// How far the player gets from the spawn with each of the four directions
// held for `frames` walking frames of 0.05 s (2 px a frame): down, up, left, right.
std::array<f32, 4> walks_from_spawn(const TownMap& map, u32 frames)
{
    const auto [spawn_x, spawn_y] = town_spawn_point(map);
    const HeldButtons directions[] = {{.down = true}, {.up = true}, {.left = true}, {.right = true}};
    std::array<f32, 4> distances{};
    for (std::size_t d = 0; d < 4; ++d) {
        TownState town;
        town.map = map;
        town.x = spawn_x;
        town.y = spawn_y;
        town.held_buttons = directions[d];
        for (u32 i = 0; i < frames; ++i)
            move_town_player(town, 0.05f);
        distances[d] = std::fabs(town.x - spawn_x) + std::fabs(town.y - spawn_y);
    }
    return distances;
}

TEST(TownSpawn, ThePlayerWalksAwayFromTheSpawnOfAMapWithASpawnMarker)
{
    // The player is put at the marker's anchor times 16, so the foot box
    // overlaps the marker's own tile: every way out must be open.
    TownState town = small_town();
    TownMap map = town.map;
    map.zones.push_back(zone(MapObjectKind::Portal, 8, 1));
    map.zones.push_back(zone(MapObjectKind::Spawn, 4, 4));
    const auto distances = walks_from_spawn(map, 20);
    for (std::size_t d = 0; d < 4; ++d)
        EXPECT_FLOAT_EQ(distances[d], 40.0f) << "direction " << d;
}

TEST(TownSpawn, ThePlayerWalksAwayFromTheSpawnOfTheFallbackTown)
{
    const TownMap map = build_fallback_town_map();
    const auto [spawn_x, spawn_y] = town_spawn_point(map);
    TownState town;
    town.map = map;
    EXPECT_FALSE(is_box_blocked(town, spawn_x + 10, spawn_y + 14, spawn_x + 22, spawn_y + 26));
    const auto distances = walks_from_spawn(map, 40);
    for (std::size_t d = 0; d < 4; ++d)
        EXPECT_GE(distances[d], 32.0f) << "direction " << d;
}

TEST(TownFacing, EightWayIndices)
{
    EXPECT_EQ(direction_index_8way(0, 1), 0);
    EXPECT_EQ(direction_index_8way(1, 1), 1);
    EXPECT_EQ(direction_index_8way(1, 0), 2);
    EXPECT_EQ(direction_index_8way(1, -1), 3);
    EXPECT_EQ(direction_index_8way(0, -1), 4);
    EXPECT_EQ(direction_index_8way(-1, -1), 5);
    EXPECT_EQ(direction_index_8way(-1, 0), 6);
    EXPECT_EQ(direction_index_8way(-1, 1), 7);
}

// Frames of 0.05 s: a step of 2 px walking, 3 px running.
struct WalkCase {
    const char* name;
    std::vector<std::tuple<u32, u32, u8>> codes;
    f32 x, y;
    HeldButtons held;
    u32 frames;
    f32 end_x, end_y;
    u8 facing;
};

TEST(TownWalk, StepsSlidesAndStopsTable)
{
    const f32 d = 0.70710677f * 2.0f;
    const WalkCase cases[] = {
        {"right on free ground", {}, 40, 40, {.right = true}, 3, 46, 40, 2},
        {"running", {}, 40, 40, {.right = true, .b = true}, 2, 46, 40, 2},
        {"diagonal up-right", {}, 40, 40, {.up = true, .right = true}, 1, 40 + d, 40 - d, 3},
        {"up and down cancel", {}, 40, 40, {.up = true, .down = true}, 3, 40, 40, 6},
        // The foot box's right edge (x + 22) stops at the left half's edge, x 80.
        {"into a code-2 tile", {{5, 2, 2}, {5, 3, 2}}, 56, 30, {.right = true}, 4, 58, 30, 2},
        // The box's bottom edge clips a code-5 tile's lower half: one step up, then on.
        {"slide up off a code-5 corner", {{5, 2, 5}}, 57, 16, {.right = true}, 2, 59, 14, 2},
        // The top edge clips a code-4 tile's upper half: one step down.
        {"slide down off a code-4 corner", {{5, 3, 4}}, 57, 36, {.right = true}, 1, 57, 38, 2},
        // Both edges blocked: no slide.
        {"a wall stops without sliding", {{5, 2, 1}, {5, 3, 1}, {5, 1, 1}}, 57, 20, {.right = true}, 2, 57, 20, 2},
        // Walking down against a code-2 tile's left half slides right.
        {"slide right off a code-2 corner", {{2, 4, 2}}, 24, 38, {.down = true}, 1, 26, 38, 0},
        // A diagonal along a wall keeps the free axis.
        {"diagonal along a wall", {{5, 2, 1}, {5, 3, 1}, {5, 4, 1}}, 57, 30, {.down = true, .right = true}, 1, 57,
         30 + d, 1},
    };
    for (const WalkCase& c : cases) {
        TownState town = small_town(c.codes);
        town.x = c.x;
        town.y = c.y;
        town.facing = 6;
        town.held_buttons = c.held;
        for (u32 i = 0; i < c.frames; ++i)
            move_town_player(town, 0.05f);
        EXPECT_FLOAT_EQ(town.x, c.end_x) << c.name;
        EXPECT_FLOAT_EQ(town.y, c.end_y) << c.name;
        EXPECT_EQ(town.facing, c.facing) << c.name;
    }
}

TEST(TownWalk, TheWalkCycleAndTheIdleToggle)
{
    TownState town = small_town();
    town.x = 40;
    town.y = 40;
    town.held_buttons.right = true;
    // 0.14 s for frame 0: three frames of 0.05 s move it on.
    move_town_player(town, 0.05f);
    move_town_player(town, 0.05f);
    EXPECT_EQ(town.walk_frame, 0u);
    move_town_player(town, 0.05f);
    EXPECT_EQ(town.walk_frame, 1u);
    EXPECT_TRUE(town.moving);

    town.held_buttons = {};
    town.walk_frame = 2;
    town.walk_timer = 0.0f;
    for (int i = 0; i < 8; ++i)
        move_town_player(town, 0.05f);
    EXPECT_FALSE(town.moving);
    EXPECT_EQ(town.walk_frame, 1u) << "an even frame turns to 1 after 0.35 s";
    for (int i = 0; i < 7; ++i)
        move_town_player(town, 0.05f);
    EXPECT_EQ(town.walk_frame, 0u) << "and an odd one back to 0";
}

TEST(TownReach, TheNearerAnchorWinsAndTiesKeepTheFirst)
{
    TownState town = small_town();
    // The foot tile of a player at (40, 40) is (3, 3); the reach point (56, 58).
    town.x = 40;
    town.y = 40;
    town.map.zones.push_back(zone(MapObjectKind::Crowe, 0, 0, TileRect{0, 0, 5, 5}));
    town.map.zones.push_back(zone(MapObjectKind::Crucible, 3, 3));
    town.map.zones.push_back(zone(MapObjectKind::Ironvault, 9, 9, TileRect{3, 3, 3, 3}));
    EXPECT_EQ(find_zone_at_player(town), 1u);

    TownState tie = small_town();
    tie.x = 40;
    tie.y = 40;
    // Anchors (2, 3) and (4, 3): centres 40 and 72 on x, 16 each way from 56.
    tie.map.zones.push_back(zone(MapObjectKind::Crowe, 2, 3, TileRect{0, 0, 5, 5}));
    tie.map.zones.push_back(zone(MapObjectKind::Crucible, 4, 3, TileRect{0, 0, 5, 5}));
    EXPECT_EQ(find_zone_at_player(tie), 0u);

    tie.x = 200;
    EXPECT_FALSE(find_zone_at_player(tie));
}

TEST(TownReach, PlayersWithinTwentyFourPixels)
{
    TownState town = small_town();
    town.x = 100;
    town.y = 100;
    HubPlayerState far;
    far.player_id = 1;
    far.name = "far";
    far.x = 124.1f;
    far.y = 100;
    HubPlayerState edge = far;
    edge.player_id = 2;
    edge.name = "edge";
    edge.x = 124.0f;
    HubPlayerState also_edge = edge;
    also_edge.player_id = 3;
    also_edge.x = 76.0f;
    town.hub_players = {far, edge, also_edge};
    auto reach = nearest_player_in_reach(town);
    ASSERT_TRUE(reach);
    EXPECT_EQ(reach->player_id, 2u) << "exactly 24 px is in reach; an equal one does not replace it";

    town.spawn_chest = std::pair<u16, u16>{7, 7}; // centre (120, 120); reach point (116, 118)
    EXPECT_TRUE(is_player_near_tile(town));
    town.x = 80; // 24 px off on x
    EXPECT_FALSE(is_player_near_tile(town));
}

// The A choice at the portal and around it.
struct ChoiceCase {
    const char* name;
    void (*arrange)(TownState&);
    WorldAChoice choice;
};

void at_portal(TownState& town)
{
    town.map.zones.push_back(zone(MapObjectKind::Portal, 5, 5, TileRect{0, 0, 9, 9}));
    town.zone_here = 0;
    town.character.id = 7;
    town.character.name = "Ash";
}

PartyMember member(u32 id, const char* name, bool leader)
{
    PartyMember m;
    m.player_id = id;
    m.name = name;
    m.is_leader = leader;
    return m;
}

TEST(TownWorldA, BranchesAtThePortal)
{
    const ChoiceCase cases[] = {
        {"alone at the portal", [](TownState& t) { at_portal(t); }, WorldAChoice::ZoneAction},
        {"the party's leader",
         [](TownState& t) {
             at_portal(t);
             t.party_members = {member(7, "Ash", true), member(8, "Wren", false)};
         },
         WorldAChoice::ZoneAction},
        {"a member outside a queue, nobody in reach",
         [](TownState& t) {
             at_portal(t);
             t.party_members = {member(8, "Wren", true), member(7, "Ash", false)};
         },
         WorldAChoice::Nothing},
        {"a member outside a queue, someone in reach",
         [](TownState& t) {
             at_portal(t);
             t.party_members = {member(8, "Wren", true), member(7, "Ash", false)};
             t.player_here = TownInvite{"Wren", 8, {}};
         },
         WorldAChoice::PlayerMenu},
        {"a member while the leader's queue waits",
         [](TownState& t) {
             at_portal(t);
             t.party_members = {member(8, "Wren", true), member(7, "Ash", false)};
             t.queue_overlay = QueueOverlay{};
         },
         WorldAChoice::QueueAcceptance},
        {"a member who already accepted",
         [](TownState& t) {
             at_portal(t);
             t.party_members = {member(8, "Wren", true), member(7, "Ash", false)};
             t.queue_overlay = QueueOverlay{};
             t.queue_overlay->accepted = true;
         },
         WorldAChoice::Nothing},
        {"an NPC in reach comes first",
         [](TownState& t) {
             at_portal(t);
             t.npc_here = 0;
         },
         WorldAChoice::Conversation},
        {"the chest popup showing outside zones",
         [](TownState& t) {
             t.chest_popup = true;
             t.player_here = TownInvite{"Wren", 8, {}};
         },
         WorldAChoice::ClosePopup},
        {"next to the unopened spawn chest",
         [](TownState& t) {
             t.x = 100;
             t.y = 100;
             t.spawn_chest = std::pair<u16, u16>{7, 7};
         },
         WorldAChoice::OpenSpawnChest},
        {"next to the opened spawn chest",
         [](TownState& t) {
             t.x = 100;
             t.y = 100;
             t.spawn_chest = std::pair<u16, u16>{7, 7};
             t.spawn_chest_opened = true;
         },
         WorldAChoice::Nothing},
        {"a spawn zone has no action",
         [](TownState& t) {
             t.map.zones.push_back(zone(MapObjectKind::Spawn, 1, 1));
             t.zone_here = 0;
             t.chest_popup = true;
         },
         WorldAChoice::ClosePopup},
    };
    for (const ChoiceCase& c : cases) {
        TownState town = small_town();
        c.arrange(town);
        EXPECT_EQ(world_a_choice(town), c.choice) << c.name;
    }
}

TEST(TownWorldA, ClosingThePopupIsAllAPressDoes)
{
    TownState town = small_town();
    town.chest_popup = true;
    handle_world_a(town);
    EXPECT_FALSE(town.chest_popup);
}

} // namespace
} // namespace morva
