// The scrambling of asset bytes inside the pack files (its own inverse).
#pragma once

#include "model/ints.h"

#include <array>
#include <span>
#include <string_view>

namespace morva {

inline constexpr std::size_t SCRAMBLE_KEY_SIZE = 64;

// The fixed 64-byte key table shared with the pack writer.
const std::array<u8, SCRAMBLE_KEY_SIZE>& scramble_key_table();

// Byte i becomes byte i XOR K[i mod 64] XOR (low byte of the name's length).
// The name is the lookup name inside the pack, not the caller's full path.
// Applying it twice gives the original bytes, so the pack writer uses it too.
void unscramble_asset(std::span<u8> bytes, std::string_view lookup_name);

} // namespace morva
