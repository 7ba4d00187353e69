// The run's choice of target: cycling, the nearest, by direction, and the
// automatic pick when an attack goes out.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/run_state.h"

namespace morva {

// Where the camera looks, in world pixels: the local centre clamped so the
// screen stays on the map.
WorldPoint camera_centre(const DungeonRun& run);

// Whether an enemy is drawn on the screen at all (its sprite's size counted).
bool enemy_on_screen(const DungeonRun& run, const DungeonAssets& assets, const EnemyState& enemy);

// Whether a world point lies on the screen or within `margin` screen pixels of it.
bool point_on_screen(const DungeonRun& run, f32 x, f32 y, f32 margin);

// The next target in order of distance (enemies on screen, then rivals on
// screen); an empty list clears both targets.
void cycle_target(DungeonRun& run, const DungeonAssets& assets);

// The nearest enemy on screen, or a rival when one is strictly nearer.
void target_nearest(DungeonRun& run, const DungeonAssets& assets);

// The enemy in front in the direction (dx, dy), weighed by distance over the
// cosine of its angle to that direction.
void target_in_direction(DungeonRun& run, const DungeonAssets& assets, i32 dx, i32 dy);

// On an attack: the nearest hostile enemy within reach, switching from the
// current one only to a clearly nearer one.
void auto_target(DungeonRun& run);

// Turns the character toward its target for `aim_hold` seconds.
void aim_at_target(DungeonRun& run);

// Squared distance below this share of the current target's before an attack
// switches away from it (0.8 times the distance).
inline constexpr f32 AUTO_TARGET_SWITCH_SHARE = 0.64f;
inline constexpr f32 AUTO_TARGET_REACH_X = 176.0f;
inline constexpr f32 AUTO_TARGET_REACH_Y = 136.0f;

// Orders keys with every NaN after every number, so a sort stays well-defined.
inline bool nan_last_less(f32 a, f32 b)
{
    if (a != a)
        return false;
    if (b != b)
        return true;
    return a < b;
}

} // namespace morva
