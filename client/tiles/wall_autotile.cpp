// Wall autotiling: which wall tile each Wall cell shows, and the wall-top bridges.
#include "client/tiles/wall_autotile.h"

#include <algorithm>
#include <array>

namespace morva {

namespace {

// Positions in a left, mid, right tile row, used as indexes into the three-entry arrays below.
constexpr int LEFT = 0;
constexpr int MID = 1;
constexpr int RIGHT = 2;

const TilePos& face_tile(const WallTiles& walls, u32 depth, int position)
{
    const std::array<std::array<const TilePos*, 3>, 3> faces{{
        {&walls.face1_left, &walls.face1_mid, &walls.face1_right},
        {&walls.face2_left, &walls.face2_mid, &walls.face2_right},
        {&walls.face3_left, &walls.face3_mid, &walls.face3_right},
    }};
    // Depth is clamped to 1..3, so a depth of 0 takes the first face row and any depth above 3 the
    // third.
    return *faces[std::clamp<u32>(depth, 1, 3) - 1][static_cast<std::size_t>(position)];
}

// The walk up a room's edge for the bridge test along columns x + s and x + 2s:
// the row where it stops, for every starting row, computed top-down once per
// column (a walk from row l continues as the walk from row l − 1).
std::vector<u32> bridge_walk_ends(const BakeGrid& grid, i64 x, int s)
{
    const i64 c = x + s;
    const i64 c2 = x + 2 * s;
    // Column c is wall beside floor in c2, on row l or the row below it.
    const auto edge_at = [&](i64 l) {
        return (grid.wall(c, l) && grid.floor(c2, l)) || (grid.wall(c, l + 1) && grid.floor(c2, l + 1));
    };
    std::vector<u32> ends(static_cast<std::size_t>(grid.height()), 0);
    for (i64 l = 1; l < grid.height(); ++l) {
        auto& end = ends[static_cast<std::size_t>(l)];
        // The walk from row l stops at l when the cell above it in column c is floor or the edge
        // test fails. Otherwise it moves up, and its end equals the end from l − 1, which is
        // already filled in because rows run top-down. Row 0 keeps 0.
        if (grid.floor(c, l - 1) || !edge_at(l))
            end = static_cast<u32>(l);
        else if (l - 1 == 1)
            end = 0; // a move that reaches row 1 ends the walk at row 0
        else
            end = ends[static_cast<std::size_t>(l - 1)];
    }
    return ends;
}

} // namespace

WallAutotile::WallAutotile(const BakeGrid& grid, const TilesetConfig& config)
    : m_grid(grid), m_walls(config.walls), m_void(config.void_tile)
{
    const std::size_t cells = static_cast<std::size_t>(grid.width() * grid.height());
    // One entry per cell, indexed by grid.index. s = 1 fills the left-bridge map from columns x +
    // 1 and x + 2; s = −1 fills the right-bridge map from x − 1 and x − 2.
    m_left_bridge.assign(cells, 0);
    m_right_bridge.assign(cells, 0);
    for (int s : {1, -1}) {
        auto& out = s > 0 ? m_left_bridge : m_right_bridge;
        for (i64 x = 0; x < grid.width(); ++x) {
            const i64 c = x + s;
            const i64 c2 = x + 2 * s;
            if (!grid.inside(c2, 0))
                continue; // the room edge column lies outside: no bridge in this column
            const auto ends = bridge_walk_ends(grid, x, s);
            for (i64 y = 0; y < grid.height(); ++y) {
                // A candidate is a wall whose neighbour in column c is also wall, with no floor
                // directly above that neighbour.
                if (!grid.wall(x, y) || !grid.wall(c, y) || grid.floor(c, y - 1))
                    continue;
                const bool edge_below = (grid.wall(c, y + 1) && grid.floor(c2, y + 1)) ||
                                        (grid.wall(c, y + 2) && grid.floor(c2, y + 2));
                if (!edge_below)
                    continue;
                // The neighbour's wall must reach at least three rows below this one. On the last
                // row, grid.none() is compared instead.
                const u32 h = y + 1 < grid.height() ? grid.depth_down(c, y + 1) : grid.none();
                if (h < 3)
                    continue;
                // The walk up from this row must not stop beside floor in the edge column. ends[y]
                // gives that stop row without walking again for each y.
                if (grid.floor(c2, ends[static_cast<std::size_t>(y)]))
                    continue;
                out[grid.index(x, y)] = 1;
            }
        }
    }
}

TilePos WallAutotile::cap_row(i64 x, i64 y) const
{
    // Column 0 always takes cap_left and the last column cap_right. Otherwise the floor one row
    // below on each side decides between the outer tiles and the middle one.
    if (x == 0 || !m_grid.floor(x - 1, y + 1))
        return m_walls.cap_left;
    if (x + 1 >= m_grid.width() || !m_grid.floor(x + 1, y + 1))
        return m_walls.cap_right;
    return m_walls.cap_mid;
}

TilePos WallAutotile::face_row(i64 x, i64 y, u32 depth) const
{
    if (m_grid.floor(x, y + 1))
        return cap_row(x, y);
    // A west column of a different depth marks a seam, unless its depth is 0 or above 3. The east
    // neighbour counts only when it is wall, compared by depth_up. Example: depth 2, west 1, east
    // 2 gives LEFT.
    const u32 west = m_grid.column_depth(x - 1, y);
    const bool west_fine = west == 0 || west == depth || west > 3;
    int position = MID;
    if (m_grid.wall(x + 1, y)) {
        const u32 east = m_grid.depth_up(x + 1, y);
        const bool east_fine = east == depth || east > 3;
        position = west_fine && east_fine ? MID : !west_fine ? LEFT : RIGHT;
    } else {
        position = west_fine ? MID : LEFT;
    }
    return face_tile(m_walls, depth, position);
}

std::optional<TilePos> WallAutotile::cap_face(i64 x, i64 y) const
{
    const auto& g = m_grid;
    const bool se_corner = g.wall(x, y + 1) && g.floor(x + 1, y + 1);
    const bool sw_corner = g.wall(x, y + 1) && g.floor(x - 1, y + 1);
    // The order matters: the south-east tests come first, so a wall with floor below on both sides
    // takes a right tile when one is set. Each branch falls through when its tile is unset.
    if (se_corner && m_walls.cap_face1_right)
        return m_walls.cap_face1_right;
    if (g.wall(x, y + 2) && g.floor(x + 1, y + 2) && !se_corner && m_walls.cap_face2_right)
        return m_walls.cap_face2_right;
    if (sw_corner && m_walls.cap_face1_left)
        return m_walls.cap_face1_left;
    if (g.wall(x, y + 2) && g.floor(x - 1, y + 2) && !sw_corner && m_walls.cap_face2_left)
        return m_walls.cap_face2_left;
    return std::nullopt;
}

// Which of a cap-face row's left, mid and right tiles a wall above a thin strip of wall takes.
int WallAutotile::side_case(i64 x, i64 y, u32 want) const
{
    // A west cell that is not wall counts as 0 and matches, as does a depth above 4. The east cell
    // matters only when it is wall and the west matches.
    const u32 west = m_grid.wall(x - 1, y) ? m_grid.depth_down(x - 1, y) : 0;
    const bool west_fine = west == 0 || west == want || west > 4;
    if (!m_grid.wall(x + 1, y))
        return west_fine ? MID : LEFT;
    if (!west_fine)
        return LEFT;
    const u32 east = m_grid.depth_down(x + 1, y);
    return east == want || east > 4 ? MID : RIGHT;
}

std::optional<TilePos> WallAutotile::thin_wall_cap_face(i64 x, i64 y) const
{
    const u32 below = m_grid.depth_down(x, y);
    // Only a depth_down of 2 or 3 gets a tile here: 2 picks the cap_face1 row and 3 the cap_face2
    // row. The chosen entry may itself be empty.
    if (below != 2 && below != 3)
        return std::nullopt;
    const int position = side_case(x, y, below);
    const std::array<const std::optional<TilePos>*, 3> row2{&m_walls.cap_face1_left, &m_walls.cap_face1_mid,
                                                           &m_walls.cap_face1_right};
    const std::array<const std::optional<TilePos>*, 3> row3{&m_walls.cap_face2_left, &m_walls.cap_face2_mid,
                                                           &m_walls.cap_face2_right};
    return *(below == 2 ? row2 : row3)[static_cast<std::size_t>(position)];
}

// A wall with no floor within three rows above it.
std::optional<TilePos> WallAutotile::open_wall(i64 x, i64 y) const
{
    const auto& g = m_grid;
    const bool south = g.floor(x, y + 1);
    const bool south_open = y + 1 < g.height() && !g.wall(x, y + 1);
    const bool ne_corner = g.wall(x, y - 1) && g.floor(x + 1, y - 1);
    const bool nw_corner = g.wall(x, y - 1) && g.floor(x - 1, y - 1);
    const bool se_corner = g.wall(x, y + 1) && g.floor(x + 1, y + 1);
    const bool sw_corner = g.wall(x, y + 1) && g.floor(x - 1, y + 1);

    // With floor to the east and no north-east corner, this is a cap; cap_row needs floor below
    // and x ≥ 1, else cap_left. With the corner, it takes a side tile when the wall below turns
    // into a corner or the cell below is not wall, else the first face.
    if (g.floor(x + 1, y)) {
        if (!ne_corner)
            return south && x >= 1 ? cap_row(x, y) : m_walls.cap_left;
        return se_corner || south_open ? m_walls.side_left : m_walls.face1_left;
    }
    if (g.floor(x - 1, y)) {
        if (nw_corner)
            return sw_corner || south_open ? m_walls.side_right : m_walls.face1_right;
        return south ? cap_row(x, y) : m_walls.cap_right;
    }
    // Next come floor below, corners one row up, then corners two rows up.
    if (south)
        return cap_row(x, y);
    if (ne_corner)
        return m_walls.face2_left;
    if (nw_corner)
        return m_walls.face2_right;
    if (y >= 2) {
        if (g.wall(x, y - 2) && g.floor(x + 1, y - 2))
            return m_walls.face3_left;
        if (g.wall(x, y - 2) && g.floor(x - 1, y - 2))
            return m_walls.face3_right;
    }
    // Here cap_face runs before the thin-wall test; front_wall tries them in the reverse order.
    // The void tile ends the chain.
    if (auto tile = cap_face(x, y))
        return tile;
    if (auto tile = thin_wall_cap_face(x, y))
        return tile;
    return m_void;
}

// A wall one to three rows below a floor: the front face of a room.
std::optional<TilePos> WallAutotile::front_wall(i64 x, i64 y, u32 depth) const
{
    const auto& g = m_grid;
    const bool south = g.floor(x, y + 1);
    const bool south_open = y + 1 < g.height() && !g.wall(x, y + 1);
    const bool east = g.floor(x + 1, y);
    const bool west = g.floor(x - 1, y);
    const bool ne_floor = g.floor(x + 1, y - 1);
    const bool nw_floor = g.floor(x - 1, y - 1);
    const bool ne_corner = g.wall(x, y - 1) && ne_floor;
    const bool nw_corner = g.wall(x, y - 1) && nw_floor;
    const bool se_corner = g.wall(x, y + 1) && g.floor(x + 1, y + 1);
    const bool sw_corner = g.wall(x, y + 1) && g.floor(x - 1, y + 1);

    if (east) {
        if (depth == 1 && ne_floor) {
            if (!nw_floor) {
                if (y + 1 < g.height() && x + 1 < g.width() && g.wall(x, y + 1))
                    return !g.floor(x + 1, y + 1) ? m_walls.face1_left : m_walls.side_left;
                return south ? cap_row(x, y) : m_walls.face1_left;
            }
        } else if (depth >= 2) {
            // At depth 2 or more, a west column of a different depth makes this a left side. It
            // takes face1_left only under the north-east corner with plain wall below.
            if (g.column_depth(x - 1, y) != depth)
                return ne_corner && !(south_open || se_corner) ? m_walls.face1_left : m_walls.side_left;
        }
        // Floor only to the east falls to face_row here. With floor on both sides, the west branch
        // below decides.
        if (!west)
            return face_row(x, y, depth);
    }
    if (west) {
        if (nw_floor && depth == 1) {
            if (ne_floor)
                return face_row(x, y, depth);
            if (y + 1 < g.height()) {
                if (!g.wall(x, y + 1))
                    return south ? cap_row(x, y) : m_walls.face1_right;
                return !g.floor(x - 1, y + 1) ? m_walls.face1_right : m_walls.side_right;
            }
            return south ? cap_row(x, y) : m_walls.face1_right;
        }
        if (depth >= 2 && g.column_depth(x + 1, y) != depth)
            return nw_corner && !(south_open || sw_corner) ? m_walls.face1_right : m_walls.side_right;
        return face_row(x, y, depth);
    }
    if (east)
        return face_row(x, y, depth);
    // Neither side is floor.
    const u32 shallow = std::min<u32>(depth, 2);
    // With diagonal floor on one side only, the outer face tile is used, at most two rows deep.
    if (ne_floor && !nw_floor)
        return face_tile(m_walls, shallow, LEFT);
    if (nw_floor && !ne_floor)
        return face_tile(m_walls, shallow, RIGHT);
    if (auto tile = thin_wall_cap_face(x, y))
        return tile;
    if (auto tile = cap_face(x, y))
        return tile;
    return face_row(x, y, depth);
}

std::optional<TilePos> WallAutotile::ground_tile(i64 x, i64 y) const
{
    const u32 depth = m_grid.depth_up(x, y);
    // A depth_up of 4 or more means no floor within three rows above. Every lower depth is a front
    // face.
    return depth >= 4 ? open_wall(x, y) : front_wall(x, y, depth);
}

std::optional<TilePos> WallAutotile::bridge_lower(i64 x, i64 y) const
{
    const auto& g = m_grid;
    if (left_bridge(x, y))
        return m_walls.cap_above3_bridge_left_lower;
    if (right_bridge(x, y))
        return m_walls.cap_above3_bridge_right_lower;
    // The end sits just below the lowest lower-bridge cell of the column, beside
    // the room edge's lowest floor row.
    for (int s : {1, -1}) {
        // s = 1 tests the left bridge with its edge to the east, s = −1 the right bridge to the
        // west. The edge column's floor must stop on the row below.
        if (y >= 1 && g.wall(x + s, y) && g.wall(x, y - 1) && g.wall(x + s, y - 1) && g.floor(x + 2 * s, y) &&
            g.floor(x + 2 * s, y - 1) && !g.floor(x + 2 * s, y + 1) &&
            (s > 0 ? left_bridge(x, y - 1) : right_bridge(x, y - 1)))
            return s > 0 ? m_walls.cap_above3_bridge_left_end : m_walls.cap_above3_bridge_right_end;
    }
    return std::nullopt;
}

std::optional<TilePos> WallAutotile::bridge_top(i64 x, i64 y) const
{
    const auto& g = m_grid;
    const i64 h = g.height();
    for (int s : {1, -1}) {
        const auto bridge = [&](i64 bx, i64 by) { return s > 0 ? left_bridge(bx, by) : right_bridge(bx, by); };
        const auto& top = s > 0 ? m_walls.cap_above3_bridge_left : m_walls.cap_above3_bridge_right;
        // The cell just above the top lower-bridge cell of a column.
        if (y + 1 < h && bridge(x, y + 1) && !bridge(x, y))
            return top;
        // A neighbouring column whose floor lies four rows down.
        if (g.inside(x + s, y) && !bridge(x, y) && g.wall(x + s, y) && g.depth_down(x + s, y) == 4) {
            const bool edge_next = (g.wall(x + s, y + 1) && g.floor(x + 2 * s, y + 1)) ||
                                   (g.wall(x + s, y + 2) && g.floor(x + 2 * s, y + 2));
            // The column on the other side has a bridge whose top cell is two rows down.
            const bool bridge_beyond = y + 2 < h && bridge(x - s, y + 2) && !bridge(x - s, y + 1);
            if (edge_next || bridge_beyond || g.depth_down(x, y) == 5)
                return top;
        }
    }
    // Three rows above a corner, the floor to the east takes the left tile and
    // the floor to the west the right one, unlike the corners one and two rows down.
    if (y + 3 < h) {
        for (int s : {1, -1}) {
            if (g.wall(x, y + 3) && g.floor(x + s, y + 3) && !(g.wall(x, y + 2) && g.floor(x + s, y + 2)) &&
                !(g.wall(x, y + 1) && g.floor(x + s, y + 1)))
                return s > 0 ? m_walls.cap_face3_left : m_walls.cap_face3_right;
        }
    }
    // Floor beside the cell, or a corner two rows down, leaves it untiled.
    if (g.floor(x + 1, y) || g.floor(x - 1, y))
        return std::nullopt;
    if (g.wall(x, y + 2) && (g.floor(x + 1, y + 2) || g.floor(x - 1, y + 2)))
        return std::nullopt;
    // Only a depth_down of 4 takes a cap_face3 tile, chosen by side_case. Any other depth gives
    // nothing.
    if (g.depth_down(x, y) == 4) {
        const std::array<const std::optional<TilePos>*, 3> row{&m_walls.cap_face3_left, &m_walls.cap_face3_mid,
                                                              &m_walls.cap_face3_right};
        return *row[static_cast<std::size_t>(side_case(x, y, 4))];
    }
    return std::nullopt;
}

} // namespace morva
