// The quick-chat wheel: header with the category pager, four wedges, the phrases and the hub.
#include "client/panels/social/quick_chat.h"

#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "client/render/shapes.h"
#include "client/render/text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morva {

namespace {

// Pixel radius of the wedge disc; draw_wedges walks every row from -140 to 140 around the centre,
// and the outer rim is dotted at this radius and one less.
constexpr i32 WHEEL_RADIUS = 140;
constexpr i32 HUB_RADIUS = 35;

constexpr Colour HEADER_FILL = 0xFF0E1932u;
constexpr Colour HEADER_LINE = 0xFF1E376Eu;
constexpr Colour PAGER_COLOUR = 0xFF647682u;
constexpr Colour TITLE_COLOUR = 0xFFE1C8D2u;
constexpr Colour WEDGE_SELECTED = 0xFF164182u;
constexpr Colour WEDGE_PLAIN = 0xFF0F1C37u;
constexpr Colour DIAGONAL_COLOUR = 0xFF1E304Bu;
constexpr Colour RIM_COLOUR = 0xFF1E376Eu;
constexpr Colour PHRASE_SELECTED = 0xFFCDF5FFu;
constexpr Colour PHRASE_PLAIN = 0xFF8494A0u;
constexpr Colour HUB_FILL = 0xFF0A1226u;
constexpr Colour HUB_RIM = 0xFF19325Au;
constexpr Colour PIP_CURRENT = 0xFF50AADCu;
constexpr Colour PIP_OTHER = 0xFF16263Cu;
constexpr Colour FOOTER_COLOUR = 0xFF70808Cu;

// Wedges and phrases share the phrase numbers: 0 Up, 1 Down, 2 Left, 3 Right;
// no wedge has this one.
constexpr u32 NO_SELECTION = 4;

// A wedge lights only when its number equals the selection, so NO_SELECTION (4) leaves all four
// plain.
Colour wedge_colour(u32 selected, u32 wedge)
{
    return selected == wedge ? WEDGE_SELECTED : WEDGE_PLAIN;
}

// Fills the inclusive run x0..x1 on one row and draws nothing when the run is empty (x0 > x1),
// which the side wedges hit on rows where the diagonal reaches the disc edge.
void fill_span(Framebuffer& framebuffer, i32 x0, i32 x1, i32 y, Colour colour)
{
    if (x0 <= x1) {
        fill_rect(framebuffer, x0, y, x1 - x0 + 1, 1, colour);
    }
}

// The disc split along its diagonals, row by row.
void draw_wedges(Framebuffer& framebuffer, i32 cx, i32 cy, u32 selected)
{
    // Rows outside the screen height are skipped whole; columns are left to fill_rect.
    for (i32 r = -WHEEL_RADIUS; r <= WHEEL_RADIUS; ++r) {
        const i32 y = cy + r;
        if (y < 0 || y >= SCREEN_HEIGHT) {
            continue;
        }
        // Half-width of the disc on this row, truncated: r = 0 gives 140, r = ±140 gives 0, r =
        // -50 gives sqrt(17100) = 130.
        const i32 h = static_cast<i32>(std::sqrt(static_cast<double>(WHEEL_RADIUS * WHEEL_RADIUS - r * r)));
        // Cells with |x - cx| <= |r| lie between the diagonals and belong to Up (rows above) or
        // Down (rows below), capped at the disc edge; for r = -50 Up covers cx-50..cx+50, Left
        // cx-130..cx-51 and Right cx+51..cx+130. The centre row r = 0 has no Up or Down part and
        // leaves pixel cx unfilled.
        const i32 distance = std::abs(r);
        if (r < 0) {
            const i32 a = std::min(h, distance);
            fill_span(framebuffer, cx - a, cx + a, y, wedge_colour(selected, 0));
        } else if (r > 0) {
            const i32 a = std::min(h, distance);
            fill_span(framebuffer, cx - a, cx + a, y, wedge_colour(selected, 1));
        }
        // Side wedges exist only where the diagonal is still inside the disc; at r = -120, h is 72
        // and distance 120, so that row is all Up.
        if (distance < h) {
            fill_span(framebuffer, cx - h, cx - distance - 1, y, wedge_colour(selected, 2));
            fill_span(framebuffer, cx + distance + 1, cx + h, y, wedge_colour(selected, 3));
        }
    }
}

// Single pixels around a circle at `steps` equal angles, each point rounded.
void draw_dotted_rim(Framebuffer& framebuffer, i32 cx, i32 cy, i32 radius, i32 steps, Colour colour)
{
    // Points are spaced by angle, not by pixel, so the step count must exceed the circumference to
    // close the ring: 1120 steps at radius 140 is about 1.27 points per pixel of its roughly
    // 880-pixel length.
    for (i32 k = 0; k < steps; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / steps;
        const auto x = static_cast<i32>(std::lround(cx + radius * std::cos(angle)));
        const auto y = static_cast<i32>(std::lround(cy + radius * std::sin(angle)));
        fill_rect(framebuffer, x, y, 1, 1, colour);
    }
}

// The header is a 26-pixel band whose last row (y 25) is the rule line; the neighbouring category
// titles wrap around the table, and adding QUICK_CHAT_CATEGORIES before subtracting 1 keeps the
// unsigned index from going below zero for category 0.
void draw_header(Framebuffer& framebuffer, i32 cx, u32 category)
{
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, 26, HEADER_FILL);
    fill_rect(framebuffer, 0, 25, SCREEN_WIDTH, 1, HEADER_LINE);
    const std::string_view previous = QUICK_CHAT_TABLE[(category + QUICK_CHAT_CATEGORIES - 1) % QUICK_CHAT_CATEGORIES].title;
    const std::string_view next = QUICK_CHAT_TABLE[(category + 1) % QUICK_CHAT_CATEGORIES].title;
    const std::string_view current = QUICK_CHAT_TABLE[category].title;
    draw_text(framebuffer, 8, 9, "< L1", TextStyle::Classic, PAGER_COLOUR);
    draw_text(framebuffer, 49, 9, previous, TextStyle::PixelSmall, PAGER_COLOUR);
    // Right-aligns the next title so it ends 49 pixels from the right edge, counting 6 pixels per
    // PixelSmall glyph.
    draw_text(framebuffer, SCREEN_WIDTH - 6 * static_cast<i32>(next.size()) - 49, 9, next, TextStyle::PixelSmall, PAGER_COLOUR);
    draw_text(framebuffer, SCREEN_WIDTH - 44, 9, "R1 >", TextStyle::Classic, PAGER_COLOUR);
    // Centres the title on cx at 13 pixels per ClassicLarge glyph: a 6-letter title starts 39
    // pixels left of cx.
    draw_text(framebuffer, cx - 13 * static_cast<i32>(current.size()) / 2, 7, current, TextStyle::ClassicLarge,
              TITLE_COLOUR);
}

