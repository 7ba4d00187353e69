// The map view over the ground picture or a run's window of it, and the
// frame's ground and fringe steps.
#include "client/tiles/map_view.h"

#include "client/render/blit.h"
#include "client/render/pixel.h"
#include "model/numeric.h"

#include <algorithm>
#include <cstring>

namespace morva {

namespace {

constexpr u32 VIEW_WIDTH = MAP_VIEW_WIDTH;
constexpr u32 VIEW_HEIGHT = MAP_VIEW_HEIGHT;
// Where the map's cell 0 starts in the picture, in whole cells and pixels.
constexpr i64 MARGIN_X = GROUND_MARGIN_X;
constexpr i64 MARGIN_Y = GROUND_MARGIN_Y;
constexpr i64 WINDOW_PIXELS = GROUND_WINDOW_PIXELS;
constexpr i64 WINDOW_CELLS = GROUND_WINDOW_CELLS;

struct Axis {
    u32 first = 0;
    u32 span = 0;
    i32 shift = 0;
};

// One axis of the window over an image `size` pixels long, for the world pixel
// `world` at the view's first pixel. The doubled view needs half the screen's
// pixels, plus one when it is shifted; past the image's far edge the view stops
// at the last window that fits, unshifted.
Axis window_axis(u32 size, u32 full_span, f32 world)
{
    const u32 half_screen = full_span - 1;
    const i64 floored = saturating_floor<i32>(world);
    Axis axis;
    if (floored >= 0) {
        axis.first = static_cast<u32>(floored);
        axis.shift = std::clamp(saturating_cast<i32>((world - static_cast<f32>(floored)) * 2.0f), 0, 1);
    }
    if (u64{axis.first} + half_screen + static_cast<u32>(axis.shift) > size) {
        axis.first = size > half_screen ? size - half_screen : 0;
        axis.shift = 0;
    }
    axis.span = std::min(full_span, size - axis.first);
    return axis;
}

i64 floor_div(i64 value, i64 divisor) { return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor); }

i64 wrap(i64 value, i64 size) { return ((value % size) + size) % size; }

// A cell of the picture's grid as the window records it; the grid runs from
// column −10 and row −8, so both parts are positive.
u32 window_key(i64 x, i64 y) { return static_cast<u32>(((x + 16) << 16) | (y + 16)); }

} // namespace

void ready_ground_window(GroundWindow& ground, const DungeonCellInputs& in, f32 cam_x, f32 cam_y)
{
    if (ground.kept.size() != std::size_t{GROUND_WINDOW_CELLS} * GROUND_WINDOW_CELLS)
        return;
    const MapViewWindow w = map_view_window(ground.picture_width, ground.picture_height, cam_x, cam_y);
    if (w.width == 0 || w.height == 0)
        return;
    const i64 first_x = floor_div(i64{w.x} - MARGIN_X, TILE_SIZE);
    const i64 last_x = floor_div(i64{w.x} + w.width - 1 - MARGIN_X, TILE_SIZE);
    const i64 first_y = floor_div(i64{w.y} - MARGIN_Y, TILE_SIZE);
    const i64 last_y = floor_div(i64{w.y} + w.height - 1 - MARGIN_Y, TILE_SIZE);
    for (i64 y = first_y; y <= last_y; ++y) {
        for (i64 x = first_x; x <= last_x; ++x) {
            const i64 place_x = wrap(x, WINDOW_CELLS);
            const i64 place_y = wrap(y, WINDOW_CELLS);
            u32& kept = ground.kept[static_cast<std::size_t>(place_y * WINDOW_CELLS + place_x)];
            const u32 key = window_key(x, y);
            if (kept == key)
                continue;
            const u32 left = static_cast<u32>(place_x) * TILE_SIZE;
            const u32 top = static_cast<u32>(place_y) * TILE_SIZE;
            const bool on_map = x >= 0 && y >= 0 && x < i64{in.map.width} && y < i64{in.map.height};
            if (on_map) {
                paint_ground_cell(ground.cells, in, static_cast<u32>(x), static_cast<u32>(y), left, top);
            } else {
                for (u32 row = 0; row < TILE_SIZE; ++row) {
                    u8* out = ground.cells.pixels.data() + (std::size_t{top + row} * GROUND_WINDOW_PIXELS + left) * 4;
                    for (u32 column = 0; column < TILE_SIZE; ++column)
                        store_pixel(out + column * 4, VOID_FILL);
                }
            }
            kept = key;
            ++ground.cells_painted;
        }
    }
}

