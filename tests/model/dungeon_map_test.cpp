// The dungeon map record: golden size, per-list failures, the reservation cap
// on a hostile count, and the safe cell lookup.
#include "model/records/dungeon_map.h"
#include "tests/model/wire_bytes.h"
#include "tests/model/wire_samples.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::put32;
using test::put64;
// Writes little-endian, low byte first: 0x0102 is pushed as 02 then 01.
void put16(std::vector<u8>& out, u16 v)
{
    out.push_back(u8(v));
    out.push_back(u8(v >> 8));
}

// An encoded map built field by field, independent of the record's description.
struct MapBytes {
    // Eight zero bytes make an empty list, holding only its 64-bit count of zero.
    std::vector<u8> tiles = std::vector<u8>(8, 0);
    u32 width = 0;
    u32 height = 0;
    // The twelve lists after the spawn positions, each already encoded.
    std::vector<std::vector<u8>> lists = std::vector<std::vector<u8>>(10, std::vector<u8>(8, 0));
    u8 tileset_id = 0;

    // The layout is: tiles, then 32-bit width and height, a 64-bit seed, four 32-bit spawn values,
    // the lists in MapList order, and one tileset byte. With every list empty, that is 8 + 4 + 4 +
    // 8 + 16 + 80 + 1 = 121 bytes.
    std::vector<u8> bytes() const
    {
        std::vector<u8> out = tiles;
        put32(out, width);
        put32(out, height);
        put64(out, 0x1122334455667788ull); // seed
        for (u32 spawn : {16u, 32u, 48u, 64u})
            put32(out, spawn);
        for (const auto& list : lists)
            out.insert(out.end(), list.begin(), list.end());
        out.push_back(tileset_id);
        return out;
    }
};

// The order must follow the lists' order on the wire, since each name indexes MapBytes::lists.
enum MapList { Overlays, Canal, Platforms, Objects, EnemySpawns, Torches, Chests, Breakables, Clutter, Crucibles };

// Builds a list of one entry: a 64-bit count of 1, 16-bit x and y, then the kind's bytes as given.
// The kind is empty for a bare pair, one byte for torches and clutter, and four bytes for an
// enumeration index.
std::vector<u8> one_entry(u16 x, u16 y, std::vector<u8> kind)
{
    std::vector<u8> out;
    put64(out, 1);
    put16(out, x);
    put16(out, y);
    out.insert(out.end(), kind.begin(), kind.end());
    return out;
}

// An enumeration's variant index as four little-endian bytes.
std::vector<u8> index32(u32 v)
{
    std::vector<u8> out;
    put32(out, v);
    return out;
}

TEST(DungeonMap, EmptyMapIs121BytesAndKeepsItsClaimedSize)
{
    MapBytes m;
    // 70000 does not fit in 16 bits and still comes back intact. The tiles list stays empty
    // although the grid claims 3 × 70000 cells: the decoder does not tie the list's length to the
    // grid.
    m.width = 70000;
    m.height = 3;
    m.tileset_id = 4;
    auto bytes = m.bytes();
    ASSERT_EQ(bytes.size(), 121u);

    WireReader r(bytes);
    auto map = read_dungeon_map(r);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->width, 70000u);
    EXPECT_EQ(map->height, 3u);
    EXPECT_EQ(map->seed, 0x1122334455667788ull);
    EXPECT_EQ(map->spawn2_y, 64u);
    EXPECT_EQ(map->tileset_id, 4);
    EXPECT_TRUE(map->tiles.empty());
    // Re-encoding the decoded map yields the input bytes exactly.
    EXPECT_EQ(encode_value(*map), bytes);
    EXPECT_EQ(wire_size(DungeonMap{}), 121u);
}

