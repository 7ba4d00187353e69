// The speech bubble of an off-screen speaker, drawn beside its edge marker.
#include "client/panels/social/quick_chat.h"

#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/render/text_box.h"
#include "client/tiles/objects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/numeric.h"

namespace morva {

namespace {

constexpr Colour BUBBLE_BODY = 0xEB373C6Eu;
constexpr Colour BUBBLE_TEXT = 0xFFF0E1E6u;

// Rows centre_row - radius .. centre_row + radius of a box with round ends: each
// row runs from x0 - half to x1 + half, half = floor(sqrt(radius² - dy²)).
void fill_round_rows(Framebuffer& framebuffer, i64 x0, i64 x1, i64 centre_row, i64 radius, Colour colour)
{
    for (i64 dy = -radius; dy <= radius; ++dy) {
        const auto half = static_cast<i64>(std::sqrt(static_cast<double>(radius * radius - dy * dy)));
        fill_area(framebuffer, x0 - half, centre_row + dy, x1 + half + 1, centre_row + dy + 1, colour);
    }
}

} // namespace

BubblePlacement chat_bubble_placement(i32 x, i32 y, std::size_t length, f32 ux, f32 uy)
{
    const i64 width = 9 * static_cast<i64>(length) + 12;
    const i64 push_x = saturating_cast<i32>(32.0f * ux);
    const i64 push_y = saturating_cast<i32>(32.0f * uy);
    i64 left = i64{x} - push_x - width / 2;
    const i64 right_limit = i64{SCREEN_WIDTH} - width - 2;
    // A bubble wider than the screen would make the two limits cross; it keeps
    // its start on screen and loses its end instead.
    if (right_limit < 2) {
        left = 2;
    } else {
        left = std::clamp<i64>(left, 2, right_limit);
    }
    const i64 top = std::clamp<i64>(i64{y} - push_y - 7, 2, i64{SCREEN_HEIGHT} - 16);
    return {left, top};
}

void draw_chat_bubble(Framebuffer& framebuffer, i32 x, i32 y, std::string_view text, f32 ux, f32 uy,
                      Colour border)
{
    // The bubble is as wide as its text up to the chat bubbles' widest size;
    // a longer text is cut inside it.
    const i32 text_width =
        fitted_text_width(fit_text(text, TextStyle::Classic, CHAT_BUBBLE_TEXT_MAX_WIDTH), TextStyle::Classic);
    const BubblePlacement at = chat_bubble_placement(x, y, static_cast<std::size_t>(text_width / 9), ux, uy);
    const i64 text_end = at.left + text_width;
    fill_round_rows(framebuffer, at.left + 7, text_end + 4, at.top + 6, 8, border);
    fill_round_rows(framebuffer, at.left + 7, text_end + 4, at.top + 6, 7, BUBBLE_BODY);
    draw_text_in_span(framebuffer, {static_cast<i32>(at.left + 6), text_width}, static_cast<i32>(at.top + 3), text,
                      TextStyle::Classic, BUBBLE_TEXT);
}

} // namespace morva