void draw_ground_window(Framebuffer& framebuffer, GroundWindow& ground, f32 cam_x, f32 cam_y)
{
    if (ground.view.size() < std::size_t{VIEW_WIDTH} * VIEW_HEIGHT * 4 ||
        ground.cells.pixels.size() < std::size_t{GROUND_WINDOW_PIXELS} * GROUND_WINDOW_PIXELS * 4)
        return;
    const MapViewWindow w = map_view_window(ground.picture_width, ground.picture_height, cam_x, cam_y);
    // The view's rows come out of the window in at most two pieces each,
    // where it wraps round its right edge.
    const i64 first_column = wrap(i64{w.x} - MARGIN_X, WINDOW_PIXELS);
    const u32 before_edge = static_cast<u32>(std::min<i64>(w.width, WINDOW_PIXELS - first_column));
    for (u32 row = 0; row < w.height; ++row) {
        const i64 window_row = wrap(i64{w.y} + row - MARGIN_Y, WINDOW_PIXELS);
        const u8* source = ground.cells.pixels.data() + static_cast<std::size_t>(window_row * WINDOW_PIXELS) * 4;
        u8* out = ground.view.data() + std::size_t{row} * VIEW_WIDTH * 4;
        std::memcpy(out, source + static_cast<std::size_t>(first_column) * 4, std::size_t{before_edge} * 4);
        std::memcpy(out + std::size_t{before_edge} * 4, source, std::size_t{w.width - before_edge} * 4);
    }
    upscale_world_view(framebuffer, ground.view, VIEW_WIDTH, {0, 0, w.width, w.height}, w.shift_x, w.shift_y);
}

MapViewWindow map_view_window(u32 image_width, u32 image_height, f32 cam_x, f32 cam_y)
{
    // The image's margin is half the view, so the camera's world pixel is the
    // image pixel of the view's top-left corner.
    const Axis x = window_axis(image_width, VIEW_WIDTH, cam_x * 16.0f);
    const Axis y = window_axis(image_height, VIEW_HEIGHT, cam_y * 16.0f);
    return MapViewWindow{x.first, y.first, x.span, y.span, x.shift, y.shift};
}

void draw_map_view(Framebuffer& framebuffer, const Sprite& ground, f32 cam_x, f32 cam_y)
{
    const MapViewWindow window = map_view_window(ground.width, ground.height, cam_x, cam_y);
    upscale_world_view(framebuffer, ground.pixels, ground.width, {window.x, window.y, window.width, window.height},
                       window.shift_x, window.shift_y);
}

void draw_dungeon_ground(Framebuffer& framebuffer, const DungeonCellInputs& in, GroundWindow* ground, f32 cam_x,
                         f32 cam_y, f32 time)
{
    if (ground != nullptr) {
        ready_ground_window(*ground, in, cam_x, cam_y);
        draw_ground_window(framebuffer, *ground, cam_x, cam_y);
        draw_anim_cells(framebuffer, in, ground->animated, cam_x, cam_y, time);
        return;
    }
    draw_dungeon_cells(framebuffer, in, cam_x, cam_y, time, 0.0f, LAYER_GROUND, DepthTest::Off);
    draw_dungeon_cells(framebuffer, in, cam_x, cam_y, time, 0.0f, LAYER_MASK, DepthTest::Off);
}

void draw_dungeon_fringe(Framebuffer& framebuffer, const DungeonCellInputs& in, f32 cam_x, f32 cam_y, f32 time,
                         f32 character_y)
{
    draw_dungeon_cells(framebuffer, in, cam_x, cam_y, time, depth_reference_y(character_y), LAYER_FRINGE,
                       DepthTest::On);
}

} // namespace morva
