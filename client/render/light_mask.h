// The radial fall-off mask that light sprites are built from.
#pragma once

#include "model/ints.h"

#include <vector>

namespace morva {

// Masks wider than this would be larger than anything the screen can show; asking
// for one returns an empty mask instead of allocating without bound.
inline constexpr u32 MAX_LIGHT_MASK_SIZE = 4096;

// n·n bytes, row-major: 255 within inner·n/2 of the centre, falling linearly to 0
// at n/2, sampled at pixel centres. The town builds one of 256 with inner 0.82.
std::vector<u8> make_light_mask(u32 n, float inner);

} // namespace morva
