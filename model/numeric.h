// Number conversions that never misbehave: a float from the network can be NaN,
// infinite or huge, and a bare cast of such a value to an integer is undefined.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <utility>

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

// An integer in another integer type's range, clamped to its nearest bound.
template <std::integral I, std::integral J>
constexpr I clamp_cast(J value)
{
    if (std::cmp_less(value, std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    if (std::cmp_greater(value, std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

// a + b, or the type's largest value when the sum would wrap.
template <std::unsigned_integral U>
constexpr U saturating_add(U a, U b)
{
    return a > std::numeric_limits<U>::max() - b ? std::numeric_limits<U>::max() : a + b;
}

// -1, 0 or 1 by the sign of a value; NaN gives 0.
constexpr int sign_of(float value) { return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0); }

// One full turn in radians, as the nearest float.
inline constexpr float TWO_PI = 6.2831855f;

// The part after the whole number, in [0, 1); 0 for a value that is not finite.
inline float fractional_part(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    return value - std::floor(value);
}

// The length of (x, y), through a double square root: for floats the same
// correctly rounded value as std::hypot, worked out here so that the figure
// does not hang on which C library's hypotf a build links.
inline float vector_length(float x, float y)
{
    const double dx = x;
    const double dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

} // namespace morva
