// Bitmap-font text: glyph lookup by table index, blocks filled per set bit, clipped per pixel.
#include "client/render/text.h"
#include "model/ints.h"

#include "client/render/draw_observer.h"
#include "client/render/font_tables.h"
#include "client/render/pixel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace morva {
namespace {

constexpr u8 NO_GLYPH = 0xFF;

// Builds the byte-to-glyph table at compile time. Every byte starts as NO_GLYPH, then the digits
// take 0-9, capitals 10-35, the punctuation string 36-49 in its order, small letters 50-75 and the
// brackets 76 and 77, so the table and PIXEL_GLYPHS must list glyphs in the same order.
constexpr std::array<u8, 256> make_pixel_glyph_table()
{
    std::array<u8, 256> table{};
    for (auto& entry : table) {
        entry = NO_GLYPH;
    }
    for (int k = 0; k < 10; ++k) {
        table['0' + k] = static_cast<u8>(k);
    }
    for (int k = 0; k < 26; ++k) {
        table['A' + k] = static_cast<u8>(10 + k);
        table['a' + k] = static_cast<u8>(50 + k);
    }
    // Position k in this string becomes glyph 36 + k, so '?' at position 6 is glyph 42; inserting
    // a character here renumbers every glyph after it.
    constexpr std::string_view punctuation = ".:!-/'?()+,_<>";
    for (std::size_t k = 0; k < punctuation.size(); ++k) {
        table[static_cast<u8>(punctuation[k])] = static_cast<u8>(36 + k);
    }
    table['['] = 76;
    table[']'] = 77;
    return table;
}

constexpr std::array<u8, 256> PIXEL_GLYPH_OF_BYTE = make_pixel_glyph_table();

bool is_pixel_style(TextStyle style)
{
    return style == TextStyle::PixelSmall || style == TextStyle::PixelMedium || style == TextStyle::PixelLarge;
}

// Any style that is not a pixel style also gets scale 1, which is how draw_text_alpha draws
// Classic and ClassicLarge text in the pixel font at its smallest size.
i64 pixel_scale(TextStyle style)
{
    switch (style) {
    case TextStyle::PixelMedium:
        return 2;
    case TextStyle::PixelLarge:
        return 3;
    default:
        return 1;
    }
}

// Writes `put` into every surface pixel of the w×h block at (x, y).
template <class Put>
void put_block(u8* surface, i64 x, i64 y, i64 w, i64 h, Put& put)
{
    // The block is cut to the surface on each side, so a block wholly off screen leaves an empty
    // range and writes nothing.
    const i64 x0 = std::max<i64>(x, 0);
    const i64 x1 = std::min<i64>(x + w, SCREEN_WIDTH);
    const i64 y0 = std::max<i64>(y, 0);
    const i64 y1 = std::min<i64>(y + h, SCREEN_HEIGHT);
    for (i64 row = y0; row < y1; ++row) {
        for (i64 column = x0; column < x1; ++column) {
            put(pixel_at(surface, column, row));
        }
    }
}

// The pixel font at scale s: cell n starts at x + 6·s·n and each set bit is an s×s block.
// FIXED_SCALE, when not 0, is the scale known when compiling, so that a block's
// loops fold away for the small fonts drawn most.
template <i64 FIXED_SCALE, class Put>
void draw_pixel_font_at(u8* surface, i64 x, i64 y, std::string_view text, i64 any_scale, Put& put)
{
    const i64 scale = FIXED_SCALE != 0 ? FIXED_SCALE : any_scale;
    // The whole line is skipped when its 7·scale-high cells miss the screen vertically: at scale
    // 2, y = −14 gives −14 + 14 = 0, so nothing is drawn.
    if (y >= SCREEN_HEIGHT || y + 7 * scale <= 0) {
        return;
    }
    for (std::size_t n = 0; n < text.size(); ++n) {
        // Six columns per cell at scale 1, five for the glyph and one gap; at scale 3 the third
        // cell (n = 2) starts at x + 36.
        const i64 left = x + 6 * scale * static_cast<i64>(n);
        // Cells only move rightwards, so once one starts past the right edge every later one does
        // too.
        if (left >= SCREEN_WIDTH) {
            break;
        }
        const u8 glyph = PIXEL_GLYPH_OF_BYTE[static_cast<u8>(text[n])];
        // A byte with no glyph, the space included, still uses its cell because left comes from n;
        // cells wholly left of the screen are skipped without drawing.
        if (glyph == NO_GLYPH || left + 5 * scale <= 0) {
            continue;
        }
        const auto& rows = PIXEL_GLYPHS[glyph];
        // When the glyph's 5·scale by 7·scale box lies wholly on the surface, blocks are written
        // straight through pixel_at without per-pixel clipping.
        const bool whole_cell
            = left >= 0 && left + 5 * scale <= SCREEN_WIDTH && y >= 0 && y + 7 * scale <= SCREEN_HEIGHT;
        for (i64 j = 0; j < 7; ++j) {
            // Only the set bits are visited; bit 4 is the leftmost column. No two
            // bits share a pixel, so the order they are drawn in does not matter.
            for (u32 bits = rows[static_cast<std::size_t>(j)] & 0x1Fu; bits != 0; bits &= bits - 1) {
                // The lowest set bit is the rightmost column: for bits 0b10001 the first pass
                // gives k = 4 and the second k = 0.
                const i64 k = 4 - std::countr_zero(bits);
                if (!whole_cell) {
                    put_block(surface, left + scale * k, y + scale * j, scale, scale, put);
                    continue;
                }
                // Each block row is ROW_BYTES further on, and pixels within a row are four bytes
                // apart.
                u8* block = pixel_at(surface, left + scale * k, y + scale * j);
                for (i64 row = 0; row < scale; ++row, block += ROW_BYTES) {
                    for (i64 column = 0; column < scale; ++column) {
                        put(block + column * 4);
                    }
                }
            }
        }
    }
}

template <class Put>
void draw_pixel_font(u8* surface, i64 x, i64 y, std::string_view text, i64 scale, Put put)
{
    // Scales 1 and 2 get their own instantiations with the scale fixed; scale 3 and any other
    // value take the generic one.
    switch (scale) {
    case 1:
        draw_pixel_font_at<1>(surface, x, y, text, scale, put);
        return;
    case 2:
        draw_pixel_font_at<2>(surface, x, y, text, scale, put);
        return;
    default:
        draw_pixel_font_at<0>(surface, x, y, text, scale, put);
        return;
    }
}

const std::array<u8, 8>* classic_glyph(u8 byte)
{
    // Bytes outside the Classic range have no glyph; callers leave that cell blank but still
    // advance past it.
    if (byte < CLASSIC_FIRST_CODE || byte > CLASSIC_LAST_CODE) {
        return nullptr;
    }
    return &CLASSIC_GLYPHS[byte - CLASSIC_FIRST_CODE];
}

// The 8×8 font 1:1 with an advance of 9.
void draw_classic(u8* surface, i64 x, i64 y, std::string_view text, Colour colour)
{
    if (y >= SCREEN_HEIGHT || y + 8 <= 0) {
        return;
    }
    for (std::size_t n = 0; n < text.size(); ++n) {
        const i64 left = x + 9 * static_cast<i64>(n);
        if (left >= SCREEN_WIDTH) {
            break;
        }
        const auto* glyph = classic_glyph(static_cast<u8>(text[n]));
        if (glyph == nullptr || left + 8 <= 0) {
            continue;
        }
        const bool whole_cell = left >= 0 && left + 8 <= SCREEN_WIDTH && y >= 0 && y + 8 <= SCREEN_HEIGHT;
        for (i64 i = 0; i < 8; ++i) {
            // In this font bit b is column b, so bit 0 is the leftmost, the reverse of the pixel
            // font.
            u32 bits = (*glyph)[static_cast<std::size_t>(i)];
            if (whole_cell) {
                // Only the set bits, lowest (leftmost) first.
                u8* row = pixel_at(surface, left, y + i);
                for (; bits != 0; bits &= bits - 1) {
                    store_pixel(row + std::countr_zero(bits) * 4, colour);
                }
                continue;
            }
            for (i64 b = 0; b < 8; ++b) {
                // Cells that are partly off the surface test every pixel on its own.
                if (((bits >> b) & 1u) && on_surface(left + b, y + i)) {
                    store_pixel(pixel_at(surface, left + b, y + i), colour);
                }
            }
        }
    }
}

// The 8×8 font stretched to 12×12 with an advance of 13: output row r shows glyph
// row ⌊2r/3⌋ and output column c bit ⌊2c/3⌋, so even rows and columns are doubled.
void draw_classic_large(u8* surface, i64 x, i64 y, std::string_view text,
                        Colour colour)
{
    if (y >= SCREEN_HEIGHT || y + 12 <= 0) {
        return;
    }
    for (std::size_t n = 0; n < text.size(); ++n) {
        const i64 left = x + 13 * static_cast<i64>(n);
        if (left >= SCREEN_WIDTH) {
            break;
        }
        const auto* glyph = classic_glyph(static_cast<u8>(text[n]));
        if (glyph == nullptr || left + 12 <= 0) {
            continue;
        }
        for (i64 r = 0; r < 12; ++r) {
            // Output rows 0 to 5 read glyph rows 0, 0, 1, 2, 2, 3, so glyph rows 0, 2, 4 and 6
            // appear twice; this font has no whole-cell fast path and clips every pixel.
            const u32 bits = (*glyph)[static_cast<std::size_t>(2 * r / 3)];
            for (i64 c = 0; c < 12; ++c) {
                if (((bits >> (2 * c / 3)) & 1u) && on_surface(left + c, y + r)) {
                    store_pixel(pixel_at(surface, left + c, y + r), colour);
                }
            }
        }
    }
}

} // namespace

