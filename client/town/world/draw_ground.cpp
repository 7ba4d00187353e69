// The town's ground and mask layers: composed per tile once and copied row by
// row each frame, or drawn tile by tile when the kept tiles cannot show the frame.
#include "client/town/world/draw.h"

#include "client/render/blit.h"
#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "client/town/town_state.h"

#include <algorithm>
#include <cstring>

namespace morva {

namespace {

constexpr u32 GROUND_TILE = TOWN_TILE_PIXELS;
constexpr u32 GROUND_CACHE_SLOT_COUNT = GROUND_CACHE_SIDE * GROUND_CACHE_SIDE;
// The largest screen side, for the per-column and per-row plans.
constexpr i32 GROUND_PLAN_SIZE = SCREEN_WIDTH;
// The composed tiles are kept as one picture, already doubled across: a row of
// the cache's tiles side by side, so that neighbouring tiles of a screen row
// are one copy.
constexpr u32 COMPOSED_TILE_WIDTH = 2 * GROUND_TILE;
constexpr u32 COMPOSED_STRIDE = GROUND_CACHE_SIDE * COMPOSED_TILE_WIDTH;

std::size_t composed_row(i32 tx, i32 ty, u32 row)
{
    return (std::size_t{static_cast<u32>(ty) % GROUND_CACHE_SIDE} * GROUND_TILE + row) * COMPOSED_STRIDE +
           std::size_t{static_cast<u32>(tx) % GROUND_CACHE_SIDE} * COMPOSED_TILE_WIDTH;
}

// A colour at half brightness, opaque.
Colour half_bright(Colour colour) { return ((colour >> 1) & 0x7F7F7Fu) | 0xFF000000u; }

bool mask_layer_drawn(const TownImages& images) { return !images.baked_ground && !images.tilesets.empty(); }

u8 ground_paint(const TownMap& map, std::optional<std::size_t> index)
{
    return index && *index < map.tile_paint.size() ? map.tile_paint[*index] : 0;
}

u8 ground_region(const TownState& town, i64 tx, i64 ty)
{
    return ty < static_cast<i64>(TOWN_GRID_SIZE)
               ? town.region_grid[static_cast<std::size_t>(ty) * TOWN_GRID_SIZE + static_cast<std::size_t>(tx)]
               : 1;
}

// The colour of a tile without a ground tile: its paint, else its region's.
Colour ground_fill(u8 paint, u8 region) { return paint != 0 ? paint_color(paint) : region_color(region); }

// Which of a frame's tiles cover each screen column (or row): tiles are drawn
// in order, so `last` is the one whose pixel shows and `first` the earliest
// one drawn there. Where the two differ (a tile one pixel closer than its
// width to the next, from the camera's rounding) the mask tiles of both blend.
struct AxisPlan {
    std::array<i32, GROUND_PLAN_SIZE> first;
    std::array<i32, GROUND_PLAN_SIZE> last;
    std::array<i32, GROUND_PLAN_SIZE> offset; // pixels into the last tile
    std::array<i64, TOWN_LAST_TILE + 1> position;
    i32 low = 0; // the tiles that reach the screen
    i32 high = -1;
};

// False when some pixel of the screen's `size` is covered by no tile, or when
// the tiles span more than the cache holds.
template <class Position>
bool plan_axis(AxisPlan& plan, i32 size, i32 first_tile, i32 last_tile, Position position)
{
    if (first_tile < 0 || last_tile > TOWN_LAST_TILE)
        return false;
    std::fill_n(plan.last.begin(), size, -1);
    for (i32 t = first_tile; t <= last_tile; ++t) {
        const i64 at = position(t);
        plan.position[static_cast<std::size_t>(t)] = at;
        const i64 begin = std::max<i64>(at, 0);
        const i64 end = std::min<i64>(at + TOWN_TILE_SCREEN, size);
        for (i64 p = begin; p < end; ++p) {
            if (plan.last[p] < 0)
                plan.first[p] = t;
            plan.last[p] = t;
            plan.offset[p] = static_cast<i32>(p - at);
        }
    }
    if (std::find(plan.last.begin(), plan.last.begin() + size, -1) != plan.last.begin() + size)
        return false;
    plan.low = plan.first[0];
    plan.high = plan.last[static_cast<std::size_t>(size - 1)];
    return plan.high - plan.low < static_cast<i32>(GROUND_CACHE_SIDE);
}

std::size_t slot_of(i32 tx, i32 ty)
{
    return static_cast<std::size_t>(ty % GROUND_CACHE_SIDE) * GROUND_CACHE_SIDE +
           static_cast<std::size_t>(tx % GROUND_CACHE_SIDE);
}

// None when the cell's mask holds more tiles than a key records.
std::optional<GroundCellKey> cell_key(const TownState& town, i32 tx, i32 ty)
{
    const TownMap& map = town.map;
    const auto index = town_cell_index(map, tx, ty);
    GroundCellKey key;
    key.tx = tx;
    key.ty = ty;
    if (const LayerCell* ground = town_layer_cell(map.ground, index); ground && !ground->empty()) {
        key.has_ground = true;
        key.ground = ground->front();
    }
    key.paint = ground_paint(map, index);
    key.region = ground_region(town, tx, ty);
    if (const LayerCell* mask = town_layer_cell(map.mask, index)) {
        if (mask->size() > GROUND_CACHE_MASK_TILES)
            return std::nullopt;
        key.mask_count = static_cast<u8>(mask->size());
        std::copy(mask->begin(), mask->end(), key.mask.begin());
    }
    return key;
}

// A source pixel over what is under it: clear leaves it, opaque replaces it,
// anything else blends and makes it opaque.
u32 over(u32 under, u32 pixel)
{
    const u32 alpha = pixel >> 24;
    if (alpha == 0)
        return under;
    if (alpha == 255)
        return pixel;
    return blend_opaque(under, pixel, alpha);
}

u32 tile_pixel(const TileSource& source, u32 column, u32 row)
{
    return load_pixel(source.pixels + (u64{row} * source.stride + column) * 4);
}

// The cell's ground alone into `ground` and with its mask tiles, doubled
// across, into `composed` (rows COMPOSED_STRIDE apart); false when a ground
// pixel is not opaque or the ground would not be drawn.
bool compose_cell(const TownState& town, const GroundCellKey& key, u32* ground, u32* composed)
{
    const TownImages& images = town.images;
    if (images.baked_ground) {
        const Sprite& baked = *images.baked_ground;
        const u64 x = u64{static_cast<u32>(key.tx)} * GROUND_TILE;
        const u64 y = u64{static_cast<u32>(key.ty)} * GROUND_TILE;
        const u64 count = baked.pixels.size() / 4;
        if (!source_pixel_exists(source_row_base(baked.width, y + GROUND_TILE - 1), x + GROUND_TILE - 1, count))
            return false;
        for (u32 r = 0; r < GROUND_TILE; ++r) {
            const u8* row = baked.pixels.data() + (source_row_base(baked.width, y + r) + x) * 4;
            for (u32 c = 0; c < GROUND_TILE; ++c)
                ground[r * GROUND_TILE + c] = load_pixel(row + u64{c} * 4);
        }
    } else {
        const std::optional<TileSource> tile = key.has_ground ? town_tile_source(images, key.ground) : std::nullopt;
        for (u32 r = 0; r < GROUND_TILE; ++r) {
            for (u32 c = 0; c < GROUND_TILE; ++c)
                ground[r * GROUND_TILE + c] = tile ? tile_pixel(*tile, c, r) : ground_fill(key.paint, key.region);
        }
    }
    if (!std::all_of(ground, ground + GROUND_TILE_PIXELS, [](u32 pixel) { return pixel >> 24 == 255; }))
        return false;
    std::array<u32, GROUND_TILE_PIXELS> pixels;
    std::copy(ground, ground + GROUND_TILE_PIXELS, pixels.begin());
    for (u32 m = 0; mask_layer_drawn(images) && m < key.mask_count; ++m) {
        const std::optional<TileSource> tile = town_tile_source(images, key.mask[m]);
        if (!tile)
            continue;
        for (u32 r = 0; r < GROUND_TILE; ++r) {
            for (u32 c = 0; c < GROUND_TILE; ++c)
                pixels[r * GROUND_TILE + c] = over(pixels[r * GROUND_TILE + c], tile_pixel(*tile, c, r));
        }
    }
    for (u32 r = 0; r < GROUND_TILE; ++r) {
        for (u32 c = 0; c < COMPOSED_TILE_WIDTH; ++c)
            composed[std::size_t{r} * COMPOSED_STRIDE + c] = pixels[r * GROUND_TILE + c / 2];
    }
    return true;
}

// Clears every kept tile when the images are not the storage they were made from.
void check_images(const TownImages& images, TownGroundCache& cache)
{
    auto identity = [](const Sprite& sprite) {
        return GroundImageIdentity{sprite.pixels.data(), sprite.pixels.size(), sprite.width, sprite.height};
    };
    const std::size_t count = images.tilesets.size() + 1;
    bool same = cache.images.size() == count;
    for (std::size_t k = 0; same && k < images.tilesets.size(); ++k)
        same = cache.images[k] == identity(images.tilesets[k]);
    const GroundImageIdentity baked = images.baked_ground ? identity(*images.baked_ground) : GroundImageIdentity{};
    if (same && cache.images.back() == baked)
        return;
    cache.images.clear();
    for (const Sprite& sprite : images.tilesets)
        cache.images.push_back(identity(sprite));
    cache.images.push_back(baked);
    for (GroundCacheSlot& slot : cache.slots)
        slot.key.tx = -1;
}

// Makes sure every tile the frame touches is kept and up to date; false when
// one of them cannot be kept.
bool refresh_cells(const TownState& town, TownGroundCache& cache, const AxisPlan& columns, const AxisPlan& rows)
{
    if (cache.slots.empty()) {
        cache.slots.resize(GROUND_CACHE_SLOT_COUNT);
        cache.composed.resize(std::size_t{GROUND_CACHE_SLOT_COUNT} * GROUND_TILE_PIXELS * 2);
        cache.ground.resize(std::size_t{GROUND_CACHE_SLOT_COUNT} * GROUND_TILE_PIXELS);
    }
    check_images(town.images, cache);
    for (i32 ty = rows.low; ty <= rows.high; ++ty) {
        for (i32 tx = columns.low; tx <= columns.high; ++tx) {
            const std::optional<GroundCellKey> key = cell_key(town, tx, ty);
            if (!key)
                return false;
            const std::size_t slot_index = slot_of(tx, ty);
            GroundCacheSlot& slot = cache.slots[slot_index];
            if (!(slot.key == *key)) {
                slot.key = *key;
                slot.kept = compose_cell(town, *key, &cache.ground[slot_index * GROUND_TILE_PIXELS],
                                         &cache.composed[composed_row(tx, ty, 0)]);
            }
            if (!slot.kept)
                return false;
        }
    }
    return true;
}

// A pixel where tiles overlap, worked out as the tile-by-tile drawing leaves
// it: the ground of the last tile drawn there, then the mask tiles of every
// covering tile in drawing order.
u32 overlap_pixel(const TownState& town, const TownGroundCache& cache, const AxisPlan& columns,
                  const AxisPlan& rows, i32 x, i32 y)
{
    // The source pixel of a covering tile that screen pixel `at` shows.
    auto offset_in = [](const AxisPlan& plan, i32 at, i32 tile) {
        return static_cast<u32>(at - plan.position[static_cast<std::size_t>(tile)]) / 2;
    };
    const i32 last_x = columns.last[static_cast<std::size_t>(x)];
    const i32 last_y = rows.last[static_cast<std::size_t>(y)];
    const std::size_t own = slot_of(last_x, last_y) * GROUND_TILE_PIXELS;
    u32 pixel = cache.ground[own + offset_in(rows, y, last_y) * GROUND_TILE + offset_in(columns, x, last_x)];
    if (!mask_layer_drawn(town.images))
        return pixel;
    for (i32 ty = rows.first[static_cast<std::size_t>(y)]; ty <= last_y; ++ty) {
        for (i32 tx = columns.first[static_cast<std::size_t>(x)]; tx <= last_x; ++tx) {
            const GroundCellKey& key = cache.slots[slot_of(tx, ty)].key;
            const u32 c = offset_in(columns, x, tx);
            const u32 r = offset_in(rows, y, ty);
            for (u32 m = 0; m < key.mask_count; ++m) {
                if (const std::optional<TileSource> tile = town_tile_source(town.images, key.mask[m]))
                    pixel = over(pixel, tile_pixel(*tile, c, r));
            }
        }
    }
    return pixel;
}

// A stretch of a screen row: columns [begin, end) copied from the composed
// picture's row from `source` on, or a single column where tiles overlap.
struct ColumnRun {
    i32 begin = 0;
    i32 end = 0;
    std::size_t source = 0;
    bool overlap = false;
};

// The runs of a screen row, neighbouring tiles that lie side by side in the
// cache joined into one; returns how many.
std::size_t plan_runs(const AxisPlan& columns, std::array<ColumnRun, GROUND_PLAN_SIZE>& runs)
{
    std::size_t count = 0;
    for (i32 x = 0; x < SCREEN_WIDTH; ++x) {
        const std::size_t xi = static_cast<std::size_t>(x);
        if (columns.first[xi] != columns.last[xi]) {
            runs[count++] = {x, x + 1, 0, true};
            continue;
        }
        const std::size_t source = composed_row(columns.last[xi], 0, 0) + static_cast<std::size_t>(columns.offset[xi]);
        if (count > 0 && !runs[count - 1].overlap &&
            runs[count - 1].source + static_cast<std::size_t>(x - runs[count - 1].begin) == source) {
            runs[count - 1].end = x + 1;
            continue;
        }
        runs[count++] = {x, x + 1, source, false};
    }
    return count;
}

// The ground from the kept tiles; false (nothing drawn) when they cannot show it.
bool draw_kept_ground(const TownState& town, Framebuffer& framebuffer, const TownView& view)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr || town.show_grid)
        return false;
    AxisPlan columns;
    AxisPlan rows;
    if (!plan_axis(columns, SCREEN_WIDTH, view.first_x, view.last_x, [&](i32 t) { return view.tile_x(t); }) ||
        !plan_axis(rows, SCREEN_HEIGHT, view.first_y, view.last_y, [&](i32 t) { return view.tile_y(t); }))
        return false;
    TownGroundCache& cache = town.draw_scratch.ground;
    if (!refresh_cells(town, cache, columns, rows))
        return false;
    std::array<ColumnRun, GROUND_PLAN_SIZE> runs;
    const std::size_t run_count = plan_runs(columns, runs);
    i32 previous_y = -1;
    for (i32 y = 0; y < SCREEN_HEIGHT; ++y) {
        const std::size_t yi = static_cast<std::size_t>(y);
        u8* destination = pixel_at(surface, 0, y);
        if (rows.first[yi] != rows.last[yi]) {
            for (i32 x = 0; x < SCREEN_WIDTH; ++x)
                store_pixel(destination + std::size_t{4} * static_cast<u32>(x),
                            overlap_pixel(town, cache, columns, rows, x, y));
            previous_y = -1;
            continue;
        }
        const i32 ty = rows.last[yi];
        const u32 r = static_cast<u32>(rows.offset[yi]) / 2;
        // The second screen row of a doubled tile row is the first one again.
        if (previous_y >= 0 && rows.last[static_cast<std::size_t>(previous_y)] == ty &&
            static_cast<u32>(rows.offset[static_cast<std::size_t>(previous_y)]) / 2 == r) {
            std::memcpy(destination, destination - ROW_BYTES, ROW_BYTES);
            continue;
        }
        previous_y = y;
        const u32* row = cache.composed.data() + composed_row(0, ty, r);
        for (std::size_t k = 0; k < run_count; ++k) {
            const ColumnRun& run = runs[k];
            u8* at = destination + std::size_t{4} * static_cast<u32>(run.begin);
            if (run.overlap)
                store_pixel(at, overlap_pixel(town, cache, columns, rows, run.begin, y));
            else
                std::memcpy(at, row + run.source, std::size_t{4} * static_cast<u32>(run.end - run.begin));
        }
    }
    return true;
}

} // namespace

