// Platform autotiling: roofs by hash, edges, front rows with the stair rule, the north face.
#include "client/tiles/platform_autotile.h"

#include "client/tiles/tile_hash.h"

namespace morva {

namespace {

// Only depth-3 cells get an edge. Floor to the west is tested before floor to the east. The bottom
// form marks a cell whose southern neighbour is still platform with no floor beside it on that
// side. Without floor beside it, a lower platform neighbour gives a plain edge at depth 0 or 1 and
// a stair bridge at depth 2, with east tested before west.
std::optional<TilePos> platform_edge(const BakeGrid& g, const PlatformConfig& p, i64 x, i64 y)
{
    if (platform_depth(g, x, y) != 3)
        return std::nullopt;
    if (g.floor(x - 1, y))
        return g.platform(x, y + 1) && !g.floor(x - 1, y + 1) ? p.edge_w_bottom : p.edge_w;
    if (g.floor(x + 1, y))
        return g.platform(x, y + 1) && !g.floor(x + 1, y + 1) ? p.edge_e_bottom : p.edge_e;
    if (g.platform(x + 1, y)) {
        const u32 east = platform_depth(g, x + 1, y);
        if (east <= 1)
            return p.edge_e;
        if (east == 2)
            return p.stair_bridge_w;
    }
    if (g.platform(x - 1, y)) {
        const u32 west = platform_depth(g, x - 1, y);
        if (west <= 1)
            return p.edge_w;
        if (west == 2)
            return p.stair_bridge_e;
    }
    return std::nullopt;
}

// A weighted pick: r is the position hash scaled by the weight total, and the first variant whose
// running total passes r wins. With weights 1 and 3 and a hash of 0.5, r = 2: the total 1 does not
// pass it but 4 does, so the second variant is chosen. No variants, or a total that is not
// positive (NaN included), gives the plain roof.
std::optional<TilePos> roof_variant(const PlatformConfig& p, i64 x, i64 y)
{
    f32 sum = 0.0f;
    for (const auto& variant : p.roof_variants)
        sum += variant.weight;
    if (p.roof_variants.empty() || !(sum > 0.0f))
        return p.roof;
    const f32 r = position_hash_b(static_cast<u32>(x), static_cast<u32>(y)) * sum;
    f32 running = 0.0f;
    for (const auto& variant : p.roof_variants) {
        running += variant.weight;
        if (running > r)
            return variant.tile;
    }
    // Only rounding at the top end gets here.
    return p.roof_variants.back().tile;
}

std::optional<TilePos> platform_front(const BakeGrid& g, const PlatformConfig& p, i64 x, i64 y, u32 depth)
{
    const bool west_floor = g.floor(x - 1, y);
    const bool east_floor = g.floor(x + 1, y);
    switch (depth) {
    case 0:
        // The front follows depth: face at 0, cap at 1, precap at 2. Each takes its south-west
        // form when floor lies west and its south-east form when floor lies east, and west wins
        // when both do.
        return west_floor ? p.face_sw : east_floor ? p.face_se : p.face_mid;
    case 1:
        return west_floor ? p.cap_sw : east_floor ? p.cap_se : p.cap_mid;
    case 2:
        if (west_floor)
            return p.precap_sw;
        if (east_floor)
            return p.precap_se;
        // A precap row continues the front of a neighbouring part whose front starts lower.
        if (g.platform(x - 1, y) && platform_depth(g, x - 1, y) <= 1)
            return p.precap_sw;
        if (g.platform(x + 1, y) && platform_depth(g, x + 1, y) <= 1)
            return p.precap_se;
        return p.precap_mid;
    // Higher rows get a front only as a stair bridge beside a depth-2 neighbour that has floor one
    // cell further out.
    default:
        if (g.platform(x + 1, y) && platform_depth(g, x + 1, y) == 2 && g.floor(x + 2, y))
            return p.stair_bridge_w;
        if (g.platform(x - 1, y) && platform_depth(g, x - 1, y) == 2 && x >= 2 && g.floor(x - 2, y))
            return p.stair_bridge_e;
        return std::nullopt;
    }
}

} // namespace

// Reads down the column. For example, platform at rows 5..7 over floor at row 8 gives depths 2, 1
// and 0 for rows 5, 6 and 7, and 3 for row 4. A column that meets the grid's bottom before
// reaching floor counts as 3.
u32 platform_depth(const BakeGrid& g, i64 x, i64 y)
{
    const i64 h = g.height();
    if (y + 1 >= h)
        return 3;
    if (g.floor(x, y + 1))
        return 0;
    if (g.platform(x, y + 1)) {
        if (y + 2 < h && g.floor(x, y + 2))
            return 1;
        if (y + 2 >= h)
            return 3;
        if (g.platform(x, y + 2)) {
            if (y + 3 >= h)
                return 3;
            return g.floor(x, y + 3) ? 2 : 3;
        }
        return 3;
    }
    return 3;
}

PlatformCellTiles platform_cell_tiles(const BakeGrid& g, const PlatformConfig& p, i64 x, i64 y)
{
    PlatformCellTiles tiles;
    const u32 depth = platform_depth(g, x, y);
    tiles.edge = platform_edge(g, p, x, y);
    // Only interior depth-3 cells without an edge draw a hashed roof variant; the front rows and
    // edge cells keep the plain roof.
    tiles.roof = depth <= 2 || tiles.edge ? p.roof : roof_variant(p, x, y);
    tiles.front = platform_front(g, p, x, y, depth);
    return tiles;
}

std::optional<TilePos> platform_north_face(const BakeGrid& g, const PlatformConfig& p, i64 x, i64 y)
{
    if (!g.floor(x, y) || !g.platform(x, y + 1))
        return std::nullopt;
    // When neither south-west nor south-east is platform, the north-west form wins.
    if (!g.platform(x - 1, y + 1))
        return p.north_face_nw;
    if (!g.platform(x + 1, y + 1))
        return p.north_face_ne;
    return p.north_face_mid;
}

} // namespace morva
