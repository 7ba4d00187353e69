// The run frame's drawing step: the world, then the HUD and panels.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/frame.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/dungeon/messages/combat_upkeep.h"
#include "client/dungeon/world/camera.h"
#include "client/render/framebuffer.h"
#include "client/tiles/breakables.h"
#include "client/tiles/chests.h"
#include "client/tiles/crucible.h"
#include "model/datagrams.h"

namespace morva {

// Step 12 of the frame, first half: the world (ground, objects, characters,
// creatures, projectiles and effects, walls in front, lights).
void draw_run_world(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets);

// The most entries of each kind of map object the depth list takes: one a
// cell of the cells whose drawing can reach the screen (reach_window), as an
// honest map has at most one chest, one breakable and one crucible on a cell.
// The list, and the sort of it every frame, are bounded by the screen and not
// by the map.
inline constexpr std::size_t DEPTH_LIST_CHESTS_AT_MOST = reach_window_cells_at_most(CHEST_REACH);
inline constexpr std::size_t DEPTH_LIST_BREAKABLES_AT_MOST = reach_window_cells_at_most(BREAKABLE_REACH);
inline constexpr std::size_t DEPTH_LIST_CRUCIBLES_AT_MOST = reach_window_cells_at_most(CRUCIBLE_REACH);

// The most entries of one kind the depth list takes: the map's objects as
// above, and the players, enemies and decoys one snapshot datagram can carry
// and the falling enemies the run keeps.
constexpr std::size_t depth_list_kind_at_most(DrawKind kind)
{
    switch (kind) {
    case DrawKind::LocalPlayer:
        return 1;
    case DrawKind::Chest:
        return DEPTH_LIST_CHESTS_AT_MOST;
    case DrawKind::Breakable:
        return DEPTH_LIST_BREAKABLES_AT_MOST;
    case DrawKind::Crucible:
        return DEPTH_LIST_CRUCIBLES_AT_MOST;
    case DrawKind::Enemy:
        return SNAPSHOT_ENEMIES_AT_MOST;
    case DrawKind::RemotePlayer:
        return SNAPSHOT_PLAYERS_AT_MOST;
    case DrawKind::Decoy:
        return SNAPSHOT_DECOYS_AT_MOST;
    case DrawKind::FallingEnemy:
        return MAX_EFFECT_ENTRIES;
    }
    return 0;
}

// The most entries the depth list of any run can take, the sum of its kinds'
// (2,273 entries, 36 KB). The build gives the list this room once, so it never
// grows by doubling past it.
constexpr std::size_t depth_list_entries_at_most()
{
    std::size_t sum = 0;
    for (const DrawKind kind : {DrawKind::LocalPlayer, DrawKind::Chest, DrawKind::Breakable, DrawKind::Crucible,
                                DrawKind::Enemy, DrawKind::RemotePlayer, DrawKind::Decoy, DrawKind::FallingEnemy})
        sum += depth_list_kind_at_most(kind);
    return sum;
}

// The world view's depth list for this frame, in run.world.draw_list: the
// local character, the chests, standing breakables and crucibles whose
// drawing can reach the screen under `camera`, the snapshot's enemies, other
// players and decoys, and the enemies falling over, sorted by depth; equal
// depths keep this push order and a depth that is not a number sorts last.
// Each kind stops at its bound above; a map that lists more objects on the
// cells near the screen than one a cell has the rest left out, with a line a
// second.
void build_run_depth_list(DungeonRun& run, const DungeonAssets& assets, RunCamera camera);

// The same list with the reach each kind of map object is culled with given.
// The run uses the drawers' own reaches (the overload above); a test compares
// its picture with that of reaches far past the map, which leave nothing out,
// and with reaches a cell short, which must leave out something drawn.
struct DepthListReaches {
    CellReach chest = CHEST_REACH;
    CellReach breakable = BREAKABLE_REACH;
    CellReach crucible = CRUCIBLE_REACH;
};
void build_run_depth_list(DungeonRun& run, const DungeonAssets& assets, RunCamera camera,
                          const DepthListReaches& reaches);

// Draws the depth list as build_run_depth_list left it: step 19 of the world view.
void draw_run_depth_list(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, RunCamera camera,
                         f32 dt);

} // namespace morva
