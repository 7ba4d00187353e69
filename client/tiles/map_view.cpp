// The map view over the ground image, and the frame's ground and fringe steps.
#include "client/tiles/map_view.h"

#include "client/render/blit.h"
#include "model/numeric.h"

#include <algorithm>

namespace morva {

namespace {

// The doubled window is one pixel longer than half the screen, to cover the shift.
constexpr u32 VIEW_WIDTH = SCREEN_WIDTH / 2 + 1;
constexpr u32 VIEW_HEIGHT = SCREEN_HEIGHT / 2 + 1;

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

} // namespace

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

void draw_dungeon_ground(Framebuffer& framebuffer, const DungeonCellInputs& in, const GroundImage* ground,
                         f32 cam_x, f32 cam_y, f32 time)
{
    if (ground != nullptr) {
        draw_map_view(framebuffer, ground->image, cam_x, cam_y);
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
