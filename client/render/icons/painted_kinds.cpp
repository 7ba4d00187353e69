// The painted picture of each item kind on the 32-pixel grid (doubled for the 64-pixel cell).
#include "client/render/icons/painted_canvas.h"
#include "model/ints.h"

#include "client/core/log.h"

#include <atomic>
#include <string>

namespace morva::painted {
namespace {

// NECK_OPENING, PAGE_EDGE, BONE and KEEPSAKE_SHINE are fixed accents drawn over pictures that
// otherwise take their colours from the caller's Shades, so they look the same whatever shades the
// item is given.
constexpr Colour NECK_OPENING = rgb(12, 8, 8);
constexpr Colour PAGE_EDGE = rgb(190, 170, 170);
constexpr Colour BONE = rgb(235, 225, 205);
constexpr Colour KEEPSAKE_SHINE = rgb(240, 236, 230);

// The crux, aether, void and core sets are the only colours of the kinds that take no Shades, so
// those pictures never change with the shades passed to paint_kind_picture.
constexpr Colour CRUX_DARK = rgb(55, 82, 120);
constexpr Colour CRUX_BODY = rgb(118, 150, 185);
constexpr Colour CRUX_LIGHT = rgb(200, 215, 230);
constexpr Colour CRUX_SHADOW = rgb(88, 120, 155);
constexpr Colour CRUX_GEM_ROSE = rgb(200, 70, 165);
constexpr Colour CRUX_GEM_BLUE = rgb(30, 65, 165);
constexpr Colour CRUX_GEM_GREEN = rgb(50, 170, 95);

constexpr Colour AETHER_LIGHT = rgb(250, 120, 210);
constexpr Colour AETHER_BODY = rgb(230, 60, 160);
constexpr Colour AETHER_DARK = rgb(155, 30, 105);

constexpr Colour VOID_BODY = rgb(130, 20, 180);
constexpr Colour VOID_SHADE = rgb(100, 0, 160);
constexpr Colour VOID_HIGHLIGHT = rgb(235, 170, 225);
constexpr Colour VOID_DARK = rgb(75, 0, 120);

constexpr Colour CORE_RIM = rgb(255, 180, 20);
constexpr Colour CORE_PRONG = rgb(165, 0, 130);
constexpr Colour CORE_BODY = rgb(210, 50, 185);
constexpr Colour CORE_CENTRE = rgb(220, 80, 200);
constexpr Colour CORE_DARK = rgb(100, 0, 160);

void paint_helmet(const IconCanvas& c, const Shades& s)
{
    // The dome widens over its first rows into the full 18 x 14.
    c.rect(11, 4, 10, 1, s.base);
    c.rect(9, 5, 14, 1, s.base);
    c.rect(8, 6, 16, 1, s.base);
    c.rect(7, 7, 18, 11, s.base);
    // Visor and rim are painted over the dome after it, so their shades replace base there; the
    // rim covers rows 15..17, the dome's last three.
    c.rect(9, 10, 14, 5, s.half); // visor
    c.rect(7, 15, 18, 3, s.two_thirds); // rim
    // Cheek guards hang from row 18, just under the rim, down to row 25, on the dome's outer four
    // columns on each side (x 7..10 and 21..24).
    c.rect(7, 18, 4, 8, s.base); // cheek guards
    c.rect(21, 18, 4, 8, s.base);
}

void paint_chest(const IconCanvas& c, const Shades& s)
{
    c.rect(6, 10, 20, 16, s.base);
    c.rect(15, 10, 2, 16, s.half); // seam
    c.rect(3, 7, 8, 5, s.base);    // shoulders
    c.rect(21, 7, 8, 5, s.base);
    // Painted after the shoulders and body, so it cuts a dark notch at x 11..20, rows 7..11,
    // between the shoulders (x 3..10 and 21..28); moved earlier, it would be painted over.
    c.rect(11, 7, 10, 5, NECK_OPENING);
}

void paint_glove(const IconCanvas& c, const Shades& s, i32 x, i32 y)
{
    // A 10 x 10 palm at (x, y) with three fingers rising from its top edge at x, x + 4 and x + 8;
    // the middle finger is 6 tall against 5, so it reaches one row higher.
    c.rounded(x, y, 10, 10, s.base);
    c.rect(x, y - 5, 2, 5, s.base);
    c.rect(x + 4, y - 6, 2, 6, s.base);
    c.rect(x + 8, y - 5, 2, 5, s.base);
}

void paint_gloves(const IconCanvas& c, const Shades& s)
{
    paint_glove(c, s, 4, 13);
    // The second glove sits 14 right and 3 lower, so the two palms share no column: x 4..13 and
    // 18..27.
    paint_glove(c, s, 18, 16);
}

void paint_leggings(const IconCanvas& c, const Shades& s)
{
    c.rect(7, 4, 18, 5, s.base); // waist
    c.rect(7, 9, 8, 18, s.base);
    c.rect(17, 9, 8, 18, s.base);
    c.rect(8, 16, 6, 3, s.two_thirds); // knees
    c.rect(18, 16, 6, 3, s.two_thirds);
}

void paint_boots(const IconCanvas& c, const Shades& s)
{
    for (i32 x : {3, 17}) {
        c.rect(x, 7, 7, 15, s.base); // shaft
        // The instep fills x + 7..x + 8 on row 21, stepping from the 7-wide shaft out to the wider
        // foot below.
        c.rect(x + 7, 21, 2, 1, s.base); // instep
        // The foot, 12 x 5 with a rounded toe to the right.
        c.rect(x, 22, 10, 5, s.base);
        // Two narrowing columns after the 10-wide block, 4 and then 3 rows tall and all ending on
        // row 26, give the 12-wide foot its toe; for x = 17 the toe reaches x 28.
        c.rect(x + 10, 23, 1, 4, s.base);
        c.rect(x + 11, 24, 1, 3, s.base);
    }
}

void paint_sword(const IconCanvas& c, const Shades& s)
{
    // From the top: a 2-wide point on row 1, the blade on rows 2..18, the guard on 19..21, the
    // grip on 22..28 and the pommel on 29..31, so the sword fills the grid's full height and a
    // taller part would run past row 31.
    c.rect(15, 1, 2, 1, s.base); // point
    c.rect(14, 2, 4, 17, s.base);
    c.rect(8, 19, 16, 3, s.two_thirds); // guard
    c.rect(14, 22, 4, 7, s.half);       // grip
    c.rect(13, 29, 6, 3, s.two_thirds); // pommel
}

void paint_bow(const IconCanvas& c, const Shades& s)
{
    c.rect(9, 3, 1, 26, s.half); // string
    // The limbs: short bars stepping out to the grip and back.
    c.stairs(10, 2, 2, 2, 2, 3, 3, s.base);
    // The middle limb steps one column right for the grip (x 17..18, rows 11..20) and then back,
    // each bar overlapping the next by one row.
    c.rect(16, 8, 2, 4, s.base);
    c.rect(17, 11, 2, 10, s.base);
    c.rect(16, 20, 2, 4, s.base);
    c.stairs(14, 23, -2, 2, 2, 3, 3, s.base);
    c.rect(17, 12, 2, 2, s.two_thirds); // grip marks
    c.rect(17, 18, 2, 2, s.two_thirds);
    // The shaft runs along x 7..21, across the string at x 9 and across the grip, and the 3 x 4
    // head at x 22..24 stands one row above and one row below it.
    c.rect(7, 15, 15, 2, s.half); // arrow
    c.rect(22, 14, 3, 4, s.base);
}

void paint_staff(const IconCanvas& c, const Shades& s)
{
    // The head is painted first and the half-shade block at x 17..20, rows 7..10, goes over its
    // lower right; the shaft begins on row 12, just under the head's rows 2..11.
    c.rounded(10, 2, 12, 10, s.base);
    c.rect(17, 7, 4, 4, s.half);
    c.rect(14, 12, 4, 18, s.half);
}

void paint_shield(const IconCanvas& c, const Shades& s)
{
    // This one-row cap is two pixels narrower than the 18-wide body below it, which rounds the top
    // corners.
    c.rect(8, 4, 16, 1, s.base);
    c.rect(7, 5, 18, 15, s.base);
    // Narrowing to the point.
    c.rect(9, 20, 14, 2, s.base);
    // Each step stays centred on x = 16: widths 14, 10, 6, 4 and 2 end in the point on rows
    // 28..29, and the boss at x 13..18, rows 10..15, sits on the same axis.
    c.rect(11, 22, 10, 2, s.base);
    c.rect(13, 24, 6, 2, s.base);
    c.rect(14, 26, 4, 2, s.base);
    c.rect(15, 28, 2, 2, s.base);
    c.rect(13, 10, 6, 6, s.two_thirds); // boss
}

void paint_book(const IconCanvas& c, const Shades& s)
{
    c.rect(7, 4, 18, 24, s.base);
    // The spine overwrites the cover's left three columns, and the page edge at x 23 lies one
    // column in from the cover's right edge at x 24.
    c.rect(7, 4, 3, 24, s.half); // spine
    c.rect(23, 5, 1, 22, PAGE_EDGE);
    // Three lines of text on rows 9, 13 and 17; the last is 2 shorter.
    c.rect(12, 9, 10, 2, s.half);
    c.rect(12, 13, 10, 2, s.half);
    c.rect(12, 17, 8, 2, s.half);
}

void paint_sash(const IconCanvas& c, const Shades& s)
{
    c.rect(2, 11, 28, 6, s.base);
    // The ends are 6 and 7 rows long, and the knot is painted last so that it sits over the band
    // rather than under it.
    c.rect(11, 17, 5, 6, s.half); // hanging ends
    c.rect(17, 17, 5, 7, s.half);
    c.rect(13, 12, 6, 4, s.two_thirds); // knot
}

void paint_pouch(const IconCanvas& c, const Shades& s)
{
    // The gathered neck above the string, flaring at its mouth.
    c.rect(11, 7, 10, 1, s.base);
    // The neck fills rows 8..10 and the drawstring rows 11..12, just above the bag, which starts
    // at row 13; the string's ends are drawn over the bag's top.
    c.rect(12, 8, 8, 3, s.base);
    // The bag, 16 x 12, round-bellied.
    c.round_body(8, 13, 16, 12, 3, s.base);
    c.rect(9, 23, 14, 2, s.half);        // bottom
    c.rect(10, 11, 12, 2, s.two_thirds); // drawstring
    c.rect(11, 13, 4, 2, s.half);        // its ends, tied in front
    c.rect(16, 14, 4, 2, s.half);
}

void paint_backpack(const IconCanvas& c, const Shades& s)
{
    // The pack, 18 x 22, with a rounded top.
    c.rect(9, 5, 14, 22, s.base);
    // Three overlapping blocks give 14, 16 and then 18 columns from rows 5, 6 and 8, which rounds
    // the top; the 18-wide block stops at row 25, so row 26 is 16 wide and the bottom corners are
    // cut too.
    c.rect(8, 6, 16, 21, s.base);
    c.rect(7, 8, 18, 18, s.base);
    c.rect(9, 9, 2, 14, s.two_thirds); // straps
    c.rect(21, 9, 2, 14, s.two_thirds);
    c.rect(11, 11, 10, 4, s.half); // flap over the front pocket
}

void paint_crux_ingot(const IconCanvas& c)
{
    // A bar of 24 x 12 (rows 10..21) with two dark rows at its top and bottom, an L of light at
    // the upper left, an L of shadow at the lower right and three gem flecks across the middle.
    c.rect(4, 10, 24, 12, CRUX_BODY);
    c.rect(4, 10, 24, 2, CRUX_DARK);
    c.rect(4, 20, 24, 2, CRUX_DARK);
    c.rect(6, 12, 10, 2, CRUX_LIGHT);
    c.rect(6, 14, 3, 2, CRUX_LIGHT);
    c.rect(18, 18, 8, 2, CRUX_SHADOW);
    c.rect(24, 15, 2, 3, CRUX_SHADOW);
    c.rect(10, 16, 2, 2, CRUX_GEM_ROSE);
    c.rect(15, 15, 2, 2, CRUX_GEM_BLUE);
    c.rect(20, 14, 2, 2, CRUX_GEM_GREEN);
}

// One small piece of ingot with a gem fleck.
void paint_crux_shard(const IconCanvas& c, i32 x, i32 y, i32 w, i32 h,
                      Colour gem)
{
    // With w below 3, the shadow would start left of x. For (10, 7, 11, 6): the highlight is x
    // 11..15 on row 8, the shadow x 18..20 on row 11, and the gem sits at (15, 10) by integer
    // halving.
    c.rect(x, y, w, h, CRUX_BODY);
    c.rect(x, y, w, 1, CRUX_DARK);
    c.rect(x, y + h - 1, w, 1, CRUX_DARK);
    c.rect(x + 1, y + 1, w / 2, 1, CRUX_LIGHT);
    c.rect(x + w - 3, y + h - 2, 3, 1, CRUX_SHADOW);
    c.rect(x + w / 2, y + h / 2, 2, 1, gem);
}

void paint_crux_fragment(const IconCanvas& c)
{
    // Three shards with no shared column between the lower two, each given one of the ingot's
    // three gem colours.
    paint_crux_shard(c, 10, 7, 11, 6, CRUX_GEM_BLUE);
    paint_crux_shard(c, 3, 16, 12, 7, CRUX_GEM_ROSE);
    paint_crux_shard(c, 18, 19, 10, 6, CRUX_GEM_GREEN);
}

void paint_aether(const IconCanvas& c)
{
    // The light and dark bands are inset two columns from the body's sides, which leaves its
    // corners in the body colour.
    c.rect(8, 11, 16, 10, AETHER_BODY);
    c.rect(10, 11, 12, 2, AETHER_LIGHT);
    c.rect(10, 19, 12, 2, AETHER_DARK);
    c.rect(11, 14, 4, 4, AETHER_LIGHT); // facets
    c.rect(17, 14, 4, 4, AETHER_DARK);
}

void paint_flask(const IconCanvas& c, const Shades& s)
{
    c.rect(12, 3, 8, 3, s.two_thirds); // neck
    c.rect(13, 6, 6, 4, s.half);       // shoulder
    // The body's rows go 16, 18 and then 16 wide to round its corners, and it rests on a 14-wide
    // foot on rows 28..29; the glass highlight is painted last, over the body's upper left.
    c.rect(8, 10, 16, 2, s.base);
    c.rect(7, 12, 18, 14, s.base);
    c.rect(8, 26, 16, 2, s.base);
    c.rect(9, 28, 14, 2, s.half); // foot
    c.rect(10, 14, 4, 6, GLASS_HIGHLIGHT);
}

void paint_chicken_leg(const IconCanvas& c, const Shades& s)
{
    // The meat, 18 x 14: a round end tapering towards the bone.
    c.round_body(3, 8, 14, 14, 3, s.base);
    // Two bars taper the meat from 14 rows to 9 and then to 6, making it 18 columns wide (x
    // 3..20), so the bone starts at x 21.
    c.rect(17, 11, 2, 9, s.base);
    c.rect(19, 13, 2, 6, s.base);
    c.rect(8, 15, 7, 5, s.half);
    c.rect(21, 15, 5, 3, BONE); // the bone and its knuckle
    // The two knuckle blobs at x 25..27, rows 13..15 and 18..20, flank the end of the 3-row bone
    // above and below.
    c.rect(25, 13, 3, 3, BONE);
    c.rect(25, 18, 3, 3, BONE);
}

void paint_void_stone(const IconCanvas& c)
{
    struct Row {
        i32 y, h, x, w;
    };
    // Rows of two to four pixels, widest in the middle.
    constexpr Row ROWS[] = {{6, 2, 13, 7}, {8, 3, 10, 13}, {11, 4, 8, 17}, {15, 4, 7, 18},
                            {19, 3, 8, 16}, {22, 2, 10, 12}, {24, 2, 13, 6}};
    // Each row starts where the one before ends (y + h), so rows 6..25 join with no gap; changing
    // one h means moving every later y. The widest row is at y 15, spanning x 7..24.
    for (const Row& row : ROWS)
        c.rect(row.x, row.y, row.w, row.h, VOID_BODY);
    // The lower right turned away from the light.
    c.rect(18, 11, 7, 4, VOID_SHADE);
    // Each shade block ends on the right edge of the body row beneath it (x 24, 24, 23 and 21), so
    // the shadow hugs the outline without spilling past it.
    c.rect(17, 15, 8, 4, VOID_SHADE);
    c.rect(15, 19, 9, 3, VOID_SHADE);
    c.rect(13, 22, 9, 2, VOID_SHADE);
    c.rect(10, 23, 12, 1, VOID_DARK);
    c.rect(13, 25, 6, 1, VOID_DARK);
    c.rect(23, 17, 2, 2, VOID_DARK);
    // The highlights step toward the upper left, opposite the shaded lower right.
    c.rect(13, 8, 3, 2, VOID_HIGHLIGHT);
    c.rect(11, 10, 2, 2, VOID_HIGHLIGHT);
    c.rect(10, 13, 1, 2, VOID_HIGHLIGHT);
}

void paint_aether_core(const IconCanvas& c)
{
    // Rim, prongs, body and centre are painted in that order, each over the last; the prongs reach
    // out to rows 1..6 and 26..31 and to the matching columns.
    c.disc(16, 16, 13, CORE_RIM);
    c.rect(14, 1, 4, 6, CORE_PRONG);
    c.rect(14, 26, 4, 6, CORE_PRONG);
    c.rect(1, 14, 6, 4, CORE_PRONG);
    c.rect(26, 14, 6, 4, CORE_PRONG);
    c.disc(16, 16, 10, CORE_BODY);
    c.disc(16, 16, 6, CORE_CENTRE);
    // Eight dark pixels: a cluster around (16, 16), plus (14, 14) and (18, 18) on its diagonal.
    constexpr i32 CORE_PIXELS[][2] = {{15, 15}, {16, 15}, {15, 16}, {16, 16},
                                               {17, 16}, {16, 17}, {14, 14}, {18, 18}};
    for (const auto& pixel : CORE_PIXELS)
        c.rect(pixel[0], pixel[1], 1, 1, CORE_DARK);
}

void paint_plus_sigil(const IconCanvas& c, const Shades& s)
{
    // Both arms are 6 wide and 24 long and centred on 16; the four half-shade squares at x 9..12
    // and 19..22 sit against the cross's inner corners, beside the arms at 13..18.
    c.rect(13, 4, 6, 24, s.base);
    c.rect(4, 13, 24, 6, s.base);
    c.rect(9, 9, 4, 4, s.half);
    c.rect(19, 9, 4, 4, s.half);
    c.rect(9, 19, 4, 4, s.half);
    c.rect(19, 19, 4, 4, s.half);
}

void paint_keepsake(const IconCanvas& c, const Shades& s)
{
    // The chain is drawn only on the large canvas, through rect_exact rather than rect; the small
    // picture starts with the links.
    if (c.large())
        c.rect_exact(31, 0, 2, 28, s.two_thirds); // the chain it hangs from
    c.rect(15, 1, 2, 4, s.two_thirds); // links
    c.rect(15, 6, 2, 4, s.two_thirds);
    // The links fill rows 1..4 and 6..9 with a gap on row 5, and the loop fills rows 10..12, right
    // above the body at row 13.
    c.rect(13, 10, 6, 3, s.two_thirds); // loop
    // The round body and its face.
    c.round_body(10, 13, 12, 12, 3, s.base);
    c.round_body(12, 15, 8, 8, 2, s.half);
    c.rect(13, 16, 3, 3, KEEPSAKE_SHINE);
}

// A kind value that did not come through the decoder: a plain square, noted once.
void paint_unknown_kind(const IconCanvas& c, const Shades& s, ItemKind kind)
{
    // This flag is shared by every call and thread; exchange returns the old value, so only the
    // first unknown kind is logged, and later ones, even of another value, are painted without a
    // log line.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        log_line("[icons] no picture for item kind " + std::to_string(static_cast<unsigned>(kind)));
    // A 16 x 16 square centred on the grid, at x and y 8..23.
    c.rect(8, 8, 16, 16, s.base);
}

} // namespace

void paint_kind_picture(const IconCanvas& canvas, ItemKind kind, const Shades& shades)
{
    // Health and stamina potions share the flask and differ only by the shades passed in, and the
    // fixed-colour kinds ignore the shades.
    switch (kind) {
    case ItemKind::Helmet:
        return paint_helmet(canvas, shades);
    case ItemKind::Chest:
        return paint_chest(canvas, shades);
    case ItemKind::Gloves:
        return paint_gloves(canvas, shades);
    case ItemKind::Leggings:
        return paint_leggings(canvas, shades);
    case ItemKind::Boots:
        return paint_boots(canvas, shades);
    case ItemKind::Sword:
        return paint_sword(canvas, shades);
    case ItemKind::Bow:
        return paint_bow(canvas, shades);
    case ItemKind::Staff:
        return paint_staff(canvas, shades);
    case ItemKind::Shield:
        return paint_shield(canvas, shades);
    case ItemKind::Tome:
        return paint_book(canvas, shades);
    case ItemKind::Sash:
        return paint_sash(canvas, shades);
    case ItemKind::Pouch:
        return paint_pouch(canvas, shades);
    case ItemKind::Backpack:
        return paint_backpack(canvas, shades);
    case ItemKind::CruxIngot:
        return paint_crux_ingot(canvas);
    case ItemKind::CruxFragment:
        return paint_crux_fragment(canvas);
    case ItemKind::Aether:
        return paint_aether(canvas);
    case ItemKind::HealthPotion:
    case ItemKind::StaminaPotion:
        return paint_flask(canvas, shades);
    case ItemKind::Food:
        return paint_chicken_leg(canvas, shades);
    case ItemKind::VoidStone:
        return paint_void_stone(canvas);
    case ItemKind::AetherCore:
        return paint_aether_core(canvas);
    case ItemKind::Sigil:
        return paint_plus_sigil(canvas, shades);
    case ItemKind::Keepsake:
        return paint_keepsake(canvas, shades);
    case ItemKind::Flower:
        return paint_flower(canvas, shades);
    }
    // Reached only when no case returned, as for a kind value outside the listed enumerators.
    paint_unknown_kind(canvas, shades, kind);
}

} // namespace morva::painted
