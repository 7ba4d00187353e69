// Palette ramps of the paper-doll art: pixel words, ramp rows, built-in colourways and colour maps.
#pragma once

#include "model/ints.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morva {

// A paper-doll pixel: the bytes R, G, B, A read as a little-endian word, so red
// sits in the low byte and alpha in the top byte. Only a finished sheet is
// turned into the back buffer's B, G, R, A order.
using PunyPixel = u32;

constexpr PunyPixel puny_pixel(u8 r, u8 g, u8 b, u8 a = 255)
{
    return PunyPixel{r} | PunyPixel{g} << 8 | PunyPixel{b} << 16 | PunyPixel{a} << 24;
}

constexpr u8 puny_alpha(PunyPixel pixel)
{
    return static_cast<u8>(pixel >> 24);
}

// Any alpha other than 0 counts as opaque: the art has no soft edges to blend.
constexpr bool is_opaque(PunyPixel pixel)
{
    return puny_alpha(pixel) != 0;
}

// The pixel word of four R, G, B, A bytes.
inline PunyPixel read_puny_pixel(const u8* rgba)
{
    return puny_pixel(rgba[0], rgba[1], rgba[2], rgba[3]);
}

inline void write_puny_pixel(u8* rgba, PunyPixel pixel)
{
    rgba[0] = static_cast<u8>(pixel);
    rgba[1] = static_cast<u8>(pixel >> 8);
    rgba[2] = static_cast<u8>(pixel >> 16);
    rgba[3] = static_cast<u8>(pixel >> 24);
}

using RampRow = std::vector<PunyPixel>;

// Row 0 holds the shades the layer art is painted with; every other row is a
// colourway whose column k replaces column k of row 0. Rows read from the ramp
// image come first (file_rows of them), the built-in colourways after them.
struct PaletteRamp {
    std::vector<RampRow> rows;
    u32 file_rows = 0;
};

// Source shade to replacement shade, for one chosen ramp row.
using RampMap = std::unordered_map<PunyPixel, PunyPixel>;

// The map that recolours row 0 of `rows` into row chosen_row mod row_count (a
// count below 2 counts as 1, giving row 0). Transparent entries on either side
// are skipped and the first column with a given source shade wins. A chosen row
// shorter than row 0 maps only the columns both rows have; a count beyond the
// rows present is cut to them.
RampMap make_ramp_map(std::span<const RampRow> rows, std::size_t row_count, u32 chosen_row);

// The colourways a ramp name gets after its image rows: one per dye colour, in
// the dye shop's order, for the gear ramps, and six hair colours for "hair".
// Other names get none.
std::vector<RampRow> builtin_ramp_rows(std::string_view ramp_name);

// The most built-in rows a ramp gets (one per dye colour), and the most shades
// one of them has (the musketeer ramp's nine).
inline constexpr std::size_t PUNY_BUILTIN_RAMP_ROWS_AT_MOST = 20;
inline constexpr std::size_t PUNY_BUILTIN_RAMP_SHADES_AT_MOST = 9;

} // namespace morva
