// Bitmap-font text: the five text styles, opaque and blended text, and text measuring.
//
// Texts are byte strings and every byte takes one character cell, so only
// printable ASCII shows; text from data files is folded to ASCII when it is
// loaded (fold_to_font_ascii).
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <optional>
#include <string_view>

namespace morva {

// Chooses the font and its size; the numbers are what the screens pass. A value
// outside the five draws like Classic.
enum class TextStyle : u8 {
    PixelSmall = 0,   // 5×7 pixel font, scale 1, advance 6
    Classic = 1,      // 8×8 font 1:1, advance 9
    PixelMedium = 2,  // 5×7 pixel font, scale 2, advance 12
    ClassicLarge = 3, // 8×8 font stretched to 12×12, advance 13
    PixelLarge = 4,   // 5×7 pixel font, scale 3, advance 18
};

// Pixels from one cell's left edge to the next.
i32 text_advance(TextStyle style);

// The advances of the two Classic styles, for layouts worked out at compile time.
inline constexpr i32 CLASSIC_ADVANCE = 9;
inline constexpr i32 CLASSIC_LARGE_ADVANCE = 13;

// Height of the drawn cell in pixels: 7, 8, 14, 12 and 21 for styles 0 to 4.
i32 text_height(TextStyle style);

// The width callers centre with: bytes times the advance, the last cell's spacing
// included. Saturates at the largest i32 for absurdly long texts.
i32 text_width(std::string_view text, TextStyle style);

// Draws opaque text with the first cell's top-left corner at (x, y): set pixels get
// the colour word as given, alpha byte included; nothing else is touched.
void draw_text(Framebuffer& framebuffer, i32 x, i32 y, std::string_view text, TextStyle style,
               Colour colour);

// Draws text in the pixel font blended with `alpha` (floating damage and heal
// numbers); styles 1 and 3 draw the pixel font at scale 1. Alpha bytes stay.
void draw_text_alpha(Framebuffer& framebuffer, i32 x, i32 y, std::string_view text,
                     TextStyle style, Colour colour, u8 alpha);

// The pixel font's glyph for a byte: '0'-'9' are 0-9, 'A'-'Z' 10-35, then
// . : ! - / ' ? ( ) + , _ < > are 36-49, 'a'-'z' 50-75, '[' 76 and ']' 77. Any
// other byte, the space included, has none.
std::optional<u8> pixel_glyph_index(u8 byte);

} // namespace morva
