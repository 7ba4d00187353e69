// Position hashes and the weighted pick of tile variants.
#include "client/tiles/tile_hash.h"

#include <algorithm>

namespace morva {

namespace {

constexpr TilePos DEFAULT_FLOOR_BASE{1, 5};
constexpr f32 TWO_TO_MINUS_32 = 1.0f / 4294967296.0f;

u32 position_hash_mix(u32 x, u32 y, u32 last_shift)
{
    u32 h = y * 1103515245u + x * 374761393u;
    h ^= h >> 13;
    h = h * 1664525u;
    h ^= h >> last_shift;
    return h;
}

} // namespace

f32 position_hash_a(u32 x, u32 y)
{
    // The conversion rounds to 24 bits first, which is what lets the top hashes reach 1.0.
    return static_cast<f32>(position_hash_mix(x, y, 17)) * TWO_TO_MINUS_32;
}

u32 position_hash_c(u32 x, u32 y) { return position_hash_mix(x, y, 16); }

f32 position_hash_b(u32 x, u32 y)
{
    const u64 h = (u64{x} * 0x85EBCA77u) ^ (u64{y} * 0xC2B2AE3Du);
    return static_cast<f32>(static_cast<u32>(h ^ (h >> 16))) * TWO_TO_MINUS_32;
}

TilePos weighted_pick(std::span<const FloorVariation> variations, TilePos base, f32 u)
{
    if (variations.empty())
        return base;
    f32 sum = 0.0f;
    for (const auto& variation : variations)
        sum += variation.weight;
    // Written so that a NaN sum also takes the base tile.
    if (!(sum > 0.0f))
        return base;
    const f32 r = u * (sum + std::max(1.0f - sum, 0.0f));
    f32 running = 0.0f;
    for (const auto& variation : variations) {
        running += variation.weight;
        if (running > r)
            return variation.tile;
    }
    return base;
}

TilePos floor_pick(const TilesetConfig& config, u32 x, u32 y)
{
    return weighted_pick(config.floor_variations, config.floor_base.value_or(DEFAULT_FLOOR_BASE),
                         position_hash_a(x, y));
}

} // namespace morva
