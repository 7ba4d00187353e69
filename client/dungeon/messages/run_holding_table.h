// Every store of a run that the server fills, with the most entries and bytes
// it can hold, and a measure of each on a run.
#pragma once

#include "client/core/holdings.h"
#include "client/core/server_text.h"
#include "client/dungeon/draw.h"
#include "client/dungeon/link/build.h"
#include "client/dungeon/messages/combat_upkeep.h"
#include "client/dungeon/messages/item_messages.h"
#include "client/dungeon/messages/run_holdings.h"
#include "client/dungeon/run_state.h"
#include "client/dungeon/world/characters.h"
#include "client/dungeon/world/figure_sheets.h"
#include "client/net/framing.h"
#include "client/net/tcp_reader.h"
#include "client/panels/social/quick_chat.h"
#include "client/render/zone_fx.h"
#include "client/tiles/ground.h"
#include "client/tiles/tile_bake.h"
#include "model/datagrams.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace morva {

// The stores of a DungeonRun that server messages, snapshots or the run's
// entry fill or cause to be built, one each. The first ones, up to Map, are
// what the run's budget counts (measure_run_holdings); the rest are bounded by
// the entry's cut map, by what one snapshot datagram can carry, or by a cap of
// their own.
enum class RunHolding : u8 {
    // What the run keeps from its messages, within RUN_HOLDINGS_BUDGET.
    FloorLoot,
    Bag,
    WornItems,
    InventoryScreen,
    PendingDrops,
    ItemDialogs,
    PressCopies,
    LootPanel,
    CruciblePanel,
    Bounties,
    Corpses,
    OpenedChests,
    OpeningLids,
    EmptiedChests,
    BrokenBreakables,
    ShakingBreakables,
    LitCrucibles,
    // What the run's entry builds, and the stores its map bounds.
    Map,
    BakedLayers,
    Ground,
    CanalTiles,
    PlatformTiles,
    ChestTiles,
    BreakableTiles,
    BlockedTiles,
    Chests,
    DepthList,
    SeenCrucibles,
    Party,
    PartyPresent,
    RosterNames,
    TeamColours,
    LocalSheet,
    Character,
    SessionToken,
    OtherPlayersLooks,
    PlainFigures,
    PaperDollArt,
    // What the snapshots keep, by entity id, and the lists they refill.
    LatestSnapshot,
    LastHealth,
    SeenFriendlies,
    PreviousEnemyPositions,
    PreviousPlayerPositions,
    EnemyDisplayPositions,
    PlayerDisplayPositions,
    DownedTimes,
    RemoteSwings,
    RemoteHeavyCooldowns,
    RemoteLightCooldowns,
    HalfHealthBosses,
    PlayerAnims,
    EnemyAnims,
    EnemyShotMemory,
    // The short-lived effects messages and snapshots leave, and their drawing.
    BeamWindups,
    CastWindups,
    ThornWalls,
    Zones,
    ZoneDrawList,
    ZoneMasks,
    FloatingTexts,
    ImpactParticles,
    SparkleBursts,
    DyingEnemies,
    BlinkTrails,
    FlashRings,
    ShotBursts,
    FallingStreaks,
    Beams,
    RoarRings,
    SprungTraps,
    TrapPuffs,
    Telegraphs,
    WatcherMarks,
    SpellImpacts,
    EffectRings,
    LocalEffects,
    ChatBubbles,
    RunTexts,
    // What the run keeps while its link is down.
    ReconnectBackdrop,
    Count,
};

inline constexpr std::size_t RUN_HOLDING_COUNT = static_cast<std::size_t>(RunHolding::Count);
// The rows the run's budget counts: every one before Map.
inline constexpr std::size_t RUN_BUDGETED_HOLDINGS = static_cast<std::size_t>(RunHolding::Map);

