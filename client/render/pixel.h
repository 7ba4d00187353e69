// Pixel words of the back buffer and the one blend rule every drawing primitive shares.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <bit>
#include <cstring>
#include <limits>

namespace morva {

// The back buffer's bytes B, G, R, A are the little-endian word 0xAARRGGBB; the
// primitives read and write whole words, which needs a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixel words assume a little-endian machine");

inline constexpr u32 ROW_BYTES = SCREEN_WIDTH * 4;

inline constexpr Colour ALPHA_MASK = 0xFF000000u;
inline constexpr Colour COLOUR_MASK = 0x00FFFFFFu;

inline constexpr u32 colour_alpha(Colour colour) { return colour >> 24; }

inline u32 load_pixel(const u8* bytes)
{
    u32 word;
    std::memcpy(&word, bytes, 4);
    return word;
}

inline void store_pixel(u8* bytes, u32 word) { std::memcpy(bytes, &word, 4); }

// The blend rule for one colour byte: (d·(255 − a) + s·a) / 255, truncating.
inline constexpr u32 blend_byte(u32 dest, u32 source, u32 alpha)
{
    return (dest * (255 - alpha) + source * alpha) / 255;
}

// Blends the B, G, R bytes of `source` over those of `dest` with `alpha` (0..255).
// The result's alpha byte is 0: each caller decides what that byte becomes.
//
// Red and blue are blended together in two 16-bit lanes of one word and green on
// its own; every lane's sum stays below 65,536, and x / 255 for x up to 65,025 is
// exactly (x + 1 + (x >> 8)) >> 8, so this gives the same bytes as blend_byte.
inline constexpr u32 blend_colour_bytes(u32 dest, u32 source, u32 alpha)
{
    const u32 keep = 255 - alpha;
    u32 red_blue = (dest & 0x00FF00FFu) * keep + (source & 0x00FF00FFu) * alpha;
    u32 green = (dest & 0x0000FF00u) * keep + (source & 0x0000FF00u) * alpha;
    red_blue = ((red_blue + 0x00010001u + ((red_blue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    green = ((green + 0x00000100u + ((green >> 8) & 0x0000FF00u)) >> 8) & 0x0000FF00u;
    return red_blue | green;
}

// Shape and rectangle blends keep the destination's alpha byte.
inline constexpr u32 blend_keep_alpha(u32 dest, u32 source, u32 alpha)
{
    return blend_colour_bytes(dest, source, alpha) | (dest & ALPHA_MASK);
}

// Blits make the destination opaque wherever they blend.
inline constexpr u32 blend_opaque(u32 dest, u32 source, u32 alpha)
{
    return blend_colour_bytes(dest, source, alpha) | ALPHA_MASK;
}

// The back buffer's first byte, or null when the buffer has been shrunk below a
// whole screen; every primitive then draws nothing instead of writing past it.
inline u8* surface_bytes(Framebuffer& framebuffer)
{
    return framebuffer.back.size() >= BACK_BUFFER_BYTES ? framebuffer.back.data() : nullptr;
}

inline u8* pixel_at(u8* surface, i64 x, i64 y)
{
    return surface + (static_cast<std::size_t>(y) * SCREEN_WIDTH + static_cast<std::size_t>(x)) * 4;
}

inline constexpr bool on_surface(i64 x, i64 y)
{
    return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT;
}

// Source images are indexed in 64 bits: a row base of stride·row that does not fit
// (a row past any real image) becomes NO_INDEX, which no source contains.
inline constexpr u64 NO_INDEX = std::numeric_limits<u64>::max();

inline u64 source_row_base(u64 stride, u64 row)
{
    u64 base = 0;
    if (__builtin_mul_overflow(stride, row, &base)) {
        return NO_INDEX;
    }
    return base;
}

// Whether source pixel (row base + column) lies wholly inside `pixel_count` pixels.
inline bool source_pixel_exists(u64 row_base, u64 column, u64 pixel_count)
{
    return row_base != NO_INDEX && column < pixel_count && row_base < pixel_count - column;
}

} // namespace morva
