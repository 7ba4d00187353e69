// The compact strips' boxes in their slots, and their drawing.
#include "client/panels/compact_strips.h"

#include "client/panels/panel_draw.h"
#include "client/panels/town_banners.h"
#include "client/render/text.h"
#include "client/render/text_box.h"

#include <algorithm>

namespace morva {

namespace {

// The shutdown banner's fill, and the red used for both its accent bar and its text.
constexpr Colour SHUTDOWN_FILL = 0xDC780000u;
constexpr Colour SHUTDOWN_RED = 0xFFFF5050u;
// Width of the bar at each strip's left edge; COMPACT_TEXT_INSET begins past it.
constexpr i32 ACCENT_WIDTH = 2;

} // namespace

ScreenRect compact_strip_box(const ScreenRect& slot, std::size_t length)
{
    const i64 wanted = COMPACT_TEXT_INSET + static_cast<i64>(length) * text_advance(TextStyle::PixelSmall) +
                       COMPACT_TEXT_END;
    // Capped at the slot's width, so a long text is cut inside the box by draw_text_in_span and
    // never widens it.
    const i32 width = static_cast<i32>(std::min<i64>(wanted, slot.w));
    // Doubling the centre keeps the comparison exact where halving an odd slot width would round.
    // A slot left of the middle keeps the box at its left edge, one right of it at its right edge,
    // and only an exactly centred slot keeps the centred x.
    const i64 twice_centre = i64{slot.x} * 2 + slot.w;
    i32 x = slot.x + (slot.w - width) / 2;
    if (twice_centre < SCREEN_WIDTH)
        x = slot.x;
    else if (twice_centre > SCREEN_WIDTH)
        x = slot.x + slot.w - width;
    return {x, slot.y, width, slot.h};
}

void draw_compact_strip(Framebuffer& framebuffer, const ScreenRect& box, std::string_view text, Colour fill,
                        Colour accent, Colour colour)
{
    panel_fill(framebuffer, box.x, box.y, box.w, box.h, fill);
    panel_fill(framebuffer, box.x, box.y, ACCENT_WIDTH, box.h, accent);
    draw_text_in_span(framebuffer, {box.x + COMPACT_TEXT_INSET, box.w - COMPACT_TEXT_INSET - COMPACT_TEXT_END},
                      box.y + COMPACT_TEXT_TOP, text, TextStyle::PixelSmall, colour);
}

// Builds the same text the draw call builds, so for the same seconds the reported box matches the
// drawn one.
ScreenRect compact_shutdown_banner_box(const ScreenRect& slot, u32 seconds)
{
    BannerBuffer buffer;
    return compact_strip_box(slot, shutdown_banner_text(seconds, buffer).size());
}

void draw_compact_shutdown_banner(Framebuffer& framebuffer, const ScreenRect& slot, u32 seconds)
{
    BannerBuffer buffer;
    const std::string_view text = shutdown_banner_text(seconds, buffer);
    draw_compact_strip(framebuffer, compact_strip_box(slot, text.size()), text, SHUTDOWN_FILL, SHUTDOWN_RED,
                       SHUTDOWN_RED);
}

} // namespace morva
