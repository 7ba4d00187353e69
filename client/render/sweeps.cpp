// Clock-style sweeps: each pixel's angle from twelve o'clock decides its colour.
#include "client/render/sweeps.h"

#include "client/render/pixel.h"

#include <algorithm>
#include <cmath>

namespace morva {
namespace {

constexpr float TAU = 6.28318530718f;

struct SweepArea {
    std::int64_t x0;
    std::int64_t y0;
    std::int64_t x1;
    std::int64_t y1;
    float centre_x;
    float centre_y;
};

SweepArea sweep_area(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    return {std::max<std::int64_t>(x, 0),
            std::max<std::int64_t>(y, 0),
            std::min<std::int64_t>(std::int64_t{x} + w, SURFACE_WIDTH),
            std::min<std::int64_t>(std::int64_t{y} + h, SURFACE_HEIGHT),
            static_cast<float>(x) + static_cast<float>(w) / 2.0f,
            static_cast<float>(y) + static_cast<float>(h) / 2.0f};
}

// The angle of the pixel's centre about the rectangle's centre, clockwise from
// straight up (screen y grows downwards), in 0..2π.
float sweep_angle(float across, float up)
{
    const float angle = std::atan2(across, up);
    return angle < 0.0f ? angle + TAU : angle;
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
bool angle_below(const SweepArea& area, std::int64_t px, std::int64_t py, float limit)
{
    constexpr float EIGHTH = TAU / 8.0f;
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

void fill_sweep(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                float fraction, Colour colour)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    if (surface == nullptr || !(fraction > 0.0f)) {
        return;
    }
    const SweepArea area = sweep_area(x, y, w, h);
    const float limit = fraction * TAU;
    const std::uint32_t alpha = colour_alpha(colour);
    for (std::int64_t py = area.y0; py < area.y1; ++py) {
        for (std::int64_t px = area.x0; px < area.x1; ++px) {
            if (!angle_below(area, px, py, limit)) {
                continue;
            }
            std::uint8_t* pixel = pixel_at(surface, px, py);
            store_pixel(pixel, alpha == 255 ? colour : blend_keep_alpha(load_pixel(pixel), colour, alpha));
        }
    }
}

void fill_sweep_blended(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                        float fraction, std::int32_t border, Colour swept, Colour other)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    if (surface == nullptr) {
        return;
    }
    // A fraction that is not a number sweeps nothing.
    const float held = fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    const SweepArea area = sweep_area(x, y, w, h);
    const float limit = held * TAU;
    const std::int64_t band = border;
    const std::int64_t right = std::int64_t{x} + w - 1;
    const std::int64_t bottom = std::int64_t{y} + h - 1;
    auto paint = [&](std::int64_t px, std::int64_t py) {
        store_pixel(pixel_at(surface, px, py), angle_below(area, px, py, limit) ? swept : other);
    };
    for (std::int64_t py = area.y0; py < area.y1; ++py) {
        if (py - y < band || bottom - py < band) {
            for (std::int64_t px = area.x0; px < area.x1; ++px) {
                paint(px, py);
            }
            continue;
        }
        // Between the top and bottom bands only the left and right bands are drawn.
        for (std::int64_t px = area.x0; px < area.x1; ++px) {
            if (px - x < band || right - px < band) {
                paint(px, py);
            } else {
                px = std::max(px, right - band);
            }
        }
    }
}

} // namespace morva
