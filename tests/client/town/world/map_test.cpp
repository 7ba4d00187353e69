// Reading the town map file and the fallback town.
#include "client/town/world/map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>

namespace morva {
namespace {

// Pairs the parser's result with everything it wrote to stderr, so each test can check the outcome
// and its log line together.
struct Parsed {
    std::optional<TownMap> map;
    std::string log;
};

// Parses `text` as if it were read from a/maps/hub.json, which is the path the expected log lines
// quote.
Parsed parse(const std::string& text)
{
    // Capture must start before the parse and be read back once after it, or the log lines leak
    // into the test output.
    testing::internal::CaptureStderr();
    auto map = parse_town_map(text, "a/maps/hub.json");
    return {std::move(map), testing::internal::GetCapturedStderr()};
}

// Standard 64-bit FNV-1a over the bytes, used to pin a whole grid's contents in a single compared
// number.
u64 fnv1a(std::span<const u8> bytes)
{
    u64 hash = 0xcbf29ce484222325ull;
    for (u8 b : bytes)
        hash = (hash ^ b) * 0x100000001b3ull;
    return hash;
}

TEST(TownMapFile, RejectionsAndTheirLogLines)
{
    struct Case {
        std::string text;
        std::string log;
    };
    // Both a zero size and absent or null objects are refused with one log line; text that is not
    // JSON gets its own line.
    const std::vector<Case> cases{
        {R"({"width": 0, "objects": []})", "[hub_map] parse failed for a/maps/hub.json \u2014 using fallback\n"},
        {R"({"height": 0, "objects": []})", "[hub_map] parse failed for a/maps/hub.json \u2014 using fallback\n"},
        {R"({"width": 4, "height": 4})", "[hub_map] parse failed for a/maps/hub.json \u2014 using fallback\n"},
        {R"({"objects": null})", "[hub_map] parse failed for a/maps/hub.json \u2014 using fallback\n"},
        {R"({"objects": [)", "[hub_map] JSON error in a/maps/hub.json: not valid JSON \u2014 using fallback\n"},
    };
    for (const Case& c : cases) {
        Parsed parsed = parse(c.text);
        EXPECT_FALSE(parsed.map) << c.text;
        EXPECT_EQ(parsed.log, c.log) << c.text;
    }
}

TEST(TownMapFile, AHugeMapIsRefusedBeforeAnythingIsAllocated)
{
    // Each side is the largest u32, so width times height cannot fit in 32 bits; the expected log
    // line shows it is refused rather than allocated.
    Parsed parsed = parse(R"({"width": 4294967295, "height": 4294967295, "objects": []})");
    EXPECT_FALSE(parsed.map);
    EXPECT_NE(parsed.log.find("larger than the client takes"), std::string::npos);
}

TEST(TownMapFile, SizesThatAreNoIntegerCountAsAbsent)
{
    // Negative, fractional, exponent and string sizes all fall back to 96 x 96; objects given as
    // an object or a number give no zones here, unlike null in the rejection table.
    for (const char* text : {R"({"width": -5, "height": 12.0, "objects": {}})",
                             R"({"width": 1e2, "height": "7", "objects": 3})"}) {
        Parsed parsed = parse(text);
        ASSERT_TRUE(parsed.map) << text;
        EXPECT_EQ(parsed.map->width, 96u);
        EXPECT_EQ(parsed.map->height, 96u);
        EXPECT_TRUE(parsed.map->zones.empty());
        EXPECT_EQ(parsed.map->collision.size(), 96u * 96u);
        EXPECT_EQ(parsed.map->ground.size(), 96u * 96u);
        EXPECT_EQ(parsed.log, "[hub_map] loaded a/maps/hub.json  (96\u00d796)\n");
    }
}

TEST(TownMapFile, CollisionCodes)
{
    Parsed parsed = parse(R"({"width": 3, "height": 2, "objects": [], "collision": [7, true, false, "x", 2, 5000000000]})");
    ASSERT_TRUE(parsed.map);
    // Per the expectation, 7 and 5000000000 both become 5, true becomes 1, and false and "x"
    // become 0.
    EXPECT_EQ(parsed.map->collision, (std::vector<u8>{5, 1, 0, 0, 2, 5}));

    Parsed short_one = parse(R"({"width": 3, "height": 2, "objects": [], "collision": [1, 1, 1, 1, 1]})");
    ASSERT_TRUE(short_one.map);
    // A collision array whose length is not width times height (5 against 3 x 2 = 6) is thrown out
    // whole, and every tile reads passable.
    EXPECT_EQ(short_one.map->collision, std::vector<u8>(6, 0));
    EXPECT_NE(short_one.log.find("[hub_map] collision length 5 \u2260 6, defaulting to passable\n"), std::string::npos);
}

TEST(TownMapFile, ObjectsBecomeZonesLightsAndFountains)
{
    Parsed parsed = parse(R"({"width": 20, "height": 20, "objects": [
        {"kind": "tradehouse", "name": "T", "x": 1, "y": 2},
        {"kind": "auction_house", "x": 1, "y": 2, "zone": [10, 10, 12, 11]},
        {"kind": "Portal", "x": -2, "y": 0, "zone": [10, 10, 12]},
        {"kind": "npc", "x": 3.0, "y": 0},
        {"x": 1, "y": 1},
        {"kind": "light", "ts": "a.png", "uv": [1], "x": 65537, "y": 2},
        {"kind": "light", "ts": "a.png", "uv": [1, -1], "x": 1, "y": 2},
        {"kind": "light", "ts": "a.png", "uv": [4, 5], "rot": 1.5, "x": 1, "y": 2},
        {"kind": "fountain", "x": 4, "y": 5},
        {"kind": "fountain", "x": -4, "y": 5}
    ]})");
    ASSERT_TRUE(parsed.map);
    const TownMap& map = *parsed.map;
    // Only three zones survive: "tradehouse" maps to AuctionHouse, "Portal" with a capital P is
    // Other, and the npc and the kindless object add none.
    ASSERT_EQ(map.zones.size(), 3u);
    EXPECT_EQ(map.zones[0].kind, MapObjectKind::AuctionHouse);
    EXPECT_EQ(map.zones[0].name, "T");
    EXPECT_FALSE(map.zones[0].rect);
    EXPECT_EQ(map.zones[1].kind, MapObjectKind::AuctionHouse);
    EXPECT_EQ(map.zones[1].rect, (TileRect{10, 10, 12, 11}));
    EXPECT_EQ(map.zones[2].kind, MapObjectKind::Other);
    EXPECT_EQ(map.zones[2].x, -2);
    EXPECT_FALSE(map.zones[2].rect);
    // The light at x 65537 gives no entry, a uv holding -1 keeps the light with no source, and
    // only uv [4, 5] with its rot makes a full source.
    ASSERT_EQ(map.lights.size(), 2u);
    EXPECT_EQ(map.lights[0], (MapLight{std::nullopt, 1, 2}));
    EXPECT_EQ(map.lights[1], (MapLight{MapLightSource{"a.png", 4, 5, 1.5f}, 1, 2}));
    // The fountain at x -4 is dropped.
    EXPECT_EQ(map.fountains, (std::vector<std::pair<u16, u16>>{{4, 5}}));
}

