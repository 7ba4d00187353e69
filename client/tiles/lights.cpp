// The tile-grid overlay and the low-health border.
#include "client/tiles/lights.h"
#include "model/ints.h"

#include "client/render/rect.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>

namespace morva {
namespace {

// The alpha byte is zero; blend_rect is given its own alpha.
constexpr Colour LOW_HEALTH_COLOUR = 0xD20000u;
constexpr i32 BRACKET_LENGTH = 44;
constexpr i32 BRACKET_THICKNESS = 5;

// The first line's screen position on one axis: −(left − floor(left / 32)·32) with
// left = screen·−0.5 + cam·32, in (−32, 0].
float first_line(float screen, float cam)
{
    // With a 640-pixel screen and cam 10.25, left is 8 and the result is −8; with cam 9, left is
    // −32, the floor is −1 and the result is 0.
    const float left = screen * -0.5f + cam * 32.0f;
    return -(left - std::floor(left / 32.0f) * 32.0f);
}

} // namespace

void draw_grid_overlay(Framebuffer& framebuffer, float cam_x, float cam_y)
{
    const auto width = SCREEN_WIDTH;
    const auto height = SCREEN_HEIGHT;
    const float x0 = first_line(static_cast<float>(width), cam_x);
    // From x0 in (−32, 0], width/32 + 2 lines reach past the right edge; any that fall off-screen
    // are skipped.
    for (i32 g = 0; g <= width / 32 + 2; ++g) {
        const i32 x = saturating_cast<i32>(x0 + static_cast<float>(32 * g));
        if (x >= 0 && x < width) {
            fill_rect(framebuffer, x, 0, 1, height, GRID_LINE_WORD);
        }
    }
    const float y0 = first_line(static_cast<float>(height), cam_y);
    for (i32 g = 0; g <= height / 32 + 2; ++g) {
        const i32 y = saturating_cast<i32>(y0 + static_cast<float>(32 * g));
        if (y >= 0 && y < height) {
            fill_rect(framebuffer, 0, y, width, 1, GRID_LINE_WORD);
        }
    }
}

u8 low_health_alpha(float k)
{
    // k 0.25 gives 80, any k from 0.5 up gives 160, and a negative k gives a negative value that
    // the clamp turns into 0.
    const float value = std::min(2.0f * k * 160.0f, 160.0f);
    return static_cast<u8>(std::clamp(saturating_cast<i32>(value), 0, 255));
}

void draw_low_health_border(Framebuffer& framebuffer, float k)
{
    const u8 alpha = low_health_alpha(k);
    if (alpha == 0) {
        return;
    }
    const auto w = SCREEN_WIDTH;
    const auto h = SCREEN_HEIGHT;
    const i32 l = BRACKET_LENGTH;
    const i32 t = BRACKET_THICKNESS;
    // Each corner gets a horizontal and a vertical bar; the 5 × 5 square where they overlap is
    // blended twice.
    blend_rect(framebuffer, 0, 0, l, t, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, 0, 0, t, l, LOW_HEALTH_COLOUR, alpha);
    // Starting at w − l or w − t puts each bar flush against the right edge; the bottom corners
    // use h the same way.
    blend_rect(framebuffer, w - l, 0, l, t, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, w - t, 0, t, l, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, 0, h - t, l, t, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, 0, h - l, t, l, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, w - l, h - t, l, t, LOW_HEALTH_COLOUR, alpha);
    blend_rect(framebuffer, w - t, h - l, t, l, LOW_HEALTH_COLOUR, alpha);
}

} // namespace morva
