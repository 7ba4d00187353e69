// Painted pictures that only an item's own fields choose: the crystal ball, the
// vial, four foods, the five sigil marks and the flower.
#include "client/render/icons/painted_canvas.h"
#include "model/ints.h"

namespace morva::painted {
namespace {

// Fixed colours built with rgb are opaque and ignore the caller's base colour.
constexpr Colour WHITE = rgb(255, 255, 255);
constexpr Colour BLACK = rgb(0, 0, 0);
constexpr Colour BOWL_RIM = rgb(235, 225, 205);
constexpr Colour ALE_FOAM = rgb(240, 235, 225);
constexpr Colour BREAD_SCORE = rgb(240, 225, 200);

constexpr Colour CRYSTAL_OUTER = rgb(210, 225, 255);
constexpr Colour CRYSTAL_INNER = rgb(165, 195, 240);

constexpr Colour STEM = rgb(52, 122, 58);
constexpr Colour PETAL_WHITE = rgb(235, 235, 235);
constexpr Colour PETAL_RED = rgb(198, 60, 54);
constexpr Colour PETAL_BLUE = rgb(120, 158, 201);
constexpr Colour BLOOM_CENTRE = rgb(238, 204, 88);
constexpr Colour POT = rgb(141, 98, 63);
constexpr Colour POT_RIM = rgb(104, 70, 44);

// A slanting score mark of three short steps down to the right.
void paint_score(const IconCanvas& c, i32 x, i32 y, Colour colour)
{
    // Three 2 x 1 pieces, each moved one right and one down: rows y, y + 1 and y + 2 start at x, x
    // + 1 and x + 2.
    c.stairs(x, y, 1, 1, 2, 1, 3, colour);
}

// Four square petals around a square centre; `size` is in final pixels.
void paint_bloom_exact(const IconCanvas& c, i32 cx, i32 cy, i32 size, Colour petals,
                       Colour centre)
{
    // With size 5 the centre square's corner is at cx − 2, so it covers cx − 2 to cx + 2, and each
    // petal touches one side of it: 15 pixels across in all.
    const i32 left = cx - size / 2;
    const i32 top = cy - size / 2;
    c.rect_exact(left, top - size, size, size, petals);
    c.rect_exact(left, top + size, size, size, petals);
    c.rect_exact(left - size, top, size, size, petals);
    c.rect_exact(left + size, top, size, size, petals);
    c.rect_exact(left, top, size, size, centre);
}

void paint_single_bloom(const IconCanvas& c, const Shades& s)
{
    // Grid coordinates at Small scale: a half-shade stem and leaves, four base-colour petals, and
    // a half-shade centre square at (14, 8).
    c.rect(15, 16, 2, 10, s.half); // stem
    c.rect(12, 19, 3, 2, s.half);  // leaves
    c.rect(17, 22, 3, 2, s.half);
    c.rect(14, 4, 4, 4, s.base);
    c.rect(14, 12, 4, 4, s.base);
    c.rect(10, 8, 4, 4, s.base);
    c.rect(18, 8, 4, 4, s.base);
    c.rect(14, 8, 4, 4, s.half);
}

// The 64-pixel flower: three blooms on their stems in a pot, in fixed colours.
void paint_potted_flowers(const IconCanvas& c)
{
    // Final pixels in the 64-pixel cell, unscaled, since paint_flower calls this only at Large.
    // The outer stems lean inwards to end at columns 27 and 35 on row 44, inside the 17-pixel pot
    // rim at x 23 to 39.
    c.stem_exact(16, 24, 27, 44, STEM);
    c.stem_exact(31, 18, 31, 44, STEM);
    c.stem_exact(46, 24, 35, 44, STEM);
    c.rect_exact(21, 34, 4, 2, STEM); // leaves
    c.rect_exact(33, 30, 4, 2, STEM);
    c.rect_exact(39, 36, 4, 2, STEM);
    // The blooms are drawn after the stems so they cover the stem tops: the first centre square
    // spans rows 21 to 25, over the stem's start at row 24.
    paint_bloom_exact(c, 16, 23, 5, PETAL_WHITE, BLOOM_CENTRE);
    paint_bloom_exact(c, 32, 14, 5, PETAL_RED, BLOOM_CENTRE);
    paint_bloom_exact(c, 47, 23, 5, PETAL_BLUE, BLOOM_CENTRE);
    // Drawn after the stems, so the rim covers their last row.
    c.rect_exact(23, 44, 17, 3, POT_RIM);
    // The pot narrows towards its foot: 17 x 8 in all.
    c.rect_exact(23, 47, 17, 3, POT);
    c.rect_exact(24, 50, 15, 3, POT);
    c.rect_exact(25, 53, 13, 2, POT);
}

} // namespace

void paint_crystal_ball(const IconCanvas& c, const Shades& s)
{
    const bool large = c.large();
    // The radii are in final pixels, chosen per scale; the centres are grid points. At Small the
    // outer glass spans x 5 to 27 around (16, 14).
    c.disc_exact(16, 14, large ? 22 : 11, CRYSTAL_OUTER);
    c.disc_exact(17, 16, large ? 14 : 7, CRYSTAL_INNER);
    c.disc_exact(13, 11, large ? 9 : 4, WHITE);
    if (large)
        c.disc_exact(20, 19, 4, WHITE); // a second glint low on the glass
    // Each sparkle is one grid pixel, so it becomes 2 x 2 at Large.
    c.rect(19, 7, 1, 1, WHITE); // sparkles
    c.rect(9, 15, 1, 1, WHITE);
    c.rect(18, 12, 1, 1, WHITE);
    c.rect(11, 6, 1, 1, WHITE);
    // The stand comes after the glass, so it covers the glass's lowest row, row 25 at Small.
    c.rect(13, 25, 6, 2, s.half); // stand
    c.rect(11, 27, 10, 2, s.third);
}

void paint_vial(const IconCanvas& c, const Shades& s)
{
    // Drawn top to bottom: cork, neck, shoulder, body and foot, with the highlight last.
    c.rect(14, 3, 4, 3, s.two_thirds); // cork
    c.rect(14, 6, 4, 3, s.half);       // neck
    c.rect(12, 9, 8, 2, s.base);
    c.rect(12, 11, 8, 16, s.base);
    c.rect(13, 27, 6, 2, s.half); // foot
    // Drawn last so it lies over the body; the colour word is stored as it stands, alpha byte
    // included.
    c.rect(13, 13, 2, 8, GLASS_HIGHLIGHT);
}

void paint_stew(const IconCanvas& c, const Shades& s)
{
    // Two wisps of steam rising.
    c.rect(11, 4, 2, 3, s.half);
    c.rect(12, 7, 2, 3, s.half);
    c.rect(11, 10, 2, 2, s.half);
    c.rect(18, 3, 2, 3, s.half);
    c.rect(19, 6, 2, 3, s.half);
    c.rect(18, 9, 2, 3, s.half);
    // The bowl rounds off towards its foot: 20 x 9 in all.
    c.rect(6, 15, 20, 5, s.base);
    c.rect(7, 20, 18, 2, s.base);
    c.rect(9, 22, 14, 2, s.base);
    // The rim comes after the bowl's top piece, covering its first two rows and reaching one row
    // above it.
    c.rect(8, 14, 16, 3, BOWL_RIM);
    c.rect(12, 24, 8, 2, s.half); // foot
}

void paint_field_ration(const IconCanvas& c, const Shades& s)
{
    // The top three rows are in the half shade; the strap and knot come after the body, so they
    // lie over it.
    c.rect(6, 9, 20, 3, s.half);
    c.rect(6, 12, 20, 11, s.base);
    c.rect(14, 9, 4, 14, s.two_thirds); // strap
    c.rect(13, 14, 6, 3, s.two_thirds); // knot
}

void paint_ale(const IconCanvas& c, const Shades& s)
{
    // The mug body is drawn first; the foam, staves and handle are layered on it.
    c.rect(8, 10, 12, 15, s.base);
    c.rect(8, 7, 12, 3, ALE_FOAM);
    c.rect(10, 6, 3, 1, ALE_FOAM);
    c.rect(15, 6, 3, 1, ALE_FOAM);
    c.rect(11, 11, 2, 13, s.two_thirds); // staves
    c.rect(15, 11, 2, 13, s.two_thirds);
    // The handle is three pieces on the right, outside the body's columns 8 to 19.
    c.rect(20, 12, 4, 2, s.base); // handle
    c.rect(22, 14, 2, 7, s.base);
    c.rect(20, 21, 4, 2, s.base);
}

void paint_bread(const IconCanvas& c, const Shades& s)
{
    // The loaf is drawn in three bands: a base-colour crown, a two-thirds lower edge and a
    // half-shade bottom.
    c.rect(10, 9, 12, 3, s.base);
    c.rect(7, 12, 18, 8, s.base);
    c.rect(6, 20, 20, 4, s.two_thirds);
    c.rect(7, 24, 18, 2, s.half);
    // The middle score uses the light fixed colour; the outer two use the two-thirds shade.
    paint_score(c, 9, 13, s.two_thirds);
    paint_score(c, 14, 12, BREAD_SCORE);
    paint_score(c, 19, 13, s.two_thirds);
}

void paint_attack_sigil(const IconCanvas& c, const Shades& s)
{
    // Base-colour steps widen downwards from the top piece, with the two lowest tips in the half
    // shade.
    c.rect(13, 8, 6, 4, s.base);
    c.rect(10, 12, 5, 4, s.base);
    c.rect(17, 12, 5, 4, s.base);
    c.rect(7, 16, 5, 4, s.base);
    c.rect(20, 16, 5, 4, s.base);
    c.rect(4, 20, 5, 4, s.half);
    c.rect(23, 20, 5, 4, s.half);
}

void paint_defense_sigil(const IconCanvas& c, const Shades& s)
{
    // Three base-colour bars, 24 wide, with half-shade uprights at columns 1 to 3 and 28 to 30.
    c.rect(4, 7, 24, 5, s.base);
    c.rect(4, 14, 24, 5, s.base);
    c.rect(4, 21, 24, 5, s.base);
    c.rect(1, 5, 3, 23, s.half);
    c.rect(28, 5, 3, 23, s.half);
}

void paint_ward_sigil(const IconCanvas& c, const Shades& s)
{
    // Drawn largest first, each disc over the middle of the last: base from radius 9 to 12, black
    // from 6 to 9, base from 3 to 6, and a black centre, all doubled at Large.
    c.disc(16, 16, 12, s.base);
    c.disc(16, 16, 9, BLACK);
    c.disc(16, 16, 6, s.base);
    c.disc(16, 16, 3, BLACK);
}

void paint_agility_sigil(const IconCanvas& c, const Shades& s)
{
    // The bars alternate: the outer two start at column 5 with a tip on the right, and the middle
    // one starts at 11 with a tip on the left at 8.
    c.rect(5, 7, 18, 5, s.base);
    c.rect(23, 8, 3, 3, s.half);
    c.rect(11, 14, 18, 5, s.base);
    c.rect(8, 15, 3, 3, s.half);
    c.rect(5, 21, 18, 5, s.base);
    c.rect(23, 22, 3, 3, s.half);
}

void paint_health_sigil(const IconCanvas& c, const Shades& s)
{
    // The disc spans grid 10 to 22; each half-shade square joins it to an arm at the cell edge.
    // The top arm covers rows 1 to 5, its square rows 6 to 9.
    c.disc(16, 16, 6, s.base);
    c.rect(13, 1, 6, 5, s.base);
    c.rect(13, 27, 6, 5, s.base);
    c.rect(1, 13, 5, 6, s.base);
    c.rect(27, 13, 5, 6, s.base);
    c.rect(14, 6, 4, 4, s.half);
    c.rect(14, 23, 4, 4, s.half);
    c.rect(6, 14, 4, 4, s.half);
    c.rect(23, 14, 4, 4, s.half);
}

void paint_flower(const IconCanvas& c, const Shades& s)
{
    // At Large the fixed-colour pot is drawn and the shades go unused; at Small the single bloom
    // uses them.
    if (c.large())
        paint_potted_flowers(c);
    else
        paint_single_bloom(c, s);
}

} // namespace morva::painted
