// Painted item icons: the shades, the cell canvas, and which picture an item or kind gets.
#include "client/render/icons/painted.h"
#include "model/ints.h"

#include "client/render/icons/painted_canvas.h"
#include "client/render/rect.h"
#include "client/render/shapes.h"

#include <array>
#include <optional>
#include <string_view>

namespace morva {

namespace painted {

namespace {

// Takes the 8-bit channels from bits 16–23, 8–15 and 0–7, maps each one, and repacks them through
// rgb, which sets the alpha to 0xFF whatever the input alpha was.
Colour map_channels(Colour colour, u32 (*channel)(u32))
{
    const u32 r = channel(colour >> 16 & 0xFF);
    const u32 g = channel(colour >> 8 & 0xFF);
    const u32 b = channel(colour & 0xFF);
    return rgb(r, g, b);
}

} // namespace

// The base keeps the caller's word, alpha included; the three darker shades come out opaque
// through map_channels.
Shades shades_of(Colour colour)
{
    return {colour, icon_two_thirds(colour), icon_half(colour), icon_third(colour)};
}

IconCanvas::IconCanvas(Framebuffer& framebuffer, i32 x, i32 y, IconScale scale)
    : m_framebuffer(framebuffer), m_x(x), m_y(y), m_scale(scale)
{
}

void IconCanvas::rect(i32 ox, i32 oy, i32 w, i32 h, Colour colour) const
{
    // Both corners are scaled and summed in 64 bits: at Large, ox 13 and w 6 span from m_x + 26 to
    // m_x + 38, twelve pixels.
    const i64 s = static_cast<i64>(m_scale);
    fill_area(m_framebuffer, m_x + ox * s, m_y + oy * s, m_x + (i64{ox} + w) * s,
              m_y + (i64{oy} + h) * s, colour);
}

void IconCanvas::rounded(i32 ox, i32 oy, i32 w, i32 h, Colour colour) const
{
    // Two overlapping rectangles form a cross: an 8 x 4 box at (0, 0) becomes 6 x 4 from x 1 and 8
    // x 2 from y 1, leaving the four corner grid pixels unpainted.
    rect(ox + 1, oy, w - 2, h, colour);
    rect(ox, oy + 1, w, h - 2, colour);
}

void IconCanvas::round_body(i32 ox, i32 oy, i32 w, i32 h, i32 steps,
                            Colour colour) const
{
    // With steps 3, w 10 and h 8, the pieces are 6 x 8 at inset 2, then 8 x 6 at inset 1 one row
    // down, then 10 x 4 at inset 0 two rows down.
    for (i32 step = 0; step < steps; ++step) {
        const i32 inset = steps - 1 - step;
        rect(ox + inset, oy + step, w - 2 * inset, h - 2 * step, colour);
    }
}

void IconCanvas::stairs(i32 ox, i32 oy, i32 dx, i32 dy, i32 w,
                        i32 h, i32 count, Colour colour) const
{
    for (i32 step = 0; step < count; ++step)
        rect(ox + step * dx, oy + step * dy, w, h, colour);
}

void IconCanvas::disc(i32 cx, i32 cy, i32 r, Colour colour) const
{
    // Only the radius is scaled here, in 32 bits; disc_exact scales the centre. At Large, r 12 at
    // (16, 16) is a 24-pixel radius about (m_x + 32, m_y + 32).
    disc_exact(cx, cy, r * static_cast<i32>(m_scale), colour);
}

void IconCanvas::disc_exact(i32 cx, i32 cy, i32 radius, Colour colour) const
{
    const i64 s = static_cast<i64>(m_scale);
    const i64 x = m_x + cx * s;
    const i64 y = m_y + cy * s;
    // A disc wholly off the surface is skipped here, which also keeps the centre
    // within 32 bits for fill_circle.
    if (x + radius < 0 || y + radius < 0 || x - radius >= SCREEN_WIDTH || y - radius >= SCREEN_HEIGHT)
        return;
    fill_circle(m_framebuffer, static_cast<i32>(x), static_cast<i32>(y), radius, colour);
}

void IconCanvas::rect_exact(i32 ox, i32 oy, i32 w, i32 h, Colour colour) const
{
    // The corners are offsets in final pixels and are not multiplied by the scale; the sums are
    // 64-bit because m_x and m_y are.
    fill_area(m_framebuffer, m_x + ox, m_y + oy, m_x + ox + w, m_y + oy + h, colour);
}

void IconCanvas::stem_exact(i32 x0, i32 y0, i32 x1, i32 y1, Colour colour) const
{
    // rows must be positive, since 2 * rows divides below.
    const i32 rows = y1 - y0;
    for (i32 row = 0; row <= rows; ++row) {
        // Rounded to the nearest column, so the steps are even along the stem.
        const i32 x = x0 + ((x1 - x0) * 2 * row + rows) / (2 * rows);
        // Each row draws a 2 x 1 piece. From (16, 24) to (27, 44), rows is 20, and row 10 sits at
        // x = 16 + (11 * 20 + 20) / 40 = 22.
        rect_exact(x, y0 + row, 2, 1, colour);
    }
}

} // namespace painted

using painted::IconCanvas;
using painted::IconScale;
using painted::Shades;

Colour icon_two_thirds(Colour colour)
{
    // 43692 / 65536 is close to two thirds: a channel of 255 gives 255 * 43692 >> 16 = 170.
    return painted::map_channels(colour, [](u32 c) { return c * 43692 >> 16; });
}

Colour icon_half(Colour colour)
{
    // 255 becomes 127; the low bit is dropped.
    return painted::map_channels(colour, [](u32 c) { return c >> 1; });
}

Colour icon_third(Colour colour)
{
    // 255 becomes 85.
    return painted::map_channels(colour, [](u32 c) { return c / 3; });
}

namespace {

// The kinds whose atlas art paint_kind_icon tries before painting.
std::optional<std::string_view> kind_atlas_key(ItemKind kind)
{
    // These keys match the fixed currency keys of item_icon_key; every other kind is painted
    // straight away.
    switch (kind) {
    case ItemKind::CruxIngot:
        return "currency.crux_ingot";
    case ItemKind::CruxFragment:
        return "currency.crux_fragment";
    case ItemKind::Aether:
        return "currency.aether";
    case ItemKind::VoidStone:
        return "currency.void_stone";
    case ItemKind::AetherCore:
        return "currency.aether_core";
    case ItemKind::Flower:
        return "currency.flower";
    default:
        return std::nullopt;
    }
}

void paint_kind(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y, ItemKind kind,
                Colour colour, IconScale scale)
{
    // The atlas art is 32 pixels in both cells; the detail view's caller leaves room for it.
    if (auto key = kind_atlas_key(kind); key && draw_icon(atlas, framebuffer, x, y, ICON_SMALL_SIZE, *key))
        return;
    // The picture is chosen by kind only, with the four shades taken from the caller's colour.
    painted::paint_kind_picture(IconCanvas(framebuffer, x, y, scale), kind, painted::shades_of(colour));
}

// The pictures an item's own fields choose; false when the kind's picture serves.
bool paint_item_picture(const IconCanvas& canvas, const Item& item, const Shades& shades)
{
    // True means this function drew a picture. A tome shows the crystal ball for both the
    // soul-bound and the charged states, a non-Common potion keeps the kind picture, and a flower
    // is always painted here, so it never reaches the kind's atlas try.
    switch (item.slot) {
    case ItemKind::Tome:
        if (!item.soul_bound && !item.charges)
            return false;
        painted::paint_crystal_ball(canvas, shades);
        return true;
    case ItemKind::HealthPotion:
    case ItemKind::StaminaPotion:
        if (item.rarity != Rarity::Common)
            return false;
        painted::paint_vial(canvas, shades);
        return true;
    case ItemKind::Food:
        if (!item.food_kind)
            return false;
        switch (*item.food_kind) {
        case FoodKind::HeartyStew:
            painted::paint_stew(canvas, shades);
            return true;
        case FoodKind::FieldRation:
            painted::paint_field_ration(canvas, shades);
            return true;
        case FoodKind::BlackthornAle:
            painted::paint_ale(canvas, shades);
            return true;
        case FoodKind::BreadLoaf:
            painted::paint_bread(canvas, shades);
            return true;
        default:
            return false; // the chicken leg is the kind's own picture
        }
    case ItemKind::Sigil:
        if (item.affixes.empty())
            return false;
        switch (item.affixes.front().stat) {
        case AffixStat::AttackFlat:
            painted::paint_attack_sigil(canvas, shades);
            return true;
        case AffixStat::PhysDefense:
            painted::paint_defense_sigil(canvas, shades);
            return true;
        case AffixStat::Ward:
            painted::paint_ward_sigil(canvas, shades);
            return true;
        case AffixStat::Agility:
            painted::paint_agility_sigil(canvas, shades);
            return true;
        case AffixStat::MaxHealth:
            painted::paint_health_sigil(canvas, shades);
            return true;
        default:
            return false;
        }
    case ItemKind::Flower:
        painted::paint_flower(canvas, shades);
        return true;
    default:
        return false;
    }
}

void paint_item(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y, const Item& item,
                Colour colour, IconScale scale)
{
    // The item's own picture is tried first; only when it declines does the kind path run,
    // including its currency atlas try.
    if (paint_item_picture(IconCanvas(framebuffer, x, y, scale), item, painted::shades_of(colour)))
        return;
    paint_kind(atlas, framebuffer, x, y, item.slot, colour, scale);
}

} // namespace

void paint_item_icon(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y,
                     const Item& item, Colour colour)
{
    // draw_item_icon is true once the atlas has the item's key, so nothing is painted over atlas
    // art.
    if (draw_item_icon(atlas, framebuffer, x, y, ICON_SMALL_SIZE, item))
        return;
    paint_item(atlas, framebuffer, x, y, item, colour, IconScale::Small);
}

void paint_item_icon_large(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y,
                           const Item& item, Colour colour)
{
    // The atlas art sits in the middle 48 pixels; the 64-bit sums keep a cell at
    // the edge of the coordinate range from wrapping.
    const i64 inner_x = i64{x} + 8;
    const i64 inner_y = i64{y} + 8;
    // When x or y plus 8 passes INT32_MAX, the atlas is skipped and the picture is painted at
    // double scale from the uncorrected (x, y).
    const bool representable = inner_x <= INT32_MAX && inner_y <= INT32_MAX;
    if (representable && draw_item_icon(atlas, framebuffer, static_cast<i32>(inner_x),
                                        static_cast<i32>(inner_y), 48, item))
        return;
    paint_item(atlas, framebuffer, x, y, item, colour, IconScale::Large);
}

void paint_kind_icon(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y, ItemKind kind,
                     Colour colour)
{
    paint_kind(atlas, framebuffer, x, y, kind, colour, IconScale::Small);
}

void paint_kind_icon_large(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y,
                           ItemKind kind, Colour colour)
{
    paint_kind(atlas, framebuffer, x, y, kind, colour, IconScale::Large);
}

void paint_item_icon(Framebuffer& framebuffer, i32 x, i32 y, const Item& item, Colour colour)
{
    // icon_atlas() is null before loading or after a failed load; then every item is painted.
    paint_item_icon(icon_atlas(), framebuffer, x, y, item, colour);
}

void paint_item_icon_large(Framebuffer& framebuffer, i32 x, i32 y, const Item& item,
                           Colour colour)
{
    paint_item_icon_large(icon_atlas(), framebuffer, x, y, item, colour);
}

void paint_kind_icon(Framebuffer& framebuffer, i32 x, i32 y, ItemKind kind, Colour colour)
{
    paint_kind_icon(icon_atlas(), framebuffer, x, y, kind, colour);
}

void paint_kind_icon_large(Framebuffer& framebuffer, i32 x, i32 y, ItemKind kind, Colour colour)
{
    paint_kind_icon_large(icon_atlas(), framebuffer, x, y, kind, colour);
}

} // namespace morva