// The copies of single items the player's presses can make between two
// counts of the budget, besides the inventory screen's copy of the bag and
// the worn items: the pending drops, the drop dialog's, the delete dialog's,
// the inspected item, the item whose equip is in flight and the quick slots.
inline constexpr std::size_t LOCAL_ITEM_COPIES = MAX_PENDING_DROPS + 4 + QUICK_SLOT_COUNT;

// The worn items: the most a list of them holds (16), and one more for each
// kind an equip answer can add beside them.
inline constexpr std::size_t WORN_ITEMS_AT_MOST = 16 + enum_count<ItemKind>();

// The local player's own figure: one sheet of 928 × 256 pixels, four bytes each.
inline constexpr std::size_t LOCAL_SHEET_BYTES = 928 * 256 * 4;

// The largest map the run's entry gives and the tile engine takes.
inline constexpr std::size_t RUN_MAP_CELLS_AT_MOST = MAX_BAKE_CELLS;

// The run's own shapes, beside the standard containers' (core/holdings.h).
namespace run_holding_bytes {

using namespace holding_bytes;

// A set of cells built at once from a list, then grown an eighth at a time.
constexpr std::size_t cell_set(std::size_t built, std::size_t added)
{
    const std::size_t grown = built + added;
    return block((grown + grown / 8 + 16) * sizeof(u32));
}

// The baked layers of a map: twelve of tile references, one of tileset
// positions and five of bytes, one entry a cell each.
constexpr std::size_t baked_layers(std::size_t cells)
{
    return 12 * list<TileRef>(cells) + list<TilePos>(cells) + 5 * list<u8>(cells);
}

} // namespace run_holding_bytes

