// The run's camera: where the world lands on the screen and how the view
// follows the predicted local character (stun lag, void-shift glide).
#include "client/dungeon/world/camera.h"

#include "model/numeric.h"

#include <cmath>

namespace morva {
namespace {

constexpr f32 HALF_VIEW_TILES_X = static_cast<f32>(SCREEN_WIDTH / 32) * 0.5f;
constexpr f32 HALF_VIEW_TILES_Y = static_cast<f32>(SCREEN_HEIGHT / 32) * 0.5f;
constexpr f32 FOLLOW_FACTOR = 0.1f;

// One axis of the target: the cell centre held inside [half, size − half], or
// the map's centre when the map is smaller than the view on that axis. The two
// comparisons are written out because the bounds can cross.
f32 hold_axis(f32 value, f32 half, u32 size_tiles)
{
    const f32 size = static_cast<f32>(size_tiles);
    const f32 low = half;
    const f32 high = size - half;
    if (high < low)
        return size * 0.5f;
    // A position that is not a number keeps the camera at the low bound rather
    // than spreading NaN into every later frame.
    if (!(value >= low))
        return low;
    if (value > high)
        return high;
    return value;
}

} // namespace

ScreenPoint world_to_screen(f32 x, f32 y, RunCamera camera)
{
    const f32 half_w = static_cast<f32>(SCREEN_WIDTH / 32) * 0.5f * 16.0f * 2.0f;
    const f32 half_h = static_cast<f32>(SCREEN_HEIGHT / 32) * 0.5f * 16.0f * 2.0f;
    const auto held = [](f32 v) {
        constexpr f32 LIMIT = static_cast<f32>(SCREEN_POINT_LIMIT);
        return saturating_cast<i32>(v > LIMIT ? LIMIT : v < -LIMIT ? -LIMIT : v);
    };
    return ScreenPoint{held(2.0f * (x - 16.0f * camera.x) + half_w), held(2.0f * (y - 16.0f * camera.y) + half_h)};
}

RunCamera camera_target(f32 x, f32 y, u32 map_width, u32 map_height)
{
    return RunCamera{hold_axis((x + 16.0f) / 16.0f, HALF_VIEW_TILES_X, map_width),
                     hold_axis((y + 16.0f) / 16.0f, HALF_VIEW_TILES_Y, map_height)};
}

RunCamera update_run_camera(DungeonRun& run)
{
    const RunCamera target = camera_target(run.x, run.y, run.world.map.width, run.world.map.height);
    const u8 previous_lag = run.world.camera_lag;
    if (run.stun_ticks != 0)
        run.world.camera_lag = CAMERA_STUN_LAG_FRAMES;
    else if (run.world.camera_lag > 0)
        --run.world.camera_lag;

    const RunCamera previous = run_camera(run.world);
    RunCamera camera = target;
    if (run.world.camera_glide_frames > 0) {
        if (run.world.camera_glide_from) {
            const f32 n = static_cast<f32>(run.world.camera_glide_frames);
            const f32 ease = 1.0f - (n / 10.0f) * (n / 10.0f);
            const WorldPoint from = *run.world.camera_glide_from;
            camera.x = hold_axis(from.x + ease * (target.x - from.x), HALF_VIEW_TILES_X, run.world.map.width);
            camera.y = hold_axis(from.y + ease * (target.y - from.y), HALF_VIEW_TILES_Y, run.world.map.height);
            if (--run.world.camera_glide_frames == 0)
                run.world.camera_glide_from.reset();
        } else {
            run.world.camera_glide_frames = 0;
        }
    } else if (run.stun_ticks != 0 || previous_lag >= 2) {
        camera.x = hold_axis(previous.x + FOLLOW_FACTOR * (target.x - previous.x), HALF_VIEW_TILES_X, run.world.map.width);
        camera.y = hold_axis(previous.y + FOLLOW_FACTOR * (target.y - previous.y), HALF_VIEW_TILES_Y,
                             run.world.map.height);
    }
    run.world.camera_x = camera.x;
    run.world.camera_y = camera.y;
    return camera;
}

} // namespace morva
