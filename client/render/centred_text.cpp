// Centred text.
#include "client/render/centred_text.h"

#include <algorithm>
#include <cstdint>

namespace morva {

i32 centred_x(std::string_view text, TextStyle style)
{
    // In 64 bits: text_width saturates, and W minus a saturated width must not wrap.
    i64 x = (i64{SCREEN_WIDTH} - text_width(text, style)) / 2;
    return static_cast<i32>(std::max<i64>(x, INT32_MIN));
}

void draw_centred_text(Framebuffer& framebuffer, i32 y, std::string_view text, TextStyle style,
                       Colour colour)
{
    draw_text(framebuffer, centred_x(text, style), y, text, style, colour);
}

void draw_centred_across(Framebuffer& framebuffer, i32 width, i32 y, std::string_view text, TextStyle style,
                         Colour colour)
{
    const i64 x = (i64{width} - text_width(text, style)) / 2;
    draw_text(framebuffer, static_cast<i32>(std::max<i64>(x, INT32_MIN)), y, text, style, colour);
}

} // namespace morva
