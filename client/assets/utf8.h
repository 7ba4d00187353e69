// Strict UTF-8 validation for names and texts read from files.
#pragma once

#include "model/ints.h"

#include <span>
#include <string_view>

namespace morva {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF and no truncated sequence at the end.
bool is_valid_utf8(std::span<const u8> bytes);
bool is_valid_utf8(std::string_view text);

} // namespace morva
