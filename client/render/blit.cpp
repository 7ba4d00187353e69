// Scaled blits and the doubled world view: clip once per call, then straight row loops.
#include "client/render/blit.h"

#include "client/render/pixel.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace morva {
namespace {

// What a scaled blit covers after clipping: destination columns dx + j for
// j in [j_begin, j_end) and rows dy + i for i in [i_begin, i_end), with the source
// column of each destination column worked out once.
struct ScaledPlan {
    std::int64_t j_begin = 0;
    std::int64_t j_end = 0;
    std::int64_t i_begin = 0;
    std::int64_t i_end = 0;
    // Only [0, j_end − j_begin) is filled; left uninitialised so that a call does
    // not clear 5 KB it never reads.
    std::array<std::uint64_t, SCREEN_WIDTH> source_column;
};

struct ScaledBlit {
    std::span<const std::uint8_t> source;
    std::uint32_t stride;
    std::uint32_t sx;
    std::uint32_t sy;
    std::uint32_t sw;
    std::uint32_t sh;
    std::int32_t dx;
    std::int32_t dy;
    std::uint32_t dw;
    std::uint32_t dh;
};

// Clips the destination and fills the column table; false when nothing is drawn.
bool plan_scaled(const ScaledBlit& blit, ScaledPlan& plan)
{
    if (blit.dw == 0 || blit.dh == 0) {
        return false;
    }
    plan.j_begin = std::max<std::int64_t>(0, -std::int64_t{blit.dx});
    plan.j_end = std::min<std::int64_t>(blit.dw, std::int64_t{SURFACE_WIDTH} - blit.dx);
    plan.i_begin = std::max<std::int64_t>(0, -std::int64_t{blit.dy});
    plan.i_end = std::min<std::int64_t>(blit.dh, std::int64_t{SURFACE_HEIGHT} - blit.dy);
    if (plan.j_begin >= plan.j_end || plan.i_begin >= plan.i_end) {
        return false;
    }
    for (std::int64_t j = plan.j_begin; j < plan.j_end; ++j) {
        plan.source_column[static_cast<std::size_t>(j - plan.j_begin)] =
            blit.sx + static_cast<std::uint64_t>(j) * blit.sw / blit.dw;
    }
    return true;
}

std::uint64_t source_row(const ScaledBlit& blit, std::int64_t i)
{
    return blit.sy + static_cast<std::uint64_t>(i) * blit.sh / blit.dh;
}

// Runs `draw(destination, source_pixel, i, j)` for every planned pixel. With
// CHECK_EACH, source pixels past the end of the bytes are skipped (rows that lie
// wholly inside the source skip the check); without it the caller has already
// made sure every pixel the plan reads exists.
template <bool CHECK_EACH, class Draw>
void run_scaled(Framebuffer& framebuffer, const ScaledBlit& blit, const ScaledPlan& plan, Draw draw)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    if (surface == nullptr) {
        return;
    }
    const std::uint8_t* source = blit.source.data();
    const std::uint64_t pixel_count = blit.source.size() / 4;
    const std::size_t columns = static_cast<std::size_t>(plan.j_end - plan.j_begin);
    // Source columns grow with j, so the last one is the furthest a row reads.
    const std::uint64_t last_column = plan.source_column[columns - 1];
    for (std::int64_t i = plan.i_begin; i < plan.i_end; ++i) {
        const std::uint64_t row_base = source_row_base(blit.stride, source_row(blit, i));
        std::uint8_t* destination = pixel_at(surface, std::int64_t{blit.dx} + plan.j_begin, std::int64_t{blit.dy} + i);
        if (CHECK_EACH && !source_pixel_exists(row_base, last_column, pixel_count)) {
            // Part of this row lies past the end of the source: check pixel by pixel.
            for (std::size_t k = 0; k < columns; ++k, destination += 4) {
                const std::uint64_t u = plan.source_column[k];
                if (source_pixel_exists(row_base, u, pixel_count)) {
                    draw(destination, source + (row_base + u) * 4, i, plan.j_begin + static_cast<std::int64_t>(k));
                }
            }
            continue;
        }
        const std::uint8_t* source_row_start = source + row_base * 4;
        for (std::size_t k = 0; k < columns; ++k, destination += 4) {
            draw(destination, source_row_start + plan.source_column[k] * 4, i,
                 plan.j_begin + static_cast<std::int64_t>(k));
        }
    }
}

