// The run's whole world view on a heavy scene (50 enemies, 6 players, the walls
// of a dense room), on a hostile one (the same room with hazards whose radii
// are a million pixels, positions that are not numbers and 40 shots of each
// side) and on the largest map with an object of each kind on every cell,
// beside a plain memcpy of one frame so the figures read as ratios of it; and
// the count of allocations per drawn frame once warm.
#include "bench/allocation_count.h"
#include "bench/memcpy_baseline.h"
#include "bench/whole_frame.h"

#include "client/dungeon/dungeon_run.h"
#include "client/dungeon/draw.h"
#include "client/tiles/ground.h"
#include "client/tiles/crucible.h"
#include "client/tiles/tile_animation.h"
#include "client/tiles/tile_bake.h"
#include "client/tiles/tile_layers.h"

#include <benchmark/benchmark.h>

#include <limits>

namespace morva {
namespace {

constexpr std::int64_t FRAME_BYTES = static_cast<std::int64_t>(BACK_BUFFER_BYTES);

BENCHMARK(BM_Memcpy)->Arg(FRAME_BYTES);

Sprite solid_sheet(u32 w, u32 h, u8 tone)
{
    Sprite sheet;
    sheet.width = w;
    sheet.height = h;
    sheet.pixels.assign(std::size_t{w} * h * 4, 0);
    for (std::size_t i = 0; i < sheet.pixels.size(); i += 4) {
        const std::size_t pixel = i / 4;
        const bool inside = (pixel % w) % 32 >= 6 && (pixel % w) % 32 < 26;
        sheet.pixels[i] = tone;
        sheet.pixels[i + 1] = 90;
        sheet.pixels[i + 2] = 160;
        sheet.pixels[i + 3] = inside ? 255 : 0;
    }
    return sheet;
}

// A 40×30 room with walls round its edge and pillars every few cells (or a
// larger map of the same pattern), its ground window, and the crowd standing
// around the camera.
struct HeavyScene {
    DungeonRun run;
    DungeonAssets assets;

