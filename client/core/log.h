// Diagnostics: one line at a time on standard error, tagged by component.
#pragma once

#include <string_view>

namespace morva {

// Writes the line and a newline to standard error in one write, so lines from
// several threads never interleave inside a line.
void log_line(std::string_view line);

} // namespace morva