// 0 leaves the destination, 255 copies the source bytes, anything else blends.
inline void put_with_source_alpha(std::uint8_t* destination, const std::uint8_t* pixel)
{
    const std::uint32_t alpha = pixel[3];
    if (alpha == 0) {
        return;
    }
    if (alpha == 255) {
        std::memcpy(destination, pixel, 4);
        return;
    }
    store_pixel(destination, blend_opaque(load_pixel(destination), load_pixel(pixel), alpha));
}

} // namespace

void blit_scaled(Framebuffer& framebuffer, std::span<const std::uint8_t> source, std::uint32_t stride,
                 std::uint32_t sx, std::uint32_t sy, std::uint32_t sw, std::uint32_t sh, std::int32_t dx,
                 std::int32_t dy, std::uint32_t dw, std::uint32_t dh)
{
    const ScaledBlit blit{source, stride, sx, sy, sw, sh, dx, dy, dw, dh};
    ScaledPlan plan;
    if (!plan_scaled(blit, plan)) {
        return;
    }
    // The last pixel read is in the bottom row of the whole destination and the
    // right column of the clipped span; rows and columns only grow with i and j,
    // so when that pixel exists every other one does too.
    const std::uint64_t last_row_base = source_row_base(stride, source_row(blit, std::int64_t{dh} - 1));
    const std::uint64_t last_column = plan.source_column[static_cast<std::size_t>(plan.j_end - 1 - plan.j_begin)];
    if (!source_pixel_exists(last_row_base, last_column, source.size() / 4)) {
        return;
    }
    run_scaled<false>(framebuffer, blit, plan,
                      [](std::uint8_t* destination, const std::uint8_t* pixel, std::int64_t, std::int64_t) {
                          put_with_source_alpha(destination, pixel);
                      });
}

void blit_scaled_alpha(Framebuffer& framebuffer, std::span<const std::uint8_t> source, std::uint32_t stride,
                       std::uint32_t sx, std::uint32_t sy, std::uint32_t sw, std::uint32_t sh, std::int32_t dx,
                       std::int32_t dy, std::uint32_t dw, std::uint32_t dh, std::uint8_t opacity)
{
    const ScaledBlit blit{source, stride, sx, sy, sw, sh, dx, dy, dw, dh};
    ScaledPlan plan;
    if (opacity == 0 || !plan_scaled(blit, plan)) {
        return;
    }
    if (opacity == 255) {
        // ⌊a·255/255⌋ is a: the plain source-alpha rule.
        run_scaled<true>(framebuffer, blit, plan,
                         [](std::uint8_t* destination, const std::uint8_t* pixel, std::int64_t, std::int64_t) {
                             put_with_source_alpha(destination, pixel);
                         });
        return;
    }
    const std::uint32_t scale = opacity;
    run_scaled<true>(framebuffer, blit, plan,
                     [scale](std::uint8_t* destination, const std::uint8_t* pixel, std::int64_t, std::int64_t) {
                         const std::uint32_t alpha = pixel[3] * scale / 255;
                         if (alpha == 0) {
                             return;
                         }
                         // Blending with 255 gives the source bytes, and only a source
                         // alpha of 255 reaches it, so the word is stored as it is.
                         if (alpha == 255) {
                             std::memcpy(destination, pixel, 4);
                             return;
                         }
                         store_pixel(destination, blend_opaque(load_pixel(destination), load_pixel(pixel), alpha));
                     });
}

void blit_scaled_masked(Framebuffer& framebuffer, std::span<const std::uint8_t> source, std::uint32_t stride,
                        std::uint32_t sx, std::uint32_t sy, std::uint32_t sw, std::uint32_t sh, std::int32_t dx,
                        std::int32_t dy, std::uint32_t dw, std::uint32_t dh, std::uint8_t opacity,
                        std::span<const std::uint8_t> mask)
{
    // A short mask would be read past its end; such a call draws nothing.
    if (std::uint64_t{dw} * dh > mask.size()) {
        return;
    }
    const ScaledBlit blit{source, stride, sx, sy, sw, sh, dx, dy, dw, dh};
    ScaledPlan plan;
    if (opacity == 0 || !plan_scaled(blit, plan)) {
        return;
    }
    const std::uint32_t scale = opacity;
    const std::uint8_t* weights = mask.data();
    const std::uint64_t mask_stride = dw;
    run_scaled<true>(framebuffer, blit, plan,
                     [scale, weights, mask_stride](std::uint8_t* destination, const std::uint8_t* pixel, std::int64_t i,
                                                   std::int64_t j) {
                         const std::uint32_t weighted =
                             pixel[3] * scale / 255 * weights[static_cast<std::uint64_t>(i) * mask_stride +
                                                              static_cast<std::uint64_t>(j)];
                         if (weighted < 255) {
                             return;
                         }
                         store_pixel(destination,
                                     blend_opaque(load_pixel(destination), load_pixel(pixel), weighted / 255));
                     });
}

