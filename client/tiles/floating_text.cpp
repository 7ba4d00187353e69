// Floating damage and heal numbers.
#include "client/tiles/floating_text.h"
#include "model/ints.h"

#include "client/render/format_decimal.h"
#include "client/render/text.h"
#include "client/tiles/tile_screen.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace morva {
namespace {

constexpr Colour HEAL_COLOUR = 0x3CB41Eu;
constexpr Colour DAMAGE_COLOUR = 0xFFDC2828u;

} // namespace

u8 floating_text_alpha(float age)
{
    // Linear fade: age 0 gives 255, age 0.7 gives about 127, and any age of 1.4 or more gives zero
    // or less, which the clamp holds at 0.
    const float value = (age / -FLOATING_TEXT_LIFETIME + 1.0f) * 255.0f;
    return static_cast<u8>(std::clamp(saturating_cast<i32>(value), 0, 255));
}

void draw_damage_numbers(Framebuffer& framebuffer, std::span<const FloatingText> texts, float cam_x, float cam_y)
{
    for (const FloatingText& text : texts) {
        const u8 alpha = floating_text_alpha(text.age);
        // Numbers that have fully faded are skipped before any formatting is done.
        if (alpha == 0) {
            continue;
        }
        // A sign and at most ten digits.
        std::array<char, 11> label{};
        label[0] = text.heal ? '+' : '-';
        DecimalBuffer digits;
        const std::string_view number = format_decimal(text.value, digits);
        std::memcpy(label.data() + 1, number.data(), number.size());
        // World pixels to screen pixels: 160 is half the view's world width, the camera is 16
        // world pixels per cell, and the result is doubled for the screen.
        const i32 x = saturating_cast<i32>((WORLD_HALF_WIDTH + text.x - cam_x * 16.0f) * 2.0f);
        const i32 y = saturating_cast<i32>((WORLD_HALF_HEIGHT + text.y - cam_y * 16.0f) * 2.0f);
        draw_text_alpha(framebuffer, x, y, std::string_view(label.data(), number.size() + 1), TextStyle::PixelMedium,
                        text.heal ? HEAL_COLOUR : DAMAGE_COLOUR, alpha);
    }
}

} // namespace morva
