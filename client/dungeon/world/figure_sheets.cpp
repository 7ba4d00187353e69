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

// The class the snapshot gives the player. The remains of a player who has
// left the snapshot, or a class the snapshot leaves out, take the first
// class's: the plain looks differ only in the weapon held, and the sheets
// show one weapon for all.
CharacterClass class_of(const DungeonRun& run, u32 player_id)
{
    if (run.link.latest_snapshot)
        for (const EntityState& entity : run.link.latest_snapshot->entities)
            if (entity.id == player_id)
                return entity.class_ && enum_in_range(*entity.class_) ? *entity.class_ : CharacterClass{};
    return CharacterClass{};
}

// The plain looks are kept under the number of their class.
u32 plain_key(CharacterClass class_) { return static_cast<u32>(class_); }

} // namespace

PlayerLook plain_class_look(CharacterClass class_)
{
    return PlayerLook{DEFAULT_RECIPE, bare_gear(class_weapon(class_))};
}

void ready_run_figures(DungeonRun& run, RunCamera camera)
{
    LookCache& looks = run.world.other_looks;
    looks.begin_frame();
    // Every sheet the frame draws is claimed before any is built, so a build
    // never takes the place of a sheet that a figure later in the frame shows.
    each_drawn_other(run, camera, [&](u32 player_id) { looks.keep_drawn(player_id); });
    each_drawn_other(run, camera, [&](u32 player_id) { looks.ready(player_id, run.world.puny); });
    // Whoever is still without a sheet of their own gets their class's plain
    // one. Its cache holds a sheet for every class and builds as many in a
    // frame, so the sheet is there in the frame that first needs it and is
    // never replaced.
    LookCache& plain = run.world.plain_looks;
    plain.begin_frame();
    each_drawn_other(run, camera, [&](u32 player_id) {
        if (!looks.has_look(player_id) || looks.sheet_of(player_id) != nullptr)
            return;
        const CharacterClass class_ = class_of(run, player_id);
        if (!plain.has_look(plain_key(class_)))
            plain.store(plain_key(class_), plain_class_look(class_));
        plain.ready(plain_key(class_), run.world.puny);
    });
}

const IndexedSprite* run_figure_sheet(const DungeonRun& run, u32 player_id)
{
    if (const IndexedSprite* own = run.world.other_looks.sheet_of(player_id))
        return own;
    if (!run.world.other_looks.has_look(player_id))
        return nullptr;
    return plain_class_sheet(run, class_of(run, player_id));
}

const IndexedSprite* plain_class_sheet(const DungeonRun& run, CharacterClass class_)
{
    return run.world.plain_looks.sheet_of(plain_key(class_));
}

} // namespace morva
