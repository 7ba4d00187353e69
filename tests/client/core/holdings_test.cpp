// The bounds the tables of holdings are built from: what a list, a text or a
// hash map can hold at most, against what one holds however it got there.
#include "client/core/holdings.h"

#include "model/held_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace morva {
namespace {

// The bounds a table's rows are built from hold for what a hash map holds
// however it got there: inserted, erased and inserted again.
TEST(HoldingsBounds, AHashMapHoldsNoMoreThanItsBoundForTheMostEntriesItHeldAtOnce)
{
    using Map = std::unordered_map<u32, std::array<u8, 20>>;
    for (std::size_t most : {std::size_t{1}, std::size_t{7}, std::size_t{256}, std::size_t{4096}}) {
        Map map;
        for (u32 round = 0; round < 4; ++round) {
            for (u32 i = 0; i < most; ++i)
                map[round * 100'000 + i] = {};
            for (u32 i = 0; i < most / 2; ++i)
                map.erase(round * 100'000 + i);
            while (map.size() > most / 2)
                map.erase(map.begin());
        }
        for (u32 i = 0; map.size() < most; ++i)
            map[900'000 + i] = {};
        EXPECT_LE(holding_bytes::hash_map_of(map), holding_bytes::hash_map<Map::value_type>(most)) << most;
    }
    EXPECT_EQ(text_bytes_at_most(128), held_block_bytes(257));
}

TEST(HoldingsBounds, AListOrATextBuiltByAppendingHoldsNoMoreThanItsBound)
{
    for (std::size_t entries : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{256}}) {
        std::vector<Item> list;
        for (std::size_t i = 0; i < entries; ++i) {
            Item item;
            item.name.assign(SERVER_NAME_MAX_BYTES, 'n');
            item.description = std::string(SERVER_TEXT_MAX_BYTES, 'd');
            item.affixes.resize(ITEM_AFFIXES_MAX);
            item.affixes.shrink_to_fit();
            item.sigils.resize(ITEM_SOCKETS_MAX);
            item.sigils.shrink_to_fit();
            list.push_back(std::move(item));
        }
        EXPECT_LE(owned_bytes(list), list_bytes_at_most<Item>(entries, 2 * entries)) << entries;
    }
    for (std::size_t bytes : {std::size_t{16}, std::size_t{128}, std::size_t{1152}}) {
        std::string text = "NAME";
        while (text.size() < bytes)
            text += " AND MORE";
        text.resize(bytes);
        EXPECT_LE(owned_bytes(text), text_bytes_at_most(bytes)) << bytes;
    }
}

} // namespace
} // namespace morva
