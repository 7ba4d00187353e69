// One escaping for outside text (server names, file names, data-file keys) on
// its way into a log line or an error message.
#pragma once

#include <string>
#include <string_view>

namespace morva {

// Quotes and backslashes get a backslash; control bytes, DEL and every byte
// outside ASCII become "\xNN". The result is printable ASCII on one line, so an
// outside text can neither split a log line nor forge one.
std::string escape_text(std::string_view text);

} // namespace morva