// The most entries and bytes each store holds: the one table of the run's
// bounds. The bytes are counted as owned_bytes counts them
// (model/held_bytes.h): every buffer by its capacity with the allocator's
// overhead, items by what their cut message can make them own; the stores'
// own records inside DungeonRun are not counted.
constexpr HoldingBound run_holding_bound(RunHolding holding)
{
    namespace b = run_holding_bytes;
    constexpr std::size_t ITEM = kept_bytes_at_most<Item>();
    constexpr std::size_t ITEM_OWNS = owned_bytes_at_most<Item>();
    constexpr std::size_t NAME = b::block(SERVER_NAME_MAX_BYTES + 1);
    constexpr std::size_t TEXT = b::block(SERVER_TEXT_MAX_BYTES + 1);
    constexpr std::size_t MAP_CHESTS = server_list_bound("DungeonMap", "chests");
    constexpr std::size_t MAP_BREAKABLES = server_list_bound("DungeonMap", "breakables");
    constexpr std::size_t MAP_CRUCIBLES = server_list_bound("DungeonMap", "crucibles");
    constexpr std::size_t CHESTS = MAP_CHESTS + MAX_SPAWNED_CHESTS;
    constexpr std::size_t PLAYERS = SNAPSHOT_PLAYERS_AT_MOST;
    constexpr std::size_t ENEMIES = SNAPSHOT_ENEMIES_AT_MOST;
    // A map pruned to the latest snapshot holds, between a snapshot's entries
    // coming in and the ones that left going, the entries of two.
    constexpr std::size_t TWO_SNAPSHOTS_OF_PLAYERS = 2 * PLAYERS;
    constexpr std::size_t TWO_SNAPSHOTS_OF_ENEMIES = 2 * ENEMIES;
    constexpr std::size_t EFFECTS = MAX_EFFECT_ENTRIES;
    // The depth list holds only the map's objects that can reach the screen,
    // so its bound is the screen's and not the map's.
    constexpr std::size_t DEPTH_ENTRIES = depth_list_entries_at_most();
    using CellPosition = std::pair<const MapCellPos, u8>;
    using CellTimer = std::pair<const MapCellPos, f32>;
    using IdPoint = std::pair<const u32, WorldPoint>;
    using IdTimer = std::pair<const u32, f32>;
    using IdCount = std::pair<const u32, u32>;

    switch (holding) {
    case RunHolding::FloorLoot: // the latest MAX_GROUND_LOOT, the oldest going first
        return {"world.ground_loot", MAX_GROUND_LOOT, b::list<GroundLoot>(MAX_GROUND_LOOT) + MAX_GROUND_LOOT * ITEM_OWNS};
    case RunHolding::Bag: // a new entry past the bound refused
        return {"bag", MAX_RUN_BAG_ENTRIES, list_bytes_at_most<Item>(MAX_RUN_BAG_ENTRIES)};
    case RunHolding::WornItems:
        return {"equipped", WORN_ITEMS_AT_MOST, list_bytes_at_most<Item>(WORN_ITEMS_AT_MOST, 2 * WORN_ITEMS_AT_MOST)};
    case RunHolding::InventoryScreen: // the bag and the worn items copied, the quick slots, the inspected item
        return {"panels.inventory", MAX_RUN_BAG_ENTRIES + WORN_ITEMS_AT_MOST + QUICK_SLOT_COUNT + 1,
                list_bytes_at_most<Item>(MAX_RUN_BAG_ENTRIES, 2 * MAX_RUN_BAG_ENTRIES) +
                    list_bytes_at_most<Item>(WORN_ITEMS_AT_MOST, 2 * WORN_ITEMS_AT_MOST) +
                    (QUICK_SLOT_COUNT + 1) * ITEM_OWNS + NAME};
    case RunHolding::PendingDrops:
        return {"pending_drops", MAX_PENDING_DROPS, list_bytes_at_most<Item>(MAX_PENDING_DROPS)};
    case RunHolding::ItemDialogs: // the drop and the delete dialogs' items
        return {"panels.drop_dialog, panels.delete_confirm", 2, 2 * ITEM_OWNS};
    case RunHolding::PressCopies: // held in reserve: the copies presses may make before the next count
        return {"copies the player's presses may make", LOCAL_ITEM_COPIES, LOCAL_ITEM_COPIES * ITEM};
    case RunHolding::LootPanel: {
        constexpr std::size_t ITEMS = server_list_bound("ChestLoot", "items");
        return {"panels.loot_panel", ITEMS, list_bytes_at_most<Item>(ITEMS) + b::block(ITEMS / 8 + 8) + NAME};
    }
    case RunHolding::CruciblePanel:
        return {"panels.crucible_panel",
                server_list_bound("DungeonCrucibleState", "queue") + server_list_bound("DungeonCrucibleState", "output") + 1,
                owned_bytes_at_most<DungeonCrucibleState>() + TEXT};
    case RunHolding::Bounties: {
        constexpr std::size_t BOUNTIES = server_list_bound("BountyState", "bounties");
        return {"hud.bounty_states", BOUNTIES, list_bytes_at_most<BountyStatus>(BOUNTIES)};
    }
    case RunHolding::Corpses: // the latest MAX_RUN_CORPSES, the oldest going first
        return {"world.corpses", MAX_RUN_CORPSES,
                b::hash_map<std::pair<const MapCellPos, Corpse>>(MAX_RUN_CORPSES) + MAX_RUN_CORPSES * NAME};
    case RunHolding::OpenedChests:
        return {"world.chest_opened", MAX_OBJECT_STATES, b::hash_map<CellPosition>(MAX_OBJECT_STATES)};
    case RunHolding::OpeningLids:
        return {"world.chest_open_timers", MAX_OBJECT_STATES, b::hash_map<CellTimer>(MAX_OBJECT_STATES)};
    case RunHolding::EmptiedChests:
        return {"world.emptied_chests", MAX_OBJECT_STATES, b::cell_set(MAX_OBJECT_STATES, 0)};
    case RunHolding::BrokenBreakables:
        return {"world.breakable_states", MAX_OBJECT_STATES, b::hash_map<CellPosition>(MAX_OBJECT_STATES)};
    case RunHolding::ShakingBreakables:
        return {"world.breakable_shakes", MAX_OBJECT_STATES, b::hash_map<CellTimer>(MAX_OBJECT_STATES)};
    case RunHolding::LitCrucibles: // only the map's own crucibles
        return {"world.crucible_lit", MAP_CRUCIBLES, b::hash_map<CellPosition>(MAP_CRUCIBLES)};

    case RunHolding::Map: // the lists the run reads after its build: the rest go once it is built
        return {"world.map", RUN_MAP_CELLS_AT_MOST,
                b::list<MapTile>(server_list_bound("DungeonMap", "tiles")) +
                    b::list<MapObjectCell>(server_list_bound("DungeonMap", "objects")) +
                    b::list<MapKindCell>(server_list_bound("DungeonMap", "torches")) + b::list<MapKindCell>(MAP_CHESTS) +
                    b::list<MapKindCell>(MAP_BREAKABLES) + b::list<MapKindCell>(server_list_bound("DungeonMap", "clutter")) +
                    b::list<MapCellPos>(MAP_CRUCIBLES)};
    case RunHolding::BakedLayers:
        return {"world.baked", RUN_MAP_CELLS_AT_MOST, b::baked_layers(RUN_MAP_CELLS_AT_MOST)};
    case RunHolding::Ground: // the same window for every map, and its water and torch cells
        return {"world.ground", RUN_MAP_CELLS_AT_MOST,
                b::block(std::size_t{GROUND_WINDOW_PIXELS} * GROUND_WINDOW_PIXELS * 4) +
                    b::list<u32>(std::size_t{GROUND_WINDOW_CELLS} * GROUND_WINDOW_CELLS) +
                    b::block(std::size_t{SCREEN_WIDTH / 2 + 1} * (SCREEN_HEIGHT / 2 + 1) * 4) +
                    b::list<AnimatedCell>(RUN_MAP_CELLS_AT_MOST)};
    case RunHolding::CanalTiles:
        return {"world.canal_tiles", server_list_bound("DungeonMap", "canal"),
                b::cell_set(server_list_bound("DungeonMap", "canal"), 0)};
    case RunHolding::PlatformTiles:
        return {"world.platform_tiles", server_list_bound("DungeonMap", "platforms"),
                b::cell_set(server_list_bound("DungeonMap", "platforms"), 0)};
    case RunHolding::ChestTiles:
        return {"world.chest_tiles", CHESTS, b::cell_set(MAP_CHESTS, MAX_SPAWNED_CHESTS)};
    case RunHolding::BreakableTiles:
        return {"world.breakable_tiles", MAP_BREAKABLES, b::cell_set(MAP_BREAKABLES, 0)};
    case RunHolding::BlockedTiles: { // every crucible's 4 × 4 tiles, two of each clutter object, the thorn walls
        constexpr std::size_t BUILT = 16 * MAP_CRUCIBLES + 2 * server_list_bound("DungeonMap", "clutter");
        return {"world.blocked_tiles", BUILT + EFFECTS, b::cell_set(BUILT, EFFECTS)};
    }
    case RunHolding::Chests: // the map's and the spawned ones, in room given at the build
        return {"world.chests", CHESTS, b::list<MapKindCell>(CHESTS)};
    case RunHolding::DepthList: // room given at the build, one a cell of each object near the screen
        return {"world.draw_list", DEPTH_ENTRIES, b::list<DrawEntry>(DEPTH_ENTRIES)};
    case RunHolding::SeenCrucibles:
        return {"world.crucibles_seen", MAP_CRUCIBLES, MAP_CRUCIBLES * b::tree_node<u32>()};
    case RunHolding::Party:
        return {"world.party", MAX_RUN_ROSTER, b::list<DungeonAlly>(MAX_RUN_ROSTER) + MAX_RUN_ROSTER * NAME};
    case RunHolding::PartyPresent:
        return {"hud.party_present", MAX_RUN_ROSTER, b::block(MAX_RUN_ROSTER / 8 + 8)};
    case RunHolding::RosterNames:
        return {"world.roster_names", MAX_RUN_ROSTER,
                MAX_RUN_ROSTER * (b::tree_node<std::pair<const u32, std::string>>() + NAME)};
    case RunHolding::TeamColours:
        return {"world.team_colours", MAX_RUN_ROSTER, MAX_RUN_ROSTER * b::tree_node<std::pair<const u32, Colour>>()};
    case RunHolding::LocalSheet:
        return {"local_sheet", 1, b::block(LOCAL_SHEET_BYTES)};
    case RunHolding::Character:
        return {"character", 1, owned_bytes_at_most<CharacterSummary>()};
    case RunHolding::SessionToken:
        return {"link.session_token", 1, b::block(SERVER_CREDENTIAL_MAX_BYTES + 1)};
    case RunHolding::OtherPlayersLooks: // their looks, and the sheets of those a frame draws
        return {"world.other_looks", RUN_LOOKS_KEPT + RUN_FIGURE_SHEETS,
                RUN_FIGURE_SHEET_BYTES_AT_MOST + LookCache::looks_bytes_at_most(RUN_LOOK_LIMITS)};
    case RunHolding::PlainFigures: // each class's plain look and sheet, built the first time a frame needs it
        return {"world.plain_looks", 2 * RUN_PLAIN_FIGURES,
                RUN_PLAIN_SHEET_BYTES_AT_MOST + LookCache::looks_bytes_at_most(RUN_PLAIN_LOOK_LIMITS)};
    case RunHolding::PaperDollArt: // the layers and ramps the looks name
        return PUNY_LAYER_CACHE_HOLDING;

    case RunHolding::LatestSnapshot:
        return {"link.latest_snapshot",
                PLAYERS + ENEMIES + SNAPSHOT_PROJECTILES_AT_MOST + SNAPSHOT_DECOYS_AT_MOST +
                    SNAPSHOT_ENEMY_PROJECTILES_AT_MOST + SNAPSHOT_ZONES_AT_MOST + 2 * SNAPSHOT_TRAPS_AT_MOST,
                b::list<EntityState>(PLAYERS) + b::list<EnemyState>(ENEMIES) +
                    b::list<ProjectileState>(SNAPSHOT_PROJECTILES_AT_MOST) +
                    b::list<DecoyState>(SNAPSHOT_DECOYS_AT_MOST) +
                    b::list<EnemyProjectileState>(SNAPSHOT_ENEMY_PROJECTILES_AT_MOST) +
                    b::list<GroundZoneSnapshot>(SNAPSHOT_ZONES_AT_MOST) + 2 * b::list<TrapState>(SNAPSHOT_TRAPS_AT_MOST)};
    case RunHolding::LastHealth: // every enemy, and every player under its id with the top bit
        return {"link.last_health", TWO_SNAPSHOTS_OF_PLAYERS + ENEMIES,
                b::hash_map<IdTimer>(TWO_SNAPSHOTS_OF_PLAYERS + ENEMIES)};
    case RunHolding::SeenFriendlies:
        return {"link.seen_friendlies", TWO_SNAPSHOTS_OF_ENEMIES, b::hash_map<u32>(TWO_SNAPSHOTS_OF_ENEMIES)};
    case RunHolding::PreviousEnemyPositions:
        return {"link.previous_enemy_positions", TWO_SNAPSHOTS_OF_ENEMIES, b::hash_map<IdPoint>(TWO_SNAPSHOTS_OF_ENEMIES)};
    case RunHolding::PreviousPlayerPositions:
        return {"link.previous_player_positions", TWO_SNAPSHOTS_OF_PLAYERS,
                b::hash_map<IdPoint>(TWO_SNAPSHOTS_OF_PLAYERS)};
    case RunHolding::EnemyDisplayPositions:
        return {"world.enemy_display_positions", TWO_SNAPSHOTS_OF_ENEMIES,
                b::hash_map<IdPoint>(TWO_SNAPSHOTS_OF_ENEMIES)};
    case RunHolding::PlayerDisplayPositions:
        return {"world.player_display_positions", TWO_SNAPSHOTS_OF_PLAYERS,
                b::hash_map<IdPoint>(TWO_SNAPSHOTS_OF_PLAYERS)};
    case RunHolding::DownedTimes:
        return {"world.downed_time", TWO_SNAPSHOTS_OF_PLAYERS, b::hash_map<IdTimer>(TWO_SNAPSHOTS_OF_PLAYERS)};
    case RunHolding::RemoteSwings:
        return {"world.remote_swings", TWO_SNAPSHOTS_OF_PLAYERS,
                b::hash_map<std::pair<const u32, RemoteSwing>>(TWO_SNAPSHOTS_OF_PLAYERS)};
    case RunHolding::RemoteHeavyCooldowns:
        return {"world.remote_heavy_cooldowns", TWO_SNAPSHOTS_OF_PLAYERS, b::hash_map<IdCount>(TWO_SNAPSHOTS_OF_PLAYERS)};
    case RunHolding::RemoteLightCooldowns:
        return {"world.remote_light_cooldowns", TWO_SNAPSHOTS_OF_PLAYERS, b::hash_map<IdCount>(TWO_SNAPSHOTS_OF_PLAYERS)};
    case RunHolding::HalfHealthBosses:
        return {"hud.half_health_bosses", TWO_SNAPSHOTS_OF_ENEMIES, b::hash_map<u32>(TWO_SNAPSHOTS_OF_ENEMIES)};
    case RunHolding::PlayerAnims: // pruned to the snapshot's players once past MAX_FIGURE_ANIMS
        return {"world.remote_anims", MAX_FIGURE_ANIMS + PLAYERS,
                b::hash_map<std::pair<const u32, PlayerAnim>>(MAX_FIGURE_ANIMS + PLAYERS)};
    case RunHolding::EnemyAnims:
        return {"world.enemy_anims", MAX_FIGURE_ANIMS + ENEMIES,
                b::hash_map<std::pair<const u32, EnemyAnim>>(MAX_FIGURE_ANIMS + ENEMIES)};
    case RunHolding::EnemyShotMemory:
        return {"world.enemy_shot_memory", 2 * SNAPSHOT_ENEMY_PROJECTILES_AT_MOST,
                b::hash_map<std::pair<const u32, ShotMemory>>(2 * SNAPSHOT_ENEMY_PROJECTILES_AT_MOST)};

    case RunHolding::BeamWindups:
        return {"world.beam_windups", EFFECTS, b::hash_map<IdTimer>(EFFECTS)};
    case RunHolding::CastWindups:
        return {"world.cast_windups", EFFECTS, b::hash_map<IdTimer>(EFFECTS)};
    case RunHolding::ThornWalls: // one a zone
        return {"world.thorn_wall_tiles", EFFECTS, b::hash_map<std::pair<const u32, MapCellPos>>(EFFECTS)};
    case RunHolding::Zones:
        return {"world.zones", EFFECTS, b::list<GroundZone>(EFFECTS)};
    case RunHolding::ZoneDrawList:
        return {"world.zone_draw_list", EFFECTS, b::list<GroundZoneSnapshot>(EFFECTS)};
    case RunHolding::ZoneMasks: // the zones drawn and their masks, within their own budget (blocks counted)
        return {"world.zone_masks", EFFECTS,
                MAX_ZONE_MASK_BYTES + zone_mask_scratch_bytes_at_most() +
                    b::hash_map<std::pair<const u32, ZoneMasks>>(EFFECTS)};
    case RunHolding::FloatingTexts:
        return {"world.floating_texts", EFFECTS, b::list<FloatingText>(EFFECTS)};
    case RunHolding::ImpactParticles:
        return {"world.impact_particles", EFFECTS, b::list<ImpactParticle>(EFFECTS)};
    case RunHolding::SparkleBursts:
        return {"world.sparkle_bursts", EFFECTS, b::list<SparkleBurst>(EFFECTS)};
    case RunHolding::DyingEnemies:
        return {"world.dying_enemies", EFFECTS, b::list<DyingEnemy>(EFFECTS)};
    case RunHolding::BlinkTrails:
        return {"world.blink_trails", EFFECTS, b::list<BlinkTrail>(EFFECTS)};
    case RunHolding::FlashRings:
        return {"world.flash_rings", EFFECTS, b::list<FlashRing>(EFFECTS)};
    case RunHolding::ShotBursts:
        return {"world.shot_bursts", EFFECTS, b::list<ShotBurst>(EFFECTS)};
    case RunHolding::FallingStreaks:
        return {"world.falling_streaks", EFFECTS, b::list<FallingStreak>(EFFECTS)};
    case RunHolding::Beams:
        return {"world.beams", EFFECTS, b::list<Beam>(EFFECTS)};
    case RunHolding::RoarRings:
        return {"world.roar_rings", EFFECTS, b::list<RoarRing>(EFFECTS)};
    case RunHolding::SprungTraps:
        return {"world.sprung_traps", EFFECTS, b::list<SprungTrap>(EFFECTS)};
    case RunHolding::TrapPuffs:
        return {"world.trap_puffs", EFFECTS, b::list<TrapPuff>(EFFECTS)};
    case RunHolding::Telegraphs:
        return {"world.telegraphs", EFFECTS, b::list<Telegraph>(EFFECTS)};
    case RunHolding::WatcherMarks:
        return {"world.watcher_marks", EFFECTS, b::list<WatcherMark>(EFFECTS)};
    case RunHolding::SpellImpacts:
        return {"world.spell_impacts", EFFECTS, b::list<SpellImpact>(EFFECTS)};
    case RunHolding::EffectRings:
        return {"world.effect_rings", EFFECTS, b::list<EffectRing>(EFFECTS)};
    case RunHolding::LocalEffects: // one a status effect
        return {"local_effects", 16, b::list<LocalEffect>(16)};
    case RunHolding::ChatBubbles:
        return {"world.chat_bubbles", MAX_CHAT_BUBBLES,
                MAX_CHAT_BUBBLES * (b::tree_node<std::pair<const u32, ChatBubble>>() + b::block(MAX_CHAT_BUBBLE_TEXT + 1))};
    case RunHolding::RunTexts: // the notices, the death and logout reasons, a refusal
        return {"hud.notice, hud.summon_failure, hud.watcher, death_reason, forced_logout_reason, refused", 6,
                6 * TEXT};
    case RunHolding::ReconnectBackdrop: // the screen's picture, frozen under the countdown
        return {"link.reconnect_backdrop", 1, b::block(BACK_BUFFER_BYTES)};
    case RunHolding::Count:
        break;
    }
    return {"", 0, 0};
}

