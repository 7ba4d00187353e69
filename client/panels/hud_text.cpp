// The town's counters and floating prompt text.
#include "client/panels/hud_text.h"

#include "client/panels/panel_draw.h"
#include "client/render/format_decimal.h"
#include "client/render/pixel.h"
#include "client/render/text_box.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace morva {

namespace {

constexpr Colour SHADOW_COLOUR = 0xDC000000u;

} // namespace

void draw_hud_number(i32 right, Colour colour, Framebuffer& framebuffer, char prefix, u32 value, i32 y)
{
    DecimalBuffer digits_buffer;
    const std::string_view digits = format_decimal(std::min(value, HUD_NUMBER_MAX), digits_buffer);
    std::array<char, 1 + 5> text{};
    text[0] = prefix;
    std::memcpy(text.data() + 1, digits.data(), digits.size());
    const std::string_view shown(text.data(), 1 + digits.size());
    const i64 left = i64{right} - 8 * static_cast<i64>(shown.size()) - 4;
    panel_text(framebuffer, clamp_cast<i32>(left), y, shown, TextStyle::Classic, colour);
}

TextPlacement scaled_text_placement(i32 x, TextStyle style, i32 y, std::size_t length)
{
    const i64 width = static_cast<i64>(length) * text_advance(style);
    i64 left = i64{x} - width / 2;
    const i64 right_limit = i64{SCREEN_WIDTH} - width - 2;
    // Two plain tests, not a clamp: for a text wider than the screen the bounds cross,
    // and the right limit, tested last, wins.
    if (left < 2) {
        left = 2;
    }
    if (left > right_limit) {
        left = right_limit;
    }
    const i64 top = std::min<i64>(y, i64{SCREEN_HEIGHT} - text_height(style) - 2);
    return {left, top};
}

void draw_placed_text(Framebuffer& framebuffer, const TextPlacement& at, std::string_view text, TextStyle style,
                      Colour shadow, Colour colour)
{
    const i32 top = clamp_cast<i32>(at.top);
    const i32 shadow_top = clamp_cast<i32>(i64{top} + 1);
    if (text_width(text, style) > FLOATING_TEXT_MAX_WIDTH) {
        // No place keeps such a text on the screen; it is cut to the room
        // between the margins instead of losing its start off the left edge.
        draw_text_in_span(framebuffer, {3, FLOATING_TEXT_MAX_WIDTH}, shadow_top, text, style, shadow);
        draw_text_in_span(framebuffer, {2, FLOATING_TEXT_MAX_WIDTH}, top, text, style, colour);
        return;
    }
    const i32 left = clamp_cast<i32>(at.left);
    draw_text(framebuffer, clamp_cast<i32>(i64{left} + 1), shadow_top, text, style, shadow);
    draw_text(framebuffer, left, top, text, style, colour);
}

void draw_scaled_text(i32 x, TextStyle style, i32 y, Framebuffer& framebuffer, std::string_view text,
                      Colour colour)
{
    draw_placed_text(framebuffer, scaled_text_placement(x, style, y, text.size()), text, style, SHADOW_COLOUR, colour);
}

} // namespace morva
