// The panels' drawing wrappers, each telling the drawing observer of its call.
#include "client/panels/panel_draw.h"

#include "client/render/icons/painted.h"
#include "client/render/rect.h"

#include <algorithm>

namespace morva {

// Routes panel drawing through one set of calls. Fills, dims and icons paint first, then report a
// DrawCall when draw_observed() is true; text goes straight to draw_text. The composite helpers
// (tabs, outline, selected row, border, box) are built from panel_fill and panel_text, so each
// rectangle they draw is reported as well. centred_text_x and colour_divided are plain arithmetic
// for layout and shading.
void panel_text(Framebuffer& framebuffer, i32 x, i32 y, std::string_view text, TextStyle style, Colour colour)
{
    draw_text(framebuffer, x, y, text, style, colour);
}

void panel_fill(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, Colour colour)
{
    fill_rect(framebuffer, x, y, w, h, colour);
    if (draw_observed())
        notify_draw(PanelDrawCall::Kind::Fill, x, y, w, h, colour);
}

void panel_dim(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, i32 divisor)
{
    dim_rect(framebuffer, x, y, w, h, divisor);
    if (draw_observed())
        notify_draw(PanelDrawCall::Kind::Dim, x, y, w, h, static_cast<Colour>(divisor));
}

void panel_gear_icon(Framebuffer& framebuffer, i32 x, i32 y, const Item& item, Colour tint)
{
    paint_item_icon_large(framebuffer, x, y, item, tint);
    if (draw_observed())
        notify_draw(PanelDrawCall::Kind::GearIcon, x, y, ICON_LARGE_SIZE, ICON_LARGE_SIZE, tint, item.slot);
}

void panel_kind_icon(Framebuffer& framebuffer, i32 x, i32 y, ItemKind kind, Colour colour)
{
    paint_kind_icon_large(framebuffer, x, y, kind, colour);
    if (draw_observed())
        notify_draw(PanelDrawCall::Kind::KindIcon, x, y, ICON_LARGE_SIZE, ICON_LARGE_SIZE, colour, kind);
}

void panel_text_centred(Framebuffer& framebuffer, i32 y, std::string_view text, TextStyle style, Colour colour)
{
    panel_text(framebuffer, (SCREEN_WIDTH - text_width(text, style)) / 2, y, text, style, colour);
}

void panel_tabs(Framebuffer& framebuffer, std::string_view first, std::string_view second, bool first_chosen)
{
    constexpr Colour CHOSEN = 0xFFF0E1DCu;
    constexpr Colour OTHER = 0xFF645048u;
    constexpr Colour UNDERLINE = 0xFFC88C64u;
    const i32 first_width = text_width(first, TextStyle::ClassicLarge);
    // The second tab starts 20 pixels after the first word's measured width.
    const i32 second_x = 8 + first_width + 20;
    panel_text(framebuffer, 8, 2, first, TextStyle::ClassicLarge, first_chosen ? CHOSEN : OTHER);
    panel_text(framebuffer, second_x, 2, second, TextStyle::ClassicLarge, first_chosen ? OTHER : CHOSEN);
    if (first_chosen)
        panel_fill(framebuffer, 8, 16, first_width, 3, UNDERLINE);
    else
        panel_fill(framebuffer, second_x, 16, text_width(second, TextStyle::ClassicLarge), 3, UNDERLINE);
}

void panel_outline(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, Colour colour)
{
    panel_border(framebuffer, x, y, w, h, 1, colour);
}

void panel_selected_row(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, RowEdges edges, Colour fill)
{
    panel_fill(framebuffer, x, y, w, h, fill);
    panel_fill(framebuffer, x, y, 4, h, SELECTED_ROW_BAR);
    if (edges == RowEdges::Lines) {
        panel_fill(framebuffer, x, y, w, 1, SELECTED_ROW_LINE);
        panel_fill(framebuffer, x, y + h - 1, w, 1, SELECTED_ROW_LINE);
    }
}

// Four fills, top, bottom, left and right, so each corner is painted twice. The edges lie inside
// the rectangle: x 10, w 50 and thickness 2 put the right edge on x 58 and 59.
void panel_border(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, i32 thickness, Colour colour)
{
    panel_fill(framebuffer, x, y, w, thickness, colour);
    panel_fill(framebuffer, x, y + h - thickness, w, thickness, colour);
    panel_fill(framebuffer, x, y, thickness, h, colour);
    panel_fill(framebuffer, x + w - thickness, y, thickness, h, colour);
}

void panel_box(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, Colour fill, i32 thickness, Colour frame)
{
    panel_fill(framebuffer, x, y, w, h, fill);
    panel_border(framebuffer, x, y, w, h, thickness, frame);
}

i32 centred_text_x(i32 left, i32 width, std::size_t length, i32 advance)
{
    // Longer texts than any screen line start at the left edge minus their
    // overflow; the clamp only keeps the product inside i32.
    const i64 text_width = static_cast<i64>(std::min<std::size_t>(length, 100'000)) * advance;
    // Left 0, width 640, length 5 and advance 12 give (640 − 60) / 2 = 290.
    return static_cast<i32>(left + (width - text_width) / 2);
}

// n 0 is treated as 1 to avoid dividing by zero. Each channel is divided on its own and the input
// alpha is replaced, so 0xFFC86432 over 2 gives 0xFF643219.
Colour colour_divided(Colour colour, u32 n)
{
    if (n == 0)
        n = 1;
    const u32 r = ((colour >> 16) & 0xFFu) / n;
    const u32 g = ((colour >> 8) & 0xFFu) / n;
    const u32 b = (colour & 0xFFu) / n;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

} // namespace morva
