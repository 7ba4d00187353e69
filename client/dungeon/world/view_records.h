// The records the world view keeps in the run between frames: the animation
// state of other players and enemies, and one entry of the depth-sorted list.
#pragma once

#include "model/ints.h"

#include <cstddef>

namespace morva {

// Another player's walk and idle animation, kept per player id.
struct PlayerAnim {
    f32 prev_x = 0.0f; // the position drawn last frame
    f32 prev_y = 0.0f;
    u32 row = 0;  // facing row 0..7
    u32 step = 0; // walk step 0..3
    u32 timer = 5; // frames left in the step
    u32 idle_frame = 0; // 0 or 1
};

// An enemy's walk animation and attack lunge, kept per enemy id.
struct EnemyAnim {
    f32 prev_x = 0.0f;
    f32 prev_y = 0.0f;
    u32 row = 0; // 0 down, 1 left, 2 right, 3 up
    u32 step = 0;
    u32 timer = 5;
    f32 lunge = 0.0f; // seconds left of the lunge
    u32 lunge_row = 0;
};

// What a depth-list entry draws; the index names an element of that kind's list.
enum class DrawKind : u8 {
    LocalPlayer = 0,
    Chest = 1,
    Breakable = 2,
    Enemy = 3,
    RemotePlayer = 4,
    Crucible = 5,
    Decoy = 6,
    FallingEnemy = 7,
};
inline constexpr std::size_t DRAW_KIND_COUNT = 8;

struct DrawEntry {
    f32 sort_y = 0.0f; // world pixels
    DrawKind kind = DrawKind::LocalPlayer;
    u32 index = 0;
    u32 push_order = 0; // position in the list before sorting, the tie-break
};

} // namespace morva
