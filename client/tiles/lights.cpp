// The tile-grid overlay and the low-health border.
#include "client/tiles/lights.h"

#include "client/render/rect.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>

namespace morva {
namespace {

constexpr Colour LOW_HEALTH_COLOUR = 0xD20000u;
constexpr std::int32_t BRACKET_LENGTH = 44;
constexpr std::int32_t BRACKET_THICKNESS = 5;

// The first line's screen position on one axis: −(left − floor(left / 32)·32) with
// left = screen·−0.5 + cam·32, in (−32, 0].
float first_line(float screen, float cam)
{
    const float left = screen * -0.5f + cam * 32.0f;
    return -(left - std::floor(left / 32.0f) * 32.0f);
}

} // namespace

void draw_grid_overlay(Framebuffer& framebuffer, float cam_x, float cam_y)
{
    const auto width = static_cast<std::int32_t>(SCREEN_WIDTH);
    const auto height = static_cast<std::int32_t>(SCREEN_HEIGHT);
    const float x0 = first_line(static_cast<float>(width), cam_x);
    for (std::int32_t g = 0; g <= width / 32 + 2; ++g) {
        const std::int32_t x = saturating_cast<std::int32_t>(x0 + static_cast<float>(32 * g));
        if (x >= 0 && x < width) {
            fill_rect(framebuffer, x, 0, 1, height, GRID_LINE_WORD);
        }
    }
    const float y0 = first_line(static_cast<float>(height), cam_y);
    for (std::int32_t g = 0; g <= height / 32 + 2; ++g) {
        const std::int32_t y = saturating_cast<std::int32_t>(y0 + static_cast<float>(32 * g));
        if (y >= 0 && y < height) {
            fill_rect(framebuffer, 0, y, width, 1, GRID_LINE_WORD);
        }
    }
}

std::uint8_t low_health_alpha(float k)
{
    const float value = std::min(2.0f * k * 160.0f, 160.0f);
    return static_cast<std::uint8_t>(std::clamp(saturating_cast<std::int32_t>(value), 0, 255));
}

void draw_low_health_border(Framebuffer& framebuffer, float k)
{
    const std::uint8_t alpha = low_health_alpha(k);
    if (alpha == 0) {
        return;
    }
    const auto w = static_cast<std::int32_t>(SCREEN_WIDTH);
    const auto h = static_cast<std::int32_t>(SCREEN_HEIGHT);
    const std::int32_t l = BRACKET_LENGTH;
    const std::int32_t t = BRACKET_THICKNESS;
    blend_rect(framebuffer, 0, 0, l, t, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, 0, 0, t, l, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, w - l, 0, l, t, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, w - t, 0, t, l, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, 0, h - t, l, t, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, 0, h - l, t, l, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, w - l, h - t, l, t, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, w - t, h - l, t, l, LOW_HEALTH_COLOUR, alpha);
}

} // namespace morva
