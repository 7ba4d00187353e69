// Fuzz target: the tileset description, townsfolk file and both manifest readers over arbitrary text.
#include "client/core/relative_path.h"
#include "client/data/npc_defs.h"
#include "client/data/tileset_config.h"
#include "client/data/update_manifest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// An error must point inside the text it was found in.
void check_error(std::string_view text, const morva::JsonReadError& error)
{
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (error.reason.empty() || error.line < 1 || error.line > lines || error.column > text.size())
        __builtin_trap();
}

template <class T>
void check(std::string_view text, const morva::JsonResult<T>& result)
{
    if (!result)
        check_error(text, result.error());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);

    check(text, morva::parse_tileset_config(text));
    check(text, morva::parse_townsfolk_file(text));

    auto head = morva::parse_manifest(text);
    check(text, head);
    auto full = morva::parse_full_manifest(text);
    check(text, full);
    if (full) {
        // No path the installer could be handed may escape or break its request line.
        for (const auto& file : full->files)
            if (morva::unsafe_relative_path(file.path))
                __builtin_trap();
        // Written as an object, a full manifest is also a readable head with the same texts.
        std::size_t first = text.find_first_not_of(" \t\r\n");
        if (first != std::string_view::npos && text[first] == '{'
            && (!head || head->version != full->version || head->min_client_version != full->min_client_version))
            __builtin_trap();
    }
    return 0;
}