    explicit HeavyScene(u32 width = 40, u32 height = 30)
    {
        run.loading = false;
        run.link.player_id = 1;
        run.world.map.width = width;
        run.world.map.height = height;
        run.world.map.tiles.assign(std::size_t{width} * height, MapTile::Floor);
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                if (x == 0 || y == 0 || x + 1 == width || y + 1 == height || (x % 4 == 0 && y % 3 == 0))
                    run.world.map.tiles[std::size_t{y} * width + x] = MapTile::Wall;
        for (u16 k = 0; k < 8; ++k)
            run.world.map.chests.emplace_back(u16(10 + 2 * k), u16(12), u8(k % 8));
        run.x = 320.0f;
        run.y = 240.0f;
        assets.tileset = solid_sheet(256, 256, 70);
        for (std::size_t i = 3; i < assets.tileset.pixels.size(); i += 4)
            assets.tileset.pixels[i] = 255;
        if (auto baked = bake_tile_layers(run.world.map, assets.tileset_config, [](f32) {}))
            run.world.baked = std::move(*baked);
        run.world.tile_layers = build_tile_layer_table(assets.tileset_config);
        const DungeonCellInputs inputs{run.world.map, run.world.baked, view_of(assets.tileset), run.world.tile_layers,
                                       assets.tileset_config.void_tile, run.world.tile_animations};
        if (auto ground = make_ground_window(inputs))
            run.world.ground = std::move(*ground);
        run.local_sheet = solid_sheet(928, 256, 200);
        assets.monster_sheets[5] = CreatureSheet{solid_sheet(72, 96, 40), 24, 24};
        assets.monster_sheets[6] = CreatureSheet{solid_sheet(48, 64, 120), 16, 16};
        assets.chest_sheet = solid_sheet(144, 128, 30);
        WorldSnapshot snapshot;
        snapshot.tick = 10;
        snapshot.entities.push_back({});
        snapshot.entities.back().id = 1;
        for (u32 i = 0; i < 5; ++i) {
            EntityState other;
            other.id = 10 + i;
            other.x = 260.0f + 30.0f * static_cast<f32>(i);
            other.y = 200.0f + 10.0f * static_cast<f32>(i);
            other.health = 50.0f;
            other.max_health = 100.0f;
            other.marked = i % 2 == 0;
            snapshot.entities.push_back(other);
            // Each its own look, with the weapon the poses' swings show, and
            // its sheet in the cache as the frame that first drew it built it.
            PlayerLook look;
            look.recipe.hair_color = static_cast<u8>(i);
            look.gear.weapon = static_cast<u8>((i + 1) % 4);
            run.world.other_looks.put_sheet(other.id, look, solid_sheet(928, 256, static_cast<u8>(40 * i)));
            run.world.roster_names[other.id] = "Player" + std::to_string(i);
        }
        for (u32 i = 0; i < 50; ++i) {
            EnemyState enemy;
            enemy.id = 100 + i;
            enemy.kind = i % 2 == 0 ? 5 : 6;
            enemy.x = 180.0f + 28.0f * static_cast<f32>(i % 10);
            enemy.y = 150.0f + 36.0f * static_cast<f32>(i / 10);
            enemy.health = static_cast<f32>(10 + i);
            enemy.max_health = 60.0f;
            enemy.attacking = i % 5 == 0;
            enemy.bleed = i % 7 == 0;
            enemy.stun_type = static_cast<u8>(i % 3);
            enemy.facing = static_cast<u8>(i % 4);
            snapshot.enemies.push_back(enemy);
        }
        run.link.latest_snapshot = std::move(snapshot);
    }
};

// What lies on and moves about the crowd: remains of players, enemies falling
// over, both target rings, the local Arcanist swinging while it charges with its
// ward up, other players swinging, charging, buffed, warded and rooted, allied
// summons with their particles, and speech bubbles.
void add_remains_and_poses(HeavyScene& scene)
{
    DungeonRun& run = scene.run;
    run.world.chests = run.world.map.chests; // the chests present, as the build lists them
    run.class_ = static_cast<u8>(CharacterClass::Arcanist);
    run.equipped.push_back(Item{});
    run.equipped.back().slot = ItemKind::Sword;
    run.input.attack_anim_frame = 1;
    run.input.charging = true;
    run.input.charge_dir = WorldPoint{0.6f, 0.8f};
    run.input.target_enemy = 104;
    run.input.target_player = 12;
    run.world.corpses[MapCellPos{17, 13}] = Corpse{"Player0", 10, 1, 0.3f};
    run.world.corpses[MapCellPos{21, 16}] = Corpse{"Player3", 13, 1, 2.0f};
    run.world.corpses[MapCellPos{24, 14}] = Corpse{"Stranger", 99, 1, 0.6f};
    for (u32 i = 0; i < 6; ++i)
        run.world.dying_enemies.push_back(DyingEnemy{.kind = i % 2 == 0 ? 5u : 6u,
                                               .x = 200.0f + 40.0f * static_cast<f32>(i),
                                               .y = 260.0f,
                                               .angle = 0.3f * static_cast<f32>(i),
                                               .settle = 0.2f * static_cast<f32>(i),
                                               .opacity = 1.0f - 0.1f * static_cast<f32>(i),
                                               .flip = i % 3 == 0});
    WorldSnapshot& snapshot = *run.link.latest_snapshot;
    snapshot.entities[0].class_ = CharacterClass::Arcanist;
    snapshot.entities[0].arcane_ward_hits = 2;
    for (u32 i = 1; i < snapshot.entities.size(); ++i) {
        EntityState& other = snapshot.entities[i];
        other.class_ = CharacterClass::Arcanist;
        other.charging = i % 2 == 0;
        other.arcane_ward_hits = static_cast<u8>(i % 3);
        other.buffs = 0x02;
        other.rooted = i == 3;
        run.world.remote_swings[other.id] = RemoteSwing{static_cast<i32>(i % 3), 0.0f};
        store_chat_bubble(run.world.chat_bubbles, other.id, "On my way");
    }
    store_chat_bubble(run.world.chat_bubbles, run.link.player_id, "Need help!");
    for (const u32 kind : {54u, 109u, 110u}) {
        scene.assets.monster_sheets[kind] = CreatureSheet{solid_sheet(48, 64, static_cast<u8>(kind)), 16, 16};
        EnemyState summon;
        summon.id = 300 + kind;
        summon.kind = kind;
        summon.x = 300.0f + static_cast<f32>(kind % 50);
        summon.y = 280.0f;
        summon.health = 30.0f;
        summon.max_health = 30.0f;
        summon.friendly_team = run.team;
        snapshot.enemies.push_back(summon);
    }
}

// The same room under a server that sends nonsense instead of the crowd:
// every hazard four times, with a radius of a million pixels, centred on the
// screen, on its corner, at a position that is not a number and far beyond
// the map; and 40 player and 40 enemy shots, half of them at such positions.
// The particle lists are refilled every frame so they never run out.
struct HostileScene : HeavyScene {
    std::vector<ImpactParticle> impacts;
    std::vector<SparkleBurst> sparkles;
    std::vector<FallingStreak> streaks;
    std::vector<EffectRing> rings;

