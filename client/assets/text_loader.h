// Reading text assets (JSON data files and the like) as UTF-8.
#pragma once

#include "model/expected.h"

#include <string>
#include <string_view>

namespace morva {

// The asset as text. Errors: "asset not found: {path}" or "not utf8: {path}".
Expected<std::string, std::string> load_text_asset(std::string_view path);
Expected<std::string, std::string> load_text_asset_owned(std::string path);

} // namespace morva
