// The bake's per-cell pipeline and the floor-bridge, canal-bank, spill and torch rules.
#include "client/tiles/tile_bake.h"

#include "client/tiles/platform_autotile.h"
#include "client/tiles/tile_bake_grid.h"
#include "client/tiles/tile_hash.h"
#include "client/tiles/tile_layers.h"
#include "client/tiles/wall_autotile.h"

#include <array>

namespace morva {

namespace {

// Every Door cell's ground takes tile column 0, row 0, whatever the tileset.
constexpr TilePos DOOR_TILE{0, 0};

// Floor cells at a room's corners take a bridge tile. The south pair is named
// opposite to the north pair: the cell blocked to the east takes sw.
TilePos floor_ground(const BakeGrid& g, const TilesetConfig& config, i64 x, i64 y, TilePos pick)
{
    // Doors and cells outside the grid count as not Floor here, so a floor cell beside a door or
    // the map edge can take a bridge tile. The first matching case decides. A cell with floor both
    // north and south, or with floor both east and west, keeps its floor pick. Example: floor to
    // the north, a wall south and a wall east gives sw.
    const bool north = g.floor(x, y - 1);
    const bool south = g.floor(x, y + 1);
    const bool east = g.floor(x + 1, y);
    const bool west = g.floor(x - 1, y);
    const auto& bridges = config.floor_bridges;
    std::optional<TilePos> chosen;
    if (!north) {
        if (!west)
            chosen = bridges.nw;
        else if (!east)
            chosen = bridges.ne;
    } else if (!south) {
        if (!east)
            chosen = bridges.sw;
        else if (!west)
            chosen = bridges.se;
    }
    return chosen.value_or(pick);
}

std::optional<TilePos> canal_bank(const BakeGrid& g, const CanalConfig& canal, i64 x, i64 y)
{
    // Only non-canal cells reach this, since the bake gives canal cells water. West is tested
    // before east, and orthogonal neighbours before diagonals. So a cell with canal both west and
    // east takes a west-side tile, and canal west and south gives corner_ne. A diagonal-only
    // neighbour gives an inner corner, and no canal around gives nothing, an empty entry.
    const bool n = g.canal(x, y - 1);
    const bool s = g.canal(x, y + 1);
    const bool w = g.canal(x - 1, y);
    const bool e = g.canal(x + 1, y);
    if (w && s)
        return canal.corner_ne;
    if (w && n)
        return canal.corner_se;
    if (w)
        return canal.bank_e;
    if (e && s)
        return canal.corner_nw;
    if (e && n)
        return canal.corner_sw;
    if (e)
        return canal.bank_w;
    if (s)
        return canal.bank_n;
    if (n)
        return canal.bank_s;
    if (g.canal(x - 1, y + 1))
        return canal.inner_ne;
    if (g.canal(x + 1, y + 1))
        return canal.inner_nw;
    if (g.canal(x - 1, y - 1))
        return canal.inner_se;
    if (g.canal(x + 1, y - 1))
        return canal.inner_sw;
    return std::nullopt;
}

const std::vector<TilePos>& overgrowth_list(const OvergrowthConfig& overgrowth, u8 kind)
{
    // Static, so the returned reference outlives the call. NO_OVERLAY and any kind above 2 map to
    // it, which overgrowth_tile reads as no overgrowth.
    static const std::vector<TilePos> none;
    switch (kind) {
    case 0:
        return overgrowth.core;
    case 1:
        return overgrowth.midgrowth;
    case 2:
        return overgrowth.undergrowth;
    default:
        return none;
    }
}

// The overgrowth tile of an overlay cell, hashed on that cell's position.
std::optional<TilePos> overgrowth_tile(const BakeGrid& g, const OvergrowthConfig& overgrowth, i64 x, i64 y)
{
    // BakeGrid::overlay reads without a bounds check, so (x, y) must be inside the grid;
    // wall_spill tests floor first for that reason.
    const auto& list = overgrowth_list(overgrowth, g.overlay(x, y));
    if (list.empty())
        return std::nullopt;
    // The emptiness check above keeps the remainder from dividing by zero, and the same cell
    // always takes the same entry.
    return list[position_hash_c(static_cast<u32>(x), static_cast<u32>(y)) % list.size()];
}

// Overgrowth on a floor next to a wall spills onto the wall with the floor cell's
// own tile, as long as that tile is drawn on the ground layer.
std::optional<TilePos> wall_spill(const BakeGrid& g, const TilesetConfig& config, const TileLayerTable& layers,
                                  i64 x, i64 y)
{
    // Neighbours are tried north, south, west, east, and the first floor neighbour whose tile
    // passes wins. So a wall with qualifying floor both north and south takes the north cell's
    // tile.
    constexpr std::array<std::array<int, 2>, 4> NEIGHBOURS{{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};
    for (const auto& [dx, dy] : NEIGHBOURS) {
        const i64 nx = x + dx;
        const i64 ny = y + dy;
        if (!g.floor(nx, ny))
            continue;
        const auto tile = overgrowth_tile(g, config.overgrowth, nx, ny);
        if (tile && lookup_tile_layer(tile->col, tile->row, layers) == LAYER_GROUND)
            return tile;
    }
    return std::nullopt;
}

// An empty entry's column and row mean nothing, so it counts as ground instead of being looked up.
u8 layer_of(const TileRef& ref, const TileLayerTable& layers)
{
    return ref.present ? lookup_tile_layer(ref.col, ref.row, layers) : LAYER_GROUND;
}

void size_layers(BakedLayers& out, std::size_t cells)
{
    // Every layer is sized to the cell count and cleared, so each indexed write in the bake is in
    // range and cells the rules skip keep an empty entry or 0.
    for (auto* layer : {&out.ground, &out.ground_overgrown, &out.wall_bridge_lower, &out.wall_bridge_top, &out.water,
                        &out.canal_bank, &out.wall_overgrowth, &out.platform_roof, &out.platform_edge,
                        &out.platform_front, &out.platform_north_face, &out.torch})
        layer->assign(cells, TileRef{});
    for (auto* layer : {&out.ground_fringe, &out.ground_overgrown_fringe, &out.floor_adjacent, &out.canal_mask,
                        &out.platform_mask})
        layer->assign(cells, 0);
    out.underlay.assign(cells, TilePos{});
}

} // namespace

std::optional<std::string> check_bakeable_map(const DungeonMap& map)
{
    // The size limits are checked before the tile count. More tiles than cells are accepted; fewer
    // are refused.
    if (map.width > MAX_BAKE_SIDE || map.height > MAX_BAKE_SIDE || map_cell_count(map) > MAX_BAKE_CELLS)
        return "map " + std::to_string(map.width) + "x" + std::to_string(map.height) + " is larger than " +
               std::to_string(MAX_BAKE_CELLS) + " cells or " + std::to_string(MAX_BAKE_SIDE) + " a side";
    if (map.tiles.size() < map_cell_count(map))
        return "map " + std::to_string(map.width) + "x" + std::to_string(map.height) + " has only " +
               std::to_string(map.tiles.size()) + " tiles";
    return std::nullopt;
}

Expected<BakedLayers, std::string> bake_tile_layers(const DungeonMap& map, const TilesetConfig& config,
                                                    const TileBakeProgress& progress)
{
    // Refused before BakeGrid allocates its per-cell grids.
    if (auto refusal = check_bakeable_map(map))
        return unexpected(*refusal);

    const BakeGrid g(map);
    const WallAutotile walls(g, config);
    const TileLayerTable layers = build_tile_layer_table(config);
    const i64 width = g.width();
    const i64 height = g.height();

    BakedLayers out;
    out.width = map.width;
    // After the check, width × height is at most 40,000, so the product cannot overflow.
    size_layers(out, static_cast<std::size_t>(width * height));

    for (i64 y = 0; y < height; ++y) {
        // Rows 0, 8, 16… report y / height, so a map 20 rows high reports 0, 0.4 and 0.8; the bake
        // itself never reports 1.
        if (y % 8 == 0 && progress)
            progress(static_cast<f32>(y) / static_cast<f32>(height));
        for (i64 x = 0; x < width; ++x) {
            const std::size_t i = g.index(x, y);
            const MapTile cell = g.tile(x, y);
            // Computed for every cell, walls and doors included, because underlay keeps it for all
            // of them.
            const TilePos pick = floor_pick(config, static_cast<u32>(x), static_cast<u32>(y));

            // A cell that is neither Door, Floor nor Wall keeps an empty ground entry.
            TileRef ground;
            if (cell == MapTile::Door)
                ground = tile_ref(DOOR_TILE);
            else if (cell == MapTile::Floor)
                ground = tile_ref(floor_ground(g, config, x, y, pick));
            else if (cell == MapTile::Wall)
                ground = tile_ref(walls.ground_tile(x, y));
            out.ground[i] = ground;
            out.ground_fringe[i] = layer_of(ground, layers);

            if (auto overgrown = overgrowth_tile(g, config.overgrowth, x, y)) {
                out.ground_overgrown[i] = tile_ref(overgrown);
                out.ground_overgrown_fringe[i] = lookup_tile_layer(overgrown->col, overgrown->row, layers);
            } else {
                // Without overgrowth, the overgrown layer repeats ground and its layer byte, so a
                // drawer can read either pair for any cell.
                out.ground_overgrown[i] = ground;
                out.ground_overgrown_fringe[i] = out.ground_fringe[i];
            }

            out.underlay[i] = pick;
            out.floor_adjacent[i] = g.floor(x, y - 1) || g.floor(x, y + 1) || g.floor(x - 1, y) || g.floor(x + 1, y);

            if (cell == MapTile::Wall) {
                out.wall_bridge_lower[i] = tile_ref(walls.bridge_lower(x, y));
                out.wall_bridge_top[i] = tile_ref(walls.bridge_top(x, y));
            }

            const bool canal = g.canal(x, y);
            out.canal_mask[i] = canal;
            // A cell gets water or a bank, never both.
            if (canal)
                out.water[i] = tile_ref(config.canal.water_tile);
            else
                out.canal_bank[i] = tile_ref(canal_bank(g, config.canal, x, y));

            if (cell == MapTile::Wall)
                out.wall_overgrowth[i] = tile_ref(wall_spill(g, config, layers, x, y));

            const bool platform = g.platform(x, y);
            out.platform_mask[i] = platform;
            // Without a platform section every platform tile layer stays empty, though
            // platform_mask is still filled. The north face is asked of every cell, not only
            // platform cells.
            if (config.platform) {
                if (platform) {
                    const auto tiles = platform_cell_tiles(g, *config.platform, x, y);
                    out.platform_roof[i] = tile_ref(tiles.roof);
                    out.platform_edge[i] = tile_ref(tiles.edge);
                    out.platform_front[i] = tile_ref(tiles.front);
                }
                out.platform_north_face[i] = tile_ref(platform_north_face(g, *config.platform, x, y));
            }

            const u16 torch = g.torch(x, y);
            // The variant wraps around the torch list: variant 5 with three torches takes
            // torches[2]. NO_TORCH or an empty list leaves no torch.
            if (torch != NO_TORCH && !config.torches.empty())
                out.torch[i] = tile_ref(config.torches[torch % config.torches.size()]);
        }
    }
    return out;
}

} // namespace morva
