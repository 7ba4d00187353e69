// The per-frame cell passes, the depth test and the animated cells.
#include "client/tiles/dungeon_cells.h"

#include "client/render/rect.h"
#include "client/tiles/dungeon_cells_pass.h"
#include "client/tiles/tile_screen.h"
#include "model/numeric.h"

#include <algorithm>

namespace morva {

namespace {

// The visible window is one cell wider and taller than the screen's cells, so
// that a camera between cells still covers every edge.
constexpr i64 WINDOW_COLUMNS = SCREEN_WIDTH / 32 + 2;
// With the 17 rows the header gives, WINDOW_ROWS / 2 is 8, and draw_anim_cells widens that by one
// more row on each side of the camera.
constexpr i64 WINDOW_ROWS = SCREEN_HEIGHT / 32 + 2;
// A fringe cell's column run is followed at most this many rows down.
constexpr i64 DEPTH_RUN_ROWS = 13;

// Paints a pass on the screen: each tile's current animation frame scaled to 32 × 32.
struct ScreenSink {
    Framebuffer& framebuffer;
    const DungeonCellInputs& in;
    // Seconds handed to anim_frame, so every cell of one pass shows the same frame of a given
    // animation.
    f32 time;
    // The screen pixel of the cell's top-left corner; a new sink is built for each cell with its
    // own x and y.
    i32 x;
    i32 y;