    HostileScene()
    {
        constexpr f32 HUGE_RADIUS = 1.0e6f;
        const f32 nan = std::numeric_limits<f32>::quiet_NaN();
        WorldSnapshot& snapshot = *run.link.latest_snapshot;
        snapshot.enemies.clear();
        snapshot.entities.resize(1);
        // The camera rests on world (320, 240): the screen spans 160..480 by 120..360.
        for (const f32 at : {320.0f, 160.0f, nan, 1.0e30f}) {
            for (u32 kind = 0; kind < 10; ++kind)
                run.world.zones.push_back(GroundZone{kind, at, at, HUGE_RADIUS, static_cast<u8>(kind)});
            run.world.telegraphs.push_back(Telegraph{at, at, HUGE_RADIUS, 10.0f, 30.0f});
            run.world.roar_rings.push_back(RoarRing{at, at, HUGE_RADIUS, 9.0f});
            run.world.flash_rings.push_back(FlashRing{at, at, HUGE_RADIUS, 9.0f, 0xFFFF2828});
            run.world.beams.push_back(Beam{at, at, -at, nan, 6.0f});
            run.world.sprung_traps.push_back(SprungTrap{at, at, 1, 200, 7.0f});
            run.world.trap_puffs.push_back(TrapPuff{at, at, 6.0f});
            run.world.blink_trails.push_back(BlinkTrail{5, at, at, nan, at, 10.0f});
            impacts.push_back(ImpactParticle{at, at, 0, 10});
            impacts.push_back(ImpactParticle{at, at, 3, 16});
            sparkles.push_back(SparkleBurst{at, at, 30});
            streaks.push_back(FallingStreak{at, at, HUGE_RADIUS, 6});
        }
        run.world.cast_windups[1] = nan;
        run.world.beam_windups[100] = nan;
        run.world.grasp_tether = GraspTether{true, nan, nan, 320.0f, 240.0f, 8};
        rings = {EffectRing{3, 8}, EffectRing{10, 6}};
        run.controls_scrambled = true;
        snapshot.entities.front().buffs = 0x02;
        for (u32 i = 0; i < 40; ++i) {
            const f32 x = i % 2 == 0 ? nan : 200.0f + 6.0f * static_cast<f32>(i);
            snapshot.projectiles.push_back(ProjectileState{i, x, 230.0f, nan, 30.0f, 10, 2, static_cast<u8>(i % 6)});
            EnemyProjectileState shot;
            shot.id = i;
            shot.kind = static_cast<EnemyProjectileKind>(i % 10);
            shot.x = x;
            shot.y = 260.0f;
            shot.vx = nan;
            snapshot.enemy_projectiles.push_back(shot);
            snapshot.traps.push_back(TrapState{i, x, 280.0f, i % 3 == 0 ? std::optional<u8>{} : u8(i)});
        }
    }

