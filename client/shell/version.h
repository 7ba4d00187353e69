// The client's own version, sent when signing in and written into crash logs.
#pragma once

#include <string_view>

namespace morva {

inline constexpr std::string_view CLIENT_VERSION = "0.5.565";

} // namespace morva