i32 text_advance(TextStyle style)
{
    // These advances must agree with the drawing code: 6·scale for the pixel font, 9 and 13 for
    // the two Classic fonts. Any value outside the enum falls to 9.
    switch (style) {
    case TextStyle::PixelSmall:
        return 6;
    case TextStyle::PixelMedium:
        return 12;
    case TextStyle::ClassicLarge:
        return 13;
    case TextStyle::PixelLarge:
        return 18;
    case TextStyle::Classic:
    default:
        return 9;
    }
}

i32 text_height(TextStyle style)
{
    // The pixel font's cell is 7·scale high; the Classic fonts are 8 and 12.
    switch (style) {
    case TextStyle::PixelSmall:
        return 7;
    case TextStyle::PixelMedium:
        return 14;
    case TextStyle::ClassicLarge:
        return 12;
    case TextStyle::PixelLarge:
        return 21;
    case TextStyle::Classic:
    default:
        return 8;
    }
}

i32 text_width(std::string_view text, TextStyle style)
{
    // The product is formed in 64 bits so a long text cannot overflow: 10 bytes at advance 18 give
    // 180.
    const u64 width = u64{text.size()} * static_cast<u64>(text_advance(style));
    return static_cast<i32>(std::min<u64>(width, std::numeric_limits<i32>::max()));
}

