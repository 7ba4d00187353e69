// The BUG REPORT overlay's picture: panel, rows, thumbnail and buttons.
#include "client/services/bug_report/bug_report_draw.h"
#include "model/ints.h"

#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "client/render/text.h"

#include <string>

namespace morva {

namespace {

// TITLE_COLOUR, ROW_SELECTED_COLOUR and TICK_COLOUR hold the same value, so a selected row's box
// and label match the title and the ticks; each is its own constant, so changing one leaves the
// others as they are.
constexpr Colour PANEL_COLOUR = 0xFF120C0C;
constexpr Colour BORDER_COLOUR = 0xFFB48C28;
constexpr Colour TITLE_COLOUR = 0xFFC8C828;
constexpr Colour SEED_COLOUR = 0xFF8C8C8C;
constexpr Colour ROW_BAND_COLOUR = 0xFF3C3C14;
constexpr Colour ROW_SELECTED_COLOUR = 0xFFC8C828;
constexpr Colour ROW_COLOUR = 0xFFB4B4B4;
constexpr Colour TICK_COLOUR = 0xFFC8C828;
constexpr Colour BUTTON_SELECTED_COLOUR = 0xFF505014;
constexpr Colour BUTTON_COLOUR = 0xFF281E14;
constexpr Colour BUTTON_EDGE_COLOUR = 0xC8B48C28; // drawn blended with its alpha
constexpr Colour BUTTON_TEXT_SELECTED_COLOUR = 0xFFDCDC28;
constexpr Colour BUTTON_TEXT_COLOUR = 0xFFA0A0A0;
constexpr Colour HINT_COLOUR = 0xFF505050;

// With a step of 4 the 160x120 thumbnail reads source columns 0, 4, ..., 636 and source rows 0, 4,
// ..., 476, all counted from the frame's top-left corner.
constexpr i32 THUMBNAIL_WIDTH = 160;
constexpr i32 THUMBNAIL_HEIGHT = 120;
constexpr i32 THUMBNAIL_STEP = 4;

// A 2-pixel frame just inside the rectangle.
void draw_border(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
                 Colour colour)
{
    // The top and bottom strips span the full width and the side strips the full height, so they
    // overlap at the four corners.
    fill_rect(framebuffer, x, y, w, 2, colour);
    fill_rect(framebuffer, x, y + h - 2, w, 2, colour);
    fill_rect(framebuffer, x, y, 2, h, colour);
    fill_rect(framebuffer, x + w - 2, y, 2, h, colour);
}

// Every fourth pixel of every fourth row of the frozen frame, opaque, at full
// brightness although the screen around it is darkened.
void draw_thumbnail(const std::vector<u8>& frame, Framebuffer& framebuffer, i32 x, i32 y)
{
    // An empty or short frame copy returns here, before the frame lines at the end, so nothing at
    // all is drawn: neither the thumbnail nor its border.
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr || frame.size() < BACK_BUFFER_BYTES)
        return;
    for (i32 j = 0; j < THUMBNAIL_HEIGHT; ++j) {
        for (i32 i = 0; i < THUMBNAIL_WIDTH; ++i) {
            // Each pixel off the surface is skipped on its own, so a thumbnail partly off-screen
            // still draws its visible part.
            if (!on_surface(x + i, y + j))
                continue;
            // The source is 4 bytes per pixel with SCREEN_WIDTH pixels per row. For example, i = 2
            // and j = 1 read source row 4, column 8, at byte offset (4 * SCREEN_WIDTH + 8) * 4.
            const std::size_t from = (std::size_t(j) * THUMBNAIL_STEP * SCREEN_WIDTH + std::size_t(i) * THUMBNAIL_STEP) * 4;
            u8* to = pixel_at(surface, x + i, y + j);
            // The first three bytes are copied in their stored order and the fourth is forced to
            // 255, whatever alpha the frame held.
            to[0] = frame[from];
            to[1] = frame[from + 1];
            to[2] = frame[from + 2];
            to[3] = 255;
        }
    }
    // The 1-pixel frame runs from (x-1, y-1) to (x+160, y+120), just outside the sampled area, so
    // it never covers a thumbnail pixel.
    fill_rect(framebuffer, x - 1, y - 1, THUMBNAIL_WIDTH + 2, 1, BORDER_COLOUR);
    fill_rect(framebuffer, x - 1, y + THUMBNAIL_HEIGHT, THUMBNAIL_WIDTH + 2, 1, BORDER_COLOUR);
    fill_rect(framebuffer, x - 1, y - 1, 1, THUMBNAIL_HEIGHT + 2, BORDER_COLOUR);
    fill_rect(framebuffer, x + THUMBNAIL_WIDTH, y - 1, 1, THUMBNAIL_HEIGHT + 2, BORDER_COLOUR);
}

void draw_category_row(const BugReportForm& form, std::size_t row, Framebuffer& framebuffer, i32 x0,
                       i32 y0)
{
    // Rows are 22 pixels apart. Row 0's band starts at y0+50 and row 3's at y0+116.
    const i32 offset = 22 * static_cast<i32>(row);
    const bool selected = form.cursor == row;
    const Colour colour = selected ? ROW_SELECTED_COLOUR : ROW_COLOUR;
    if (selected)
        fill_rect(framebuffer, x0 + 12, y0 + 50 + offset, 220, 18, ROW_BAND_COLOUR);
    // The check box is layered: an 11x11 square in the row colour, a 9x9 interior refilled with
    // the panel colour to leave a 1-pixel edge, then a 7x7 tick inset one more pixel when the
    // category is ticked.
    fill_rect(framebuffer, x0 + 16, y0 + 53 + offset, 11, 11, colour);
    fill_rect(framebuffer, x0 + 17, y0 + 54 + offset, 9, 9, PANEL_COLOUR);
    if (form.categories[row])
        fill_rect(framebuffer, x0 + 18, y0 + 55 + offset, 7, 7, TICK_COLOUR);
    // `row` must be below BUG_CATEGORIES.size(); the caller's loop keeps it so.
    draw_text(framebuffer, x0 + 31, y0 + 52 + offset, BUG_CATEGORIES[row], TextStyle::PixelMedium, colour);
}

void draw_button(Framebuffer& framebuffer, i32 x, i32 y, std::string_view label, bool selected)
{
    // A 96x26 button with 1-pixel edges only at the top (y) and the bottom (y+25). The edges are
    // blended using the alpha taken from BUTTON_EDGE_COLOUR itself.
    fill_rect(framebuffer, x, y, 96, 26, selected ? BUTTON_SELECTED_COLOUR : BUTTON_COLOUR);
    const auto edge_alpha = static_cast<u8>(colour_alpha(BUTTON_EDGE_COLOUR));
    blend_rect(framebuffer, x, y, 96, 1, BUTTON_EDGE_COLOUR, edge_alpha);
    blend_rect(framebuffer, x, y + 25, 96, 1, BUTTON_EDGE_COLOUR, edge_alpha);
    draw_text(framebuffer, x + 12, y + 6, label, TextStyle::PixelMedium,
              selected ? BUTTON_TEXT_SELECTED_COLOUR : BUTTON_TEXT_COLOUR);
}

} // namespace

