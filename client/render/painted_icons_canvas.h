// The painting surface of one icon cell: pieces placed on the 32-pixel grid and
// doubled for the 64-pixel cell, and the shades of the base colour.
#pragma once

#include "client/render/framebuffer.h"
#include "model/records/item.h"

#include <cstdint>

namespace morva::painted {

enum class IconScale : std::int32_t {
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

constexpr Colour rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// The shine on glass (vial, flask). Stored as it is, never blended: the panel
// ignores the alpha byte, so the highlight shows white.
inline constexpr Colour GLASS_HIGHLIGHT = 0x5AFFFFFFu;

// Places pieces relative to the cell's top-left corner. Positions are worked out
// in 64 bits and clipped by the primitives, so a cell anywhere (even far off the
// screen) is safe to paint.
class IconCanvas {
public:
    IconCanvas(Framebuffer& framebuffer, std::int32_t x, std::int32_t y, IconScale scale);

    IconScale scale() const { return m_scale; }
    bool large() const { return m_scale == IconScale::Large; }

    // A w x h rectangle at (ox, oy) on the 32-pixel grid, scaled with the cell.
    void rect(std::int32_t ox, std::int32_t oy, std::int32_t w, std::int32_t h, Colour colour) const;
    // The rectangle with its four corner pixels (on the grid) left out.
    void rounded(std::int32_t ox, std::int32_t oy, std::int32_t w, std::int32_t h, Colour colour) const;
    // A round-cornered body filling the w x h box at (ox, oy): `steps`
    // rectangles, the first the narrowest and full height, each next one a grid
    // pixel wider on both sides and shorter at top and bottom.
    void round_body(std::int32_t ox, std::int32_t oy, std::int32_t w, std::int32_t h, std::int32_t steps,
                    Colour colour) const;
    // `count` w x h rectangles in a staircase from (ox, oy), each moved by (dx, dy).
    void stairs(std::int32_t ox, std::int32_t oy, std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h,
                std::int32_t count, Colour colour) const;
    // A disc centred on grid point (cx, cy) with radius r, all scaled with the cell.
    void disc(std::int32_t cx, std::int32_t cy, std::int32_t r, Colour colour) const;
    // A disc centred on grid point (cx, cy) with a radius in final pixels.
    void disc_exact(std::int32_t cx, std::int32_t cy, std::int32_t radius, Colour colour) const;
    // A rectangle in final pixels from the cell's corner, not scaled.
    void rect_exact(std::int32_t ox, std::int32_t oy, std::int32_t w, std::int32_t h, Colour colour) const;
    // A line two pixels wide from (x0, y0) to (x1, y1) in final pixels, one
    // small rectangle a row; y0 < y1.
    void stem_exact(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colour colour) const;

private:
    Framebuffer& m_framebuffer;
    std::int64_t m_x;
    std::int64_t m_y;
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