namespace run_holding_detail {

template <std::size_t... I>
constexpr std::array<HoldingBound, RUN_HOLDING_COUNT> all_bounds(std::index_sequence<I...>)
{
    return {run_holding_bound(static_cast<RunHolding>(I))...};
}

} // namespace run_holding_detail

// The table, in the order of RunHolding.
inline constexpr std::array<HoldingBound, RUN_HOLDING_COUNT> RUN_HOLDING_BOUNDS =
    run_holding_detail::all_bounds(std::make_index_sequence<RUN_HOLDING_COUNT>{});
static_assert(holdings_rows_named_and_bounded(RUN_HOLDING_BOUNDS));

// The most one message may add to what the budget counts
// (run_message_cost): a withdrawal that fills an empty bag with items of the
// largest size, with the screen's copy and the buffers they grow through, and
// the copies the player's presses may make of an item larger than any before.
// A chest's or remains' items on the loot panel add less (about 530 kB).
inline constexpr std::size_t RUN_MESSAGE_COST_AT_MOST =
    2 * (MAX_RUN_BAG_ENTRIES * kept_bytes_at_most<Item>() +
         static_cast<std::size_t>(held_block_bytes(3 * MAX_RUN_BAG_ENTRIES * sizeof(Item))) +
         HELD_MAPPED_BLOCK_OVERHEAD) +
    LOCAL_ITEM_COPIES * kept_bytes_at_most<Item>();

