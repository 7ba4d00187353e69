// Text centred across the screen, as the full-screen layouts place their lines.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/text.h"
#include "model/ints.h"

#include <string_view>

namespace morva {

// The left edge that centres the text on the screen: (W - advance x length) / 2,
// rounded towards zero as the screens' layouts assume; negative for a text wider
// than the screen, whose ends are then clipped evenly.
i32 centred_x(std::string_view text, TextStyle style);

void draw_centred_text(Framebuffer& framebuffer, i32 y, std::string_view text, TextStyle style,
                       Colour colour);

// The same across the first `width` columns, for layouts drawn at any picture width.
void draw_centred_across(Framebuffer& framebuffer, i32 width, i32 y, std::string_view text, TextStyle style,
                         Colour colour);

} // namespace morva
