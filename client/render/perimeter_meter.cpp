// Rectangle-outline progress: positions along the outline become edge bands.
#include "client/render/perimeter_meter.h"

#include "client/render/rect.h"
#include "model/numeric.h"

#include <algorithm>

namespace morva {
namespace {

// 64-bit throughout: outline positions reach 2w + 2h, past the i32 range.
void draw_segment(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  std::int64_t start, std::int64_t end, std::int32_t thickness, Colour colour)
{
    const std::int64_t left = x;
    const std::int64_t top = y;
    const std::int64_t width = w;
    const std::int64_t height = h;
    const std::int64_t band = thickness;
    // The part [p0, p1) of [start, end) that falls on the edge [edge_begin, edge_end).
    auto share = [start, end](std::int64_t edge_begin, std::int64_t edge_end, std::int64_t& p0, std::int64_t& p1) {
        p0 = std::max<std::int64_t>(start, edge_begin);
        p1 = std::min<std::int64_t>(end, edge_end);
        return p0 < p1;
    };
    std::int64_t p0 = 0;
    std::int64_t p1 = 0;
    if (share(0, width, p0, p1)) {
        fill_area(framebuffer, left + p0, top, left + p1, top + band, colour);
    }
    if (share(width, width + height, p0, p1)) {
        fill_area(framebuffer, left + width - band, top + p0 - width, left + width, top + p1 - width, colour);
    }
    if (share(width + height, 2 * width + height, p0, p1)) {
        const std::int64_t from = left + 2 * width + height - p1;
        fill_area(framebuffer, from, top + height - band, from + (p1 - p0), top + height, colour);
    }
    if (share(2 * width + height, 2 * width + 2 * height, p0, p1)) {
        const std::int64_t from = top + 2 * width + 2 * height - p1;
        fill_area(framebuffer, left, from, left + band, from + (p1 - p0), colour);
    }
}

} // namespace

void draw_perimeter_segment(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w,
                            std::int32_t h, std::int32_t start, std::int32_t end, std::int32_t thickness,
                            Colour colour)
{
    draw_segment(framebuffer, x, y, w, h, start, end, thickness, colour);
}

void draw_perimeter_progress(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w,
                             std::int32_t h, float fraction, std::int32_t thickness, std::int32_t start_offset,
                             Colour colour)
{
    const std::int64_t perimeter = 2 * (std::int64_t{w} + h);
    // An outline of no length (or a negative one) has nowhere to draw and would
    // divide by zero below.
    if (!(fraction > 0.0f) || perimeter <= 0) {
        return;
    }
    const auto length = saturating_floor<std::int64_t>(std::min(fraction, 1.0f) * static_cast<float>(perimeter));
    const std::int64_t from = ((start_offset % perimeter) + perimeter) % perimeter;
    const std::int64_t to = from + length;
    draw_segment(framebuffer, x, y, w, h, from, std::min(to, perimeter), thickness, colour);
    if (to > perimeter) {
        draw_segment(framebuffer, x, y, w, h, 0, to - perimeter, thickness, colour);
    }
}

} // namespace morva
