// Rectangle fills, darkening and blending: clip once, then straight row loops.
#include "client/render/rect.h"
#include "model/ints.h"

#include "client/render/pixel.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace morva {
namespace {

struct ClippedArea {
    i32 x0 = 0;
    i32 y0 = 0;
    i32 x1 = 0;
    i32 y1 = 0;
};

// Clips a half-open area to the surface; false when nothing of it is left.
bool clip_area(i64 x0, i64 y0, i64 x1, i64 y1, ClippedArea& out)
{
    x0 = std::max<i64>(x0, 0);
    y0 = std::max<i64>(y0, 0);
    x1 = std::min<i64>(x1, SCREEN_WIDTH);
    y1 = std::min<i64>(y1, SCREEN_HEIGHT);
    if (x0 >= x1 || y0 >= y1) {
        return false;
    }
    out = {static_cast<i32>(x0), static_cast<i32>(y0), static_cast<i32>(x1),
           static_cast<i32>(y1)};
    return true;
}

bool clip_rect(i32 x, i32 y, i32 w, i32 h, ClippedArea& out)
{
    return clip_area(x, y, i64{x} + w, i64{y} + h, out);
}

} // namespace

void fill_area(Framebuffer& framebuffer, i64 x0, i64 y0, i64 x1, i64 y1,
               Colour colour)
{
    u8* surface = surface_bytes(framebuffer);
    ClippedArea area;
    if (surface == nullptr || !clip_area(x0, y0, x1, y1, area)) {
        return;
    }
    // Fill the first row two pixels at a time, then copy it into the rows below.
    u8* first = pixel_at(surface, area.x0, area.y0);
    const std::size_t row_bytes = static_cast<std::size_t>(area.x1 - area.x0) * 4;
    const u64 pair = (u64{colour} << 32) | colour;
    std::size_t offset = 0;
    for (; offset + 8 <= row_bytes; offset += 8) {
        std::memcpy(first + offset, &pair, 8);
    }
    if (offset < row_bytes) {
        store_pixel(first + offset, colour);
    }
    for (i32 y = area.y0 + 1; y < area.y1; ++y) {
        std::memcpy(pixel_at(surface, area.x0, y), first, row_bytes);
    }
}

void fill_rect(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
               Colour colour)
{
    fill_area(framebuffer, x, y, i64{x} + w, i64{y} + h, colour);
}