// What the budget counts is never more than the rows it counts allow, and one
// message more fits beside them: the budget refuses nothing the table bounds.
static_assert(holdings_bytes_at_most(std::span(RUN_HOLDING_BOUNDS).first(RUN_BUDGETED_HOLDINGS)) +
                  RUN_MESSAGE_COST_AT_MOST <=
              RUN_HOLDINGS_BUDGET);

// The client's resident memory at rest in a run, measured over the hostile
// walk (14.3 to 14.8 MiB there, on a machine busy or not, which
// tests/client/game/game_hostile_test.cpp holds to this): the code, the back
// buffer and the frame file, fonts, art and sounds, and the walk's own small
// run.
inline constexpr std::size_t CLIENT_AT_REST_IN_A_RUN_BYTES = 15 * 1024 * 1024 + 512 * 1024;

// The stores every run holds at their full size from its build, which the
// figure at rest holds already: the player's own figure, and the ground's
// window with the view it copies out.
inline constexpr std::size_t RUN_STORES_AT_REST_BYTES =
    run_holding_bound(RunHolding::LocalSheet).bytes +
    static_cast<std::size_t>(held_block_bytes(std::size_t{GROUND_WINDOW_PIXELS} * GROUND_WINDOW_PIXELS * 4) +
                             held_block_bytes(std::size_t{GROUND_WINDOW_CELLS} * GROUND_WINDOW_CELLS * sizeof(u32)) +
                             held_block_bytes(std::size_t{SCREEN_WIDTH / 2 + 1} * (SCREEN_HEIGHT / 2 + 1) * 4));

