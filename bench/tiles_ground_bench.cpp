// The dungeon's per-frame ground work beside a plain memcpy of one back buffer:
// the map view (the doubled window of the ground image), the same from the
// window a run keeps while its camera walks, the animated cells with every
// visible cell water, and the fringe pass with its depth test on a map dense
// with walls. The whole ground picture, painted at once, is timed too.
#include "client/render/framebuffer.h"
#include "client/tiles/ground.h"
#include "client/tiles/map_view.h"
#include "client/tiles/tile_bake.h"

#include "bench/memcpy_baseline.h"
#include "bench/tiles_bench_maps.h"

#include <benchmark/benchmark.h>

namespace morva {
namespace {

// An opaque tileset image of 32 × 20 tiles with some transparent pixels.
Sprite bench_tileset_image()
{
    Sprite image{512, 320, std::vector<u8>(512u * 320u * 4u)};
    for (std::size_t p = 0; p < image.pixels.size(); p += 4) {
        image.pixels[p] = static_cast<u8>(p * 7);
        image.pixels[p + 1] = static_cast<u8>(p * 3);
        image.pixels[p + 2] = 90;
        image.pixels[p + 3] = (p / 4) % 11 == 0 ? 0 : 255;
    }
    return image;
}

// Everything a frame's tile drawers read, for one map.
struct BenchRun {
    DungeonMap map;
    TilesetConfig config = bench_tileset();
    BakedLayers layers;
    Sprite tileset = bench_tileset_image();
    TileLayerTable tile_layers = build_tile_layer_table(config);
    AnimationTable animations;
    GroundImage ground;

    explicit BenchRun(DungeonMap m) : map(std::move(m))
    {
        config.animations = {{{{13, 0}, {13, 1}, {13, 2}, {13, 3}}, 6.0f}};
        animations = build_animation_table(config);
        layers = std::move(*bake_tile_layers(map, config, {}));
        ground = std::move(*prerender_layers(inputs()));
    }

    DungeonCellInputs inputs() const
    {
        return DungeonCellInputs{map, layers, view_of(tileset), tile_layers, config.void_tile, animations};
    }
};

void BM_DrawMapView(benchmark::State& state)
{
    const BenchRun run(generated_dungeon(128, 128));
    Framebuffer framebuffer;
    f32 cam = 40.0f;
    for (auto _ : state) {
        draw_map_view(framebuffer, run.ground.image, cam, 50.03125f);
        cam = cam > 80.0f ? 40.0f : cam + 0.03125f; // every half-pixel shift comes round
        benchmark::DoNotOptimize(framebuffer.back.data());
        benchmark::ClobberMemory();
    }
}

// The run's ground: the window readied and copied out while the camera walks
// across the map, crossing a cell's edge every sixteenth frame, as a player
// walking right does; the cells it paints as they come into view are counted.
void BM_DrawGroundWindowWalking(benchmark::State& state)
{
    const BenchRun run(generated_dungeon(128, 128));
    const auto in = run.inputs();
    GroundWindow window = std::move(*make_ground_window(in));
    Framebuffer framebuffer;
    f32 cam = 40.0f;
    for (auto _ : state) {
        ready_ground_window(window, in, cam, 50.03125f);
        draw_ground_window(framebuffer, window, cam, 50.03125f);
        cam = cam > 80.0f ? 40.0f : cam + 0.0625f;
        benchmark::DoNotOptimize(framebuffer.back.data());
        benchmark::ClobberMemory();
    }
    state.counters["cells_painted"] =
        benchmark::Counter(static_cast<double>(window.cells_painted), benchmark::Counter::kAvgIterations);
}

void BM_DrawAnimCellsAllWater(benchmark::State& state)
{
    DungeonMap map;
    map.width = 128;
    map.height = 128;
    map.tiles.assign(128u * 128u, MapTile::Floor);
    for (u16 y = 0; y < 128; ++y) {
        for (u16 x = 0; x < 128; ++x)
            map.canal.emplace_back(x, y, CanalKind::Water);
    }
    const BenchRun run(std::move(map));
    const auto in = run.inputs();
    Framebuffer framebuffer;
    f32 time = 0.0f;
    for (auto _ : state) {
        draw_anim_cells(framebuffer, in, run.ground.animated, 64.0f, 64.0f, time);
        time += 1.0f / 30.0f;
        benchmark::DoNotOptimize(framebuffer.back.data());
        benchmark::ClobberMemory();
    }
    state.counters["listed"] = static_cast<double>(run.ground.animated.size());
}

// Every other column a wall: most visible cells occlude and follow their column down.
void BM_FringePassWallDense(benchmark::State& state)
{
    DungeonMap map;
    map.width = 128;
    map.height = 128;
    map.tiles.assign(128u * 128u, MapTile::Wall);
    for (u32 y = 0; y < 128; ++y) {
        for (u32 x = 0; x < 128; x += 2)
            map.tiles[y * 128 + x] = y % 16 == 15 ? MapTile::Floor : MapTile::Wall;
    }
    BenchRun run(std::move(map));
    run.config.tile_layers["9,9"] = TileLayer::Fringe; // the void of the walls
    run.tile_layers = build_tile_layer_table(run.config);
    run.layers = std::move(*bake_tile_layers(run.map, run.config, {}));
    const auto in = run.inputs();
    Framebuffer framebuffer;
    for (auto _ : state) {
        draw_dungeon_fringe(framebuffer, in, 64.0f, 64.0f, 0.5f, 64.0f * 16.0f);
        benchmark::DoNotOptimize(framebuffer.back.data());
        benchmark::ClobberMemory();
    }
}

void BM_PrerenderLayers(benchmark::State& state)
{
    const BenchRun run(generated_dungeon(128, 128));
    for (auto _ : state) {
        auto ground = prerender_layers(run.inputs());
        benchmark::DoNotOptimize(ground->image.pixels.data());
    }
}

BENCHMARK(BM_Memcpy)->Arg(static_cast<std::int64_t>(BACK_BUFFER_BYTES));
BENCHMARK(BM_DrawMapView);
BENCHMARK(BM_DrawGroundWindowWalking);
BENCHMARK(BM_DrawAnimCellsAllWater);
BENCHMARK(BM_FringePassWallDense);
BENCHMARK(BM_PrerenderLayers)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morva
