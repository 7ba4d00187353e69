// The fixed-width number names the whole project writes: the protocol's own
// spelling (u8 ... i64, f32), used by the model and the client alike.
#pragma once

#include <cstdint>

namespace morva {

using u8 = std::uint8_t;
using i8 = std::int8_t;
using u16 = std::uint16_t;
using i16 = std::int16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;
using f32 = float;

} // namespace morva