std::optional<std::size_t> town_cell_index(const TownMap& map, i64 tx, i64 ty)
{
    if (tx < 0 || ty < 0 || tx >= map.width || ty >= map.height)
        return std::nullopt;
    return static_cast<std::size_t>(ty) * map.width + static_cast<std::size_t>(tx);
}

const LayerCell* town_layer_cell(const std::vector<LayerCell>& layer, std::optional<std::size_t> index)
{
    if (!index || *index >= layer.size())
        return nullptr;
    return &layer[*index];
}

u64 town_sprite_rows(const Sprite& sprite)
{
    if (sprite.width == 0)
        return 0;
    return std::min<u64>(sprite.height, sprite.pixels.size() / 4 / sprite.width);
}

std::optional<TileSource> town_tile_source(const TownImages& images, const LayerTile& tile)
{
    if (tile.tileset >= images.tilesets.size())
        return std::nullopt;
    const Sprite& image = images.tilesets[tile.tileset];
    const u64 x = u64{tile.column} * GROUND_TILE;
    const u64 y = u64{tile.row} * GROUND_TILE;
    if (image.width == 0 || x + GROUND_TILE > image.width || y + GROUND_TILE > town_sprite_rows(image))
        return std::nullopt;
    return TileSource{image.pixels.data() + (y * image.width + x) * 4, image.width};
}

