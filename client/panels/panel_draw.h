// The drawing calls every panel goes through. Texts are observed where they
// are drawn (draw_text); the panels' rectangles and icons are observed here,
// so that a layout can be checked call by call without comparing pixels.
#pragma once

#include "client/render/draw_observer.h"
#include "client/render/framebuffer.h"
#include "client/render/text.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <cstddef>
#include <string_view>

namespace morva {

// The observer's names as the panels' tests know them.
using PanelDrawCall = DrawCall;
using PanelDrawObserver = DrawObserver;
using ScopedPanelDrawObserver = ScopedDrawObserver;

void panel_text(Framebuffer& framebuffer, i32 x, i32 y, std::string_view text, TextStyle style, Colour colour);
void panel_fill(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, Colour colour);
void panel_dim(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, i32 divisor);
// An item's icon in the 64×64 cell at (x, y), tinted.
void panel_gear_icon(Framebuffer& framebuffer, i32 x, i32 y, const Item& item, Colour tint);
// A kind's shape in the 64×64 cell at (x, y) in one colour (empty-slot placeholders).
void panel_kind_icon(Framebuffer& framebuffer, i32 x, i32 y, ItemKind kind, Colour colour);

// Text centred on the screen's width at row y: it starts at (W − width) / 2.
void panel_text_centred(Framebuffer& framebuffer, i32 y, std::string_view text, TextStyle style, Colour colour);
// The two tabs at the top of the bag screens (inventory and loadout, deposit
// and withdraw): large text from x 8, the second 20 pixels after the first,
// the chosen one bright with a 3-pixel underline as wide as its word.
void panel_tabs(Framebuffer& framebuffer, std::string_view first, std::string_view second, bool first_chosen);
// A one-pixel frame around the rectangle.
void panel_outline(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, Colour colour);

// The town panels' highlight of the selected row: the fill, a 4-pixel bar at
// its left edge and, with RowEdges::Lines, a line along its top and bottom.
inline constexpr Colour SELECTED_ROW_FILL = 0xff193746;
inline constexpr Colour SELECTED_ROW_BAR = 0xffffc85a;
inline constexpr Colour SELECTED_ROW_LINE = 0xff966e3c;
// The blue of crux ingot amounts, in the vendor's prices and the forge's fees.
inline constexpr Colour INGOT_BLUE = 0xff7696b9;
enum class RowEdges : u8 { None, Lines };
void panel_selected_row(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, RowEdges edges,
                        Colour fill = SELECTED_ROW_FILL);

// A frame `thickness` pixels wide along the inside of the rectangle's four edges.
void panel_border(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, i32 thickness, Colour colour);

// A filled box with a frame of `thickness` pixels along the inside of its edges.
void panel_box(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, Colour fill, i32 thickness, Colour frame);

// Where a text of `length` bytes starts so that it is centred in [left, left + width)
// at `advance` pixels per byte; the remainder of an odd split is dropped.
i32 centred_text_x(i32 left, i32 width, std::size_t length, i32 advance);

// Each channel of the colour divided by n (n ≥ 1), alpha 0xff.
Colour colour_divided(Colour colour, u32 n);

} // namespace morva
