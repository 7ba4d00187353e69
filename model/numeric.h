// Number conversions that never misbehave: a float from the network can be NaN,
// infinite or huge, and a bare cast of such a value to an integer is undefined.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace morva {

// Truncates toward zero; NaN gives 0 and values past the range give its nearest bound.
template <std::integral I, std::floating_point F>
constexpr I saturating_cast(F value)
{
    if (value != value)
        return 0;
    constexpr auto lo = static_cast<F>(std::numeric_limits<I>::min());
    // max() is not always representable; 2^bits is, and anything at or above it saturates.
    constexpr F hi = static_cast<F>(std::numeric_limits<I>::max() / 2 + 1) * F{2};
    if (value <= lo)
        return std::numeric_limits<I>::min();
    if (value >= hi)
        return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

// The integer part of floor(value), saturated like saturating_cast.
template <std::integral I, std::floating_point F>
I saturating_floor(F value)
{
    return saturating_cast<I>(std::floor(value));
}

// The integer part of ceil(value), saturated like saturating_cast.
template <std::integral I, std::floating_point F>
I saturating_ceil(F value)
{
    return saturating_cast<I>(std::ceil(value));
}

// Rounds half away from zero, saturated like saturating_cast.
template <std::integral I, std::floating_point F>
I saturating_round(F value)
{
    return saturating_cast<I>(std::round(value));
}

// The length of (x, y), through a double square root: for floats the same
// correctly rounded value as std::hypot, whose float form would raise the glibc
// the handheld must have to 2.35.
inline float vector_length(float x, float y)
{
    const double dx = x;
    const double dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

} // namespace morva
