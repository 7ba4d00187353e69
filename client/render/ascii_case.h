// Upper-casing of names and server texts for the bitmap fonts: ASCII letters only.
#pragma once

#include <string>
#include <string_view>

namespace morva {

// The text with ASCII a-z turned into A-Z; every other byte, UTF-8 included, stays.
std::string upper_ascii(std::string_view text);
// The same appended to `out`, for a frame that reuses its text's storage.
void append_upper_ascii(std::string& out, std::string_view text);

// The text with ASCII A-Z turned into a-z; every other byte stays.
std::string lower_ascii(std::string_view text);

} // namespace morva
