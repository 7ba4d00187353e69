// The run's chests, corpses, breakables and crucibles: their messages. The
// crucible's own messages go on to its panel.
#include "client/dungeon/messages/groups.h"

#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/dungeon/panels/crucible_panel.h"
#include "client/dungeon/link/snapshot_records.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace morva {
namespace {

std::string tile_text(u16 x, u16 y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// The maps keyed by tile keep their entries for the whole run, so only tiles
// of the map itself are recorded: a server cannot grow them past its size.
bool inside_map(const DungeonRun& run, u16 x, u16 y, const char* what)
{
    if (x < run.world.map.width && y < run.world.map.height)
        return true;
    log_line(std::string("[client] ") + what + " at " + tile_text(x, y) + " is outside the map — ignored");
    return false;
}

// A chest's state is kept only on a tile that holds a chest (the map's or a
// spawned one), and only while the store has room.
template <class Store>
bool keeps_chest_state(DungeonRun& run, const Store& store, MapCellPos tile, std::string_view name)
{
    if (!run.world.chest_tiles.contains(tile))
        return false;
    return store.contains(tile) || room_for_object_state(run, store.size(), name);
}

// The spawned chests follow the map's own in the list; the first of them is
// the oldest, and goes with every state its tile kept.
void drop_oldest_spawned_chest(DungeonRun& run)
{
    const std::size_t first_spawned = std::min(run.world.map.chests.size(), run.world.chests.size());
    if (first_spawned == run.world.chests.size())
        return;
    const auto& [x, y, kind] = run.world.chests[first_spawned];
    const MapCellPos tile{x, y};
    note_left_out(run, "[client] the chest spawned at " + tile_text(x, y) + " goes: the run keeps the latest " +
                           std::to_string(MAX_SPAWNED_CHESTS) + " spawned chests");
    run.world.chests.erase(run.world.chests.begin() + static_cast<std::ptrdiff_t>(first_spawned));
    run.world.chest_tiles.erase(tile);
    run.world.chest_opened.erase(tile);
    run.world.chest_open_timers.erase(tile);
    run.world.emptied_chests.erase(tile);
}

// The remains spawned longest ago go first.
void drop_oldest_corpse(DungeonRun& run)
{
    const auto oldest = std::min_element(run.world.corpses.begin(), run.world.corpses.end(),
                                         [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
    if (oldest == run.world.corpses.end())
        return;
    note_left_out(run, "[client] the remains at " + tile_text(oldest->first.first, oldest->first.second) +
                           " go: the run keeps the latest " + std::to_string(MAX_RUN_CORPSES));
    run.world.corpses.erase(oldest);
}

LootPanel open_loot_panel(const std::vector<Item>& items, std::optional<std::string> corpse_name, u16 x, u16 y,
                          bool bag_full)
{
    LootPanel panel;
    panel.items = items;
    panel.marked.assign(items.size(), false);
    panel.corpse_name = std::move(corpse_name);
    panel.cursor = static_cast<u32>(std::min<std::size_t>(items.size(), UINT32_MAX - 2));
    panel.x = x;
    panel.y = y;
    panel.bag_full = bag_full;
    return panel;
}

void apply_chest_spawned(DungeonRun& run, const server_messages::ChestSpawned& message)
{
    const u16 x = message.chest_x;
    const u16 y = message.chest_y;
    log_line("[client] chest type=" + std::to_string(message.chest_type) + " spawned at " + tile_text(x, y));
    // The chest tiles list every chest of the run, the map's and the spawned
    // ones, and are looked up rather than the list walked: a flood of spawns
    // on a map of many chests costs a frame a few look-ups each.
    const bool listed = run.world.chest_tiles.contains({x, y});
    if (listed || !inside_map(run, x, y, "spawned chest"))
        return;
    if (run.world.chests.size() >= run.world.map.chests.size() + MAX_SPAWNED_CHESTS)
        drop_oldest_spawned_chest(run);
    run.world.chests.emplace_back(x, y, message.chest_type);
    run.world.chest_tiles.insert({x, y});
}

void apply_chest_opened(DungeonRun& run, const server_messages::ChestOpened& message)
{
    const MapCellPos tile{message.chest_x, message.chest_y};
    play_run_cue(run.sounds, "I2");
    log_line("[client] chest at " + tile_text(tile.first, tile.second) + " opening");
    if (!inside_map(run, tile.first, tile.second, "opened chest"))
        return;
    if (keeps_chest_state(run, run.world.chest_opened, tile, "opened chests"))
        run.world.chest_opened[tile] = 1;
    if (keeps_chest_state(run, run.world.chest_open_timers, tile, "opening lids"))
        run.world.chest_open_timers[tile] = 0.0f;
}

void apply_chest_loot(DungeonRun& run, const server_messages::ChestLoot& message)
{
    const u16 x = message.chest_x;
    const u16 y = message.chest_y;
    play_run_cue(run.sounds, "I3");
    log_line("[client] chest popup: " + std::to_string(message.items.size()) + " item(s) at " + tile_text(x, y) +
             " bag_full=" + (message.bag_full ? "true" : "false"));
    if (inside_map(run, x, y, "chest loot") && keeps_chest_state(run, run.world.chest_opened, {x, y}, "opened chests"))
        run.world.chest_opened[{x, y}] = 1;
    run.panels.loot_panel = open_loot_panel(message.items, std::nullopt, x, y, message.bag_full);
}

void apply_chest_empty(DungeonRun& run, const server_messages::ChestEmpty& message)
{
    log_line("[client] chest " + tile_text(message.chest_x, message.chest_y) + " fully looted");
    const MapCellPos tile{message.chest_x, message.chest_y};
    if (inside_map(run, tile.first, tile.second, "emptied chest") &&
        keeps_chest_state(run, run.world.emptied_chests, tile, "emptied chests"))
        run.world.emptied_chests.insert(tile);
}

void apply_corpse_spawned(DungeonRun& run, const server_messages::CorpseSpawned& message)
{
    log_line("[client] corpse of '" + escape_text(message.name) + "' at " + tile_text(message.x, message.y));
    if (!inside_map(run, message.x, message.y, "corpse"))
        return;
    const MapCellPos tile{message.x, message.y};
    if (!run.world.corpses.contains(tile) && run.world.corpses.size() >= MAX_RUN_CORPSES)
        drop_oldest_corpse(run);
    run.world.corpses[tile] = Corpse{message.name, message.player_id, message.sprite, 0.0f, ++run.world.corpses_spawned};
}

void apply_corpse_loot(DungeonRun& run, const server_messages::CorpseLoot& message)
{
    play_run_cue(run.sounds, "I4");
    run.panels.loot_panel = open_loot_panel(message.items, message.name, message.x, message.y, false);
}

void apply_breakable_destroyed(DungeonRun& run, const server_messages::BreakableDestroyed& message)
{
    const MapCellPos tile{message.x, message.y};
    play_run_cue(run.sounds, "I1");
    log_line("[client] breakable at " + tile_text(tile.first, tile.second) + " destroyed");
    // A state is kept only for a tile that held a breakable.
    const bool standing = run.world.breakable_tiles.erase(tile) > 0;
    if (!inside_map(run, tile.first, tile.second, "destroyed breakable"))
        return;
    if (run.world.breakable_states.contains(tile) ||
        (standing && room_for_object_state(run, run.world.breakable_states.size(), "broken breakables")))
        run.world.breakable_states[tile] = 3;
}

} // namespace

void apply_chest_message(DungeonRun& run, const ServerMessage& message)
{
    using M = ServerMessage;
    if (const auto* spawned = message.get_if<M::ChestSpawned>())
        apply_chest_spawned(run, *spawned);
    else if (const auto* opened = message.get_if<M::ChestOpened>())
        apply_chest_opened(run, *opened);
    else if (const auto* loot = message.get_if<M::ChestLoot>())
        apply_chest_loot(run, *loot);
    else if (const auto* empty = message.get_if<M::ChestEmpty>())
        apply_chest_empty(run, *empty);
    else if (const auto* corpse = message.get_if<M::CorpseSpawned>())
        apply_corpse_spawned(run, *corpse);
    else if (const auto* remains = message.get_if<M::CorpseLoot>())
        apply_corpse_loot(run, *remains);
    else if (const auto* broken = message.get_if<M::BreakableDestroyed>())
        apply_breakable_destroyed(run, *broken);
    else
        // Opened, update, withdraw result, idle and active belong to the crucible panel.
        apply_dungeon_crucible_message(run, message);
}

} // namespace morva
