// The radial light mask: full inside the inner radius, a linear ramp to the edge.
#include "client/render/light_mask.h"
#include "model/ints.h"

#include "model/numeric.h"

#include <algorithm>
#include <cmath>

namespace morva {

std::vector<u8> make_light_mask(u32 n, float inner)
{
    // Sizes past the cap give an empty mask instead of an unbounded allocation; an n of 0 also
    // gives an empty one.
    if (n > MAX_LIGHT_MASK_SIZE) {
        return {};
    }
    std::vector<u8> mask(std::size_t{n} * n, 0);
    const float half = static_cast<float>(n) / 2.0f;
    const float inner_radius = inner * half;
    for (u32 j = 0; j < n; ++j) {
        // Sampling at pixel centres (+0.5) keeps the mask symmetric about the middle of the grid.
        const float dy = static_cast<float>(j) + 0.5f - half;
        for (u32 i = 0; i < n; ++i) {
            const float dx = static_cast<float>(i) + 0.5f - half;
            const float distance = std::sqrt(dx * dx + dy * dy);
            u8 value = 0;
            if (distance <= inner_radius) {
                value = 255;
            } else if (distance < half) {
                // This branch runs only when inner_radius < distance < half, so the divisor is
                // never zero; with n 256 and inner 0.82, a distance of 116.48 gives level 127.5.
                const float level = (1.0f - (distance - inner_radius) / (half - inner_radius)) * 255.0f;
                value = static_cast<u8>(std::clamp(saturating_cast<i32>(level), 0, 255));
            }
            mask[std::size_t{j} * n + i] = value;
        }
    }
    return mask;
}

} // namespace morva
