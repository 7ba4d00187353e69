// The A chain's circle, chest, remains and crucible steps.
#include "client/dungeon/input/interactions.h"

#include "client/dungeon/link/sockets.h"
#include "client/dungeon/link/snapshot_records.h"
#include "model/numeric.h"

#include <algorithm>

namespace morva {
namespace {

// The +16 shifts the position by one tile before dividing, e.g. x = 40 gives 56 / 16 = 3.5, so
// tile 3; x = 0 gives tile 1.
u16 tile_of(f32 position) { return saturating_cast<u16>((position + 16.0f) / 16.0f); }

std::optional<u16> offset_tile(u16 tile, i32 step)
{
    // The sum is taken in i32 so a step past either end shows up rather than wrapping in u16; tile
    // 0 with step -1 gives -1, so none.
    const i32 moved = i32{tile} + step;
    if (moved < 0 || moved > 0xFFFF)
        return std::nullopt;
    return static_cast<u16>(moved);
}

// A linear search on the first two fields of each chest; the first match wins, and null means no
// chest on that tile.
const MapKindCell* chest_on(const DungeonRun& run, MapCellPos tile)
{
    const auto found = std::find_if(run.world.chests.begin(), run.world.chests.end(), [&](const MapKindCell& chest) {
        return std::get<0>(chest) == tile.first && std::get<1>(chest) == tile.second;
    });
    return found == run.world.chests.end() ? nullptr : &*found;
}

// A chest on the facing tile always takes the press, even when nothing can be
// done with it (it is known to be empty, or a loot panel is already open).
bool use_chest(DungeonRun& run, MapCellPos tile)
{
    if (!chest_on(run, tile))
        return false;
    if (run.world.emptied_chests.contains(tile) || run.panels.loot_panel)
        return true;
    // No entry, or an entry of 0, means the chest is still shut and gets OpenChest; any other
    // value means it is open and gets LootChest.
    const auto opened = run.world.chest_opened.find(tile);
    if (opened == run.world.chest_opened.end() || opened->second == 0)
        send_run_message(run.link.game_stream, ClientMessage::OpenChest{tile.first, tile.second});
    else
        send_run_message(run.link.game_stream, ClientMessage::LootChest{tile.first, tile.second});
    return true;
}

bool search_remains(DungeonRun& run, std::optional<MapCellPos> facing)
{
    // Unlike the chest step, an open loot panel makes this step decline, so the chain falls on to
    // the crucible step.
    if (run.panels.loot_panel)
        return false;
    std::optional<MapCellPos> found;
    if (facing && run.world.corpses.contains(*facing))
        found = facing;
    else if (const MapCellPos own = run_player_tile(run); run.world.corpses.contains(own))
        found = own;
    if (!found)
        return false;
    send_run_message(run.link.game_stream, ClientMessage::OpenCorpse{found->first, found->second});
    return true;
}

bool open_crucible(DungeonRun& run)
{
    const auto crucible = crucible_in_front_of(run, run_player_tile(run));
    if (!crucible)
        return false;
    // The crucible is remembered before asking, so opened_crucible_tile can still name it if the
    // player walks away before the answer.
    run.panels.crucible_requested = crucible;
    send_run_message(run.link.game_stream, ClientMessage::OpenDungeonCrucible{crucible->first, crucible->second});
    return true;
}

} // namespace

MapCellPos run_player_tile(const DungeonRun& run) { return {tile_of(run.x), tile_of(run.y)}; }

std::optional<MapCellPos> run_facing_tile(const DungeonRun& run)
{
    const MapCellPos own = run_player_tile(run);
    const auto x = offset_tile(own.first, run.facing.dx);
    const auto y = offset_tile(own.second, run.facing.dy);
    if (!x || !y)
        return std::nullopt;
    return MapCellPos{*x, *y};
}

std::optional<MapCellPos> crucible_in_front_of(const DungeonRun& run, MapCellPos tile)
{
    for (const MapCellPos& crucible : run.world.map.crucibles) {
        // Computed in u32 so the +4 and +1 cannot wrap near 65535; a crucible at (10, 20) is used
        // from (11, 24) or (12, 24).
        const u32 front_y = u32{crucible.second} + 4;
        const u32 left = u32{crucible.first} + 1;
        if (tile.second == front_y && (tile.first == left || tile.first == left + 1))
            return crucible;
    }
    return std::nullopt;
}

MapCellPos opened_crucible_tile(const DungeonRun& run)
{
    if (const auto here = crucible_in_front_of(run, run_player_tile(run)))
        return *here;
    return run.panels.crucible_requested.value_or(MapCellPos{0, 0});
}

bool summoning_circle_in_reach(const DungeonRun& run)
{
    if (!run.world.summon_circle || run.world.summon_circle_used != 0)
        return false;
    // The circle's centre is two tiles right and down of its tile, the feet at (x + 16, y + 18);
    // circle (5, 5) and player (80, 80) give dx 16, dy 14, 452 ≤ 1600, in reach.
    const f32 dx = static_cast<f32>(run.world.summon_circle->first + 2) * 16.0f - (run.x + 16.0f);
    const f32 dy = static_cast<f32>(run.world.summon_circle->second + 2) * 16.0f - (run.y + 18.0f);
    return dx * dx + dy * dy <= SUMMON_CIRCLE_REACH_SQUARED;
}

bool open_summoning_circle(DungeonRun& run)
{
    if (!summoning_circle_in_reach(run))
        return false;
    run.panels.summon_panel_open = true;
    // The choice is reset so each opening starts on the first entry.
    run.panels.summon_choice = 0;
    play_run_cue(run.sounds, "M17");
    return true;
}

bool open_container(DungeonRun& run)
{
    // With no facing tile the chest step is skipped, but the remains step can still search the
    // player's own tile.
    const std::optional<MapCellPos> facing = run_facing_tile(run);
    if (facing && use_chest(run, *facing))
        return true;
    if (search_remains(run, facing))
        return true;
    return open_crucible(run);
}

} // namespace morva