void draw_bug_report(const BugReportForm& form, Framebuffer& framebuffer)
{
    const auto width = SCREEN_WIDTH;
    const auto height = SCREEN_HEIGHT;
    // Integer division centres the panel; an odd leftover pixel goes to the right and bottom.
    const i32 x0 = (width - BUG_REPORT_PANEL_WIDTH) / 2;
    const i32 y0 = (height - BUG_REPORT_PANEL_HEIGHT) / 2;

    // The whole screen is dimmed before the panel is filled, so only the area outside the panel
    // stays visibly darkened. The thumbnail reads form.frame_copy, not the dimmed surface.
    dim_rect(framebuffer, 0, 0, width, height, 4);
    fill_rect(framebuffer, x0, y0, BUG_REPORT_PANEL_WIDTH, BUG_REPORT_PANEL_HEIGHT, PANEL_COLOUR);
    draw_border(framebuffer, x0, y0, BUG_REPORT_PANEL_WIDTH, BUG_REPORT_PANEL_HEIGHT, BORDER_COLOUR);
    draw_text(framebuffer, x0 + 150, y0 + 10, "BUG REPORT", TextStyle::PixelMedium, TITLE_COLOUR);
    // Twenty digits run 9 pixels further right than the nineteen the line is
    // laid out for; the thumbnail frame starts lower, so nothing is covered.
    if (form.seed)
        draw_text(framebuffer, x0 + 16, y0 + 30, "SEED: " + std::to_string(*form.seed), TextStyle::Classic,
                  SEED_COLOUR);
    // The thumbnail covers x0+246 to x0+405 and y0+46 to y0+165, which stays inside the 2-pixel
    // border that starts at x0+418.
    draw_thumbnail(form.frame_copy, framebuffer, x0 + 246, y0 + 46);
    // The last row's band ends at y0 + 50 + 22 * (n - 1) + 18, where n is the number of
    // categories.
    for (std::size_t row = 0; row < BUG_CATEGORIES.size(); ++row)
        draw_category_row(form, row, framebuffer, x0, y0);
    // The highlight follows the cursor: 6 is SUBMIT and 7 is CANCEL. The button centres, x0+105
    // and x0+315, sit equally far from the panel's middle at x0+210.
    draw_button(framebuffer, x0 + 57, y0 + 224, "SUBMIT", form.cursor == BUG_REPORT_SUBMIT_ROW);
    draw_button(framebuffer, x0 + 267, y0 + 224, "CANCEL", form.cursor == BUG_REPORT_CANCEL_ROW);
    // The hint sits below the buttons, which end at y0+249, and above the bottom border at y0+298.
    draw_text(framebuffer, x0 + 102, y0 + 278, "A: SELECT/TOGGLE  B: CANCEL", TextStyle::Classic, HINT_COLOUR);
}

} // namespace morva
