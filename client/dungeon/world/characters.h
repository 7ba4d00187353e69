// The figures of the depth-sorted pass: the local character, other players,
// decoys and enemies with their overlays, and the enemies' overhead health bars.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/world/camera.h"
#include "client/dungeon/world/figures.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

#include <optional>

namespace morva {

// Where another player of the snapshot is drawn: its display position, else
// the snapshot's.
WorldPoint remote_player_position(const DungeonRun& run, const EntityState& entity);

// The local character at its predicted position.
void draw_local_character(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera);

// Snapshot player `index` (not the local one), advancing its animation.
void draw_remote_player(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera, u32 index);

// Snapshot decoy `index`, drawn from its owner's sheet.
void draw_decoy(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera, u32 index);

// Snapshot enemy `index` with its overlays, advancing its animation by dt.
void draw_enemy_figure(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, RunCamera camera,
                       u32 index, f32 dt);

// The enemy overhead health bars (the last step of the world view).
void draw_enemy_health_bars(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets,
                            RunCamera camera);

// The animation maps keep an entry per id drawn; once either passes
// MAX_FIGURE_ANIMS the entries of ids no longer in the snapshot are dropped, so
// a server cannot grow them without bound.
inline constexpr std::size_t MAX_FIGURE_ANIMS = 256;
void prune_figure_anims(DungeonRun& run);

// Where an enemy is drawn: its display position (else the snapshot's), along
// its leap arc while one runs.
WorldPoint enemy_draw_position(const DungeonRun& run, const EnemyState& enemy);

// The creature sheet of a kind, or null when the kind has none.
const CreatureSheet* creature_sheet(const DungeonAssets& assets, u32 kind);

// Entry `index` of the dying enemies, toppling over.
void draw_dying_enemy(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets, RunCamera camera,
                      u32 index);

// World pass step 18: the rings under the targeted enemy (at its snapshot
// position) and the targeted player (at its display position).
void draw_target_markers(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets,
                         RunCamera camera);

// The local character's pose column this frame: its weapon's attack frame, the
// charge's walk frame, or the ready pose while the attack button is held toward
// a target; none leaves the figure to its walk.
std::optional<u32> local_pose_column(const DungeonRun& run);

// Another player's attack column while its swing runs: the frame's column of
// its weapon (a bow, a staff, else a sword), the last frame held; none when idle.
std::optional<u32> remote_swing_column(const DungeonRun& run, u32 player_id);

// The local character's whole cell: that pose (or the walk), in the row of the
// aim while it lasts, else of the facing; the falling-down columns in the
// facing's row once dead or downed.
SheetCell local_figure_cell(const DungeonRun& run);

} // namespace morva
