// The set of map cells: sorted keys, each once, with the set operations the
// run's cell lists use.
#include "model/cell_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace morva {
namespace {

TEST(CellSet, HoldsEachCellOnceInOrderOfColumnThenRow)
{
    const CellSet set = CellSet::of({{5, 1}, {0, 9}, {5, 0}, {0, 9}, {65535, 65535}, {0, 0}});
    EXPECT_EQ(set.size(), 5u);
    EXPECT_EQ(std::vector<MapCellPos>(set.begin(), set.end()),
              (std::vector<MapCellPos>{{0, 0}, {0, 9}, {5, 0}, {5, 1}, {65535, 65535}}));
    EXPECT_EQ(set, (CellSet{{0, 0}, {0, 9}, {5, 0}, {5, 1}, {65535, 65535}}));
    EXPECT_TRUE(set.contains({65535, 65535}));
    EXPECT_FALSE(set.contains({9, 0}));
    // A list built at once holds no room past its cells.
    EXPECT_EQ(set.capacity(), set.size());
}

TEST(CellSet, InsertsAndErasesSingleCells)
{
    struct Step {
        bool insert;
        MapCellPos cell;
        std::size_t answer; // inserted (1) or not, erased (1) or not
        std::vector<MapCellPos> after;
    };
    const Step steps[] = {
        {true, {3, 3}, 1, {{3, 3}}},
        {true, {1, 7}, 1, {{1, 7}, {3, 3}}},
        {true, {3, 3}, 0, {{1, 7}, {3, 3}}},
        {true, {3, 2}, 1, {{1, 7}, {3, 2}, {3, 3}}},
        {false, {9, 9}, 0, {{1, 7}, {3, 2}, {3, 3}}},
        {false, {3, 2}, 1, {{1, 7}, {3, 3}}},
        {false, {1, 7}, 1, {{3, 3}}},
    };
    CellSet set;
    for (const Step& step : steps) {
        const std::size_t answer = step.insert ? (set.insert(step.cell) ? 1 : 0) : set.erase(step.cell);
        EXPECT_EQ(answer, step.answer);
        EXPECT_EQ(std::vector<MapCellPos>(set.begin(), set.end()), step.after);
    }
    set.clear();
    EXPECT_TRUE(set.empty());
}

// Cells added one at a time grow the list by an eighth, never to twice what
// it holds: the most a set of n cells takes is about 4.5 n bytes.
TEST(CellSet, GrowsByAnEighthAtATime)
{
    CellSet set;
    for (u32 i = 0; i < 40'000; ++i) {
        set.insert({static_cast<u16>(i % 200), static_cast<u16>(i / 200)});
        ASSERT_LE(set.capacity(), set.size() + set.size() / 8 + 16);
    }
    EXPECT_EQ(set.size(), 40'000u);
}

} // namespace
} // namespace morva
