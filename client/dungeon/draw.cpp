// The run frame's drawing step: the world, then the HUD and panels.
#include "client/dungeon/draw.h"

#include "client/dungeon/messages/combat_upkeep.h"
#include "client/dungeon/world/particles.h"
#include "client/dungeon/world/objects.h"

#include "client/dungeon/world/camera.h"
#include "client/dungeon/world/characters.h"
#include "client/dungeon/world/figure_sheets.h"
#include "client/dungeon/world/figures.h"
#include "client/dungeon/world/remains.h"
#include "client/render/rect.h"
#include "client/tiles/breakables.h"
#include "client/tiles/chests.h"
#include "client/tiles/clutter.h"
#include "client/tiles/crucible.h"
#include "client/tiles/lights.h"
#include "client/tiles/loot.h"
#include "client/tiles/map_view.h"
#include "client/tiles/torches.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>

namespace morva {
namespace {

constexpr Colour HITBOX_COLOUR = 0xFFFF0000u;
constexpr f32 MAX_ANIMATION_STEP = 0.05f;
// A crucible covers 4 × 4 tiles; its depth is its bottom edge.
constexpr u32 CRUCIBLE_ROWS = 4;

// The depth key with NaN last, so a position that is not a number can never
// break the sort's ordering.
f32 depth_key(f32 value) { return value == value ? value : std::numeric_limits<f32>::infinity(); }

bool tile_on_screen(i64 tx, i64 ty, RunCamera camera)
{
    const ScreenPoint at = cell_screen_position(static_cast<f32>(tx), static_cast<f32>(ty), camera.x, camera.y);
    return at.x >= 0 && at.x < SCREEN_WIDTH && at.y >= 0 && at.y < SCREEN_HEIGHT;
}

bool breakable_standing(const DungeonRun& run, const MapKindCell& cell)
{
    return run.world.breakable_tiles.contains(MapCellPos{std::get<0>(cell), std::get<1>(cell)});
}

bool crucible_is_lit(const DungeonRun& run, const MapCellPos& cell)
{
    const auto found = run.world.crucible_lit.find(cell);
    return found != run.world.crucible_lit.end() && found->second != 0;
}

// The world view's own dt for the animators: the clock since the last drawn frame.
f32 animation_step(DungeonRun& run)
{
    f32 dt = run.clock - run.world.view_clock;
    run.world.view_clock = run.clock;
    if (!(dt > 0.0f))
        return 0.0f;
    return dt > MAX_ANIMATION_STEP ? MAX_ANIMATION_STEP : dt;
}

void draw_breakable_at(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets,
                       const MapKindCell& cell, RunCamera camera)
{
    draw_breakable(framebuffer, std::get<0>(cell), std::get<1>(cell), std::get<2>(cell), camera.x, camera.y,
                   run.world.breakable_states, run.world.breakable_shakes, view_of(assets.tileset), assets.tileset_config);
}

// Step 17: crucibles whose corner tile has reached the screen are remembered.
void note_seen_objects(DungeonRun& run, RunCamera camera)
{
    if (run.world.portal_tile && !run.world.portal_seen &&
        tile_on_screen(i64{run.world.portal_tile->first} + 2, i64{run.world.portal_tile->second} + 2, camera))
        run.world.portal_seen = true;
    for (u32 i = 0; i < run.world.map.crucibles.size(); ++i) {
        const auto& [tx, ty] = run.world.map.crucibles[i];
        if (!run.world.crucibles_seen.contains(i) && tile_on_screen(i64{tx} + 1, i64{ty} + 1, camera))
            run.world.crucibles_seen.insert(i);
    }
}

// The line a frame whose depth list left map objects out writes, at most once
// a second: one fixed text a kind, so a frame that cuts builds no string.
std::string_view depth_list_cut_line(DrawKind kind)
{
    switch (kind) {
    case DrawKind::Chest:
        return "[client] the map lists more chests near the screen than one a cell; those past the depth list's "
               "bound are not drawn";
    case DrawKind::Breakable:
        return "[client] the map lists more breakables near the screen than one a cell; those past the depth list's "
               "bound are not drawn";
    case DrawKind::Crucible:
        return "[client] the map lists more crucibles near the screen than one a cell; those past the depth list's "
               "bound are not drawn";
    default:
        return "[client] the depth list is full; the entries past its bound are not drawn";
    }
}

} // namespace

void build_run_depth_list(DungeonRun& run, const DungeonAssets& assets, RunCamera camera)
{
    build_run_depth_list(run, assets, camera, DepthListReaches{});
}

void build_run_depth_list(DungeonRun& run, const DungeonAssets& assets, RunCamera camera,
                          const DepthListReaches& reaches)
{
    std::vector<DrawEntry>& list = run.world.draw_list;
    list.clear();
    std::array<std::size_t, DRAW_KIND_COUNT> pushed{};
    std::optional<DrawKind> cut;
    // Each kind stops at its bound, so the list never passes the room the
    // build gave it; a kind's loop ends at the first entry its bound refuses.
    const auto push = [&](f32 sort_y, DrawKind kind, u32 index) {
        std::size_t& count = pushed[static_cast<std::size_t>(kind)];
        if (count >= depth_list_kind_at_most(kind)) {
            if (!cut)
                cut = kind;
            return false;
        }
        ++count;
        list.push_back({sort_y, kind, index, static_cast<u32>(list.size())});
        return true;
    };
    push(run.y + 32.0f, DrawKind::LocalPlayer, 0);
    // The chests present, the map's and those the server spawned since; of the
    // map's objects only those whose drawing can reach the screen, tested
    // with a few integer compares before anything else is looked up.
    const CellWindow chests = reach_window(camera.x, camera.y, reaches.chest);
    for (u32 i = 0; i < run.world.chests.size(); ++i) {
        const u16 x = std::get<0>(run.world.chests[i]);
        const u16 y = std::get<1>(run.world.chests[i]);
        if (chests.contains(x, y) && !push((static_cast<f32>(y) + 1.0f) * 16.0f, DrawKind::Chest, i))
            break;
    }
    const CellWindow breakables = reach_window(camera.x, camera.y, reaches.breakable);
    for (u32 i = 0; i < run.world.map.breakables.size(); ++i) {
        const MapKindCell& cell = run.world.map.breakables[i];
        if (!breakables.contains(std::get<0>(cell), std::get<1>(cell)) || !breakable_standing(run, cell))
            continue;
        if (!push((static_cast<f32>(std::get<1>(cell)) + 1.0f) * 16.0f, DrawKind::Breakable, i))
            break;
    }
    const CellWindow crucibles = reach_window(camera.x, camera.y, reaches.crucible);
    for (u32 i = 0; i < run.world.map.crucibles.size(); ++i) {
        const auto& [x, y] = run.world.map.crucibles[i];
        if (crucibles.contains(x, y) &&
            !push((static_cast<f32>(y) + static_cast<f32>(CRUCIBLE_ROWS)) * 16.0f, DrawKind::Crucible, i))
            break;
    }
    if (run.link.latest_snapshot) {
        const WorldSnapshot& snapshot = *run.link.latest_snapshot;
        for (u32 i = 0; i < snapshot.enemies.size(); ++i) {
            const CreatureSheet* sheet = creature_sheet(assets, snapshot.enemies[i].kind);
            const f32 height = sheet ? static_cast<f32>(sheet->frame_height) : 16.0f;
            if (!push(snapshot.enemies[i].y + height, DrawKind::Enemy, i))
                break;
        }
        for (u32 i = 0; i < snapshot.entities.size(); ++i)
            if (snapshot.entities[i].id != run.link.player_id &&
                !push(snapshot.entities[i].y + 32.0f, DrawKind::RemotePlayer, i))
                break;
        for (u32 i = 0; i < snapshot.decoys.size(); ++i)
            if (!push(snapshot.decoys[i].y + 32.0f, DrawKind::Decoy, i))
                break;
    }
    for (u32 i = 0; i < run.world.dying_enemies.size(); ++i)
        if (const CreatureSheet* sheet = creature_sheet(assets, run.world.dying_enemies[i].kind))
            if (!push(run.world.dying_enemies[i].y + static_cast<f32>(sheet->frame_height), DrawKind::FallingEnemy, i))
                break;
    if (cut)
        run.world.depth_list_cuts.note(depth_list_cut_line(*cut), run_now(run));
    // std::sort with the push position as the tie-break is stable and, unlike
    // std::stable_sort, never takes a buffer from the heap.
    std::sort(list.begin(), list.end(), [](const DrawEntry& a, const DrawEntry& b) {
        const f32 ka = depth_key(a.sort_y);
        const f32 kb = depth_key(b.sort_y);
        if (ka != kb)
            return ka < kb;
        return a.push_order < b.push_order;
    });
}

void draw_run_depth_list(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, RunCamera camera,
                         f32 dt)
{
    const ImageView tileset = view_of(assets.tileset);
    for (const DrawEntry& entry : run.world.draw_list) {
        switch (entry.kind) {
        case DrawKind::LocalPlayer:
            draw_local_character(framebuffer, run, camera);
            break;
        case DrawKind::Chest: {
            const auto& [tx, ty, kind] = run.world.chests[entry.index];
            draw_chest(framebuffer, tx, ty, kind, camera.x, camera.y, run.world.chest_opened, run.world.chest_open_timers,
                       view_of(assets.chest_sheet), CHEST_FRAME_WIDTH, CHEST_FRAME_HEIGHT);
            break;
        }
        case DrawKind::Breakable:
            draw_breakable_at(framebuffer, run, assets, run.world.map.breakables[entry.index], camera);
            break;
        case DrawKind::Crucible: {
            const MapCellPos cell = run.world.map.crucibles[entry.index];
            const bool lit = crucible_is_lit(run, cell);
            draw_crucible(framebuffer, cell.first, cell.second, lit, camera.x, camera.y, run.clock, 0,
                          CRUCIBLE_ROWS, assets.tileset_config, tileset, run.world.tile_animations);
            if (lit)
                draw_crucible_light(framebuffer, cell.first, cell.second, assets.tileset_config, camera.x, camera.y,
                                    run.clock, tileset, assets.crucible_flicker);
            break;
        }
        case DrawKind::Enemy:
            draw_enemy_figure(framebuffer, run, assets, camera, entry.index, dt);
            break;
        case DrawKind::RemotePlayer:
            draw_remote_player(framebuffer, run, camera, entry.index);
            break;
        case DrawKind::Decoy:
            draw_decoy(framebuffer, run, camera, entry.index);
            break;
        case DrawKind::FallingEnemy:
            draw_dying_enemy(framebuffer, run, assets, camera, entry.index);
            break;
        }
    }
}

namespace {

void draw_hitbox(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    const ScreenPoint s = world_to_screen(run.x, run.y, camera);
    fill_rect(framebuffer, s.x + 14, s.y + 16, 36, 2, HITBOX_COLOUR);
    fill_rect(framebuffer, s.x + 14, s.y + 42, 36, 2, HITBOX_COLOUR);
    fill_rect(framebuffer, s.x + 14, s.y + 16, 2, 28, HITBOX_COLOUR);
    fill_rect(framebuffer, s.x + 48, s.y + 16, 2, 28, HITBOX_COLOUR);
}

bool world_is_shown(const DungeonRun& run)
{
    const RunPhase phase = run_phase(run);
    // The inventory, the crucible panel and the spawn menu each fill the screen.
    return (phase == RunPhase::Playing || phase == RunPhase::DeathPending) && !run.panels.inventory &&
           !run.panels.crucible_panel && !run.panels.spawn_menu_open;
}

} // namespace

void draw_run_world(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets)
{
    if (!world_is_shown(run))
        return;
    const f32 dt = animation_step(run);
    // 1. Camera, and the sheets of the other players this frame draws.
    const RunCamera camera = update_run_camera(run);
    ready_run_figures(run, camera);
    const DungeonCellInputs cells{run.world.map, run.world.baked, view_of(assets.tileset), run.world.tile_layers,
                                  assets.tileset_config.void_tile, run.world.tile_animations};
    // 2. Ground.
    draw_dungeon_ground(framebuffer, cells, run.world.ground.cells.pixels.empty() ? nullptr : &run.world.ground,
                        camera.x, camera.y, run.clock);
    // 3. The summoning circle.
    draw_summoning_circle(framebuffer, run, assets, camera);
    // 4. The clutter's ground and mask passes.
    draw_clutter(framebuffer, run.world.map.clutter, assets.tileset_config, camera.x, camera.y, run.clock,
                 view_of(assets.tileset), run.world.tile_animations, 0);
    draw_clutter(framebuffer, run.world.map.clutter, assets.tileset_config, camera.x, camera.y, run.clock,
                 view_of(assets.tileset), run.world.tile_animations, 1);
    // 5. Broken breakables lie flat under everyone: those that can reach the
    // screen, found with integer compares before any look-up.
    const CellWindow breakables = reach_window(camera.x, camera.y, BREAKABLE_REACH);
    for (const MapKindCell& cell : run.world.map.breakables)
        if (breakables.contains(std::get<0>(cell), std::get<1>(cell)) && !breakable_standing(run, cell))
            draw_breakable_at(framebuffer, run, assets, cell, camera);
    // 6. Ground zones, lower layer.
    draw_lower_zones(framebuffer, run, camera);
    // 7. Remains of dead players.
    draw_corpses(framebuffer, run, camera);
    // 8. Ground loot.
    draw_loot(framebuffer, run.world.ground_loot, camera.x, camera.y);
    // 9. to 15. Traps, roars, beams, trails, telegraphs, wind-ups, flash rings.
    draw_world_hazards(framebuffer, run, assets, camera);
    // 16. The extraction portal; 16, 17. what has come into view.
    draw_extraction_portal(framebuffer, run, assets, camera);
    note_seen_objects(run, camera);
    // 18. Target markers.
    draw_target_markers(framebuffer, run, assets, camera);
    // 19. The depth-sorted pass.
    build_run_depth_list(run, assets, camera);
    draw_run_depth_list(framebuffer, run, assets, camera, dt);
    // 20. Projectiles and their bursts.
    draw_run_projectiles(framebuffer, run, assets, camera);
    // 21. Overlays of the pause menu.
    if (run.world.grid_overlay)
        draw_grid_overlay(framebuffer, camera.x, camera.y);
    if (run.world.hitbox_overlay)
        draw_hitbox(framebuffer, run, camera);
    // 22. Ground zones, upper layer.
    draw_upper_zones(framebuffer, run, camera);
    // 23. Particles.
    draw_run_particles(framebuffer, run, camera);
    // 24. Walls in front of the character.
    draw_dungeon_fringe(framebuffer, cells, camera.x, camera.y, run.clock, run.y);
    // 25. Crucible tops over the walls.
    for (const MapCellPos& cell : run.world.map.crucibles)
        draw_crucible(framebuffer, cell.first, cell.second, crucible_is_lit(run, cell), camera.x, camera.y,
                      run.clock, 0, 1, assets.tileset_config, view_of(assets.tileset), run.world.tile_animations);
    // 26. Torches.
    draw_torches(framebuffer, run.world.map.torches, assets.torch_flicker, camera.x, camera.y, run.clock, 0.0f,
                 assets.tileset_config.torch_lit_variants);
    // 27. The clutter's fringe pass.
    draw_clutter(framebuffer, run.world.map.clutter, assets.tileset_config, camera.x, camera.y, run.clock,
                 view_of(assets.tileset), run.world.tile_animations, 2);
    // 28. Enemy health bars.
    draw_enemy_health_bars(framebuffer, run, assets, camera);
    prune_figure_anims(run);
}

} // namespace morva