TEST(DungeonMap, A128By128GridCarries65544TileBytes)
{
    DungeonMap map;
    map.width = map.height = 128;
    map.tiles.assign(128 * 128, MapTile::Floor);
    // 128 × 128 = 16384 cells at four bytes each is 65536 bytes, plus the 8-byte count.
    EXPECT_EQ(wire_size(map.tiles), 65'544u);
    // The empty map's 121 bytes already include the tiles count, so only the cells are added.
    EXPECT_EQ(wire_size(map), 121u + 65'536u);
}

TEST(DungeonMap, EntryKindsAreCheckedPerList)
{
    struct Case {
        const char* name;
        int list; // -1: the tiles list
        std::vector<u8> entry;
        std::string failure; // empty: decodes
    } cases[] = {
        {"cell 2 is Door", -1, index32(2), ""},
        {"cell 3", -1, index32(3), "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {"overlay kind 2", Overlays, one_entry(1, 2, index32(2)), ""},
        {"overlay kind 3", Overlays, one_entry(1, 2, index32(3)),
         "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {"canal kind 0", Canal, one_entry(1, 2, index32(0)), ""},
        {"canal kind 1", Canal, one_entry(1, 2, index32(1)),
         "invalid value: integer `1`, expected variant index 0 <= i < 1"},
        {"object kind 1", Objects, one_entry(1, 2, index32(1)),
         "invalid value: integer `1`, expected variant index 0 <= i < 1"},
        {"torch kind byte 255", Torches, one_entry(1, 2, {255}), ""},
        {"clutter kind byte 255", Clutter, one_entry(1, 2, {255}), ""},
        {"crucible pair", Crucibles, one_entry(65535, 0, {}), ""},
        {"platform pair cut short", Platforms, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2},
         "io error: unexpected end of file"},
    };
    // A tiles case replaces the tiles list with a count of 1 followed by the entry. Any other case
    // replaces only the chosen list and keeps the rest empty.
    for (const auto& c : cases) {
        MapBytes m;
        if (c.list < 0) {
            m.tiles.clear();
            put64(m.tiles, 1);
            m.tiles.insert(m.tiles.end(), c.entry.begin(), c.entry.end());
        } else {
            m.lists[static_cast<std::size_t>(c.list)] = c.entry;
        }
        auto bytes = m.bytes();
        auto map = decode_value<DungeonMap>(bytes);
        if (c.failure.empty()) {
            // A valid entry must also re-encode to the same bytes.
            ASSERT_TRUE(map) << c.name << ": " << map.error().text;
            EXPECT_EQ(encode_value(*map), bytes) << c.name;
        } else {
            ASSERT_FALSE(map) << c.name;
            EXPECT_EQ(map.error().text, c.failure) << c.name;
        }
    }
    // The torch's kind byte is read raw, so 255 comes back as the cell's third value.
    MapBytes torch;
    torch.lists[Torches] = one_entry(3, 4, {255});
    auto map = decode_value<DungeonMap>(torch.bytes());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->torches.at(0), (MapKindCell{3, 4, 255}));
}

TEST(DungeonMap, AShortTilesListDecodes)
{
    MapBytes m;
    m.width = 4;
    m.height = 4;
    m.tiles.clear();
    // Two cells for a 4 × 4 grid still decode. Index 1 reads as Floor and index 0 as Wall.
    put64(m.tiles, 2);
    put32(m.tiles, 1);
    put32(m.tiles, 0);
    auto map = decode_value<DungeonMap>(m.bytes());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->tiles, (std::vector<MapTile>{MapTile::Floor, MapTile::Wall}));
}

TEST(DungeonMap, AHostileCellCountReservesAtMostTheCap)
{
    MapBytes m;
    m.tiles.clear();
    // Claims 0xFFFFFFFF cells but sends one, so the read runs out of input.
    put64(m.tiles, 0xFFFF'FFFFull);
    put32(m.tiles, 1);
    auto bytes = m.bytes();
    WireReader r(bytes);
    DungeonMap map;
    wire_read(r, map);
    ASSERT_FALSE(r.ok());
    // Even so, the list reserved no more than MAX_PREALLOC_BYTES for the count it was given.
    EXPECT_LE(map.tiles.capacity() * sizeof(MapTile), MAX_PREALLOC_BYTES);
    EXPECT_GE(map.tiles.capacity(), 1u); // it did reserve, up to the cap
}

TEST(DungeonMap, CellLookupNeverReadsPastTheList)
{
    DungeonMap map;
    map.width = 3;
    // A 3 × 2 grid holds 6 cells, but only four are given: row 0 and the first cell of row 1.
    map.height = 2;
    // Row 0 complete, row 1 holds one cell only.
    map.tiles = {MapTile::Floor, MapTile::Door, MapTile::Floor, MapTile::Floor};

    struct Case {
        i64 x, y;
        std::optional<MapTile> expected;
    } cases[] = {
        {0, 0, MapTile::Floor}, {1, 0, MapTile::Door},   {0, 1, MapTile::Floor},
        {1, 1, MapTile::Wall}, // inside the grid, beyond the list
        {2, 1, MapTile::Wall},  {3, 0, std::nullopt},     {0, 2, std::nullopt},
        {-1, 0, std::nullopt},  {0, -1, std::nullopt},
    };
    // A cell inside the grid but past the list reads as Wall, and a cell outside the grid gives no
    // value. For example, (1, 1) is cell 4 of 0..3, so it reads Wall, while (3, 0) lies beyond the
    // width.
    for (const auto& c : cases)
        EXPECT_EQ(map_cell(map, c.x, c.y), c.expected) << c.x << "," << c.y;

    // A grid the server claims but cannot have sent: the index must not wrap
    // around 32 bits into the list.
    DungeonMap huge;
    huge.width = 0xFFFF'FFFFu;
    huge.height = 0xFFFF'FFFFu;
    huge.tiles = {MapTile::Floor};
    EXPECT_EQ(map_cell(huge, 1, 1), MapTile::Wall);
    // The cell is far inside the claimed grid and far past the one-cell list, so it must read as
    // Wall.
    EXPECT_EQ(map_cell(huge, 0xFFFF'FFFEll, 0xFFFF'FFFEll), MapTile::Wall);
    EXPECT_EQ(map_cell(huge, 0, 0), MapTile::Floor);
    // The count is 0xFFFFFFFF squared, kept whole in 64 bits.
    EXPECT_EQ(map_cell_count(huge), 0xFFFF'FFFE'0000'0001ull);
    EXPECT_FALSE(map_grid_is_plausible(huge));

    // 2048 × 1024 = 2,097,152 cells is accepted, while one more row is refused.
    DungeonMap largest;
    largest.width = 2048;
    largest.height = 1024;
    EXPECT_TRUE(map_grid_is_plausible(largest));
    largest.height = 1025;
    EXPECT_FALSE(map_grid_is_plausible(largest));
}

TEST(DungeonMap, RoundTripsAndEveryStrictPrefixFails)
{
    SampleFiller filler(5);
    auto map = filler.make<DungeonMap>();
    auto bytes = encode_value(map);
    auto back = decode_value<DungeonMap>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, map);
    // Every prefix fails, from zero bytes up to one byte short, so no cut-off map decodes as a
    // complete one.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(decode_value<DungeonMap>(std::span<const u8>(bytes.data(), n))) << n;
}

} // namespace
} // namespace morva