    // The tile is first resolved through the animation table at `time`, so the screen shows the
    // moving frame.
    void tile(TilePos tile) { draw_tileset_tile(framebuffer, in.tileset, anim_frame(in.animations, tile, time), x, y); }
    // A 32 × 32 block because each 16-pixel map cell is drawn at double size on the screen.
    void fill(Colour colour) { fill_rect(framebuffer, x, y, 32, 32, colour); }
};

// The coordinates are i64 so that cells left of or above the map, which the camera window reaches
// near the edges, compare as negative.
bool in_map(const DungeonCellInputs& in, i64 x, i64 y)
{
    return x >= 0 && y >= 0 && x < i64{in.map.width} && y < i64{in.map.height};
}

// Row-major, and only valid after in_map: for example, width 50 and cell (3, 2) give 2·50 + 3 =
// 103.
std::size_t cell_index(const DungeonCellInputs& in, i64 x, i64 y)
{
    return static_cast<std::size_t>(y * i64{in.map.width} + x);
}

// Mirrors what paint_cell_pass puts on the screen in pass 2: a platform's fringe edge or front, or
// its torch; nothing for a canal; otherwise a fringe ground tile, a wall-bridge top, a platform
// north face, a fringe canal bank or a torch.
bool occludes_at(const DungeonCellInputs& in, std::size_t i)
{
    const BakedLayers& l = in.layers;
    const auto fringe = [&](const TileRef& ref) {
        return ref.present && lookup_tile_layer(ref.col, ref.row, in.tile_layers) == LAYER_FRINGE;
    };
    if (l.platform_mask[i])
        return fringe(l.platform_edge[i]) || fringe(l.platform_front[i]) || l.torch[i].present;
    // paint_cell_pass returns after pass 0 for a canal cell, so it never has anything in front of
    // a character.
    if (l.canal_mask[i])
        return false;
    return (l.ground[i].present && l.ground_fringe[i] == LAYER_FRINGE) || l.wall_bridge_top[i].present ||
           l.platform_north_face[i].present || fringe(l.canal_bank[i]) || l.torch[i].present;
}

// The depth test: the cell is left out when the reference point is at or below
// the bottom edge of the run of occluding, platform and wall cells below it.
bool behind_reference(const DungeonCellInputs& in, i64 x, i64 y, f32 reference_y)
{
    // The run starts at the cell itself, so with no qualifying row below it the bottom edge is the
    // cell's own edge.
    i64 last = y;
    // Clamped to the last map row so the scan never indexes past the layers: with y = 195 in a
    // 200-row map the scan stops at row 199, not 208.
    const i64 bottom = std::min<i64>(y + DEPTH_RUN_ROWS, i64{in.map.height} - 1);
    for (i64 k = y + 1; k <= bottom; ++k) {
        const std::size_t i = cell_index(in, x, k);
        // A row continues the run only when it occludes, is a platform or is a wall; the first row
        // that is none of these ends the run.
        if (!occludes_at(in, i) && !in.layers.platform_mask[i] && in.map.tiles[i] != MapTile::Wall)
            break;
        last = k;
    }
    // The run's bottom edge in world pixels, 16 per cell: if cell 5 has walls at rows 6 and 7 and
    // plain floor at row 8, last is 7, the edge is 128, and a foot at 130 hides the cell.
    return reference_y >= static_cast<f32>((last + 1) * 16);
}

} // namespace

bool cell_inputs_fit(const DungeonCellInputs& in)
{
    const DungeonMap& map = in.map;
    const BakedLayers& l = in.layers;
    // A true result from check_bakeable_map, or a width that differs, refuses the inputs before
    // any layer size is checked.
    if (check_bakeable_map(map) || l.width != map.width)
        return false;
    const std::size_t cells = static_cast<std::size_t>(map_cell_count(map));
    // Each of the 18 layers must hold exactly one entry per cell, which lets the drawers index any
    // layer with cell_index without further bounds checks.
    for (std::size_t size :
         {l.ground.size(), l.ground_fringe.size(), l.ground_overgrown.size(), l.ground_overgrown_fringe.size(),
          l.underlay.size(), l.floor_adjacent.size(), l.wall_bridge_lower.size(), l.wall_bridge_top.size(),
          l.canal_mask.size(), l.water.size(), l.canal_bank.size(), l.wall_overgrowth.size(), l.platform_mask.size(),
          l.platform_roof.size(), l.platform_edge.size(), l.platform_front.size(), l.platform_north_face.size(),
          l.torch.size()}) {
        if (size != cells)
            return false;
    }
    return true;
}

bool cell_occludes(const DungeonCellInputs& in, i64 x, i64 y)
{
    // The fit is checked on every call, so unfit inputs answer false for every cell, like a cell
    // outside the map.
    if (!in_map(in, x, y) || !cell_inputs_fit(in))
        return false;
    return occludes_at(in, cell_index(in, x, y));
}

void draw_dungeon_cells(Framebuffer& framebuffer, const DungeonCellInputs& in, f32 cam_x, f32 cam_y, f32 time,
                        f32 reference_y, u8 pass, DepthTest depth_test)
{
    // Computed once per pass; when false, no layer is read, and in pass 0 the whole window gets
    // the void fill.
    const bool fits = cell_inputs_fit(in);
    // The world point at the screen's left edge, in 32-per-cell screen pixels: with cam_x 10.25
    // and a half width of 320, this is 328 − 320 = 8.
    const f32 left = cam_x * 32.0f - static_cast<f32>(SCREEN_WIDTH / 2);
    const f32 top = cam_y * 32.0f - static_cast<f32>(SCREEN_HEIGHT / 2);
    const i64 tx0 = saturating_floor<i32>(left / 32.0f);
    const i64 ty0 = saturating_floor<i32>(top / 32.0f);
    // The first column's screen x, in (−32, 0]: left 8 gives tx0 0 and sx0 −8; left −40 gives tx0
    // −2 and sx0 −(−40 + 64) = −24.
    const i64 sx0 = saturating_cast<i32>(-(left - static_cast<f32>(tx0 * 32)));
    const i64 sy0 = saturating_cast<i32>(-(top - static_cast<f32>(ty0 * 32)));
    // The depth test applies only to the fringe pass; passes 0 and 1 always paint every cell.
    const bool depth = pass == LAYER_FRINGE && depth_test == DepthTest::On;

    for (i64 j = 0; j < WINDOW_ROWS; ++j) {
        for (i64 i = 0; i < WINDOW_COLUMNS; ++i) {
            const i64 x = tx0 + i;
            const i64 y = ty0 + j;
            ScreenSink sink{framebuffer, in, time, static_cast<i32>(sx0 + 32 * i), static_cast<i32>(sy0 + 32 * j)};
            if (!fits || !in_map(in, x, y)) {
                // Only the ground pass fills cells outside the map, so the mask and fringe passes
                // leave what pass 0 already put there.
                if (pass == LAYER_GROUND)
                    sink.fill(VOID_FILL);
                continue;
            }
            const std::size_t index = cell_index(in, x, y);
            // A fringe cell is skipped only when it both occludes and has the reference point at
            // or below its run; a non-occluding cell draws nothing in pass 2 anyway.
            if (depth && occludes_at(in, index) && behind_reference(in, x, y, reference_y))
                continue;
            paint_cell_pass(in, index, pass, PassTarget::Screen, sink);
        }
    }
}

void draw_anim_cells(Framebuffer& framebuffer, const DungeonCellInputs& in, std::span<const AnimatedCell> cells,
                     f32 cam_x, f32 cam_y, f32 time)
{
    if (!cell_inputs_fit(in))
        return;
    // The list is in row-major order: skip straight to the rows near the camera.
    const i64 first_row = saturating_floor<i32>(cam_y) - static_cast<i64>(WINDOW_ROWS / 2) - 1;
    // lower_bound needs the list sorted by row. With cam_y 20.5, first_row is 20 − 8 − 1 = 11 and
    // last_row is 21 + 8 + 1 = 30.
    const auto begin = std::lower_bound(cells.begin(), cells.end(), first_row,
                                        [](const AnimatedCell& cell, i64 row) { return i64{cell.y} < row; });
    const i64 last_row = saturating_ceil<i32>(cam_y) + static_cast<i64>(WINDOW_ROWS / 2) + 1;
    // Because the list is sorted by row, the loop ends at the first cell below last_row instead of
    // walking the rest.
    for (auto it = begin; it != cells.end() && i64{it->y} <= last_row; ++it) {
        const AnimatedCell& cell = *it;
        // Guards a list whose cells fall outside this map, so cell_index never runs past the
        // layers.
        if (!in_map(in, cell.x, cell.y))
            continue;
        const ScreenPoint at = cell_screen_position(cell.x, cell.y, cam_x, cam_y);
        // A cell is drawn when any part of its 32 × 32 block overlaps the screen.
        if (!(at.x > -32 && at.x < i32{SCREEN_WIDTH} && at.y > -32 && at.y < i32{SCREEN_HEIGHT}))
            continue;
        const std::size_t i = cell_index(in, cell.x, cell.y);
        // Chosen the same way as list_animated_cells: water for a canal cell, the torch for any
        // other cell.
        const TileRef& entry = in.layers.canal_mask[i] ? in.layers.water[i] : in.layers.torch[i];
        if (!entry.present)
            continue;
        ScreenSink sink{framebuffer, in, time, at.x, at.y};
        // Drawn at the current frame over whatever first frame the ground picture holds for this
        // cell.
        sink.tile(TilePos{entry.col, entry.row});
    }
}

} // namespace morva
