// The crucible list's item rows and yield lines.
#include "client/panels/vault/crucible_rows.h"

#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/format_decimal.h"
#include "client/render/icons/painted.h"

#include <algorithm>
#include <limits>
#include <string>

namespace morva {

namespace {

// A row spans x 2 to 383. The icon sits at x 6, the name starts at 40, and the right-hand tag ends
// at 378. The tag takes 9 pixels per character out of the name's 334-pixel room. Leader dots are
// spaced 12 pixels apart.
constexpr i32 ROW_LEFT = 2;
constexpr i32 ROW_WIDTH = 382;
constexpr i32 RIGHT_EDGE = 378;
constexpr i32 NAME_X = 40;
constexpr i32 NAME_ROOM = 334;
constexpr i32 LEADER_STEP = 12;
// A labelled line is never longer than this.
constexpr std::size_t NUMBER_LINE_MAX = 20;

} // namespace

// The band is filled first; the 4-pixel bar and the top and bottom lines are painted over it, so
// reordering the fills would hide them.
void draw_selection_band(Framebuffer& fb, i32 x, i32 y, i32 w, i32 h)
{
    panel_fill(fb, x, y, w, h, 0xFF193746u);
    panel_fill(fb, x, y, 4, h, 0xFFFFC85Au);
    panel_fill(fb, x, y, w, 1, 0xFF966E3Cu);
    panel_fill(fb, x, y + h - 1, w, 1, 0xFF966E3Cu);
}

void draw_item_row(const ItemRowLayout& layout, Framebuffer& fb, u32 index, const Item& item, bool selected,
                   std::optional<ItemRowTag> tag)
{
    // The name's room is divided by the character width: without one there is no row to lay out.
    if (layout.char_width <= 0)
        return;
    // Computed in i64 so that top + 34 × index cannot overflow. A row lying wholly above the
    // screen or starting below it is skipped.
    const i64 y64 = static_cast<i64>(layout.top) + static_cast<i64>(ITEM_ROW_HEIGHT) * index;
    if (y64 > static_cast<i64>(SCREEN_HEIGHT) || y64 < -ITEM_ROW_HEIGHT)
        return;
    const i32 y = static_cast<i32>(y64);

    if (selected)
        draw_selection_band(fb, ROW_LEFT, y, ROW_WIDTH, ITEM_ROW_HEIGHT);
    const Colour rarity = rarity_colour(item.rarity);
    paint_item_icon(fb, 6, y + 1, item, rarity);

    // The amount string lives outside the branch because `right` holds a view of it until the tag
    // is drawn.
    std::string amount_text;
    ItemRowTag right;
    if (tag) {
        right = *tag;
    } else {
        DecimalBuffer digits;
        // A stack whose amount is 0 is shown as "x1".
        amount_text = "x" + std::string(format_decimal(std::max<u32>(item.amount, 1), digits));
        right = {0xFF73645Au, amount_text};
    }
    // The tag is capped at 100 characters so 9 × length stays small, and it is placed to end at
    // RIGHT_EDGE.
    const i32 right_length = static_cast<i32>(std::min<std::size_t>(right.text.size(), 100));
    const i32 right_y = y + layout.text_offset + (layout.text_height - 8) / 2;
    panel_text(fb, RIGHT_EDGE - 9 * right_length, right_y, right.text, TextStyle::Classic, right.colour);

    // The name gets the room the tag leaves, divided by the character width. For example, with tag
    // "x12", 334 − 27 = 307 pixels, and at width 9 that is 34 characters. A tag wider than the
    // room leaves 0 characters.
    const i32 name_chars = std::max(0, (NAME_ROOM - 9 * right_length) / layout.char_width);
    const std::string_view name =
        std::string_view(item.name).substr(0, static_cast<std::size_t>(name_chars));
    panel_text(fb, NAME_X, y + layout.text_offset, name, layout.style, selected ? rarity : colour_divided(rarity, 2));

    const Colour dot = selected ? 0xFF5F483Cu : 0xFF3E3028u;
    // Dots start 52 pixels past the name's end and stop 4 pixels before the tag. Each is drawn 6
    // pixels left of its step. For example, a 10-character name at width 9 starts them at 142.
    const i64 leader_end = RIGHT_EDGE - 4 - 9 * static_cast<i64>(right_length);
    for (i64 x = static_cast<i64>(layout.char_width) * static_cast<i64>(name.size()) + 52; x <= leader_end;
         x += LEADER_STEP)
        panel_text(fb, static_cast<i32>(x - 6), y + 13, ".", TextStyle::PixelSmall, dot);
}

// A zero skips the line and leaves the row where it was, so the numbers that are shown stay packed
// together.
void draw_labelled_number(NumberLineCursor& cursor, u32 n, std::string_view label, Colour colour)
{
    if (n == 0)
        return;
    DecimalBuffer digits;
    std::string text = std::string(format_decimal(n, digits)) + " " + std::string(label);
    // The text is cut to NUMBER_LINE_MAX characters.
    text.resize(std::min(text.size(), NUMBER_LINE_MAX));
    // The row is counted from 1, so the first line sits one pitch below base_y. A y outside the
    // i32 range is not drawn, but the row still advances.
    const i64 y = static_cast<i64>(cursor.base_y) + static_cast<i64>(cursor.pitch) * (static_cast<i64>(cursor.row) + 1);
    if (y >= std::numeric_limits<i32>::min() && y <= std::numeric_limits<i32>::max())
        panel_text(cursor.framebuffer, cursor.x, static_cast<i32>(y), text, cursor.style, colour);
    ++cursor.row;
}

} // namespace morva
