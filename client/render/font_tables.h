// The glyph tables of the two built-in bitmap fonts: an 8×8 font for codes 33 to
// 126 and a 5×7 pixel font of digits, letters, a little punctuation and brackets.
#pragma once

#include "model/ints.h"

#include <array>
#include <cstddef>

namespace morva {

inline constexpr u8 CLASSIC_FIRST_CODE = 33;
inline constexpr u8 CLASSIC_LAST_CODE = 126;
inline constexpr std::size_t CLASSIC_GLYPH_COUNT = CLASSIC_LAST_CODE - CLASSIC_FIRST_CODE + 1;
inline constexpr std::size_t PIXEL_GLYPH_COUNT = 78;

// CLASSIC_GLYPHS[code − 33][row]: bit 0 of a row byte is the leftmost pixel, bit 7 the rightmost.
extern const std::array<std::array<u8, 8>, CLASSIC_GLYPH_COUNT> CLASSIC_GLYPHS;

// PIXEL_GLYPHS[index][row]: the low five bits are used, bit 4 the leftmost pixel.
// The index of a character comes from pixel_glyph_index.
extern const std::array<std::array<u8, 7>, PIXEL_GLYPH_COUNT> PIXEL_GLYPHS;

} // namespace morva