void draw_phrases(Framebuffer& framebuffer, i32 cx, i32 cy, u32 category, u32 selected)
{
    // Anchors sit 90 pixels from the centre in phrase order Up, Down, Left, Right, the same
    // numbers the wedges use.
    constexpr std::array<std::array<i32, 2>, 4> ANCHORS = {{{0, -90}, {0, 90}, {-90, 0}, {90, 0}}};
    for (u32 p = 0; p < 4; ++p) {
        const PhraseLines phrase = split_phrase(QUICK_CHAT_TABLE[category].phrases[p]);
        const i32 ax = cx + ANCHORS[p][0];
        const i32 ay = cy + ANCHORS[p][1];
        const Colour colour = selected == p ? PHRASE_SELECTED : PHRASE_PLAIN;
        const i32 single_line_drop = phrase.count == 1 ? 5 : 0;
        for (std::size_t k = 0; k < phrase.count; ++k) {
            const std::string_view line = phrase.lines[k];
            // Each line is centred on its anchor at 9 pixels per Classic glyph.
            const i32 x = ax - 9 * static_cast<i32>(line.size()) / 2;
            // Lines stack 10 pixels apart from 9 above the anchor (two lines land at ay-9 and
            // ay+1); a lone line drops 5 to ay-4 so it sits near the middle of where two would be.
            const i32 y = ay - 9 + 10 * static_cast<i32>(k) + single_line_drop;
            draw_text(framebuffer, x, y, line, TextStyle::Classic, colour);
        }
    }
}

} // namespace

void draw_quick_chat_wheel(Framebuffer& framebuffer, const QuickChatState& state, i32 hint_y)
{
    const i32 cx = SCREEN_WIDTH / 2;
    const i32 cy = SCREEN_HEIGHT / 2;
    // The modulo keeps the table index in range whatever category the state holds.
    const u32 category = state.category % QUICK_CHAT_CATEGORIES;
    // Only mode 1 shows a highlighted phrase; any other mode draws every wedge and phrase plain.
    const u32 selected = state.mode == 1 ? state.phrase : NO_SELECTION;

    // Paint order matters: the hub is filled after the wedges and diagonals so it covers their
    // meeting point, and the phrases come after the wedges so text stays on top.
    dim_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 2);
    draw_header(framebuffer, cx, category);
    draw_wedges(framebuffer, cx, cy, selected);
    // Each diagonal is drawn twice, one pixel apart, for a 2-pixel line; its ends at ±98 lie just
    // inside the rim, since 140 / sqrt(2) is about 99.
    draw_line(framebuffer, cx - 98, cy - 98, cx + 98, cy + 98, DIAGONAL_COLOUR);
    draw_line(framebuffer, cx - 98, cy - 97, cx + 98, cy + 99, DIAGONAL_COLOUR);
    draw_line(framebuffer, cx + 98, cy - 98, cx - 98, cy + 98, DIAGONAL_COLOUR);
    draw_line(framebuffer, cx + 98, cy - 97, cx - 98, cy + 99, DIAGONAL_COLOUR);
    draw_dotted_rim(framebuffer, cx, cy, WHEEL_RADIUS, 1120, RIM_COLOUR);
    draw_dotted_rim(framebuffer, cx, cy, WHEEL_RADIUS - 1, 1112, RIM_COLOUR);
    draw_phrases(framebuffer, cx, cy, category, selected);
    fill_circle(framebuffer, cx, cy, HUB_RADIUS, HUB_FILL);
    draw_dotted_rim(framebuffer, cx, cy, HUB_RADIUS, 280, HUB_RIM);
    draw_dotted_rim(framebuffer, cx, cy, HUB_RADIUS - 1, 272, HUB_RIM);
    // Category pips are 12 pixels apart starting 24 left of centre, 16 pixels below the disc's
    // bottom edge, with the current category in the brighter colour.
    for (u32 k = 0; k < QUICK_CHAT_CATEGORIES; ++k) {
        fill_circle(framebuffer, cx - 24 + 12 * static_cast<i32>(k), cy + 156, 3, k == category ? PIP_CURRENT : PIP_OTHER);
    }
    // The 19-character footer is 171 pixels wide in Classic, so starting 85 left of cx centres it;
    // hint_y comes from the caller.
    draw_text(framebuffer, cx - 85, hint_y, "A: SEND   B: CANCEL", TextStyle::Classic, FOOTER_COLOUR);
}

} // namespace morva
