// The per-frame object and light drawers of the dungeon view, each beside a plain
// memcpy of one frame (640×480×4 bytes) so that the figures read as fractions of it.
#include "client/tiles/clutter.h"
#include "client/tiles/crucible.h"
#include "client/tiles/tile_animation.h"
#include "client/tiles/torches.h"

#include "bench/memcpy_baseline.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace morva {
namespace {

// Every drawer below reports one back buffer per iteration as its bytes processed, so its rate
// sits beside the memcpy of the same size.
constexpr std::int64_t FRAME_BYTES = static_cast<std::int64_t>(BACK_BUFFER_BYTES);
// Small enough for the u16 loop counter in off_screen_records.
constexpr std::uint16_t OFF_SCREEN_RECORDS = 5000;

BENCHMARK(BM_Memcpy)->Arg(FRAME_BYTES);

// A 16×8-tile tileset of opaque and half-transparent pixels with a soft round
// flame in its 2×2-tile corner.
Sprite bench_tileset()
{
    // 256 × 128 pixels, 16 × 8 tiles of 16 px; the first three bytes of each pixel are position
    // gradients, and only the alpha in p[3] is shaped.
    Sprite image;
    image.width = 256;
    image.height = 128;
    image.pixels.resize(std::size_t{image.width} * image.height * 4);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y * 2);
            p[2] = 180;
            // Offsets from the centre of each 32-pixel block: in the top-left 32 × 32, (16, 16)
            // gives squared distance 0 and alpha 220, (0, 0) gives 512 and alpha 0; elsewhere
            // pixels with (x + y) % 5 == 0 are 128 and the rest 255.
            const int dx = static_cast<int>(x % 32) - 16;
            const int dy = static_cast<int>(y % 32) - 16;
            p[3] = static_cast<std::uint8_t>(x < 32 && y < 32 ? (dx * dx + dy * dy < 200 ? 220 : 0)
                                                              : ((x + y) % 5 == 0 ? 128 : 255));
        }
    }
    return image;
}

TilesetConfig bench_config()
{
    TilesetConfig config;
    // A 2 × 2 clutter kind and a 1 × 1 kind; the layer table puts the first tile of the first on
    // the mask layer and the tile of the second on the fringe layer.
    config.clutter = {{ClutterSize::TwoByTwo, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}, 1.0f, false},
                      {ClutterSize::OneByOne, {{4, 2}}, 1.0f, false}};
    config.tile_layers = {{"2,2", TileLayer::Mask}, {"4,2", TileLayer::Fringe}};
    return config;
}

// Records spread over a 200×200-cell map, none within 40 cells of the camera at (100, 100).
std::vector<MapKindCell> off_screen_records()
{
    std::vector<MapKindCell> records;
    // x = 37k mod 200 spreads records across the width; even k take rows 0 to 49 and odd k rows
    // 150 to 199, so each lies at least 50 rows from camera row 100; kinds cycle 0, 1, 2.
    for (std::uint16_t k = 0; k < OFF_SCREEN_RECORDS; ++k) {
        const auto x = static_cast<std::uint16_t>((k * 37) % 200);
        const auto y = static_cast<std::uint16_t>(k % 2 == 0 ? (k * 13) % 50 : 150 + (k * 13) % 50);
        records.emplace_back(x, y, static_cast<std::uint8_t>(k % 3));
    }
    return records;
}

void BM_ClutterOffScreen5000(benchmark::State& state)
{
    Framebuffer framebuffer;
    const Sprite tileset = bench_tileset();
    const TilesetConfig config = bench_config();
    const AnimationTable animations = build_animation_table(config);
    const std::vector<MapKindCell> records = off_screen_records();
    // All inputs are built before the loop, so only the draw is timed; ClobberMemory keeps the
    // framebuffer writes from being dropped.
    for (auto _ : state) {
        draw_clutter(framebuffer, records, config, 100.0f, 100.0f, 0.5f, view_of(tileset), animations, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_ClutterOffScreen5000);

void BM_TorchesOffScreen5000(benchmark::State& state)
{
    Framebuffer framebuffer;
    const Sprite tileset = bench_tileset();
    // Flicker frames are built from the flame in the tileset's corner tile (0, 0).
    const std::vector<Sprite> frames = build_flicker_frames(view_of(tileset), {0, 0}, 0.0f);
    const std::vector<MapKindCell> records = off_screen_records();
    const std::vector<bool> lit;
    // t advances one 30 fps frame per iteration so the flicker keeps changing.
    float t = 0.0f;
    for (auto _ : state) {
        draw_torches(framebuffer, records, frames, 100.0f, 100.0f, t, 0.0f, lit);
        t += 1.0f / 30.0f;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_TorchesOffScreen5000);

// Crucibles are few on a map; a hundred off the screen, each drawn and lit.
void BM_CruciblesOffScreen100(benchmark::State& state)
{
    Framebuffer framebuffer;
    const Sprite tileset = bench_tileset();
    TilesetConfig config = bench_config();
    config.crucible = CrucibleConfig{};
    // A crucible of 16 identical cells, each with the same four tile positions.
    config.crucible->cells.resize(16, CrucibleCell{TilePos{5, 1}, TilePos{6, 1}, TilePos{7, 1}, TilePos{8, 1},
                                                   false, true});
    const AnimationTable animations = build_animation_table(config);
    std::vector<MapKindCell> records = off_screen_records();
    // The first 100 records keep the same off-screen rows; kind != 0 passes true for about two in
    // three of them.
    records.resize(100);
    for (auto _ : state) {
        for (const auto& [x, y, kind] : records) {
            draw_crucible(framebuffer, x, y, kind != 0, 100.0f, 100.0f, 0.5f, 0, 4, config, view_of(tileset),
                          animations);
            draw_crucible_light(framebuffer, x, y, config, 100.0f, 100.0f, 0.5f, view_of(tileset), {});
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_CruciblesOffScreen100);

// Twenty lit torches along the walls of the visible window, flames 80×80 at ±15°.
void BM_Torches20Visible(benchmark::State& state)
{
    Framebuffer framebuffer;
    const Sprite tileset = bench_tileset();
    const std::vector<Sprite> frames = build_flicker_frames(view_of(tileset), {0, 0}, 0.0f);
    std::vector<MapKindCell> torches;
    // x runs 91, 93, … 109 and y is 94 for the first ten, 105 for the rest, all within 9 cells of
    // the camera; k = 13 gives (97, 105).
    for (std::uint16_t k = 0; k < 20; ++k) {
        torches.emplace_back(static_cast<std::uint16_t>(91 + k % 10 * 2), static_cast<std::uint16_t>(k < 10 ? 94 : 105),
                             0);
    }
    const std::vector<bool> lit;
    float t = 0.0f;
    for (auto _ : state) {
        draw_torches(framebuffer, torches, frames, 100.0f, 100.0f, t, 0.0f, lit);
        t += 1.0f / 30.0f;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_Torches20Visible);

} // namespace
} // namespace morva
