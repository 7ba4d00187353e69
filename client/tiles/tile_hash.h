// Position hashes and the weighted pick: how a cell chooses among tile variants
// without a random source, so the same map always bakes the same.
#pragma once

#include "client/data/tileset_records.h"
#include "model/record.h"

#include <span>

namespace morva {

// The fraction in [0, 1] of the first position hash. It is computed in f32, so
// the largest hashes round up to exactly 1.0.
f32 position_hash_a(u32 x, u32 y);

// The integer form of the position hash with a final shift of 16; it picks an
// entry of an overgrowth list by its remainder.
u32 position_hash_c(u32 x, u32 y);

// The fraction in [0, 1] of the hash that picks roof variants.
f32 position_hash_b(u32 x, u32 y);

// Chooses among weighted floor variations with the fraction u. Weights that sum
// to less than 1 act as probabilities and leave the rest to the base tile; the
// base tile also wins with no variations, a sum not above 0, or when no running
// sum passes u · max(sum, 1) (as with u = 1.0).
TilePos weighted_pick(std::span<const FloorVariation> variations, TilePos base, f32 u);

// The floor tile of cell (x, y): the weighted pick of the tileset's floor
// variations, with floor_base (else column 1, row 5) as the base tile.
TilePos floor_pick(const TilesetConfig& config, u32 x, u32 y);

} // namespace morva
