// Building a run: the order of the build, its progress reports and log lines.
#include "client/dungeon/link/build.h"

#include "client/assets/gear_look.h"
#include "client/core/log.h"
#include "client/core/server_text.h"
#include "client/dungeon/draw.h"
#include "client/dungeon/tables.h"
#include "client/render/puny/sheet.h"
#include "client/tiles/crucible.h"
#include "client/tiles/tile_bake.h"

namespace morva {
namespace {

// The build's progress marks: the sheet runs from SHEET_START over SHEET_SPAN,
// the bake from BAKE_START over BAKE_SPAN.
constexpr float BUILD_START = 0.02f;
constexpr float SHEET_START = 0.03f;
constexpr float SHEET_SPAN = 0.5f;
constexpr float BAKE_START = 0.55f;
constexpr float BAKE_SPAN = 0.43f;
constexpr u32 LAST_TILE = 0xFFFF;

void add_tile(std::vector<MapCellPos>& tiles, u32 x, u32 y)
{
    // A crucible or clutter object at the map's far edge cannot make a tile
    // wrap round to column or row 0.
    if (x <= LAST_TILE && y <= LAST_TILE)
        tiles.emplace_back(static_cast<u16>(x), static_cast<u16>(y));
}

// The cells of a whole list, sorted into their set at once.
template <class Cells>
CellSet tiles_of(const Cells& cells)
{
    std::vector<MapCellPos> tiles;
    tiles.reserve(cells.size());
    for (const auto& cell : cells)
        tiles.emplace_back(std::get<0>(cell), std::get<1>(cell));
    return CellSet::of(tiles);
}

// The run's start position: the map's spawn tile in pixels.
f32 tile_to_pixels(u32 tile)
{
    return static_cast<f32>(tile) * 16.0f;
}

void open_udp(DungeonRun& run, const std::string& udp_address)
{
    auto socket = open_run_udp_socket();
    if (!socket) {
        log_line("[client] WARNING: UDP socket failed — running without server sync");
        return;
    }
    run.link.udp_socket = std::move(*socket);
    log_line("[client] UDP socket open → " + udp_address);
    if (!run.link.server_udp_addr)
        return;
    const std::vector<u8> registration = encode_udp_input(registration_input(run.link.player_id, run.link.run_token, run.x, run.y));
    const auto failure = send_datagram(*run.link.udp_socket, *run.link.server_udp_addr, registration);
    log_line("[client] sent registration UDP (player_id=" + std::to_string(run.link.player_id) + ")");
    if (failure)
        log_line("[client] registration UDP failed: " + *failure);
}

void apply_entry_kind(DungeonRun& run, const DungeonRunRequest& request)
{
    switch (request.kind) {
    case RunEntryKind::Rejoin:
        run.team = request.team_id;
        if (request.spawn) {
            run.x = request.spawn->x;
            run.y = request.spawn->y;
        }
        break;
    case RunEntryKind::Match:
        run.team = request.team_id;
        break;
    case RunEntryKind::TestChamber:
        run.is_test_chamber = true;
        run.loading = false;
        break;
    }
}

// The map's overlays, canals, platforms and enemy spawns are read only to bake
// the layers and build the cell sets; the run lets them go once those are
// made, up to 800 KB of a map at its bounds.
void forget_baked_lists(DungeonMap& map)
{
    std::vector<MapOverlayCell>().swap(map.overlays);
    std::vector<MapCanalCell>().swap(map.canal);
    std::vector<MapCellPos>().swap(map.platforms);
    std::vector<MapCellPos>().swap(map.enemy_spawns);
}

} // namespace

CellSet collect_blocked_tiles(const DungeonMap& map, const TilesetConfig& config)
{
    std::vector<MapCellPos> blocked;
    for (const auto& [cx, cy] : map.crucibles)
        for (u32 dy = 0; dy < CRUCIBLE_SIDE; ++dy)
            for (u32 dx = 0; dx < CRUCIBLE_SIDE; ++dx)
                add_tile(blocked, u32{cx} + dx, u32{cy} + dy);
    for (const auto& [x, y, kind] : map.clutter) {
        if (kind >= config.clutter.size() || !config.clutter[kind].collision)
            continue;
        switch (config.clutter[kind].size) {
        case ClutterSize::OneByOne: add_tile(blocked, x, y); break;
        case ClutterSize::OneByTwo: add_tile(blocked, x, u32{y} + 1); break;
        case ClutterSize::TwoByOne:
            add_tile(blocked, x, y);
            add_tile(blocked, u32{x} + 1, y);
            break;
        case ClutterSize::TwoByTwo:
            add_tile(blocked, x, u32{y} + 1);
            add_tile(blocked, u32{x} + 1, u32{y} + 1);
            break;
        }
    }
    return CellSet::of(blocked);
}

std::unique_ptr<DungeonRun> build_dungeon_run(DungeonRunRequest request, const DungeonAssets& assets,
                                              const BakeProgress& progress)
{
    auto report = [&](float fraction) {
        if (progress)
            progress(fraction);
    };
    auto run = std::make_unique<DungeonRun>();
    run->time_source = request.clock ? request.clock : &process_monotonic_clock();
    run->link.player_id = request.player_id;
    run->link.run_token = request.run_token;
    run->link.server_address = std::move(request.server_address);
    if (request.session_token.size() <= SERVER_CREDENTIAL_MAX_BYTES)
        run->link.session_token = std::move(request.session_token);
    else
        log_line("[client] a session token of " + std::to_string(request.session_token.size()) +
                 " bytes is longer than a run keeps (" + std::to_string(SERVER_CREDENTIAL_MAX_BYTES) +
                 "): this run cannot reconnect");
    run->world.tier = static_cast<u8>(request.portal_mode);
    run->world.party = std::move(request.allies);
    run->world.roster_names = std::move(request.player_names);
    run->world.team_colours = std::move(request.ally_colours);
    if (request.character)
        run->character = *request.character;
    run->class_ = static_cast<u8>(run->character.class_);
    run->world.map = std::move(request.map);
    const DungeonMap& map = run->world.map;
    const TilesetConfig& config = assets.tileset_config;

    // Images a run cannot do without are refused like a map the tile engine
    // cannot hold: the player goes back to the town with nothing lost.
    if (assets.missing_required) {
        log_line("[client] dungeon refused: " + *assets.missing_required + " missing — returning to town");
        run->refused = "Dungeon images missing";
        apply_entry_kind(*run, request);
        return run;
    }

    report(BUILD_START);
    run->world.puny = new_puny_library(assets.asset_root + "/puny");
    const CharacterRecipe recipe = run->character.recipe.value_or(DEFAULT_RECIPE);
    run->local_sheet = build_puny_sprite_with(run->world.puny, recipe, compute_gear_look({}),
                                              [&](float q) { report(SHEET_START + SHEET_SPAN * q); });
    report(BAKE_START);

    run->world.canal_tiles = tiles_of(map.canal);
    run->world.platform_tiles = tiles_of(map.platforms);
    // The chests the server spawns join the map's own, up to their bound, in
    // room given once.
    run->world.chests.reserve(map.chests.size() + MAX_SPAWNED_CHESTS);
    run->world.chests.assign(map.chests.begin(), map.chests.end());
    run->world.draw_list.reserve(depth_list_entries_at_most());
    run->world.chest_tiles = tiles_of(map.chests);
    run->world.breakable_tiles = tiles_of(map.breakables);
    run->world.blocked_tiles = collect_blocked_tiles(map, config);
    run->x = tile_to_pixels(map.spawn_x);
    run->y = tile_to_pixels(map.spawn_y);
    run->stamina = run->stamina_max = class_base_stamina(run->class_);
    run->link.last_snapshot_at = run_now(*run);

    // A map the tile engine cannot hold is refused before anything is sized by it.
    if (auto refusal = check_bakeable_map(map)) {
        log_line("[client] dungeon map refused: " + *refusal + " — returning to town");
        run->refused = "Dungeon map too large";
        apply_entry_kind(*run, request);
        return run;
    }
    auto baked = bake_tile_layers(map, config, [&](f32 q) { report(BAKE_START + BAKE_SPAN * q); });
    if (!baked) {
        log_line("[client] dungeon map refused: " + baked.error() + " — returning to town");
        run->refused = "Dungeon map could not be baked";
        apply_entry_kind(*run, request);
        return run;
    }
    run->world.baked = std::move(*baked);
    run->world.tile_animations = build_animation_table(config);
    run->world.tile_layers = build_tile_layer_table(config);
    if (!map.objects.empty())
        run->world.portal_tile = MapCellPos{std::get<0>(map.objects.front()), std::get<1>(map.objects.front())};

    if (auto address = parse_socket_address(request.udp_server))
        run->link.server_udp_addr = *address;
    open_udp(*run, request.udp_server);
    log_line("[client] dungeon state built — " + std::to_string(map.torches.size()) + " torches, " +
             std::to_string(map.chests.size()) + " chests, " + std::to_string(map.breakables.size()) +
             " breakables");

    const Nanoseconds started = run_now(*run);
    const DungeonCellInputs inputs{map, run->world.baked, view_of(assets.tileset), run->world.tile_layers, config.void_tile,
                                   run->world.tile_animations};
    // The ground is painted as the camera reaches it, into a window of the
    // same size for every map.
    auto ground = make_ground_window(inputs);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(run_now(*run) - started);
    if (ground) {
        run->world.ground = std::move(*ground);
    } else {
        log_line("[client] ground not painted: " + ground.error());
    }
    log_line("[client] map baked in " + std::to_string(took.count()) + "ms — " +
             std::to_string(run->world.ground.animated.size()) + " anim tiles");
    forget_baked_lists(run->world.map);

    run->link.last_snapshot_at = run_now(*run);
    apply_entry_kind(*run, request);
    return run;
}

} // namespace morva
