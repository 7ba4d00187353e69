// Readying the sheets of the other players a run frame is about to draw.
#include "client/dungeon/world/figure_sheets.h"

#include "client/dungeon/run_state.h"
#include "client/dungeon/world/camera.h"
#include "client/dungeon/world/characters.h"
#include "client/dungeon/world/figures.h"
#include "client/dungeon/world/remains.h"

namespace morva {
namespace {

// Calls `act` with the id of every other player whose sheet the frame draws:
// the remains near the screen, then the snapshot's players and decoys whose
// figures reach it. A player may come more than once (with a decoy, say).
template <class Act>
void each_drawn_other(const DungeonRun& run, RunCamera camera, Act&& act)
{
    const u32 local = run.link.player_id;
    for (const auto& [tile, corpse] : run.world.corpses)
        if (corpse.player_id != local && remains_on_screen(tile, camera))
            act(corpse.player_id);
    if (!run.link.latest_snapshot)
        return;
    const WorldSnapshot& snapshot = *run.link.latest_snapshot;
    for (const EntityState& entity : snapshot.entities) {
        if (entity.id == local)
            continue;
        const WorldPoint at = remote_player_position(run, entity);
        if (player_figure_reaches_screen(world_to_screen(at.x, at.y, camera)))
            act(entity.id);
    }
    for (const DecoyState& decoy : snapshot.decoys)
        if (decoy.owner_id != local && player_figure_reaches_screen(world_to_screen(decoy.x, decoy.y, camera)))
            act(decoy.owner_id);
}

} // namespace

void ready_run_figures(DungeonRun& run, RunCamera camera)
{
    LookCache& looks = run.world.other_looks;
    looks.begin_frame();
    // Every sheet the frame draws is claimed before any is built, so a build
    // never takes the place of a sheet that a figure later in the frame shows.
    each_drawn_other(run, camera, [&](u32 player_id) { looks.keep_drawn(player_id); });
    each_drawn_other(run, camera, [&](u32 player_id) { looks.ready(player_id, run.world.puny); });
}

} // namespace morva
