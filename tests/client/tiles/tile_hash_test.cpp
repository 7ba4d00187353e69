// Position hashes and the weighted pick.
#include "client/tiles/tile_hash.h"

#include <gtest/gtest.h>

#include <vector>

namespace morva {
namespace {

struct HashCase {
    u32 x;
    u32 y;
    f32 a;
    u32 c;
    f32 b;
};

// Values worked out independently of this code.
const HashCase HASH_CASES[] = {
    {0, 0, 0.0f, 0u, 0.0f},
    {1, 0, 0.5331092476844788f, 2289636707u, 0.5231218338012695f},
    {0, 1, 0.8198922872543335f, 3521433399u, 0.7605350613594055f},
    {7, 3, 0.7678949236869812f, 3298059380u, 0.8805448412895203f},
    {100, 200, 0.8715245127677917f, 3743189926u, 0.29368987679481506f},
};

TEST(TileHash, KnownValues)
{
    for (const auto& c : HASH_CASES) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(position_hash_a(c.x, c.y), c.a);
        EXPECT_EQ(position_hash_c(c.x, c.y), c.c);
        EXPECT_EQ(position_hash_b(c.x, c.y), c.b);
    }
}

// The f32 conversion rounds the largest hashes up to exactly 1.0, and a
// fraction of 1.0 never passes the last running sum: the base tile wins.
TEST(TileHash, FractionCanReachOneAndPicksTheBase)
{
    EXPECT_EQ(position_hash_a(10330, 611), 1.0f);
    TilesetConfig config;
    config.floor_base = TilePos{9, 9};
    config.floor_variations = {{{1, 1}, 2.0f}, {{2, 2}, 1.0f}};
    EXPECT_EQ(floor_pick(config, 10330, 611), (TilePos{9, 9}));
}

struct PickCase {
    const char* name;
    std::vector<FloorVariation> variations;
    f32 u;
    TilePos expected;
};

constexpr TilePos BASE{1, 5};
constexpr TilePos A{2, 0};
constexpr TilePos B{3, 0};

const PickCase PICK_CASES[] = {
    {"no variations", {}, 0.5f, BASE},
    {"sum zero", {{A, 0.0f}, {B, 0.0f}}, 0.0f, BASE},
    {"sum negative", {{A, -1.0f}, {B, 0.5f}}, 0.1f, BASE},
    {"nan weight", {{A, std::numeric_limits<f32>::quiet_NaN()}}, 0.1f, BASE},
    {"below one first", {{A, 0.2f}, {B, 0.3f}}, 0.1f, A},
    {"below one second", {{A, 0.2f}, {B, 0.3f}}, 0.4f, B},
    {"below one remainder is the base", {{A, 0.2f}, {B, 0.3f}}, 0.6f, BASE},
    // r = 0.5 equals the first running sum: the comparison is strict.
    {"strict greater", {{A, 0.5f}, {B, 0.5f}}, 0.5f, B},
    {"above one scales", {{A, 1.0f}, {B, 2.0f}}, 0.34f, B},
    {"above one first", {{A, 1.0f}, {B, 2.0f}}, 0.33f, A},
    {"u of one", {{A, 1.0f}, {B, 2.0f}}, 1.0f, BASE},
};

TEST(TileHash, WeightedPick)
{
    for (const auto& c : PICK_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(weighted_pick(c.variations, BASE, c.u), c.expected);
    }
}

TEST(TileHash, FloorBaseDefaultsToColumnOneRowFive)
{
    EXPECT_EQ(floor_pick(TilesetConfig{}, 3, 4), (TilePos{1, 5}));
}

} // namespace
} // namespace morva
