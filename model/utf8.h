// Reading UTF-8 one character at a time, for the code that shows or escapes
// text it did not write (the debug text of server strings, a log line on a
// terminal).
#pragma once

#include "model/ints.h"

#include <cstddef>
#include <string_view>

namespace morva {

// Decodes the UTF-8 sequence at the front of `text` (which is not empty) into
// `code_point` and returns its length, or 0 when the bytes there are not a
// well-formed sequence (overlong forms, surrogates and values past U+10FFFF
// included).
std::size_t decode_utf8(std::string_view text, u32& code_point);

} // namespace morva
