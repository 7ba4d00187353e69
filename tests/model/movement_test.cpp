// The movement rule against small maps drawn as text: '#' wall, '.' floor, 'D' door.
#include "model/movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace morva {
namespace {

DungeonMap map_from(const std::vector<std::string>& rows)
{
    DungeonMap map;
    map.height = static_cast<u32>(rows.size());
    map.width = static_cast<u32>(rows.front().size());
    for (const auto& row : rows)
        for (char c : row)
            map.tiles.push_back(c == '#' ? MapTile::Wall : c == 'D' ? MapTile::Door : MapTile::Floor);
    return map;
}

const CellSet NONE;

struct Move {
    f32 x, y, dx, dy;
    bool moves;
    u8 facing;
};

MovingEntity run(const DungeonMap& map, const Move& m, const CellSet& hard = NONE, const CellSet& ledge = NONE,
                 const CellSet& chests = NONE, std::span<const BlockerRect> rects = {})
{
    MovingEntity e{m.x, m.y, 3};
    try_move_entity(e, map, hard, ledge, m.dx, m.dy, chests, NONE, NONE, rects);
    return e;
}

void expect_move(const DungeonMap&, const Move& m, const MovingEntity& e)
{
    SCOPED_TRACE(testing::Message() << "from (" << m.x << ", " << m.y << ") by (" << m.dx << ", " << m.dy << ")");
    EXPECT_EQ(e.facing, m.facing);
    if (m.moves) {
        EXPECT_EQ(e.x, m.x + m.dx);
        EXPECT_EQ(e.y, m.y + m.dy);
    } else {
        EXPECT_EQ(e.x, m.x);
        EXPECT_EQ(e.y, m.y);
    }
}

TEST(Movement, OpenFloorFacingAndEdges)
{
    auto map = map_from({
        "......",
        "......",
        "......",
        "......",
    });
    const Move cases[] = {
        {16, 16, 0, 0, true, 3},           // no displacement: nothing changes, facing stays up
        {16, 16, 2, -2, true, 2},          // |dx| = |dy|, dx > 0: right
        {16, 16, -2, 2, true, 1},          // |dx| = |dy|, dx < 0: left
        {16, 16, 0, 1, true, 0},           // down
        {16, 16, 0.5f, -1, true, 3},       // dominant up
        {0, 0, -8.5f, 0, false, 1},        // left corner at -0.5: negative refuses
        {0, 0, -8, 0, true, 1},            // left corner at 0: allowed
        {64, 0, 7.999f, 0, true, 2},       // right corner at 95.999: column 5 (last)
        {64, 0, 8, 0, false, 2},           // right corner at 96: column 6, outside the grid
        {0, 36, 0, 2, false, 0},           // bottom corner at 64: row 4, outside
    };
    for (const auto& m : cases)
        expect_move(map, m, run(map, m));
}

TEST(Movement, ColumnBoundaryFallsOnExactSixteen)
{
    auto map = map_from({"....", "....", "...."});
    CellSet hard_column_0{{0, 0}, {0, 1}, {0, 2}};
    // left = x + dx + 8: 15.999 lies in column 0 (hard), 16.0 in column 1.
    Move just_inside{10, 0, -2.001f, 0, false, 1};
    expect_move(map, just_inside, run(map, just_inside, hard_column_0));
    Move on_the_line{10, 0, -2, 0, true, 1};
    expect_move(map, on_the_line, run(map, on_the_line, hard_column_0));
}

TEST(Movement, WallFaceAndLedges)
{
    auto map = map_from({
        "#####",
        "#...#",
        "#...#",
        "#####",
    });
    // Standing so the top corners sit in row 0 (wall with floor below): passable.
    Move into_top_wall{16, -2, 0, -1, true, 3};
    expect_move(map, into_top_wall, run(map, into_top_wall));

    // The same top wall cells as ledges block.
    CellSet ledge{{1, 0}, {2, 0}};
    Move blocked{16, -2, 0, -1, false, 3};
    expect_move(map, blocked, run(map, blocked, NONE, ledge));

    // A wall in the top row whose only floor would be above it (outside) blocks: corner column 0 row 0.
    Move corner_wall{-8, -9, 0, -1, false, 3};
    expect_move(map, corner_wall, run(map, corner_wall));
}

TEST(Movement, HardCellsBlockEvenOnFloor)
{
    auto map = map_from({"....", "....", "....", "...."});
    CellSet hard{{2, 1}};
    Move m{8, 0, 8, 0, false, 2}; // right corner at 40 -> column 2, rows 0 and 1
    expect_move(map, m, run(map, m, hard));
}

TEST(Movement, ChestInnerBoxesRefuseOnlyNewOverlaps)
{
    auto map = map_from({"......", "......", "......", "......"});
    CellSet chests{{2, 1}, {4, 1}};
    // Chest (2,1) inner box: 35..45 x 19..29. Old box at x=16: 24..40 x 10..26 overlaps it.
    Move leave{16, 0, -4, 0, true, 1};
    expect_move(map, leave, run(map, leave, NONE, NONE, chests));
    Move keep{16, 0, 1, 0, true, 2};
    expect_move(map, keep, run(map, keep, NONE, NONE, chests));
    // Entering the second chest (4,1) inner box 67..77: the new box must not newly reach past 67.
    Move enter_second{16, 0, 28, 0, false, 2};
    expect_move(map, enter_second, run(map, enter_second, NONE, NONE, chests));
    // Touching the edge exactly is not an overlap: new box right edge at 67.
    Move touch{16, 0, 27, 0, true, 2};
    expect_move(map, touch, run(map, touch, NONE, NONE, chests));
}

TEST(Movement, PlayerRectanglesCanBeLeftButNotEntered)
{
    auto map = map_from({"......", "......", "......", "......"});
    std::vector<BlockerRect> other{foot_box(20, 0)};
    Move separate{16, 0, -4, 0, true, 1}; // overlapping already: may move away
    expect_move(map, separate, run(map, separate, NONE, NONE, NONE, other));
    Move step_in{0, 0, 6, 0, false, 2}; // box 8..24 -> 14..30 overlaps 28..44
    expect_move(map, step_in, run(map, step_in, NONE, NONE, NONE, other));
    Move touch{0, 0, 4, 0, true, 2}; // right edge at 28 touches only
    expect_move(map, touch, run(map, touch, NONE, NONE, NONE, other));
}

TEST(Movement, NonFiniteValuesAreRefused)
{
    auto map = map_from({"....", "...."});
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    for (auto [x, dx] : {std::pair{nan, 1.0f}, {0.0f, nan}, {0.0f, inf}, {inf, -1.0f}, {1e30f, 1.0f}}) {
        MovingEntity e{x, 0, 0};
        try_move_entity(e, map, NONE, NONE, dx, 0, NONE, NONE, NONE, {});
        if (std::isnan(x))
            EXPECT_TRUE(std::isnan(e.x));
        else
            EXPECT_EQ(e.x, x);
    }
}

TEST(Movement, ShortTilesListCountsAsWall)
{
    auto map = map_from({"....", "....", "....", "...."});
    map.tiles.resize(8); // rows 2 and 3 missing
    Move down{0, 0, 0, 12, true, 0}; // bottom corners reach row 2: missing cells read as wall, floor above
    expect_move(map, down, run(map, down));
    Move deeper{0, 0, 0, 30, false, 0}; // bottom corners in row 3: wall with wall above -> blocked
    expect_move(map, deeper, run(map, deeper));
}


// Every blocker cell judged the way the rule first judged them, one by one:
// the reference the look-up of nearby cells must agree with.
bool enters_by_walking_every_cell(const BlockerRect& old_box, const BlockerRect& new_box, const CellSet& cells)
{
    for (const auto& [col, row] : cells) {
        const f32 left = 16.0f * static_cast<f32>(col);
        const f32 top = 16.0f * static_cast<f32>(row);
        const BlockerRect inner{left + 3.0f, top + 3.0f, left + 13.0f, top + 13.0f};
        if (boxes_overlap(new_box, inner) && !boxes_overlap(old_box, inner))
            return true;
    }
    return false;
}

// The blocker test looks up only the cells near the new box; it refuses
// exactly the moves that walking every blocker cell refuses, at whole and
// fractional positions, across cell edges, at the map's first and last
// columns and rows, and past them.
TEST(Movement, NearbyBlockerLookUpsAgreeWithWalkingEveryCell)
{
    const CellSet blockers{{0, 0}, {1, 0}, {3, 2}, {4, 2}, {4, 3}, {7, 7}, {65535, 65535}, {65534, 0}, {0, 65535}};
    const f32 starts[] = {-20.0f, -8.0f, 0.0f, 5.5f, 16.0f, 27.25f, 40.0f, 61.0f, 100.0f, 111.9f,
                          1'048'530.0f, 1'048'550.5f, 1'048'600.0f};
    const f32 steps[] = {-17.0f, -6.5f, -1.0f, -0.25f, 0.0f, 0.5f, 2.0f, 9.0f, 16.0f};
    std::size_t refused = 0;
    std::size_t judged = 0;
    for (const f32 x : starts)
        for (const f32 y : starts)
            for (const f32 dx : steps)
                for (const f32 dy : steps) {
                    const BlockerRect old_box = foot_box(x, y);
                    const BlockerRect new_box = foot_box(x + dx, y + dy);
                    const bool expected = enters_by_walking_every_cell(old_box, new_box, blockers);
                    ASSERT_EQ(enters_blocker_tile(old_box, new_box, blockers, NONE, NONE), expected)
                        << "from (" << x << ", " << y << ") by (" << dx << ", " << dy << ")";
                    refused += expected ? 1 : 0;
                    ++judged;
                }
    // The sweep reaches both answers often.
    EXPECT_GT(refused, judged / 50);
    EXPECT_LT(refused, judged / 2);
    // Not a number refuses nothing, as before.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    EXPECT_FALSE(enters_blocker_tile(foot_box(0.0f, 0.0f), foot_box(nan, nan), blockers, NONE, NONE));
}

} // namespace
} // namespace morva
