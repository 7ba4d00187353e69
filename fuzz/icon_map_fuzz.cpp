// Fuzz target: the icon atlas map over arbitrary text, and drawing every cell it names.
#include "client/render/icons/atlas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto cells = morva::parse_icon_map(text);
    if (!cells) {
        const auto& error = cells.error();
        std::size_t lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        if (error.reason.empty() || error.line < 1 || error.line > lines || error.column > text.size())
            __builtin_trap();
        return 0;
    }
    // The shortest member, "":[0,0], takes 8 bytes.
    if (cells->size() > size / 8)
        __builtin_trap();
    for (const auto& [name, origin] : *cells)
        if (origin.x % morva::ICON_CELL_SIZE != 0 || origin.y % morva::ICON_CELL_SIZE != 0)
            __builtin_trap();

    // Cells may name any origin; drawing one outside this small image must stay safe.
    static morva::Framebuffer framebuffer;
    morva::IconAtlas atlas;
    atlas.width = 32;
    atlas.height = 32;
    atlas.pixels.assign(32 * 32 * 4, 0xFF);
    atlas.cells = std::move(cells).value();
    std::size_t drawn = 0;
    for (const auto& [name, origin] : atlas.cells) {
        if (!morva::draw_icon(&atlas, framebuffer, 600, -4, 48, name))
            __builtin_trap();
        if (++drawn == 64)
            break;
    }
    return 0;
}
