// The one rule for a relative path that came from outside (an update manifest)
// and is about to be written under a folder and put into an HTTP request line.
#pragma once

#include <optional>
#include <string_view>

namespace morva {

// Why the path must not be used, or nothing when it is safe. A safe path is
// non-empty, relative, made of printable ASCII without spaces or backslashes,
// and each of its "/"-separated components is non-empty and not "..": it stays
// below the folder it is joined to and fits a request line as it is.
std::optional<std::string_view> unsafe_relative_path(std::string_view path);

} // namespace morva
