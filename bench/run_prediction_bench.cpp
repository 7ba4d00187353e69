// One frame of the local character's prediction and reconciliation against a
// busy snapshot, with a full input history: the per-frame work of the run's
// own character. Paired with a plain copy of the snapshot's bytes, and it
// counts allocations, which the steady frame must not make.
#include "bench/allocation_count.h"
#include "bench/memcpy_baseline.h"
#include "client/dungeon/link/prediction.h"
#include "client/dungeon/link/reconcile.h"

#include <benchmark/benchmark.h>

using namespace morva;

namespace {

constexpr u32 PLAYER = 7;

DungeonRun busy_run()
{
    DungeonRun run;
    run.link.player_id = PLAYER;
    run.loading = false;
    run.world.map.width = 128;
    run.world.map.height = 128;
    run.world.map.tiles.assign(std::size_t{128} * 128, MapTile::Floor);
    run.x = 1000.0f;
    run.y = 1000.0f;
    run.stamina = run.stamina_max = 100.0f;
    run.input.dpad_held = {false, false, false, true};
    for (u32 seq = 1; seq <= InputHistory::CAPACITY; ++seq)
        run.link.input_history.push({Nanoseconds{seq * 33'000'000ll}, seq, 1000.0f - 64.0f + seq, 1000.0f});

    WorldSnapshot snapshot;
    snapshot.ack_seq = InputHistory::CAPACITY - 1;
    EntityState local;
    local.id = PLAYER;
    local.x = 998.0f;
    local.y = 1000.0f;
    local.health = 50.0f;
    snapshot.entities.push_back(local);
    for (u32 i = 0; i < 3; ++i) {
        EntityState other = local;
        other.id = 20 + i;
        other.x = 960.0f + 30.0f * i;
        snapshot.entities.push_back(other);
    }
    for (u32 i = 0; i < 60; ++i) {
        EnemyState enemy;
        enemy.id = 100 + i;
        enemy.x = 900.0f + 7.0f * i;
        enemy.y = 1040.0f + (i % 5) * 9.0f;
        enemy.health = 10.0f;
        snapshot.enemies.push_back(enemy);
    }
    update_display_positions(run, snapshot);
    remember_previous_positions(run, snapshot);
    run.link.latest_snapshot = snapshot;
    return run;
}

void BM_PredictAndReconcile(benchmark::State& state)
{
    DungeonRun run = busy_run();
    const WorldSnapshot snapshot = *run.link.latest_snapshot;
    const InputHistory full = run.link.input_history;
    const Nanoseconds now{3'000'000'000ll};
    // One warm-up frame fills the reused buffers.
    predict_local_movement(run, 0.05f, now);
    const std::size_t before = bench::allocation_count;
    for (auto _ : state) {
        run.link.input_history = full;
        run.x = 1000.0f;
        reconcile_local_position(run, snapshot, {}, now);
        smooth_remote_entities(run, 1.0f / 30.0f);
        predict_local_movement(run, 1.0f / 30.0f, now);
        benchmark::DoNotOptimize(run.x);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocation_count - before) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<i64>(wire_size(snapshot)));
}

} // namespace

BENCHMARK(BM_PredictAndReconcile);
// The busy snapshot's wire size, copied.
BENCHMARK(morva::BM_Memcpy)->Arg(2905);