bool blit_town_layer_tile(Framebuffer& framebuffer, const TownImages& images, const LayerTile& tile, i32 sx, i32 sy)
{
    if (!town_tile_source(images, tile))
        return false;
    const Sprite& image = images.tilesets[tile.tileset];
    blit_doubled(framebuffer, image.pixels, image.width,
                 {tile.column * GROUND_TILE, tile.row * GROUND_TILE, GROUND_TILE, GROUND_TILE}, sx, sy);
    return true;
}

void blit_town_layer_cell(Framebuffer& framebuffer, const TownImages& images, const LayerCell& cell, i32 sx, i32 sy)
{
    for (const LayerTile& tile : cell)
        blit_town_layer_tile(framebuffer, images, tile, sx, sy);
}

void draw_town_ground(const TownState& town, Framebuffer& framebuffer, const TownView& view)
{
    if (!draw_kept_ground(town, framebuffer, view))
        draw_town_ground_by_tile(town, framebuffer, view);
}

void draw_town_ground_by_tile(const TownState& town, Framebuffer& framebuffer, const TownView& view)
{
    const TownMap& map = town.map;
    const TownImages& images = town.images;
    for (i32 ty = view.first_y; ty <= view.last_y; ++ty) {
        const i32 sy = view.tile_y(ty);
        for (i32 tx = view.first_x; tx <= view.last_x; ++tx) {
            const i32 sx = view.tile_x(tx);
            if (images.baked_ground) {
                const Sprite& ground = *images.baked_ground;
                blit_doubled(framebuffer, ground.pixels, ground.width,
                             {static_cast<u32>(tx) * GROUND_TILE, static_cast<u32>(ty) * GROUND_TILE, GROUND_TILE,
                              GROUND_TILE},
                             sx, sy);
                continue;
            }
            const auto index = town_cell_index(map, tx, ty);
            const LayerCell* ground = town_layer_cell(map.ground, index);
            if (ground && !ground->empty() && blit_town_layer_tile(framebuffer, images, ground->front(), sx, sy))
                continue;
            const Colour colour = ground_fill(ground_paint(map, index), ground_region(town, tx, ty));
            fill_rect(framebuffer, sx, sy, TOWN_TILE_SCREEN, TOWN_TILE_SCREEN, colour);
            if (town.show_grid) {
                fill_rect(framebuffer, sx + TOWN_TILE_SCREEN - 1, sy, 1, TOWN_TILE_SCREEN, half_bright(colour));
                fill_rect(framebuffer, sx, sy + TOWN_TILE_SCREEN - 1, TOWN_TILE_SCREEN, 1, half_bright(colour));
            }
        }
    }
    if (!mask_layer_drawn(images))
        return;
    for (i32 ty = view.first_y; ty <= view.last_y; ++ty) {
        for (i32 tx = view.first_x; tx <= view.last_x; ++tx) {
            if (const LayerCell* mask = town_layer_cell(map.mask, town_cell_index(map, tx, ty)))
                blit_town_layer_cell(framebuffer, images, *mask, view.tile_x(tx), view.tile_y(ty));
        }
    }
}

} // namespace morva
