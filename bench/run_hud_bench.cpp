// The run's overlay pass at its heaviest, beside a plain memcpy of one frame so
// the figures read as ratios of it: the whole HUD with every full-screen layer
// a frame can stack (downed, roar, revive flash, and the death fade with its
// own pass), the four full-screen layers alone, and the HUD cells' sweeps from
// the angle table against the renderer's general sweep. Also the allocations
// per drawn pass once warm.
#include "bench/allocation_count.h"
#include "bench/memcpy_baseline.h"

#include "client/dungeon/hud/hud.h"
#include "client/dungeon/hud/sweeps.h"
#include "client/dungeon/hud/prompts.h"
#include "client/dungeon/hud/screen_flashes.h"
#include "client/render/rect.h"
#include "client/render/sweeps.h"

#include <benchmark/benchmark.h>

namespace morva {
namespace {

constexpr std::int64_t FRAME_BYTES = static_cast<std::int64_t>(BACK_BUFFER_BYTES);

BENCHMARK(BM_Memcpy)->Arg(FRAME_BYTES);

EntityState player(u32 id, f32 x, f32 y)
{
    EntityState entity;
    entity.id = id;
    entity.x = x;
    entity.y = y;
    entity.health = 40.0f;
    entity.max_health = 120.0f;
    return entity;
}

// A Warrior, downed under a boss roar while a revive flash runs, with every
// HUD element in use: status cells, two allies (one off the screen, talking),
// cooldowns on every slot, the quick picker, the checklist, watcher marks and
// the three notices.
DungeonRun busy_run()
{
    DungeonRun run;
    run.loading = false;
    run.link.player_id = 1;
    run.character.name = "Morwen";
    run.x = 320.0f;
    run.y = 240.0f;
    run.world.camera_x = 21.0f;
    run.world.camera_y = 16.0f;
    run.stamina = 40.0f;
    run.stamina_max = 100.0f;
    WorldSnapshot snapshot;
    EntityState local = player(1, 320.0f, 240.0f);
    local.buffs = 1;
    local.ability_active = true;
    local.ability_effect_ticks = 200;
    local.attack_cooldown = 12;
    local.heavy_attack_cooldown = 50;
    local.ability_cooldown = 900;
    local.charge_cooldown = 200;
    local.combo_step = 2;
    local.downed_frac = 0.6f;
    snapshot.entities.push_back(local);
    snapshot.entities.push_back(player(2, 340.0f, 250.0f));
    snapshot.entities.push_back(player(3, 2000.0f, -400.0f));
    run.link.latest_snapshot = snapshot;
    run.world.team_colours = {{1, 0xFF3CC8DC}, {2, 0xFFDC8C3C}, {3, 0xFF8CDC3C}};
    run.world.roster_names = {{2, "Bea"}, {3, "Cyril"}};
    store_chat_bubble(run.world.chat_bubbles, 3, "Heading to extract");
    run.stun_ticks = 30;
    run.bleed_ticks = 60;
    run.local_effects = {{200.0f, 0, 300}, {45.0f, 2, 90}, {60.0f, 6, 120}, {60.0f, 10, 120}};
    run.portal_opens_in_ticks = 0;
    run.collapse_in_ticks = 800;
    run.panels.quick_picker_open = true;
    run.input.quick_use_cooldown = 1.0f;
    run.hud.objectives_known = true;
    run.hud.objectives_mask = 0x15;
    run.hud.bag_full_timer = 1.0f;
    run.hud.notice.text = "CLOUDED CRYSTAL BALL SHATTERED";
    run.hud.notice.timer = 2.0f;
    run.hud.watcher.text = "WATCHER TRIPPED";
    run.hud.watcher.timer = 2.0f;
    run.world.watcher_marks = {WatcherMark{3000.0f, 100.0f, 2.0f}, WatcherMark{-900.0f, 900.0f, 1.0f}};
    run.world.portal_tile = MapCellPos{80, 2};
    run.world.portal_seen = true;
    run.local_downed = true;
    run.hud.roar_tint = 12.0f;
    run.hud.revive_flash = 1.0f;
    run.hud.hurt_flash = 0.3f;
    run.hud.screenshot_flash = 0.3f;
    return run;
}

void BM_RunOverlayPassWorst(benchmark::State& state)
{
    DungeonRun run = busy_run();
    DungeonAssets assets;
    Framebuffer framebuffer;
    const HudContext context{nullptr, Nanoseconds{0}, 30};
    draw_run_overlay_pass(framebuffer, run, assets, context); // warm: the sweep table
    const std::size_t before = bench::allocation_count;
    std::int64_t frames = 0;
    for (auto _ : state) {
        draw_run_overlay_pass(framebuffer, run, assets, context);
        benchmark::ClobberMemory();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocation_count - before) / static_cast<double>(frames ? frames : 1);
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_RunOverlayPassWorst);

// The four full-screen layers one frame can stack: the downed shade, the roar
// tint, the death fade and a modal box's dimming.
void BM_FullScreenLayers(benchmark::State& state)
{
    DungeonRun downed = busy_run();
    DungeonRun dying = busy_run();
    dying.death_reason = "Slain";
    dying.death_elapsed = 1.5f;
    dying.hud.revive_flash = 0.0f;
    Framebuffer framebuffer;
    for (auto _ : state) {
        draw_downed_texts(framebuffer, downed);
        draw_roar_tint(framebuffer, downed.hud);
        draw_revive_flash_and_death_fade(framebuffer, dying);
        dim_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_FullScreenLayers);

// The eight cooldown sweeps of a busy HUD (five slots, three quick slots) and
// the stamina band, from the angle table.
void BM_HudSweepsFromTable(benchmark::State& state)
{
    Framebuffer framebuffer;
    for (auto _ : state) {
        for (i32 k = 0; k < 8; ++k)
            fill_cell_sweep(framebuffer, 142 + 52 * (k % 5), 372 + 52 * (k / 5), 0.1f + 0.1f * static_cast<f32>(k),
                            0xAA0C0C0C);
        fill_cell_band_sweep(framebuffer, 402, 424, 0.6f, 0xFF0F968C, 0xFF08302D);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HudSweepsFromTable);

// The same sweeps through the renderer's general sweep, for comparison.
void BM_HudSweepsGeneral(benchmark::State& state)
{
    Framebuffer framebuffer;
    for (auto _ : state) {
        for (i32 k = 0; k < 8; ++k)
            fill_sweep(framebuffer, 142 + 52 * (k % 5), 372 + 52 * (k / 5), 44, 44, 0.1f + 0.1f * static_cast<f32>(k),
                       0xAA0C0C0C);
        fill_sweep_blended(framebuffer, 402, 424, 44, 44, 0.6f, 2, 0xFF0F968C, 0xFF08302D);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HudSweepsGeneral);

} // namespace
} // namespace morva
