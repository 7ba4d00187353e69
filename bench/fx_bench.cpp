// Dungeon effects: ground zones drawn through their wobbling masks, the masks
// themselves, and an enemy projectile with its trail, each beside a plain memcpy
// so that the figures read as ratios. The zones' yardstick is the whole back
// buffer; the masks' and the projectile's are the bytes they make or cover, each
// registered with BM_Memcpy below.
#include "client/render/projectile_fx.h"
#include "client/render/zone_fx.h"

#include "bench/memcpy_baseline.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

namespace morva {
namespace {

constexpr float ZONE_RADIUS = 48.0f;
constexpr int ZONE_COUNT = 6;


// Four opaque frames of a checked pattern, as a loaded 64x16 strip would give.
std::vector<std::uint8_t> four_frames()
{
    std::vector<std::uint8_t> frames(PROJECTILE_FRAME_BYTES * FX_FRAME_COUNT);
    for (std::size_t i = 0; i < frames.size(); i += 4) {
        frames[i] = static_cast<std::uint8_t>(i * 7);
        frames[i + 1] = static_cast<std::uint8_t>(i * 3);
        frames[i + 2] = 180;
        frames[i + 3] = (i / 4) % 5 == 0 ? 0 : 255;
    }
    return frames;
}

ZoneTextureMap zone_textures()
{
    ZoneTextureMap textures;
    for (int k = 0; k < 16; ++k) {
        std::string_view name = zone_texture_name(static_cast<GroundZoneKind>(k));
        if (!name.empty())
            textures.emplace(std::string(name), four_frames());
    }
    return textures;
}

// Six zones of radius 48 spread over the view, masks already cached: what the
// run pays each frame once the zones are on screen.
void BM_SixZonesOneFrame(benchmark::State& state)
{
    Framebuffer framebuffer;
    const ZoneTextureMap textures = zone_textures();
    std::vector<GroundZoneSnapshot> zones;
    for (int i = 0; i < ZONE_COUNT; ++i)
        zones.push_back(GroundZoneSnapshot{static_cast<std::uint32_t>(i + 1), GroundZoneKind::MagmaPool,
                                           static_cast<float>(40 + 48 * (i % 3)), static_cast<float>(60 + 64 * (i / 3)),
                                           ZONE_RADIUS});
    ZoneMaskCache cache;
    float time = 1.0f;
    draw_ground_zones(framebuffer, &textures, zones, cache, 10.0f, 7.5f, time, ZoneLayer::Ground);
    for (auto _ : state) {
        time += 1.0f / 30.0f;
        draw_ground_zones(framebuffer, &textures, zones, cache, 10.0f, 7.5f, time, ZoneLayer::Ground);
        benchmark::DoNotOptimize(framebuffer.back.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(BACK_BUFFER_BYTES));
}

// The bytes of one zone's four masks at `radius`: the masks' yardstick.
std::int64_t zone_mask_bytes(float radius)
{
    const ZoneShape shape = zone_shape(7, radius);
    return static_cast<std::int64_t>(shape.size) * shape.size * ZONE_MASK_STEPS;
}

// The four masks of one zone, made inside the frame in which the zone first
// shows: at radius 48 and at the radius cap, into buffers that are already
// there, so the figure is the builder's own work.
void BM_OneZoneMasks(benchmark::State& state)
{
    const ZoneShape shape = zone_shape(7, static_cast<float>(state.range(0)));
    std::array<std::vector<std::uint8_t>, ZONE_MASK_STEPS> masks;
    for (auto _ : state) {
        make_zone_masks(shape, masks);
        benchmark::DoNotOptimize(masks[0].data());
        benchmark::ClobberMemory();
    }
    const std::int64_t bytes = zone_mask_bytes(static_cast<float>(state.range(0)));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["mask_bytes"] = static_cast<double>(bytes);
}

// The same into fresh buffers, as the cache makes them: this adds the
// allocator's and the kernel's cost of new zeroed pages, which on a loaded
// machine can outweigh the builder many times over.
void BM_OneZoneMasksFreshMemory(benchmark::State& state)
{
    const ZoneShape shape = zone_shape(7, static_cast<float>(state.range(0)));
    for (auto _ : state) {
        std::array<std::vector<std::uint8_t>, ZONE_MASK_STEPS> masks;
        make_zone_masks(shape, masks);
        benchmark::DoNotOptimize(masks[0].data());
        benchmark::ClobberMemory();
    }
    const std::int64_t bytes = zone_mask_bytes(static_cast<float>(state.range(0)));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["mask_bytes"] = static_cast<double>(bytes);
}

// The compact masks of one zone as the cache makes them, into its scratch:
// the frame in which a zone first shows pays this.
void BM_OneZoneCompactMasks(benchmark::State& state)
{
    const ZoneShape shape = zone_shape(7, static_cast<float>(state.range(0)));
    ZoneMaskScratch scratch;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = prepare_zone_masks(shape, scratch);
        benchmark::DoNotOptimize(scratch.band.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * zone_mask_bytes(static_cast<float>(state.range(0))));
    state.counters["kept_bytes"] = static_cast<double>(bytes);
}

// A server stacking 256 zones at the radius cap on the screen, masks made:
// every frame draws as many as the masks' budget holds, whole-screen each.
void BM_StackedZonesOneFrame(benchmark::State& state)
{
    Framebuffer framebuffer;
    const ZoneTextureMap textures = zone_textures();
    std::vector<GroundZoneSnapshot> zones;
    for (std::uint32_t i = 0; i < 256; ++i)
        zones.push_back(GroundZoneSnapshot{i + 1, static_cast<GroundZoneKind>(i % 9), 320.0f, 240.0f, MAX_ZONE_RADIUS});
    ZoneMaskCache cache;
    float time = 1.0f;
    // Enough frames for every zone to have been tried once.
    for (int frame = 0; frame < 40; ++frame) {
        time += 1.0f / 30.0f;
        for (const ZoneLayer layer : {ZoneLayer::Ground, ZoneLayer::Upper})
            draw_ground_zones(framebuffer, &textures, zones, cache, 20.0f, 15.0f, time, layer);
    }
    for (auto _ : state) {
        time += 1.0f / 30.0f;
        for (const ZoneLayer layer : {ZoneLayer::Ground, ZoneLayer::Upper})
            draw_ground_zones(framebuffer, &textures, zones, cache, 20.0f, 15.0f, time, layer);
        benchmark::DoNotOptimize(framebuffer.back.data());
        benchmark::ClobberMemory();
    }
    std::size_t drawn = 0;
    for (const auto& [id, masks] : cache.zones)
        drawn += masks.rows.empty() ? 0 : 1;
    state.counters["zones_drawn"] = static_cast<double>(drawn);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(BACK_BUFFER_BYTES));
}

// One projectile at 32x32 with its two faded trail copies: three 32x32 blits.
constexpr std::int64_t PROJECTILE_BYTES = 3 * 32 * 32 * 4;

void BM_ProjectileWithTrail(benchmark::State& state)
{
    Framebuffer framebuffer;
    ProjectileFrameMap frames;
    const EnemyProjectileKind kind = EnemyProjectileKind::Fireball;
    frames.emplace(std::string(projectile_sprite_name(kind)), four_frames());
    float time = 0.0f;
    for (auto _ : state) {
        time += 1.0f / 30.0f;
        bool drawn = draw_projectile(framebuffer, &frames, kind, 320, 240, 1.5f, -0.5f, time);
        benchmark::DoNotOptimize(drawn);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * PROJECTILE_BYTES);
}

} // namespace

BENCHMARK(BM_Memcpy)
    ->Arg(static_cast<std::int64_t>(BACK_BUFFER_BYTES))
    ->Arg(PROJECTILE_BYTES)
    ->Arg(zone_mask_bytes(ZONE_RADIUS))
    ->Arg(zone_mask_bytes(MAX_ZONE_RADIUS));
BENCHMARK(BM_SixZonesOneFrame);
BENCHMARK(BM_OneZoneMasks)
    ->Arg(static_cast<std::int64_t>(ZONE_RADIUS))
    ->Arg(static_cast<std::int64_t>(MAX_ZONE_RADIUS))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneZoneMasksFreshMemory)
    ->Arg(static_cast<std::int64_t>(ZONE_RADIUS))
    ->Arg(static_cast<std::int64_t>(MAX_ZONE_RADIUS))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneZoneCompactMasks)
    ->Arg(static_cast<std::int64_t>(ZONE_RADIUS))
    ->Arg(static_cast<std::int64_t>(MAX_ZONE_RADIUS))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StackedZonesOneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProjectileWithTrail);

} // namespace morva
