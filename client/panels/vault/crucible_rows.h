// The crucible list's rows: one item row with its name, dotted leader and
// right-hand tag, and the labelled number lines of a yield column.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/text.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <optional>
#include <string_view>

namespace morva {

inline constexpr i32 ITEM_ROW_HEIGHT = 34;

// Where the rows of one list go and how their names are written.
struct ItemRowLayout {
    i32 top = 0;         // y of row 0
    i32 text_offset = 0; // added to a row's y for its text
    i32 text_height = 0; // line height of the name's style
    i32 char_width = 0;  // advance of the name's style; a row with 0 or less is not drawn
    TextStyle style = TextStyle::Classic;
};

// A caller's right-hand text in place of the amount.
struct ItemRowTag {
    Colour colour = 0;
    std::string_view text;
};

// The highlight of a selected list row: a band, a bar on its left and a line
// along its top and bottom rows.
void draw_selection_band(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h);

// One 34-pixel row (x 2 to 383) at top + 34 × index.
void draw_item_row(const ItemRowLayout& layout, Framebuffer& framebuffer, u32 index, const Item& item,
                   bool selected, std::optional<ItemRowTag> tag);

// A column of "{n} {label}" lines; each drawn line moves `row` on by one.
struct NumberLineCursor {
    Framebuffer& framebuffer;
    i32 x = 0;
    i32 base_y = 0;
    i32 pitch = 0;
    u32 row = 0;
    TextStyle style = TextStyle::Classic;
};

// Draws n and the label on the next line; n = 0 draws nothing and keeps the row.
void draw_labelled_number(NumberLineCursor& cursor, u32 n, std::string_view label, Colour colour);

} // namespace morva
