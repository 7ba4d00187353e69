// The painting surface of one icon cell: pieces placed on the 32-pixel grid and
// doubled for the 64-pixel cell, and the shades of the base colour.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"


namespace morva::painted {

enum class IconScale : i32 {
    Small = 1, // the 32-pixel cell
    Large = 2, // the 64-pixel cell: every offset and size doubled
};

struct Shades {
    Colour base = 0;
    Colour two_thirds = 0;
    Colour half = 0;
    Colour third = 0;
};

Shades shades_of(Colour colour);

constexpr Colour rgb(u32 r, u32 g, u32 b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// The shine on glass (vial, flask). Stored as it is, never blended: the panel
// ignores the alpha byte, so the highlight shows white.
inline constexpr Colour GLASS_HIGHLIGHT = 0x5AFFFFFFu;

// Places pieces relative to the cell's top-left corner. Positions are worked out
// in 64 bits and clipped by the primitives, so a cell anywhere (even far off the
// screen) is safe to paint.
class IconCanvas {
public:
    IconCanvas(Framebuffer& framebuffer, i32 x, i32 y, IconScale scale);

    IconScale scale() const { return m_scale; }
    bool large() const { return m_scale == IconScale::Large; }

    // A w x h rectangle at (ox, oy) on the 32-pixel grid, scaled with the cell.
    void rect(i32 ox, i32 oy, i32 w, i32 h, Colour colour) const;
    // The rectangle with its four corner pixels (on the grid) left out.
    void rounded(i32 ox, i32 oy, i32 w, i32 h, Colour colour) const;
    // A round-cornered body filling the w x h box at (ox, oy): `steps`
    // rectangles, the first the narrowest and full height, each next one a grid
    // pixel wider on both sides and shorter at top and bottom.
    void round_body(i32 ox, i32 oy, i32 w, i32 h, i32 steps,
                    Colour colour) const;
    // `count` w x h rectangles in a staircase from (ox, oy), each moved by (dx, dy).
    void stairs(i32 ox, i32 oy, i32 dx, i32 dy, i32 w, i32 h,
                i32 count, Colour colour) const;
    // A disc centred on grid point (cx, cy) with radius r, all scaled with the cell.
    void disc(i32 cx, i32 cy, i32 r, Colour colour) const;
    // A disc centred on grid point (cx, cy) with a radius in final pixels.
    void disc_exact(i32 cx, i32 cy, i32 radius, Colour colour) const;
    // A rectangle in final pixels from the cell's corner, not scaled.
    void rect_exact(i32 ox, i32 oy, i32 w, i32 h, Colour colour) const;
    // A line two pixels wide from (x0, y0) to (x1, y1) in final pixels, one
    // small rectangle a row; y0 < y1.
    void stem_exact(i32 x0, i32 y0, i32 x1, i32 y1, Colour colour) const;

private:
    Framebuffer& m_framebuffer;
    i64 m_x;
    i64 m_y;
    IconScale m_scale;
};

// The kind pictures of the 32-pixel grid (paint_kind_icon without its atlas try).
void paint_kind_picture(const IconCanvas& canvas, ItemKind kind, const Shades& shades);

// Pictures that only an item chooses.
void paint_crystal_ball(const IconCanvas& canvas, const Shades& shades);
void paint_vial(const IconCanvas& canvas, const Shades& shades);
void paint_stew(const IconCanvas& canvas, const Shades& shades);
void paint_field_ration(const IconCanvas& canvas, const Shades& shades);
void paint_ale(const IconCanvas& canvas, const Shades& shades);
void paint_bread(const IconCanvas& canvas, const Shades& shades);
void paint_attack_sigil(const IconCanvas& canvas, const Shades& shades);
void paint_defense_sigil(const IconCanvas& canvas, const Shades& shades);
void paint_ward_sigil(const IconCanvas& canvas, const Shades& shades);
void paint_agility_sigil(const IconCanvas& canvas, const Shades& shades);
void paint_health_sigil(const IconCanvas& canvas, const Shades& shades);
// The single bloom at 32 pixels, the potted three blooms at 64.
void paint_flower(const IconCanvas& canvas, const Shades& shades);

} // namespace morva::painted
