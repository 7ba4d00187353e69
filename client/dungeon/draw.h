// The run frame's drawing step: the world, then the HUD and panels.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/frame.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// Step 12 of the frame, first half: the world (ground, objects, characters,
// creatures, projectiles and effects, walls in front, lights).
void draw_run_world(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets);

// The world view's depth list for this frame, in run.draw_list: the local
// character, chests, standing breakables, crucibles, the snapshot's enemies,
// other players and decoys, and the enemies falling over, sorted by depth; equal depths keep this push order
// and a depth that is not a number sorts last.
void build_run_depth_list(DungeonRun& run, const DungeonAssets& assets);

// The most entries the depth list of a run on this map can take: the local
// character, every chest (the map's and the most the server may spawn),
// breakable and crucible of the map, the most players, enemies and decoys a
// snapshot carries, and the falling enemies. The build gives the list this
// room once, so it never grows by doubling past it.
std::size_t depth_list_entries_at_most(const DungeonMap& map);

} // namespace morva
