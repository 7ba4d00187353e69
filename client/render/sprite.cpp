// Turning decoded R, G, B, A pixels into the back buffer's B, G, R, A order.
#include "client/render/sprite.h"
#include "model/ints.h"

namespace morva {

std::vector<u8> convert_rgba_pixels(std::span<const u8> rgba)
{
    std::vector<u8> bgra(rgba.size() / 4 * 4);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        bgra[i + 0] = rgba[i + 2];
        bgra[i + 1] = rgba[i + 1];
        bgra[i + 2] = rgba[i + 0];
        bgra[i + 3] = rgba[i + 3];
    }
    return bgra;
}

Sprite sprite_from_rgba(u32 width, u32 height, std::span<const u8> rgba)
{
    Sprite sprite;
    sprite.width = width;
    sprite.height = height;
    sprite.pixels = convert_rgba_pixels(rgba);
    sprite.pixels.resize(std::size_t{width} * height * 4, 0);
    return sprite;
}

} // namespace morva