void dim_rect(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
              i32 divisor)
{
    u8* surface = surface_bytes(framebuffer);
    ClippedArea area;
    if (surface == nullptr || divisor <= 1 || !clip_rect(x, y, w, h, area)) {
        return;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(area.x1 - area.x0) * 4;
    const auto divisor_bits = static_cast<u32>(divisor);
    if (std::has_single_bit(divisor_bits)) {
        // A power of two is a shift of every colour byte, done for two pixels at a
        // time in one 64-bit word; the mask drops the bits that slide in from the
        // byte above, and the alpha bytes are put back.
        const int shift = std::countr_zero(divisor_bits);
        if (shift >= 8) {
            for (i32 y_row = area.y0; y_row < area.y1; ++y_row) {
                u8* row = pixel_at(surface, area.x0, y_row);
                for (std::size_t offset = 0; offset < row_bytes; offset += 4) {
                    store_pixel(row + offset, load_pixel(row + offset) & ALPHA_MASK);
                }
            }
            return;
        }
        const u64 keep = (0xFFu >> shift) * 0x0001010100010101ull;
        const u64 alpha = 0xFF000000FF000000ull;
        for (i32 y_row = area.y0; y_row < area.y1; ++y_row) {
            u8* row = pixel_at(surface, area.x0, y_row);
            std::size_t offset = 0;
            for (; offset + 8 <= row_bytes; offset += 8) {
                u64 pair;
                std::memcpy(&pair, row + offset, 8);
                pair = (((pair & ~alpha) >> shift) & keep) | (pair & alpha);
                std::memcpy(row + offset, &pair, 8);
            }
            if (offset < row_bytes) {
                const u32 word = load_pixel(row + offset);
                const auto dimmed = static_cast<u32>(((word & COLOUR_MASK) >> shift) & keep);
                store_pixel(row + offset, dimmed | (word & ALPHA_MASK));
            }
        }
        return;
    }
    if (divisor_bits > 255) {
        // Every colour byte is below the divisor.
        for (i32 y_row = area.y0; y_row < area.y1; ++y_row) {
            u8* row = pixel_at(surface, area.x0, y_row);
            for (std::size_t offset = 0; offset < row_bytes; offset += 4) {
                store_pixel(row + offset, load_pixel(row + offset) & ALPHA_MASK);
            }
        }
        return;
    }
    // Look for a multiplier m and shift s with ⌊v·m / 2^s⌋ = ⌊v / d⌋ for every byte
    // v and v·m below 2^16 (divisor 3, the usual one, has m = 171, s = 9). Then the
    // bytes of two pixels divide in two multiplications: one 64-bit word masked to
    // 0x00FF00FF00FF00FF holds B and R of both in four 16-bit lanes, and the word
    // shifted down a byte holds G and A. The 256 checks replace a quotient table.
    for (u32 shift = 8; shift <= 12; ++shift) {
        const u32 multiplier = ((1u << shift) + divisor_bits - 1) / divisor_bits;
        const u32 lane_mask = (1u << (16 - shift)) - 1;
        bool exact = 255 * multiplier < 65536;
        for (u32 value = 0; exact && value < 256; ++value) {
            const u32 quotient = (value * multiplier) >> shift;
            exact = quotient == value / divisor_bits && quotient <= lane_mask;
        }
        if (!exact) {
            continue;
        }
        const u64 bytes = 0x00FF00FF00FF00FFull;
        const u64 quotient_mask = lane_mask * 0x0001000100010001ull;
        const u64 alpha = 0xFF000000FF000000ull;
        auto divide = [&](u64 pixels) {
            const u64 blue_red = (((pixels & bytes) * multiplier) >> shift) & quotient_mask;
            const u64 green_alpha = ((((pixels >> 8) & bytes) * multiplier) >> shift) & quotient_mask;
            return blue_red | ((green_alpha << 8) & ~alpha) | (pixels & alpha);
        };
        for (i32 y_row = area.y0; y_row < area.y1; ++y_row) {
            u8* row = pixel_at(surface, area.x0, y_row);
            std::size_t offset = 0;
            for (; offset + 8 <= row_bytes; offset += 8) {
                u64 pair;
                std::memcpy(&pair, row + offset, 8);
                pair = divide(pair);
                std::memcpy(row + offset, &pair, 8);
            }
            if (offset < row_bytes) {
                store_pixel(row + offset, static_cast<u32>(divide(load_pixel(row + offset))));
            }
        }
        return;
    }
    // Otherwise each byte on its own: ⌊v / d⌋ is exactly ⌊v·m / 65536⌋ with
    // m = ⌈65536 / d⌉, since m/65536 overshoots 1/d by less than 1/65536, which over
    // v ≤ 255 stays below the 1/d gap to the next whole quotient.
    const u32 multiplier = (65536u + divisor_bits - 1) / divisor_bits;
    for (i32 y_row = area.y0; y_row < area.y1; ++y_row) {
        u8* row = pixel_at(surface, area.x0, y_row);
        for (std::size_t offset = 0; offset < row_bytes; offset += 4) {
            const u32 word = load_pixel(row + offset);
            const u32 blue = ((word & 0xFF) * multiplier) >> 16;
            const u32 green = (((word >> 8) & 0xFF) * multiplier) >> 16;
            const u32 red = (((word >> 16) & 0xFF) * multiplier) >> 16;
            store_pixel(row + offset, blue | (green << 8) | (red << 16) | (word & ALPHA_MASK));
        }
    }
}

void blend_rect(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
                Colour colour, u8 alpha)
{
    u8* surface = surface_bytes(framebuffer);
    ClippedArea area;
    if (surface == nullptr || alpha == 0 || !clip_rect(x, y, w, h, area)) {
        return;
    }
    // The same rule as blend_keep_alpha, two pixels to a 64-bit word: red and
    // blue in four 16-bit lanes, green in two 32-bit lanes, no lane's sum above
    // 65,025, and the colour's share worked out once for the whole rectangle.
    // The full-screen shades and tints of the run stack up to four of these a
    // frame, so this loop is much of a heavy frame's cost.
    const u32 weight = alpha;
    const u64 keep = 255 - weight;
    const u64 source_red_blue = u64{colour & 0x00FF00FFu} * weight * 0x0000000100000001ull;
    const u64 source_green = u64{colour & 0x0000FF00u} * weight * 0x0000000100000001ull;
    constexpr u64 RED_BLUE = 0x00FF00FF00FF00FFull;
    constexpr u64 GREEN = 0x0000FF000000FF00ull;
    constexpr u64 ALPHAS = 0xFF000000FF000000ull;
    const std::size_t row_bytes = static_cast<std::size_t>(area.x1 - area.x0) * 4;
    const std::size_t pair_bytes = row_bytes & ~std::size_t{7};
    for (i32 y_row = area.y0; y_row < area.y1; ++y_row) {
        u8* row = pixel_at(surface, area.x0, y_row);
        for (std::size_t offset = 0; offset < pair_bytes; offset += 8) {
            u64 pair;
            std::memcpy(&pair, row + offset, 8);
            u64 red_blue = (pair & RED_BLUE) * keep + source_red_blue;
            u64 green = (pair & GREEN) * keep + source_green;
            red_blue = ((red_blue + 0x0001000100010001ull + ((red_blue >> 8) & RED_BLUE)) >> 8) & RED_BLUE;
            green = ((green + 0x0000010000000100ull + ((green >> 8) & GREEN)) >> 8) & GREEN;
            pair = red_blue | green | (pair & ALPHAS);
            std::memcpy(row + offset, &pair, 8);
        }
        if (pair_bytes < row_bytes) {
            store_pixel(row + pair_bytes, blend_keep_alpha(load_pixel(row + pair_bytes), colour, weight));
        }
    }
}

} // namespace morva
