// Rotated blits: inverse mapping over the turned bounding box, in single precision.
#include "client/render/blit_rotated.h"
#include "model/ints.h"

#include "client/render/pixel.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace morva {
namespace {

// Fields sx, sy, sw, sh pick a sub-rectangle of `pixels`, which holds 4-byte pixels. stride is
// passed unchanged to source_row_base to find where a source row begins.
struct RotatedSource {
    std::span<const u8> pixels;
    u32 stride;
    u32 sx;
    u32 sy;
    u32 sw;
    u32 sh;
};

// The destination rectangle's corners before turning, relative to the pivot.
struct Corners {
    // blit_rotated passes {-hw, hw, -hh, hh}, a box centred on the pivot. blit_rotated_tinted
    // passes {-hw, hw, -height, 0}, a box lying wholly above the pivot, so it swings about its
    // bottom edge.
    float left;
    float right;
    float top;
    float bottom;
};

// Visits every surface pixel of the turned box with the source pixel it shows.
// `v_origin` is what v is at the pivot: half the height for a centre pivot, the
// whole height for a bottom-centre pivot.
template <class Draw>
void run_rotated(Framebuffer& framebuffer, const RotatedSource& source, float angle, i32 cx,
                 i32 cy, u32 dw, u32 dh, Corners corners, float v_origin, Draw draw)
{
    // A null surface, like a zero size or a NaN or infinite angle, ends the call before anything
    // is read or written.
    u8* surface = surface_bytes(framebuffer);
    // A zero size would divide by zero below, and a non-finite angle has no box.
    if (surface == nullptr || dw == 0 || dh == 0 || !std::isfinite(angle)) {
        return;
    }
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // u at the pivot is always hw, so horizontally the pivot is the centre column for both
    // callers.
    const float hw = static_cast<float>(dw) / 2.0f;
    // Turn the four corners (x, y) to (c·x − s·y, s·x + c·y): clockwise on a screen
    // whose y axis points down.
    const float xs[4] = {corners.left, corners.right, corners.left, corners.right};
    const float ys[4] = {corners.top, corners.top, corners.bottom, corners.bottom};
    // The extremes start at ±infinity so that the first turned corner sets all four.
    float min_x = std::numeric_limits<float>::infinity();
    float max_x = -min_x;
    float min_y = min_x;
    float max_y = -min_x;
    // Example: dw = 40, dh = 20 centred, angle π/2 (s = 1, c = 0). Each corner (x, y) turns to
    // (−y, x), giving x in [−10, 10] and y in [−20, 20]: a box 20 wide and 40 tall.
    for (int k = 0; k < 4; ++k) {
        const float turned_x = c * xs[k] - s * ys[k];
        const float turned_y = s * xs[k] + c * ys[k];
        min_x = std::min(min_x, turned_x);
        max_x = std::max(max_x, turned_x);
        min_y = std::min(min_y, turned_y);
        max_y = std::max(max_y, turned_y);
    }
    const float centre_x = static_cast<float>(cx);
    const float centre_y = static_cast<float>(cy);
    // floor and ceil widen the box by up to a pixel so that partly covered edge pixels are
    // visited. The saturating conversions keep huge sums from overflowing i64, and the clamps keep
    // the box on the screen. A box wholly off screen gives begin > last, and the loops do not run.
    const i64 x_begin = std::max<i64>(saturating_floor<i64>(min_x + centre_x), 0);
    const i64 x_last =
        std::min<i64>(saturating_ceil<i64>(max_x + centre_x), SCREEN_WIDTH - 1);
    const i64 y_begin = std::max<i64>(saturating_floor<i64>(min_y + centre_y), 0);
    const i64 y_last =
        std::min<i64>(saturating_ceil<i64>(max_y + centre_y), SCREEN_HEIGHT - 1);

    // The span's length counted in whole 4-byte pixels, the unit that source_pixel_exists compares
    // against.
    const u64 pixel_count = source.pixels.size() / 4;
    for (i64 py = y_begin; py <= y_last; ++py) {
        const auto ddy = static_cast<float>(py - cy);
        for (i64 px = x_begin; px <= x_last; ++px) {
            const auto ddx = static_cast<float>(px - cx);
            // Inverse mapping: (ddx, ddy) is turned back by −angle and shifted so the pivot lands
            // at (hw, v_origin) in destination-size picture coordinates. At angle 0 this is u = hw
            // + ddx, v = v_origin + ddy.
            const float u = hw + c * ddx + s * ddy;
            const float v = v_origin - s * ddx + c * ddy;
            // Written as !(x >= 0) so that a NaN is rejected too. This also stops u or v between
            // −1 and 0 from converting to 0 and repeating the first column or row.
            if (!(u >= 0.0f) || !(v >= 0.0f)) {
                continue;
            }
            // Scales from the dw×dh picture to the sw×sh source; the product is 64-bit so a
            // saturated u cannot wrap. Example: sw = 16, dw = 32, u = 20 gives 16·20/32 = column
            // 10.
            const u64 column = u64{source.sw} * saturating_cast<u32>(u) / dw;
            const u64 row = u64{source.sh} * saturating_cast<u32>(v) / dh;
            // u ≥ dw or v ≥ dh maps past the source rectangle. These are the corners of the turned
            // box that the picture does not cover.
            if (column >= source.sw || row >= source.sh) {
                continue;
            }
            const u64 row_base = source_row_base(source.stride, source.sy + row);
            const u64 column_index = source.sx + column;
            // A pixel that source_pixel_exists does not place inside the span is skipped rather
            // than read.
            if (!source_pixel_exists(row_base, column_index, pixel_count)) {
                continue;
            }
            // Index times 4 converts a pixel index into a byte offset.
            draw(pixel_at(surface, px, py), source.pixels.data() + (row_base + column_index) * 4);
        }
    }
}

} // namespace