std::optional<u8> pixel_glyph_index(u8 byte)
{
    const u8 glyph = PIXEL_GLYPH_OF_BYTE[byte];
    if (glyph == NO_GLYPH) {
        return std::nullopt;
    }
    return glyph;
}

void draw_text(Framebuffer& framebuffer, i32 x, i32 y, std::string_view text, TextStyle style,
               Colour colour)
{
    // The observer hears of the call before the surface is checked, so it is told even when
    // nothing can be drawn, with a width and height of 0.
    if (draw_observed())
        notify_draw(DrawCall::Kind::Text, x, y, 0, 0, colour, {}, text, style);
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr) {
        return;
    }
    if (is_pixel_style(style)) {
        draw_pixel_font(surface, x, y, text, pixel_scale(style),
                        [colour](u8* pixel) { store_pixel(pixel, colour); });
    } else if (style == TextStyle::ClassicLarge) {
        draw_classic_large(surface, x, y, text, colour);
    } else {
        draw_classic(surface, x, y, text, colour);
    }
}

void draw_text_alpha(Framebuffer& framebuffer, i32 x, i32 y, std::string_view text,
                     TextStyle style, Colour colour, u8 alpha)
{
    u8* surface = surface_bytes(framebuffer);
    // Unlike draw_text, this makes no notify_draw call, and it returns early for zero alpha or
    // empty text.
    if (surface == nullptr || alpha == 0 || text.empty()) {
        return;
    }
    const u32 weight = alpha;
    // The pixel font is always used whatever the style; each set pixel mixes the colour into what
    // is already there, weighted by alpha.
    draw_pixel_font(surface, x, y, text, pixel_scale(style), [colour, weight](u8* pixel) {
        store_pixel(pixel, blend_keep_alpha(load_pixel(pixel), colour, weight));
    });
}

} // namespace morva
