// The town's free world: the buttons that act on the world, walking with
// collision against the map, the spawn chest and the townsfolk, the walk
// cycle, and the reach tests that the next A press acts on.
#pragma once

#include "client/town/town_state.h"

#include <array>
#include <optional>

namespace morva {

inline constexpr f32 WALK_SPEED = 40.0f; // pixels a second
inline constexpr f32 RUN_SPEED = 60.0f;  // while B is held
inline constexpr f32 DIAGONAL_SCALE = 0.70710677f;
// The four walk frames' lengths, and how long an idle frame lasts.
inline constexpr std::array<f32, 4> WALK_FRAME_TIMES = {0.14f, 0.20f, 0.14f, 0.20f};
inline constexpr f32 IDLE_FRAME_TIME = 0.35f;
// Another player counts as in reach at 24 px or less (squared).
inline constexpr f32 PLAYER_REACH_SQUARED = 576.0f;
// The spawn chest is in reach within 24 px on each axis.
inline constexpr f32 CHEST_REACH = 24.0f;

// The player's collision box for a cell at (x, y): x+10 .. x+22, y+14 .. y+26.
struct FootBox {
    f32 left = 0.0f;
    f32 top = 0.0f;
    f32 right = 0.0f;
    f32 bottom = 0.0f;
};
FootBox foot_box_at(f32 x, f32 y);

// The box touches a blocking part of some tile (edges that only touch do not block).
bool is_box_blocked(const TownState& town, f32 left, f32 top, f32 right, f32 bottom);
// The point lies in a blocking part of its tile.
bool is_point_blocked(const TownState& town, f32 px, f32 py);
// Tile-level test for townsfolk wandering: outside the map, any collision code
// but 0, or a map object. The spawn chest does not count.
bool is_tile_blocked(const TownMap& map, i32 tx, i32 ty);

// Facing from the signs of a direction: (0, 1) 0, (1, 1) 1, (1, 0) 2, (1, -1) 3,
// (0, -1) 4, (-1, -1) 5, (-1, 0) 6, (-1, 1) 7; (0, 0) faces down.
u8 direction_index_8way(i32 sx, i32 sy);

// The zone under the player's feet; on several, the one whose anchor centre is nearest.
std::optional<u32> find_zone_at_player(const TownState& town);
// The player stands near the spawn chest.
bool is_player_near_tile(const TownState& town);
// The nearest other player of the last snapshot within reach.
std::optional<TownInvite> nearest_player_in_reach(const TownState& town);

// One step of a walk cycle: while walking the four frames in turn, while idle
// frames 0 and 1 in turn. Shared by the local player and the other players.
void advance_walk_cycle(u32& frame, f32& timer, bool walking, f32 dt);

// The player's step from the held buttons: facing, collision, corner slide and
// the walk cycle. Changes nothing else.
void move_town_player(TownState& town, f32 dt);

// What one A press in the free world does, from the previous frame's reach results.
enum class WorldAChoice : u8 {
    Conversation,   // an NPC in reach
    QueueAcceptance, // a party member at the portal while the leader's queue waits
    ZoneAction,     // the zone under the player's feet has an action
    ClosePopup,     // the spawn-chest popup is showing
    PlayerMenu,     // another player in reach
    OpenSpawnChest, // next to the unopened spawn chest
    Nothing,
};
WorldAChoice world_a_choice(const TownState& town);

// One A press in the free world.
void handle_world_a(TownState& town);

// The whole free-world frame: the world buttons, the step and the reach
// results. The ping is the frame's own.
void run_free_world(TownState& town, TownInput input, f32 dt);

} // namespace morva
