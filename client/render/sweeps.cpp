// Clock-style sweeps: each pixel's angle from twelve o'clock decides its colour.
#include "client/render/sweeps.h"
#include "model/ints.h"
#include "model/numeric.h"

#include "client/render/pixel.h"

#include <algorithm>
#include <cmath>

namespace morva {
namespace {

struct SweepArea {
    i64 x0;
    i64 y0;
    i64 x1;
    i64 y1;
    float centre_x;
    float centre_y;
};

SweepArea sweep_area(i32 x, i32 y, i32 w, i32 h)
{
    return {std::max<i64>(x, 0),
            std::max<i64>(y, 0),
            std::min<i64>(i64{x} + w, SCREEN_WIDTH),
            std::min<i64>(i64{y} + h, SCREEN_HEIGHT),
            static_cast<float>(x) + static_cast<float>(w) / 2.0f,
            static_cast<float>(y) + static_cast<float>(h) / 2.0f};
}

// The angle of the pixel's centre about the rectangle's centre, clockwise from
// straight up (screen y grows downwards), in 0..2π.
float sweep_angle(float across, float up)
{
    const float angle = std::atan2(across, up);
    return angle < 0.0f ? angle + TWO_PI : angle;
}

// Which eighth of the turn (each π/4 wide, counted clockwise from straight up) the
// direction lies in, its ends included; −1 at the centre itself or for NaN.
int octant_of(float across, float up)
{
    if (across >= 0.0f && up > 0.0f) {
        return across <= up ? 0 : 1;
    }
    if (across > 0.0f && up <= 0.0f) {
        return -up <= across ? 2 : 3;
    }
    if (across <= 0.0f && up < 0.0f) {
        return -across <= -up ? 4 : 5;
    }
    if (across < 0.0f && up >= 0.0f) {
        return -across >= up ? 6 : 7;
    }
    return -1;
}

// Whether the pixel's angle is below the limit. Most pixels lie in an eighth of the
// turn that is wholly below or wholly above it, which simple comparisons settle;
// only the eighth holding the limit needs the arc tangent. The margin is far wider
// than any rounding of the arc tangent, so the answer is always the arc tangent's.
bool angle_below(const SweepArea& area, i64 px, i64 py, float limit)
{
    constexpr float EIGHTH = TWO_PI / 8.0f;
    constexpr float MARGIN = 1.0e-3f;
    const float across = static_cast<float>(px) + 0.5f - area.centre_x;
    const float up = -(static_cast<float>(py) + 0.5f - area.centre_y);
    const int octant = octant_of(across, up);
    if (octant >= 0) {
        const float low = static_cast<float>(octant) * EIGHTH;
        const float high = static_cast<float>(octant + 1) * EIGHTH;
        if (high + MARGIN < limit) {
            return true;
        }
        if (low - MARGIN >= limit) {
            return false;
        }
    }
    return sweep_angle(across, up) < limit;
}

} // namespace

void fill_sweep(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
                float fraction, Colour colour)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr || !(fraction > 0.0f)) {
        return;
    }
    const SweepArea area = sweep_area(x, y, w, h);
    const float limit = fraction * TWO_PI;
    const u32 alpha = colour_alpha(colour);
    for (i64 py = area.y0; py < area.y1; ++py) {
        for (i64 px = area.x0; px < area.x1; ++px) {
            if (!angle_below(area, px, py, limit)) {
                continue;
            }
            u8* pixel = pixel_at(surface, px, py);
            store_pixel(pixel, alpha == 255 ? colour : blend_keep_alpha(load_pixel(pixel), colour, alpha));
        }
    }
}

void fill_sweep_blended(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
                        float fraction, i32 border, Colour swept, Colour other)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr) {
        return;
    }
    // A fraction that is not a number sweeps nothing.
    const float held = fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    const SweepArea area = sweep_area(x, y, w, h);
    const float limit = held * TWO_PI;
    const i64 band = border;
    const i64 right = i64{x} + w - 1;
    const i64 bottom = i64{y} + h - 1;
    auto paint = [&](i64 px, i64 py) {
        store_pixel(pixel_at(surface, px, py), angle_below(area, px, py, limit) ? swept : other);
    };
    for (i64 py = area.y0; py < area.y1; ++py) {
        if (py - y < band || bottom - py < band) {
            for (i64 px = area.x0; px < area.x1; ++px) {
                paint(px, py);
            }
            continue;
        }
        // Between the top and bottom bands only the left and right bands are drawn.
        for (i64 px = area.x0; px < area.x1; ++px) {
            if (px - x < band || right - px < band) {
                paint(px, py);
            } else {
                px = std::max(px, right - band);
            }
        }
    }
}

} // namespace morva
