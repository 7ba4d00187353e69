// Rectangle-outline progress: positions along the outline become edge bands.
#include "client/render/perimeter_meter.h"
#include "model/ints.h"

#include "client/render/rect.h"
#include "model/numeric.h"

#include <algorithm>

namespace morva {
namespace {

// 64-bit throughout: outline positions reach 2w + 2h, past the i32 range.
void draw_segment(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
                  i64 start, i64 end, i32 thickness, Colour colour)
{
    const i64 left = x;
    const i64 top = y;
    const i64 width = w;
    const i64 height = h;
    const i64 band = thickness;
    // The part [p0, p1) of [start, end) that falls on the edge [edge_begin, edge_end).
    auto share = [start, end](i64 edge_begin, i64 edge_end, i64& p0, i64& p1) {
        p0 = std::max<i64>(start, edge_begin);
        p1 = std::min<i64>(end, edge_end);
        return p0 < p1;
    };
    i64 p0 = 0;
    i64 p1 = 0;
    if (share(0, width, p0, p1)) {
        fill_area(framebuffer, left + p0, top, left + p1, top + band, colour);
    }
    if (share(width, width + height, p0, p1)) {
        fill_area(framebuffer, left + width - band, top + p0 - width, left + width, top + p1 - width, colour);
    }
    if (share(width + height, 2 * width + height, p0, p1)) {
        const i64 from = left + 2 * width + height - p1;
        fill_area(framebuffer, from, top + height - band, from + (p1 - p0), top + height, colour);
    }
    if (share(2 * width + height, 2 * width + 2 * height, p0, p1)) {
        const i64 from = top + 2 * width + 2 * height - p1;
        fill_area(framebuffer, left, from, left + band, from + (p1 - p0), colour);
    }
}

} // namespace

void draw_perimeter_segment(Framebuffer& framebuffer, i32 x, i32 y, i32 w,
                            i32 h, i32 start, i32 end, i32 thickness,
                            Colour colour)
{
    draw_segment(framebuffer, x, y, w, h, start, end, thickness, colour);
}

void draw_perimeter_progress(Framebuffer& framebuffer, i32 x, i32 y, i32 w,
                             i32 h, float fraction, i32 thickness, i32 start_offset,
                             Colour colour)
{
    const i64 perimeter = 2 * (i64{w} + h);
    // An outline of no length (or a negative one) has nowhere to draw and would
    // divide by zero below.
    if (!(fraction > 0.0f) || perimeter <= 0) {
        return;
    }
    const auto length = saturating_floor<i64>(std::min(fraction, 1.0f) * static_cast<float>(perimeter));
    const i64 from = ((start_offset % perimeter) + perimeter) % perimeter;
    const i64 to = from + length;
    draw_segment(framebuffer, x, y, w, h, from, std::min(to, perimeter), thickness, colour);
    if (to > perimeter) {
        draw_segment(framebuffer, x, y, w, h, 0, to - perimeter, thickness, colour);
    }
}

} // namespace morva
