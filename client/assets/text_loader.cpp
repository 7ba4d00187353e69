// Text assets: the asset's bytes, accepted only when they are well-formed UTF-8.
#include "client/assets/text_loader.h"

#include "client/assets/assets_pak.h"
#include "client/assets/utf8.h"

namespace morva {

Expected<std::string, std::string> load_text_asset(std::string_view path)
{
    auto bytes = read_asset_bytes(path);
    if (!bytes)
        return unexpected("asset not found: " + std::string(path));
    if (!is_valid_utf8(*bytes))
        return unexpected("not utf8: " + std::string(path));
    return std::string(bytes->begin(), bytes->end());
}

Expected<std::string, std::string> load_text_asset_owned(std::string path) { return load_text_asset(path); }

} // namespace morva
