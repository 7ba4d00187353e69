// Floating damage and heal numbers.
#include "client/tiles/floating_text.h"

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

std::uint8_t floating_text_alpha(float age)
{
    const float value = (age / -FLOATING_TEXT_LIFETIME + 1.0f) * 255.0f;
    return static_cast<std::uint8_t>(std::clamp(saturating_cast<std::int32_t>(value), 0, 255));
}

void draw_damage_numbers(Framebuffer& framebuffer, std::span<const FloatingText> texts, float cam_x, float cam_y)
{
    for (const FloatingText& text : texts) {
        const std::uint8_t alpha = floating_text_alpha(text.age);
        if (alpha == 0) {
            continue;
        }
        // A sign and at most ten digits.
        std::array<char, 11> label{};
        label[0] = text.heal != 0 ? '+' : '-';
        DecimalBuffer digits;
        const std::string_view number = format_decimal(text.value, digits);
        std::memcpy(label.data() + 1, number.data(), number.size());
        const std::int32_t x = saturating_cast<std::int32_t>((WORLD_HALF_WIDTH + text.x - cam_x * 16.0f) * 2.0f);
        const std::int32_t y = saturating_cast<std::int32_t>((WORLD_HALF_HEIGHT + text.y - cam_y * 16.0f) * 2.0f);
        draw_text_alpha(framebuffer, x, y, std::string_view(label.data(), number.size() + 1), TextStyle::PixelMedium,
                        text.heal != 0 ? HEAL_COLOUR : DAMAGE_COLOUR, alpha);
    }
}

} // namespace morva
