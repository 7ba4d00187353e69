// Turning decoded R, G, B, A pixels into the back buffer's B, G, R, A order.
#include "client/render/sprite.h"
#include "model/ints.h"

#include <bit>
#include <cstring>
#include <utility>

namespace morva {

void convert_rgba_pixels_in_place(std::span<u8> pixels)
{
    const std::size_t whole = pixels.size() / 4 * 4;
    u8* p = pixels.data();
    for (std::size_t i = 0; i < whole; i += 4) {
        // R and B trade places in one word: the bytes R, G, B, A read as the
        // little-endian word 0xAABBGGRR.
        u32 word;
        std::memcpy(&word, p + i, 4);
        if constexpr (std::endian::native == std::endian::little)
            word = (word & 0xFF00FF00u) | ((word & 0xFFu) << 16) | ((word >> 16) & 0xFFu);
        else
            word = (word & 0x00FF00FFu) | ((word & 0xFF00u) << 16) | ((word >> 16) & 0xFF00u);
        std::memcpy(p + i, &word, 4);
    }
}

std::vector<u8> convert_rgba_pixels(std::span<const u8> rgba)
{
    std::vector<u8> bgra(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(rgba.size() / 4 * 4));
    convert_rgba_pixels_in_place(bgra);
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

Sprite sprite_from_rgba(u32 width, u32 height, std::vector<u8>&& rgba)
{
    Sprite sprite;
    sprite.width = width;
    sprite.height = height;
    sprite.pixels = std::move(rgba);
    sprite.pixels.resize(sprite.pixels.size() / 4 * 4);
    convert_rgba_pixels_in_place(sprite.pixels);
    sprite.pixels.resize(std::size_t{width} * height * 4, 0);
    return sprite;
}

} // namespace morva
