// The movement rule of a dungeon character, decided exactly as the server decides
// it, so the client can predict its own character between snapshots.
#pragma once

#include "model/cell_set.h"
#include "model/records/dungeon_map.h"

#include <cstddef>
#include <functional>
#include <span>

namespace morva {

enum class Facing : u8 { Down = 0, Left = 1, Right = 2, Up = 3 };

struct MovingEntity {
    f32 x = 0; // top-left of the 32x32 cell, world pixels
    f32 y = 0;
    u8 facing = 0; // 0 down, 1 left, 2 right, 3 up
};

struct CellPosHash {
    std::size_t operator()(const MapCellPos& cell) const
    {
        return std::hash<u32>{}((u32{cell.first} << 16) | cell.second);
    }
};

// An axis-aligned box in world pixels; overlaps are strict, so touching edges do not count.
struct BlockerRect {
    f32 x0 = 0;
    f32 y0 = 0;
    f32 x1 = 0;
    f32 y1 = 0;
};

// The 16x16 foot box of a character whose cell's top-left is (x, y).
BlockerRect foot_box(f32 x, f32 y);
bool boxes_overlap(const BlockerRect& a, const BlockerRect& b);

// True when the new box enters the 10x10 inner box of a blocker cell that the old box was not in.
bool enters_blocker_tile(const BlockerRect& old_box, const BlockerRect& new_box, const CellSet& blockers_1,
                         const CellSet& blockers_2, const CellSet& blockers_3);

// Turns the entity toward (dx, dy) and moves it by the whole displacement when
// nothing refuses the move; a refused move leaves the position exactly as it was.
// A non-finite position or displacement is always refused.
void try_move_entity(MovingEntity& entity, const DungeonMap& map, const CellSet& hard_cells,
                     const CellSet& ledge_cells, f32 dx, f32 dy, const CellSet& blockers_1,
                     const CellSet& blockers_2, const CellSet& blockers_3, std::span<const BlockerRect> rects);

} // namespace morva
