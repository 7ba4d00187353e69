// Float-to-integer conversions that never misbehave: every "truncated", "rounded"
// or "integer part of" a float in the program goes through these.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace morva {

// Truncates towards zero like a plain cast, but a NaN gives 0 and a value past
// the target's range gives the nearest bound. A bare cast of such a value (a
// position, radius or health straight from the server) is undefined behaviour.
template <std::integral T, std::floating_point F>
constexpr T saturating_cast(F value)
{
    if (value != value) {
        return T{0};
    }
    // The lowest bound (0 or a negative power of two) is exact in any floating
    // type. The highest is one less than a power of two: it either converts
    // exactly or rounds up to that power, which is already out of range; either
    // way a value at or above it saturates and everything below fits the cast.
    constexpr F lowest = static_cast<F>(std::numeric_limits<T>::min());
    constexpr F past_highest = static_cast<F>(std::numeric_limits<T>::max());
    if (value <= lowest) {
        return std::numeric_limits<T>::min();
    }
    if (value >= past_highest) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
}

// The largest integer not above the value, saturated as above.
template <std::integral T, std::floating_point F>
T saturating_floor(F value)
{
    return saturating_cast<T>(std::floor(value));
}

// The smallest integer not below the value, saturated as above.
template <std::integral T, std::floating_point F>
T saturating_ceil(F value)
{
    return saturating_cast<T>(std::ceil(value));
}

// Rounds half away from zero (2.5 gives 3, -2.5 gives -3), saturated as above.
template <std::integral T, std::floating_point F>
T saturating_round(F value)
{
    return saturating_cast<T>(std::round(value));
}

} // namespace morva
