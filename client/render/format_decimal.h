// Decimal digits of a number without allocating, for numbers drawn every frame.
#pragma once

#include "model/ints.h"

#include <array>
#include <string>
#include <string_view>

namespace morva {

// Room for the ten digits of the largest u32.
using DecimalBuffer = std::array<char, 10>;

// Writes the digits of `value` right-aligned into the caller's buffer ('0' for
// zero) and returns them as a view of the buffer's tail, valid while it lives.
std::string_view format_decimal(u32 value, DecimalBuffer& buffer);

// The same digits as a text of their own, for texts built once.
std::string decimal_text(u32 value);
// "+12", or "-3" for a negative value (whose sign would otherwise read "+-3").
std::string signed_decimal_text(i32 value);

} // namespace morva
