// Facing, blocker boxes and the four-corner walk of the movement rule.
#include "model/movement.h"

#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace morva {

namespace {

constexpr f32 TILE = 16.0f;

bool in_set(const CellSet& set, i64 col, i64 row)
{
    if (col < 0 || row < 0 || col > 0xFFFF || row > 0xFFFF)
        return false;
    return set.contains(MapCellPos{static_cast<u16>(col), static_cast<u16>(row)});
}

bool is_floor(const DungeonMap& map, i64 col, i64 row)
{
    auto cell = map_cell(map, col, row);
    return cell && *cell == MapTile::Floor;
}

bool corner_allowed(const DungeonMap& map, const CellSet& hard_cells, const CellSet& ledge_cells, f32 px, f32 py)
{
    if (px < 0.0f || py < 0.0f)
        return false;
    i64 col = saturating_floor<i64>(px / TILE);
    i64 row = saturating_floor<i64>(py / TILE);
    auto cell = map_cell(map, col, row);
    if (!cell)
        return false;
    if (in_set(hard_cells, col, row))
        return false;
    if (*cell != MapTile::Wall)
        return true;
    if (in_set(ledge_cells, col, row))
        return false;
    // A wall cell is walkable at its face: it needs a floor neighbour (a door does not count).
    return is_floor(map, col, row - 1) || is_floor(map, col, row + 1) || is_floor(map, col - 1, row) ||
           is_floor(map, col + 1, row);
}

// The first and last cell along one axis whose inner span [16c + 3, 16c + 13]
// could overlap the span from `low` to `high`, one cell wider each way than
// the arithmetic needs, held to the cells a map can have.
std::pair<i64, i64> candidate_cells(f32 low, f32 high)
{
    const i64 first = std::max<i64>(i64{saturating_floor<i32>((low - 13.0f) / TILE)} - 1, 0);
    const i64 last = std::min<i64>(i64{saturating_floor<i32>((high - 3.0f) / TILE)} + 1, 0xFFFF);
    return {first, last};
}

// Only the few cells near the new box can hold an inner box it overlaps, so
// they are looked up rather than every cell of the set walked: a set of a
// whole map's cells costs a move a handful of look-ups. Each candidate is
// judged by the same arithmetic as before, so the outcome is the same.
bool enters_any(const BlockerRect& old_box, const BlockerRect& new_box, const CellSet& cells)
{
    if (cells.empty())
        return false;
    const auto [first_col, last_col] = candidate_cells(new_box.x0, new_box.x1);
    const auto [first_row, last_row] = candidate_cells(new_box.y0, new_box.y1);
    for (i64 col = first_col; col <= last_col; ++col) {
        for (i64 row = first_row; row <= last_row; ++row) {
            if (!cells.contains(MapCellPos{static_cast<u16>(col), static_cast<u16>(row)}))
                continue;
            f32 left = TILE * static_cast<f32>(col);
            f32 top = TILE * static_cast<f32>(row);
            BlockerRect inner{left + 3.0f, top + 3.0f, left + 13.0f, top + 13.0f};
            if (boxes_overlap(new_box, inner) && !boxes_overlap(old_box, inner))
                return true;
        }
    }
    return false;
}

void turn_toward(MovingEntity& entity, f32 dx, f32 dy)
{
    if (std::fabs(dx) >= std::fabs(dy)) {
        if (dx > 0.0f)
            entity.facing = static_cast<u8>(Facing::Right);
        else if (dx < 0.0f)
            entity.facing = static_cast<u8>(Facing::Left);
    } else if (dy > 0.0f) {
        entity.facing = static_cast<u8>(Facing::Down);
    } else if (dy < 0.0f) {
        entity.facing = static_cast<u8>(Facing::Up);
    }
}

} // namespace

BlockerRect foot_box(f32 x, f32 y) { return {x + 8.0f, y + 10.0f, x + 24.0f, y + 26.0f}; }

bool boxes_overlap(const BlockerRect& a, const BlockerRect& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool enters_blocker_tile(const BlockerRect& old_box, const BlockerRect& new_box, const CellSet& blockers_1,
                         const CellSet& blockers_2, const CellSet& blockers_3)
{
    return enters_any(old_box, new_box, blockers_1) || enters_any(old_box, new_box, blockers_2) ||
           enters_any(old_box, new_box, blockers_3);
}

void try_move_entity(MovingEntity& entity, const DungeonMap& map, const CellSet& hard_cells,
                     const CellSet& ledge_cells, f32 dx, f32 dy, const CellSet& blockers_1,
                     const CellSet& blockers_2, const CellSet& blockers_3, std::span<const BlockerRect> rects)
{
    turn_toward(entity, dx, dy);
    if (!std::isfinite(entity.x) || !std::isfinite(entity.y) || !std::isfinite(dx) || !std::isfinite(dy))
        return;

    f32 nx = entity.x + dx;
    f32 ny = entity.y + dy;
    BlockerRect old_box = foot_box(entity.x, entity.y);
    BlockerRect new_box = foot_box(nx, ny);

    bool old_in_rect = false;
    bool new_in_rect = false;
    for (const auto& rect : rects) {
        old_in_rect = old_in_rect || boxes_overlap(old_box, rect);
        new_in_rect = new_in_rect || boxes_overlap(new_box, rect);
    }
    if (!old_in_rect && new_in_rect)
        return;

    if (enters_blocker_tile(old_box, new_box, blockers_1, blockers_2, blockers_3))
        return;

    const f32 corners[4][2] = {
        {new_box.x0, new_box.y0}, {new_box.x1, new_box.y0}, {new_box.x0, new_box.y1}, {new_box.x1, new_box.y1}};
    for (const auto& corner : corners)
        if (!corner_allowed(map, hard_cells, ledge_cells, corner[0], corner[1]))
            return;

    entity.x = nx;
    entity.y = ny;
}

} // namespace morva