TEST(TownMapFile, LayersTilesetsPaintAndSpawnZones)
{
    Parsed parsed = parse(R"({"width": 2, "height": 2, "objects": [],
        "tilesets": [{"path": "a.png"}, {"name": "b"}, {"path": "c.png"}],
        "tile_paint": [1, 300, -1, "x"],
        "baked_ground": "maps/ground.png",
        "layers": {"ground": [[0, 1, 2], [[0, 1, 2], [1, 3, 4, 9], [1, -1, 0]], 7], "mask": 3},
        "spawn_zones": [{"zone": [1, 2, 3, 4], "x": 5, "y": 6, "chest": [7, 8]}, {"zone": [1, 2], "x": 5, "y": 6, "chest": [7, 8]}],
        "fringe_top": [0, 1, 258, "x", 4]
    })");
    ASSERT_TRUE(parsed.map);
    const TownMap& map = *parsed.map;
    // Tilesets with no path are skipped rather than stored as empty.
    EXPECT_EQ(map.tilesets, (std::vector<std::string>{"a.png", "c.png"}));
    // Out-of-range paint wraps rather than clamps: 300 gives 44 (300 - 256); -1 and "x" give 0.
    EXPECT_EQ(map.tile_paint, (std::vector<u8>{1, 44, 0, 0}));
    EXPECT_EQ(map.baked_ground, "maps/ground.png");
    // One ground cell per layer entry: a bare triple, a list of triples (the extra 9 cut off, the
    // triple with -1 dropped), and 7 gives an empty cell.
    ASSERT_EQ(map.ground.size(), 3u);
    EXPECT_EQ(map.ground[0], (LayerCell{{0, 1, 2}}));
    EXPECT_EQ(map.ground[1], (LayerCell{{0, 1, 2}, {1, 3, 4}}));
    EXPECT_TRUE(map.ground[2].empty());
    // A mask given as a number still comes back as width times height = 4 cells.
    EXPECT_EQ(map.mask.size(), 4u);
    EXPECT_EQ(map.spawn_zones, (std::vector<SpawnZone>{{{1, 2, 3, 4}, 5, 6, 7, 8}}));
    // Here, too, 258 wraps to 2.
    EXPECT_EQ(map.fringe_top, (std::vector<u8>{0, 1, 2, 0, 4}));
}

