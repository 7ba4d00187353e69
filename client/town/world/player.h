// The town's view of one other player: where the server last put them and
// where they are drawn while the town frame glides them there.
#pragma once

#include "model/ints.h"

#include <cstddef>

namespace morva {

// The most other players the town keeps from one snapshot. Each is a figure of
// 32 x 32 pixels with a name above it: 256 of them already cover most of the
// 640 x 480 screen, so a frame could not draw more that a player could tell
// apart. The rest of a longer list is left out.
inline constexpr std::size_t MAX_TOWN_PLAYERS = 256;

// How long a player who moved in a snapshot is shown walking.
inline constexpr f32 MOVING_HOLD = 0.15f;
// A move of at most one pixel (squared) is jitter, not walking.
inline constexpr f32 MOVE_EPSILON_SQ = 1.0f;

struct TownPlayer {
    u32 player_id = 0;
    u32 walk_frame = 0;
    f32 frame_timer = 0.0f;
    f32 drawn_x = 0.0f;
    f32 drawn_y = 0.0f;
    f32 server_x = 0.0f;
    f32 server_y = 0.0f;
    f32 moving_timer = 0.0f;
    bool walking = false;
    bool operator==(const TownPlayer&) const = default;
};

} // namespace morva