void blit_tinted(Framebuffer& framebuffer, std::span<const std::uint8_t> source, std::uint32_t stride,
                 std::uint32_t sx, std::uint32_t sy, std::uint32_t sw, std::uint32_t sh, std::int32_t dx,
                 std::int32_t dy, std::uint32_t dw, std::uint32_t dh, Colour colour)
{
    const std::uint32_t tint_alpha = colour_alpha(colour);
    const ScaledBlit blit{source, stride, sx, sy, sw, sh, dx, dy, dw, dh};
    ScaledPlan plan;
    if (tint_alpha == 0 || !plan_scaled(blit, plan)) {
        return;
    }
    if (tint_alpha == 255) {
        const std::uint32_t word = (colour & COLOUR_MASK) | ALPHA_MASK;
        run_scaled<true>(framebuffer, blit, plan,
                         [word](std::uint8_t* destination, const std::uint8_t* pixel, std::int64_t, std::int64_t) {
                             if (pixel[3] != 0) {
                                 store_pixel(destination, word);
                             }
                         });
        return;
    }
    run_scaled<true>(framebuffer, blit, plan,
                     [colour, tint_alpha](std::uint8_t* destination, const std::uint8_t* pixel, std::int64_t,
                                          std::int64_t) {
                         if (pixel[3] != 0) {
                             store_pixel(destination, blend_opaque(load_pixel(destination), colour, tint_alpha));
                         }
                     });
}

void upscale_world_view(Framebuffer& framebuffer, std::span<const std::uint8_t> source, std::uint32_t stride,
                        std::uint32_t sx, std::uint32_t sy, std::uint32_t width, std::uint32_t height,
                        std::int32_t shift_x, std::int32_t shift_y)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    if (surface == nullptr || width == 0 || height == 0) {
        return;
    }
    // The whole window must lie inside the source; its last pixel is the furthest one.
    const std::uint64_t pixel_count = source.size() / 4;
    if (!source_pixel_exists(source_row_base(stride, std::uint64_t{sy} + height - 1),
                             std::uint64_t{sx} + width - 1, pixel_count)) {
        return;
    }
    // Destination pixel (x, y) shows source pixel ((x + shift_x) / 2, (y + shift_y) / 2).
    const std::int64_t x_begin = std::max<std::int64_t>(0, -std::int64_t{shift_x});
    const std::int64_t x_end = std::min<std::int64_t>(SURFACE_WIDTH, 2 * std::int64_t{width} - shift_x);
    const std::int64_t y_begin = std::max<std::int64_t>(0, -std::int64_t{shift_y});
    const std::int64_t y_end = std::min<std::int64_t>(SURFACE_HEIGHT, 2 * std::int64_t{height} - shift_y);
    if (x_begin >= x_end || y_begin >= y_end) {
        return;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(x_end - x_begin) * 4;
    std::int64_t previous_source_row = -1;
    for (std::int64_t y = y_begin; y < y_end; ++y) {
        const std::int64_t i = (y + shift_y) / 2;
        std::uint8_t* destination = pixel_at(surface, x_begin, y);
        if (i == previous_source_row) {
            // The second row of each doubled pair repeats the first.
            std::memcpy(destination, destination - ROW_BYTES, row_bytes);
            continue;
        }
        previous_source_row = i;
        const std::uint8_t* source_row =
            source.data() + (source_row_base(stride, std::uint64_t{sy} + static_cast<std::uint64_t>(i)) + sx) * 4;
        for (std::int64_t x = x_begin; x < x_end; ++x, destination += 4) {
            std::memcpy(destination, source_row + static_cast<std::size_t>((x + shift_x) / 2) * 4, 4);
        }
    }
}

} // namespace morva