TEST(TownMapFile, AMissingFileGivesTheFallbackSilently)
{
    testing::internal::CaptureStderr();
    TownMap map = load_town_map("/nonexistent-asset-root");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(map.width, 96u);
    EXPECT_EQ(map.zones.size(), 9u);
    // 736 and 1120 are the first zone's anchor (46, 70) times 16 tiles.
    EXPECT_EQ(town_spawn_point(map), (std::pair<f32, f32>{736.0f, 1120.0f}));
}

TEST(TownMapFile, TheFirstSpawnZoneGivesTheSpawn)
{
    Parsed parsed = parse(R"({"objects": [{"kind": "npc", "x": 1, "y": 1}, {"kind": "spawn", "x": 10, "y": 20}, {"kind": "spawn", "x": 1, "y": 1}]})");
    ASSERT_TRUE(parsed.map);
    // The npc is skipped; the first Spawn object's anchor (10, 20) times 16 gives (160, 320).
    EXPECT_EQ(town_spawn_point(*parsed.map), (std::pair<f32, f32>{160.0f, 320.0f}));
}

TEST(FallbackTown, RegionGridAndCollision)
{
    const RegionGrid grid = build_region_grid();
    // The grid is indexed x + 96 * y.
    EXPECT_EQ(grid[38 + 96 * 13], 1);  // a portal post
    EXPECT_EQ(grid[47 + 96 * 37], 10); // the bounty board on the plaza
    EXPECT_EQ(grid[0], 0);
    EXPECT_EQ(fnv1a(grid), 8217938049424963317ull);
    TownMap map = build_fallback_town_map();
    EXPECT_EQ(std::count(map.collision.begin(), map.collision.end(), 1), 20);
    EXPECT_EQ(map.zones[0], (InteractionZone{TileRect{38, 72, 57, 84}, "VARNHOLT", 46, 70, MapObjectKind::Spawn}));
    EXPECT_EQ(map.zones[8].name, "BOUNTY BOARD");
}

TEST(FallbackTown, TheSpawnFootBoxIsFree)
{
    // The player's foot box spans (x + 10 .. x + 22, y + 14 .. y + 26).
    TownMap map = build_fallback_town_map();
    auto [x, y] = town_spawn_point(map);
    // Tests the foot box's four corners; each pixel coordinate divided by 16 gives the tile to
    // check.
    for (f32 py : {y + 14, y + 26})
        for (f32 px : {x + 10, x + 22}) {
            const u32 tx = static_cast<u32>(px) / 16;
            const u32 ty = static_cast<u32>(py) / 16;
            EXPECT_EQ(map.collision[tx + map.width * ty], 0) << tx << "," << ty;
        }
}

TEST(TownColours, Tables)
{
    EXPECT_EQ(region_color(0), 0xff2d5523u);
    EXPECT_EQ(region_color(11), 0xffaf642au);
    // Index 12 gives the same colour as index 0, and paint indices 30 and 255 share one colour.
    EXPECT_EQ(region_color(12), 0xff2d5523u);
    EXPECT_EQ(paint_color(1), 0xff6eaa41u);
    EXPECT_EQ(paint_color(29), 0xff120c1cu);
    EXPECT_EQ(paint_color(30), 0xff16181eu);
    EXPECT_EQ(paint_color(255), 0xff16181eu);
}

} // namespace
} // namespace morva