// The reader's queue and the reconnect backdrop are never held together: the
// run drops the queue, and every message in it, when its link goes down, and
// only then draws the countdown over the backdrop, which goes before the new
// link's reader queues anything. The larger of the two is counted.
inline constexpr std::size_t RUN_QUEUE_OR_BACKDROP_BYTES =
    std::max(RUN_MESSAGE_QUEUE_BYTES, run_holding_bound(RunHolding::ReconnectBackdrop).bytes);

// The client's memory at most in a run: at rest, the reader's queue with the
// message the run is applying (or, while the link is down, the reconnect
// backdrop), the next message while it is taken in (its frame and what it
// decodes to) and every other store of the table at its bound, less the
// stores the figure at rest holds already. About 62.6 MiB of the 64.
inline constexpr std::size_t RUN_MEMORY_AT_MOST =
    CLIENT_AT_REST_IN_A_RUN_BYTES + RUN_QUEUE_OR_BACKDROP_BYTES + MAX_SERVER_FRAME_BYTES + DECODE_BUDGET_BYTES +
    holdings_bytes_at_most(RUN_HOLDING_BOUNDS) - run_holding_bound(RunHolding::ReconnectBackdrop).bytes -
    RUN_STORES_AT_REST_BYTES;
static_assert(RUN_MEMORY_AT_MOST <= CLIENT_MEMORY_GOAL_BYTES);

// What each store holds now, measured as its bound is, in the same order.
std::array<HoldingMeasure, RUN_HOLDING_COUNT> measure_run_holding_table(const DungeonRun& run);

// One store's measure.
HoldingMeasure measure_run_holding(const DungeonRun& run, RunHolding holding);

} // namespace morva