    void refill_particles()
    {
        run.world.impact_particles.assign(impacts.begin(), impacts.end());
        run.world.sparkle_bursts.assign(sparkles.begin(), sparkles.end());
        run.world.falling_streaks.assign(streaks.begin(), streaks.end());
        run.world.effect_rings.assign(rings.begin(), rings.end());
        run.world.grasp_tether.frames_left = 8;
        run.world.grasp_tether.active = true;
    }
};

// The largest map a run takes, 200 × 200 cells, with a chest and a standing
// breakable on every cell and a crucible on every block of 4 × 4 cells, every
// other one lit, under the heavy scene's crowd: 82,500 objects, of which a
// frame can show a few hundred. Some breakables shake, some are broken and
// some chests are opening or open, as in a run that has gone on a while.
struct CrowdedMapScene : HeavyScene {
    CrowdedMapScene() : HeavyScene(200, 200)
    {
        DungeonMap& map = run.world.map;
        map.chests.clear();
        for (u16 y = 0; y < 200; ++y) {
            for (u16 x = 0; x < 200; ++x) {
                map.chests.emplace_back(x, y, static_cast<u8>((x + y) % 8));
                map.breakables.emplace_back(x, y, static_cast<u8>(x % 3));
            }
        }
        for (u16 y = 0; y < 200; y += 4)
            for (u16 x = 0; x < 200; x += 4)
                map.crucibles.emplace_back(x, y);
        std::vector<MapCellPos> standing;
        for (const auto& [x, y, kind] : map.breakables)
            if ((x + 3 * y) % 11 != 0)
                standing.emplace_back(x, y);
        run.world.breakable_tiles = CellSet::of(standing);
        for (u16 k = 0; k < 40; ++k) {
            const MapCellPos cell{static_cast<u16>(10 + k % 20), static_cast<u16>(8 + k / 20 * 7)};
            run.world.breakable_shakes[cell] = 0.18f * static_cast<f32>(k + 1) / 41.0f;
            run.world.chest_opened[MapCellPos{cell.first, static_cast<u16>(cell.second + 1)}] = 1;
            run.world.chest_open_timers[MapCellPos{cell.first, static_cast<u16>(cell.second + 2)}] = 0.1f;
        }
        for (std::size_t i = 0; i < map.crucibles.size(); i += 2)
            run.world.crucible_lit[map.crucibles[i]] = 1;
        CrucibleConfig crucible;
        for (u32 i = 0; i < CRUCIBLE_CELLS; ++i)
            crucible.cells.push_back(CrucibleCell{TilePos{i % 4, 3 + i / 4}, TilePos{4, 1}, TilePos{5, 1},
                                                  TilePos{6, 1}, false, i == 5 || i == 10});
        crucible.light_flicker = TilePos{8, 8};
        assets.tileset_config.crucible = crucible;
        assets.tileset_config.breakables = {BreakableType{TilePos{1, 2}, TilePos{2, 2}, {}, {}}};
        assets.crucible_flicker = build_flicker_frames(view_of(assets.tileset), TilePos{8, 8}, 0.0f);
        run.world.draw_list.reserve(depth_list_entries_at_most());
    }
};

template <class Scene>
void draw_frames(benchmark::State& state, Scene& scene)
{
    Framebuffer framebuffer;
    draw_run_world(framebuffer, scene.run, scene.assets); // warm: maps and the depth list
    const std::size_t before = bench::allocation_count;
    std::int64_t frames = 0;
    for (auto _ : state) {
        scene.run.clock += 1.0f / 30.0f;
        if constexpr (requires { scene.refill_particles(); })
            scene.refill_particles();
        draw_run_world(framebuffer, scene.run, scene.assets);
        benchmark::ClobberMemory();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocation_count - before) / static_cast<double>(frames ? frames : 1);
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}

void BM_RunWorldHeavy(benchmark::State& state)
{
    HeavyScene scene;
    add_remains_and_poses(scene);
    draw_frames(state, scene);
}
BENCHMARK(BM_RunWorldHeavy);

// Must stay within the heavy scene's time: every radius is capped, every disc
// clipped to the screen and every ring to the sectors that reach it.
void BM_RunWorldHostile(benchmark::State& state)
{
    HostileScene scene;
    scene.refill_particles();
    draw_frames(state, scene);
}
BENCHMARK(BM_RunWorldHostile);

void BM_RunWorldCrowdedMap(benchmark::State& state)
{
    CrowdedMapScene scene;
    add_remains_and_poses(scene);
    draw_frames(state, scene);
}
BENCHMARK(BM_RunWorldCrowdedMap);

// One whole frame of a playing run on the heavy scene, as the main loop runs
// it: every step of the frame (upkeep, input, prediction, the world and the
// HUD over it), then the present to a file standing in for the panel. Nothing
// arrives, so no snapshot is applied; the link watch is kept quiet.
//
// With `worst_overlays` the frame carries the heaviest overlays the run can
// stack: the player downed (its full-screen shade) under a boss roar's tint
// while a revive flash and a hurt flash run. Each frame starts them again,
// since the upkeep fades them.
template <class Scene>
void time_run_whole_frames(benchmark::State& state, bool worst_overlays)
{
    Scene scene;
    add_remains_and_poses(scene);
    DungeonRun& run = scene.run;
    run.time_source = &process_monotonic_clock();
    run.stamina = run.stamina_max = 100.0f;
    bench::time_whole_frames(state, [&](Framebuffer& framebuffer) {
        run.link.last_snapshot_at = run_now(run);
        if (worst_overlays) {
            run.local_downed = true;
            run.hud.roar_tint = 12.0f;
            run.hud.revive_flash = 1.0f;
            run.hud.hurt_flash = 0.3f;
        }
        return run_dungeon_frame(run, scene.assets, framebuffer, 1.0f / 30.0f, 30, {}, {});
    });
}

void BM_RunWholeFrame(benchmark::State& state, bool worst_overlays)
{
    time_run_whole_frames<HeavyScene>(state, worst_overlays);
}
BENCHMARK_CAPTURE(BM_RunWholeFrame, Playing, false);
BENCHMARK_CAPTURE(BM_RunWholeFrame, WorstOverlays, true);

// The same frame on the largest map with an object of each kind on every cell.
void BM_RunWholeFrameCrowdedMap(benchmark::State& state)
{
    time_run_whole_frames<CrowdedMapScene>(state, false);
}
BENCHMARK(BM_RunWholeFrameCrowdedMap);

} // namespace
} // namespace morva
