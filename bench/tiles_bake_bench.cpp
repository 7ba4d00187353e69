// The dungeon tile bake at three map sizes, beside a plain memcpy of one back
// buffer: the bake runs once per run while the loading screen shows, and on the
// handheld it has about 150 ms, some 500 frame copies.
#include "client/render/framebuffer.h"
#include "client/tiles/tile_bake.h"

#include "bench/memcpy_baseline.h"
#include "bench/tiles_bench_maps.h"

#include <benchmark/benchmark.h>

namespace morva {
namespace {

void BM_BakeTileLayers(benchmark::State& state)
{
    const auto side = static_cast<u32>(state.range(0));
    const DungeonMap map = generated_dungeon(side, side);
    const TilesetConfig config = bench_tileset();
    for (auto _ : state) {
        auto baked = bake_tile_layers(map, config, [](f32 p) { benchmark::DoNotOptimize(p); });
        if (!baked) {
            state.SkipWithError(baked.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(baked->ground.data());
    }
    state.counters["cells"] = static_cast<double>(side) * side;
}

BENCHMARK(BM_Memcpy)->Arg(static_cast<std::int64_t>(BACK_BUFFER_BYTES));
// 200 × 200 is the largest square map the client accepts.
BENCHMARK(BM_BakeTileLayers)->Arg(64)->Arg(128)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace morva
