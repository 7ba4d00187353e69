// Item icons for every screen that lists items: the atlas art when it has the
// item, otherwise a small picture painted from rectangles and discs in a base
// colour the caller passes (item lists pass the rarity colour). Two cell sizes:
// 32x32 for lists and grids, 64x64 for detail views, the same pictures doubled.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/icons/atlas.h"
#include "model/ints.h"
#include "model/records/item.h"


namespace morva {

inline constexpr i32 ICON_SMALL_SIZE = 32;
inline constexpr i32 ICON_LARGE_SIZE = 64;

// The 32-pixel cell at (x, y): the item's atlas cell at size 32, else its
// painted picture. Pieces in the base colour store its word as given (alpha
// included); shades and fixed colours are opaque; nothing is blended.
void paint_item_icon(Framebuffer& framebuffer, i32 x, i32 y, const Item& item, Colour colour);

// The 64-pixel cell at (x, y): the atlas cell at size 48 at (x + 8, y + 8), else
// the painted picture at double scale.
void paint_item_icon_large(Framebuffer& framebuffer, i32 x, i32 y, const Item& item,
                           Colour colour);

// The 32-pixel picture of a kind, for callers without an item. Currencies and
// flowers first try their atlas art ("currency.*") at size 32.
void paint_kind_icon(Framebuffer& framebuffer, i32 x, i32 y, ItemKind kind, Colour colour);

// The 64-pixel picture of a kind; the currency atlas art is still drawn at size 32 at (x, y).
void paint_kind_icon_large(Framebuffer& framebuffer, i32 x, i32 y, ItemKind kind, Colour colour);

// The same four with the atlas given (null: paint every picture); the forms
// above use the process-wide atlas.
void paint_item_icon(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y,
                     const Item& item, Colour colour);
void paint_item_icon_large(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y,
                           const Item& item, Colour colour);
void paint_kind_icon(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y, ItemKind kind,
                     Colour colour);
void paint_kind_icon_large(const IconAtlas* atlas, Framebuffer& framebuffer, i32 x, i32 y,
                           ItemKind kind, Colour colour);

// The shades every picture derives from its base colour, each opaque.
Colour icon_two_thirds(Colour colour); // each channel * 43692 >> 16
Colour icon_half(Colour colour);       // each channel >> 1
Colour icon_third(Colour colour);      // each channel / 3

} // namespace morva
