// The run's camera: where the world lands on the screen and how the view
// follows the predicted local character (stun lag, void-shift glide).
#pragma once

#include "client/dungeon/run_state.h"
#include "client/tiles/tile_screen.h"

namespace morva {

// The camera centre in tiles.
struct RunCamera {
    f32 x = 0.0f;
    f32 y = 0.0f;
};

// The camera follows smoothly for this many frames after a stun ends.
inline constexpr u8 CAMERA_STUN_LAG_FRAMES = 24;
// A void-shift glide lasts this many frames.
inline constexpr u32 CAMERA_GLIDE_FRAMES = 10;

// A world point (pixels) on the screen: trunc(2·(x − 16·camera_x) + W/2), and
// likewise for y. A point that is not a number lands on 0; one far off the
// screen is held to ±SCREEN_POINT_LIMIT, so the drawers' offsets added to it
// can never overflow and the point stays off the screen.
inline constexpr i32 SCREEN_POINT_LIMIT = 1 << 24;
ScreenPoint world_to_screen(f32 x, f32 y, RunCamera camera);

// The camera centre for the local character at (x, y) (the top-left of its
// cell): its cell centre held 10 tiles (7.5 vertically) inside the map. A map
// narrower or lower than the screen has crossed bounds on that axis; the camera
// then sits on the map's centre, so the map is shown in the middle of the screen.
RunCamera camera_target(f32 x, f32 y, u32 map_width, u32 map_height);

// Moves the camera for this frame (the first step of the world view) and stores
// it in the run: snap, the 0.1-a-frame follow during and after a stun, or the
// eased glide after a void shift.
RunCamera update_run_camera(DungeonRun& run);

// The run's camera as the last frame left it.
inline RunCamera run_camera(const RunWorldState& world) { return RunCamera{world.camera_x, world.camera_y}; }

} // namespace morva
