// Rectangle fills, darkening and blending: clip once, then straight row loops.
#include "client/render/rect.h"

#include "client/render/pixel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace morva {
namespace {

struct ClippedArea {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
};

// Clips a half-open area to the surface; false when nothing of it is left.
bool clip_area(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, ClippedArea& out)
{
    x0 = std::max<std::int64_t>(x0, 0);
    y0 = std::max<std::int64_t>(y0, 0);
    x1 = std::min<std::int64_t>(x1, SURFACE_WIDTH);
    y1 = std::min<std::int64_t>(y1, SURFACE_HEIGHT);
    if (x0 >= x1 || y0 >= y1) {
        return false;
    }
    out = {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1),
           static_cast<std::int32_t>(y1)};
    return true;
}

bool clip_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, ClippedArea& out)
{
    return clip_area(x, y, std::int64_t{x} + w, std::int64_t{y} + h, out);
}

} // namespace

void fill_area(Framebuffer& framebuffer, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
               Colour colour)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    ClippedArea area;
    if (surface == nullptr || !clip_area(x0, y0, x1, y1, area)) {
        return;
    }
    // Fill the first row word by word, then copy it into the rows below.
    std::uint8_t* first = pixel_at(surface, area.x0, area.y0);
    const std::size_t row_bytes = static_cast<std::size_t>(area.x1 - area.x0) * 4;
    for (std::size_t offset = 0; offset < row_bytes; offset += 4) {
        store_pixel(first + offset, colour);
    }
    for (std::int32_t y = area.y0 + 1; y < area.y1; ++y) {
        std::memcpy(pixel_at(surface, area.x0, y), first, row_bytes);
    }
}

void fill_rect(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
               Colour colour)
{
    fill_area(framebuffer, x, y, std::int64_t{x} + w, std::int64_t{y} + h, colour);
}

void dim_rect(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              std::int32_t divisor)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    ClippedArea area;
    if (surface == nullptr || divisor <= 1 || !clip_rect(x, y, w, h, area)) {
        return;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(area.x1 - area.x0) * 4;
    const auto divisor_bits = static_cast<std::uint32_t>(divisor);
    if (std::has_single_bit(divisor_bits)) {
        // A power of two is a shift of every colour byte; the mask drops the bits
        // that slide in from the byte above, and the alpha byte is put back.
        const int shift = std::countr_zero(divisor_bits);
        const std::uint32_t keep = shift >= 8 ? 0u : (0xFFu >> shift) * 0x010101u;
        for (std::int32_t y_row = area.y0; y_row < area.y1; ++y_row) {
            std::uint8_t* row = pixel_at(surface, area.x0, y_row);
            for (std::size_t offset = 0; offset < row_bytes; offset += 4) {
                const std::uint32_t word = load_pixel(row + offset);
                const std::uint32_t dimmed = shift >= 8 ? 0u : ((word & COLOUR_MASK) >> shift) & keep;
                store_pixel(row + offset, dimmed | (word & ALPHA_MASK));
            }
        }
        return;
    }
    std::array<std::uint8_t, 256> quotient{};
    for (std::uint32_t value = 0; value < 256; ++value) {
        quotient[value] = static_cast<std::uint8_t>(value / divisor_bits);
    }
    for (std::int32_t y_row = area.y0; y_row < area.y1; ++y_row) {
        std::uint8_t* row = pixel_at(surface, area.x0, y_row);
        for (std::size_t offset = 0; offset < row_bytes; offset += 4) {
            row[offset] = quotient[row[offset]];
            row[offset + 1] = quotient[row[offset + 1]];
            row[offset + 2] = quotient[row[offset + 2]];
        }
    }
}

void blend_rect(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                Colour colour, std::uint8_t alpha)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    ClippedArea area;
    if (surface == nullptr || alpha == 0 || !clip_rect(x, y, w, h, area)) {
        return;
    }
    // With the colour and alpha fixed, s·a is the same for every pixel.
    const std::uint32_t keep = 255u - alpha;
    const std::uint32_t blue = (colour & 0xFF) * alpha;
    const std::uint32_t green = ((colour >> 8) & 0xFF) * alpha;
    const std::uint32_t red = ((colour >> 16) & 0xFF) * alpha;
    const std::size_t row_bytes = static_cast<std::size_t>(area.x1 - area.x0) * 4;
    for (std::int32_t y_row = area.y0; y_row < area.y1; ++y_row) {
        std::uint8_t* row = pixel_at(surface, area.x0, y_row);
        for (std::size_t offset = 0; offset < row_bytes; offset += 4) {
            row[offset] = static_cast<std::uint8_t>((row[offset] * keep + blue) / 255);
            row[offset + 1] = static_cast<std::uint8_t>((row[offset + 1] * keep + green) / 255);
            row[offset + 2] = static_cast<std::uint8_t>((row[offset + 2] * keep + red) / 255);
        }
    }
}

} // namespace morva
