// The tile-layer table.
#include "client/tiles/tile_layers.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

// Builds a TilesetConfig whose tile_layers hold the given key texts.
TilesetConfig layered(std::initializer_list<std::pair<const char*, TileLayer>> entries)
{
    TilesetConfig config;
    for (const auto& [key, layer] : entries)
        config.tile_layers[key] = layer;
    return config;
}

struct LookupCase {
    u32 col;
    u32 row;
    u8 expected;
};

TEST(TileLayers, LookupTable)
{
    // Only canonical "col,row" decimal keys count: leading zeros, spaces, signs, a third field, an
    // empty row and columns past u32 are dropped, leaving (1, 2) as Ground.
    const auto table = build_tile_layer_table(layered({
        {"3,4", TileLayer::Fringe},
        {"0,0", TileLayer::Mask},
        {"12,0", TileLayer::Ground},
        {"4000000000,7", TileLayer::Fringe}, // beyond the dense span
        {"300,2", TileLayer::Mask},
        {"01,2", TileLayer::Fringe}, // never the text of a tile
        {" 1,2", TileLayer::Fringe},
        {"1,2,3", TileLayer::Fringe},
        {"-1,2", TileLayer::Fringe},
        {"1,", TileLayer::Fringe},
        {"4294967296,0", TileLayer::Fringe},
    }));
    // Ground reads 0, Mask 1 and Fringe 2; column 4000000000 is still found.
    const LookupCase cases[] = {
        {3, 4, 2}, {0, 0, 1}, {12, 0, 0}, {4000000000u, 7, 2}, {300, 2, 1},
        {1, 2, 0}, {3, 3, 0}, {4, 4, 0}, {300, 3, 0}, {0, 4294967295u, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        EXPECT_EQ(lookup_tile_layer(c.col, c.row, table), c.expected);
    }
}

TEST(TileLayers, EmptyTableIsGround)
{
    const auto table = build_tile_layer_table(TilesetConfig{});
    EXPECT_EQ(lookup_tile_layer(0, 0, table), 0);
    EXPECT_EQ(lookup_tile_layer(5, 9, table), 0);
    // A default-constructed table also reads 0.
    EXPECT_EQ(lookup_tile_layer(0, 0, TileLayerTable{}), 0);
}

TEST(TileLayers, ParseTileKey)
{
    EXPECT_EQ(parse_tile_key("0,0"), (TilePos{0, 0}));
    EXPECT_EQ(parse_tile_key("4294967295,10"), (TilePos{4294967295u, 10}));
    // Rejects empty parts, leading zeros or signs, spaces, non-digits, trailing commas and values
    // past u32.
    for (const char* bad : {"", ",", "0", "00,1", "1,01", "+1,1", "1,-1", "1 ,1", "a,b", "1,2,", "4294967296,1"})
        EXPECT_FALSE(parse_tile_key(bad).has_value()) << bad;
}

} // namespace
} // namespace morva