void blit_rotated(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from, float angle,
                  DestRect to)
{
    const auto [sx, sy, sw, sh] = from;
    const auto [cx, cy, dw, dh] = to;
    const float hw = static_cast<float>(dw) / 2.0f;
    const float hh = static_cast<float>(dh) / 2.0f;
    // Symmetric corners with v_origin = hh put the pivot at the picture's centre.
    run_rotated(framebuffer, {source, stride, sx, sy, sw, sh}, angle, cx, cy, dw, dh, {-hw, hw, -hh, hh}, hh,
                [](u8* destination, const u8* pixel) {
                    const u32 alpha = pixel[3];
                    // Fully transparent source pixels leave the destination untouched.
                    if (alpha == 0) {
                        return;
                    }
                    if (alpha == 255) {
                        // Fully opaque pixels are copied whole, alpha byte included, with no
                        // blending.
                        std::memcpy(destination, pixel, 4);
                        return;
                    }
                    store_pixel(destination, blend_opaque(load_pixel(destination), load_pixel(pixel), alpha));
                });
}

void blit_rotated_tinted(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from,
                         float angle, DestRect to, u8 opacity, u8 grey)
{
    const auto [sx, sy, sw, sh] = from;
    const auto [cx, cy, dw, dh] = to;
    const float hw = static_cast<float>(dw) / 2.0f;
    const float height = static_cast<float>(dh);
    const u32 scale = opacity;
    const u32 pull = grey;
    // Corners from −height to 0 and v_origin = height put the pivot on the bottom edge's centre.
    run_rotated(framebuffer, {source, stride, sx, sy, sw, sh}, angle, cx, cy, dw, dh, {-hw, hw, -height, 0.0f},
                height, [scale, pull](u8* destination, const u8* pixel) {
                    // Source alpha scaled by opacity. Example: alpha 200, opacity 128 gives
                    // 25600/255 = 100. Opacity 0 makes every pixel skip.
                    const u32 alpha = pixel[3] * scale / 255;
                    if (alpha == 0) {
                        return;
                    }
                    // Integer mean of B, G and R. Example: 30, 60, 90 gives 60.
                    const u32 level = (u32{pixel[0]} + pixel[1] + pixel[2]) / 3;
                    // Linear mix by pull/255. With pull 128, B = 30 and level 60: (7680 +
                    // 3810)/255 = 45.
                    const u32 blue = (level * pull + pixel[0] * (255 - pull)) / 255;
                    const u32 green = (level * pull + pixel[1] * (255 - pull)) / 255;
                    const u32 red = (level * pull + pixel[2] * (255 - pull)) / 255;
                    // Byte order follows the 0xAARRGGBB word; the alpha byte is left 0 because
                    // blend_opaque receives alpha separately.
                    const u32 greyed = blue | (green << 8) | (red << 16);
                    store_pixel(destination, blend_opaque(load_pixel(destination), greyed, alpha));
                });
}

} // namespace morva
