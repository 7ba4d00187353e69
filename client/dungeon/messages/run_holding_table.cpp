// Measuring each store of a run as the table bounds it.
#include "client/dungeon/messages/run_holding_table.h"

#include "client/panels/inventory/bag_ops.h"
#include "model/held_bytes.h"

#include <algorithm>

namespace morva {
namespace {

namespace b = run_holding_bytes;

// Rounds the bit vector's capacity, not its size, up to whole bytes before the block overhead is
// added. For example, a capacity of 9 bits counts as 2 bytes, the same way the bound counts the
// bits at most.
std::size_t bits_bytes(const std::vector<bool>& bits) { return b::block((bits.capacity() + 7) / 8); }

// An absent text costs nothing. A present one is counted by owned_bytes, so an empty but present
// string still counts whatever owned_bytes gives for it.
std::size_t text_bytes(const std::optional<std::string>& text) { return text ? owned_bytes(*text) : 0; }

// Counts the set by capacity times sizeof(u32), the same unit the cell_set bound uses. Room a set
// has grown into therefore counts even when few cells fill it.
std::size_t cell_set_bytes(const CellSet& cells) { return b::block(cells.capacity() * sizeof(u32)); }

// Entries are the map's size and bytes come from hash_map_of. The name stays empty here, because
// measure_run_holding fills it from the table row.
template <class Map>
HoldingMeasure hash_map_measure(const Map& map)
{
    return {"", map.size(), b::hash_map_of(map)};
}

// Counts only the list's own buffer. Cases whose entries own text or items, such as Party or
// FloorLoot, add those bytes themselves instead of calling this.
template <class T>
HoldingMeasure list_measure(const std::vector<T>& list)
{
    return {"", list.size(), b::buffer_of(list)};
}

// One entry per cell in the set, with bytes from the set's capacity.
HoldingMeasure cell_set_measure(const CellSet& cells) { return {"", cells.size(), cell_set_bytes(cells)}; }

// Sums the eighteen layer buffers, matching the 12 + 1 + 5 layers of the baked_layers bound. A
// layer added to BakedLayers must be added both here and to that bound.
std::size_t baked_bytes(const BakedLayers& l)
{
    return b::buffer_of(l.ground) + b::buffer_of(l.ground_fringe) + b::buffer_of(l.ground_overgrown) +
           b::buffer_of(l.ground_overgrown_fringe) + b::buffer_of(l.underlay) + b::buffer_of(l.floor_adjacent) +
           b::buffer_of(l.wall_bridge_lower) + b::buffer_of(l.wall_bridge_top) + b::buffer_of(l.canal_mask) +
           b::buffer_of(l.water) + b::buffer_of(l.canal_bank) + b::buffer_of(l.wall_overgrowth) +
           b::buffer_of(l.platform_mask) + b::buffer_of(l.platform_roof) + b::buffer_of(l.platform_edge) +
           b::buffer_of(l.platform_front) + b::buffer_of(l.platform_north_face) + b::buffer_of(l.torch);
}

HoldingMeasure screen_measure(const DungeonRun& run)
{
    // The screen copies the bag and the worn items: what it holds now, or
    // what opening it or its next refresh would take.
    const std::size_t kept = owned_bytes(run.bag) + owned_bytes(run.equipped);
    // The run's own bag and worn items are what an opened screen would copy.
    const std::size_t entries = run.bag.size() + run.equipped.size();
    // With the screen closed, the measure is what opening it would take, so the reserve never
    // drops to zero while the bag holds items.
    if (!run.panels.inventory)
        return {"", entries, kept};
    const InventoryState& screen = *run.panels.inventory;
    // The screen's held bytes cover its copies of the bag and worn items, the quick slots, the
    // inspected item and the name.
    const std::size_t held = owned_bytes(screen.bag) + owned_bytes(screen.equipped) + owned_bytes(screen.quick) +
                             owned_bytes(screen.inspect) + owned_bytes(screen.name);
    // Worn and quick slots may be empty, so only the filled ones count as entries.
    std::size_t shown = screen.bag.size() + (screen.inspect ? 1 : 0);
    for (const auto& item : screen.equipped)
        shown += item ? 1 : 0;
    for (const auto& item : screen.quick)
        shown += item ? 1 : 0;
    // Takes the larger of the current copy and a refreshed one rather than their sum. For example,
    // with 10 bag entries and 3 worn items (13), a screen showing 8 bag entries, the inspected
    // item, 2 worn and 1 quick item (12) gives 13 entries.
    return {"", std::max(entries, shown), std::max(kept, held)};
}

// Has one case for each RunHolding, and each case measures the stores the matching
// run_holding_bound row bounds. Count falls through to the empty measure.
HoldingMeasure measure(const DungeonRun& run, RunHolding holding)
{
    const RunWorldState& world = run.world;
    switch (holding) {
    case RunHolding::FloorLoot: {
        // The loot list's buffer plus what each item owns, mirroring the bound's list plus one
        // ITEM_OWNS per entry.
        std::size_t bytes = b::buffer_of(world.ground_loot);
        for (const GroundLoot& loot : world.ground_loot)
            bytes += owned_bytes(loot.item);
        return {"", world.ground_loot.size(), bytes};
    }
    case RunHolding::Bag:
        return {"", run.bag.size(), owned_bytes(run.bag)};
    case RunHolding::WornItems:
        return {"", run.equipped.size(), owned_bytes(run.equipped)};
    case RunHolding::InventoryScreen:
        return screen_measure(run);
    case RunHolding::PendingDrops:
        return {"", run.pending_drops.size(), owned_bytes(run.pending_drops)};
    case RunHolding::ItemDialogs: {
        // Gives from 0 to 2 entries. The drop dialog counts only its item, while delete_confirm is
        // counted whole through owned_bytes.
        const bool dialog = run.panels.drop_dialog.has_value();
        return {"", (dialog ? 1u : 0u) + (run.panels.delete_confirm ? 1u : 0u),
                owned_bytes(run.panels.delete_confirm) + (dialog ? owned_bytes(run.panels.drop_dialog->item) : 0)};
    }
    case RunHolding::PressCopies: {
        // Not a present store but a reserve: the largest single entry of the bag or worn items,
        // times LOCAL_ITEM_COPIES. For example, a largest entry of 200 bytes gives
        // LOCAL_ITEM_COPIES × 200. An empty bag with no worn items gives 0 entries and 0 bytes.
        const std::size_t largest = std::max(largest_bag_entry_bytes(run.bag), largest_bag_entry_bytes(run.equipped));
        return {"", largest > 0 ? LOCAL_ITEM_COPIES : 0, LOCAL_ITEM_COPIES * largest};
    }
    case RunHolding::LootPanel: {
        // A closed panel holds nothing and gives the empty measure.
        if (!run.panels.loot_panel)
            return {};
        const LootPanel& panel = *run.panels.loot_panel;
        // Counts the items, the marked bits and the corpse name, which are the three parts of the
        // panel's bound.
        return {"", panel.items.size(),
                owned_bytes(panel.items) + bits_bytes(panel.marked) + text_bytes(panel.corpse_name)};
    }
    case RunHolding::CruciblePanel: {
        if (!run.panels.crucible_panel)
            return {};
        const DungeonCruciblePanel& panel = *run.panels.crucible_panel;
        const std::size_t notice = panel.notice ? owned_bytes(panel.notice->first) : 0;
        // The queue, the output and the item in progress, if any, are the entries. The notice adds
        // only its text.
        return {"", panel.state.queue.size() + panel.state.output.size() + (panel.state.current ? 1u : 0u),
                owned_bytes(panel.state) + notice};
    }
    case RunHolding::Bounties:
        return {"", run.hud.bounty_states.size(), owned_bytes(run.hud.bounty_states)};
    case RunHolding::Corpses: {
        // Adds each corpse's name to the map, like the bound's hash map plus one NAME per corpse.
        std::size_t bytes = b::hash_map_of(world.corpses);
        for (const auto& [tile, corpse] : world.corpses)
            bytes += owned_bytes(corpse.name);
        return {"", world.corpses.size(), bytes};
    }
    case RunHolding::OpenedChests:
        return hash_map_measure(world.chest_opened);
    case RunHolding::OpeningLids:
        return hash_map_measure(world.chest_open_timers);
    case RunHolding::EmptiedChests:
        return cell_set_measure(world.emptied_chests);
    case RunHolding::BrokenBreakables:
        return hash_map_measure(world.breakable_states);
    case RunHolding::ShakingBreakables:
        return hash_map_measure(world.breakable_shakes);
    case RunHolding::LitCrucibles:
        return hash_map_measure(world.crucible_lit);

    case RunHolding::Map:
        // Entries are the map's tiles, while the bytes cover every list the map owns.
        return {"", world.map.tiles.size(), owned_bytes(world.map)};
    case RunHolding::BakedLayers:
        // Every baked layer has one entry per cell, so the ground layer's size stands for the cell
        // count.
        return {"", world.baked.ground.size(), baked_bytes(world.baked)};
    case RunHolding::Ground: {
        const GroundWindow& ground = world.ground;
        // The pixel buffer is counted by capacity, together with the kept, view and animated
        // lists. Only the animated cells count as entries.
        return {"", ground.animated.size(),
                b::block(ground.cells.pixels.capacity()) + b::buffer_of(ground.kept) + b::buffer_of(ground.view) +
                    b::buffer_of(ground.animated)};
    }
    case RunHolding::CanalTiles:
        return cell_set_measure(world.canal_tiles);
    case RunHolding::PlatformTiles:
        return cell_set_measure(world.platform_tiles);
    case RunHolding::ChestTiles:
        return cell_set_measure(world.chest_tiles);
    case RunHolding::BreakableTiles:
        return cell_set_measure(world.breakable_tiles);
    case RunHolding::BlockedTiles:
        return cell_set_measure(world.blocked_tiles);
    case RunHolding::Chests:
        return list_measure(world.chests);
    case RunHolding::DepthList:
        return list_measure(world.draw_list);
    case RunHolding::SeenCrucibles:
        // A tree set of crucible indices. A quick-chat crucible line from another player inserts
        // every index of the map's crucibles, so it stays within MAP_CRUCIBLES.
        return {"", world.crucibles_seen.size(), b::tree_of(world.crucibles_seen)};
    case RunHolding::Party: {
        std::size_t bytes = b::buffer_of(world.party);
        for (const DungeonAlly& ally : world.party)
            bytes += owned_bytes(ally.name);
        return {"", world.party.size(), bytes};
    }
    case RunHolding::PartyPresent:
        return {"", run.hud.party_present.size(), bits_bytes(run.hud.party_present)};
    case RunHolding::RosterNames: {
        std::size_t bytes = b::tree_of(world.roster_names);
        for (const auto& [id, name] : world.roster_names)
            bytes += owned_bytes(name);
        return {"", world.roster_names.size(), bytes};
    }
    case RunHolding::TeamColours:
        return {"", world.team_colours.size(), b::tree_of(world.team_colours)};
    case RunHolding::LocalSheet:
        // The entry counts only once pixels exist, but the bytes follow capacity even when the
        // sheet is empty.
        return {"", run.local_sheet.pixels.empty() ? 0u : 1u, b::block(run.local_sheet.pixels.capacity())};
    case RunHolding::Character:
        return {"", 1, owned_bytes(run.character)};
    case RunHolding::SessionToken:
        return {"", run.link.session_token.empty() ? 0u : 1u, owned_bytes(run.link.session_token)};
    case RunHolding::OtherPlayersLooks:
        // Looks and their sheets are counted together, matching the bound's RUN_LOOKS_KEPT plus
        // RUN_FIGURE_SHEETS.
        return {"", world.other_looks.look_count() + world.other_looks.sheet_count(),
                world.other_looks.sheet_bytes() + world.other_looks.look_bytes()};
    case RunHolding::PlainFigures:
        return {"", world.plain_looks.look_count() + world.plain_looks.sheet_count(),
                world.plain_looks.sheet_bytes() + world.plain_looks.look_bytes()};
    case RunHolding::PaperDollArt:
        // The art cache reports its own measure, name included. measure_run_holding then
        // overwrites that name with the table's.
        return world.puny.art.measure();

    case RunHolding::LatestSnapshot: {
        // With no snapshot received yet, nothing is held.
        if (!run.link.latest_snapshot)
            return {};
        const WorldSnapshot& s = *run.link.latest_snapshot;
        return {"",
                s.entities.size() + s.enemies.size() + s.projectiles.size() + s.decoys.size() +
                    s.enemy_projectiles.size() + s.ground_zones.size() + s.traps.size() + s.sensors.size(),
                owned_bytes(s)};
    }
    case RunHolding::LastHealth:
        return hash_map_measure(run.link.last_health);
    case RunHolding::SeenFriendlies:
        return hash_map_measure(run.link.seen_friendlies);
    case RunHolding::PreviousEnemyPositions:
        return hash_map_measure(run.link.previous_enemy_positions);
    case RunHolding::PreviousPlayerPositions:
        return hash_map_measure(run.link.previous_player_positions);
    case RunHolding::EnemyDisplayPositions:
        return hash_map_measure(world.enemy_display_positions);
    case RunHolding::PlayerDisplayPositions:
        return hash_map_measure(world.player_display_positions);
    case RunHolding::DownedTimes:
        return hash_map_measure(world.downed_time);
    case RunHolding::RemoteSwings:
        return hash_map_measure(world.remote_swings);
    case RunHolding::RemoteHeavyCooldowns:
        return hash_map_measure(world.remote_heavy_cooldowns);
    case RunHolding::RemoteLightCooldowns:
        return hash_map_measure(world.remote_light_cooldowns);
    case RunHolding::HalfHealthBosses:
        return hash_map_measure(run.hud.half_health_bosses);
    case RunHolding::PlayerAnims:
        return hash_map_measure(world.remote_anims);
    case RunHolding::EnemyAnims:
        return hash_map_measure(world.enemy_anims);
    case RunHolding::EnemyShotMemory:
        return hash_map_measure(world.enemy_shot_memory);

    case RunHolding::BeamWindups:
        return hash_map_measure(world.beam_windups);
    case RunHolding::CastWindups:
        return hash_map_measure(world.cast_windups);
    case RunHolding::ThornWalls:
        return hash_map_measure(world.thorn_wall_tiles);
    case RunHolding::Zones:
        return list_measure(world.zones);
    case RunHolding::ZoneDrawList:
        return list_measure(world.zone_draw_list);
    case RunHolding::ZoneMasks: {
        const ZoneMaskScratch& scratch = world.zone_masks.scratch;
        // The zone map, the shared scratch buffers, and for each zone its rows and ring.
        std::size_t bytes = b::hash_map_of(world.zone_masks.zones) + b::buffer_of(scratch.band_rows) +
                            b::buffer_of(scratch.band) + b::buffer_of(scratch.rows);
        for (const auto& [id, zone] : world.zone_masks.zones)
            bytes += b::buffer_of(zone.rows) + b::buffer_of(zone.ring);
        return {"", world.zone_masks.zones.size(), bytes};
    }
    case RunHolding::FloatingTexts:
        return list_measure(world.floating_texts);
    case RunHolding::ImpactParticles:
        return list_measure(world.impact_particles);
    case RunHolding::SparkleBursts:
        return list_measure(world.sparkle_bursts);
    case RunHolding::DyingEnemies:
        return list_measure(world.dying_enemies);
    case RunHolding::BlinkTrails:
        return list_measure(world.blink_trails);
    case RunHolding::FlashRings:
        return list_measure(world.flash_rings);
    case RunHolding::ShotBursts:
        return list_measure(world.shot_bursts);
    case RunHolding::FallingStreaks:
        return list_measure(world.falling_streaks);
    case RunHolding::Beams:
        return list_measure(world.beams);
    case RunHolding::RoarRings:
        return list_measure(world.roar_rings);
    case RunHolding::SprungTraps:
        return list_measure(world.sprung_traps);
    case RunHolding::TrapPuffs:
        return list_measure(world.trap_puffs);
    case RunHolding::Telegraphs:
        return list_measure(world.telegraphs);
    case RunHolding::WatcherMarks:
        return list_measure(world.watcher_marks);
    case RunHolding::SpellImpacts:
        return list_measure(world.spell_impacts);
    case RunHolding::EffectRings:
        return list_measure(world.effect_rings);
    case RunHolding::LocalEffects:
        return list_measure(run.local_effects);
    case RunHolding::ChatBubbles: {
        std::size_t bytes = b::tree_of(world.chat_bubbles);
        for (const auto& [id, bubble] : world.chat_bubbles)
            bytes += owned_bytes(bubble.text);
        return {"", world.chat_bubbles.size(), bytes};
    }
    case RunHolding::RunTexts: {
        // These six optional texts appear in the same order the bound's row names them, and each
        // one present is one entry.
        const std::optional<std::string>* texts[] = {&run.hud.notice.text, &run.hud.summon_failure.text,
                                                     &run.hud.watcher.text, &run.death_reason,
                                                     &run.forced_logout_reason, &run.refused};
        // A default measure starts at zero and leaves the name to measure_run_holding.
        HoldingMeasure total;
        for (const std::optional<std::string>* text : texts) {
            total.entries += text->has_value() ? 1 : 0;
            total.bytes += text_bytes(*text);
        }
        return total;
    }
    case RunHolding::ReconnectBackdrop:
        // Only held while the link is down. Otherwise this gives the empty measure.
        if (!run.link.reconnect_backdrop)
            return {};
        return {"", 1, b::buffer_of(*run.link.reconnect_backdrop)};
    // Count is no store, and it shares the empty return below.
    case RunHolding::Count:
        break;
    }
    return {};
}

} // namespace

HoldingMeasure measure_run_holding(const DungeonRun& run, RunHolding holding)
{
    // The holding must be below Count, because its value also indexes RUN_HOLDING_BOUNDS.
    HoldingMeasure measured = measure(run, holding);
    // The name comes from the bound row at the same index, so a measure and its bound always carry
    // the same name.
    measured.name = RUN_HOLDING_BOUNDS[static_cast<std::size_t>(holding)].name;
    return measured;
}

std::array<HoldingMeasure, RUN_HOLDING_COUNT> measure_run_holding_table(const DungeonRun& run)
{
    std::array<HoldingMeasure, RUN_HOLDING_COUNT> table;
    // Goes through the rows in enum order, so table[i] lines up with RUN_HOLDING_BOUNDS[i] for a
    // side-by-side check.
    for (std::size_t i = 0; i < RUN_HOLDING_COUNT; ++i)
        table[i] = measure_run_holding(run, static_cast<RunHolding>(i));
    return table;
}

} // namespace morva
