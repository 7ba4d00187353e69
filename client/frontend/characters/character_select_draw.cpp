// CHOOSE CHARACTER's picture: the list with its create row, status and hint,
// the delete box over it, and the creation views' pages on top.
#include "client/frontend/characters/character_create.h"
#include "model/ints.h"

#include "client/render/centred_text.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/render/text_box.h"

namespace morva {

namespace {

// Paints the character-selection screen from its state without changing it. draw_list lays down
// the background, username, title, one row per character, the create row while the account has
// fewer than MAX_CHARACTERS, the status line and the button hint. draw_character_select then draws
// either the delete box or the creation view over the list. Rows are spaced ROW_HEIGHT apart from
// list_top, and a row is highlighted only while the List view holds the buttons.
constexpr Colour LIST_BACKGROUND = 0xFF0C0808;
constexpr Colour USERNAME = 0xFF786464;
constexpr Colour LIST_TITLE = 0xFF50A0C8;
constexpr Colour LIST_RULE = 0xFF645028;
constexpr Colour SELECTED_BAND = 0xFF193746;
constexpr Colour SELECTED_MARKER = 0xFFFFC85A;
constexpr Colour NAME_SELECTED = 0xFFFFFFFF;
constexpr Colour NAME = 0xFFCDC8C8;
constexpr Colour CLASS_SELECTED = 0xFFC8C828;
constexpr Colour CLASS = 0xFF826E64;
constexpr Colour CREATE_SELECTED = 0xFFC8C828;
constexpr Colour CREATE = 0xFF648250;
constexpr Colour STATUS = 0xFF3C3CDC;
constexpr Colour LIST_HINT = 0xFF9B8C8C;
constexpr Colour BOX = 0xFF0E0A0C;
constexpr Colour BOX_BORDER = 0xFF2828A0;
constexpr Colour BOX_TITLE = 0xFF3C3CDC;
constexpr Colour BOX_NAME = 0xFFDCDCDC;
constexpr Colour BOX_LINE = 0xFF1E1E32;
constexpr Colour ARM_TEXT = 0xFF8C7878;
constexpr Colour ARMED_TEXT = 0xFF3C64DC;
constexpr Colour BOX_HINT = 0xFF3C3C64;

constexpr i32 ROW_HEIGHT = 52;


// Scales with the screen height and rounds down: a height of 480 gives 68, and 240 gives 34.
i32 list_top(i32 height) { return height * 68 / 480; }

void draw_list(const CharacterSelectScreen& screen, Framebuffer& framebuffer, i32 width,
               i32 height)
{
    fill_rect(framebuffer, 0, 0, width, height, LIST_BACKGROUND);
    draw_text_in_span(framebuffer, {8, width - 16}, 16, screen.username, TextStyle::Classic, USERNAME, TextAlign::Centre);
    draw_text(framebuffer, (width - 288) / 2, 30, "CHOOSE CHARACTER", TextStyle::PixelLarge, LIST_TITLE);
    fill_rect(framebuffer, 40, 60, width - 80, 1, LIST_RULE);

    // In the delete box or the creation pages the cursor row is left unhighlighted, so the list
    // reads as background.
    const bool on_list = std::holds_alternative<CharacterView::List>(screen.view.value);
    const i32 y0 = list_top(height);
    // Rows past the bottom of the screen (a server listing more characters
    // than the account may have) are not drawn.
    i32 rows = 0;
    for (std::size_t i = 0; i < screen.characters.size(); ++i) {
        // u is the y of the class line; the band starts 28 above it and the name 20 above it. With
        // y0 = 68, row 1 gives u = 146 and a band from 118 to 166.
        const i32 u = y0 + 26 + ROW_HEIGHT * static_cast<i32>(i);
        // Later rows only lie lower, so the loop stops at the first row that is off screen rather
        // than skipping it.
        if (u - 28 >= height)
            break;
        const bool selected = on_list && screen.cursor == i;
        if (selected) {
            fill_rect(framebuffer, 40, u - 28, width - 80, 48, SELECTED_BAND);
            fill_rect(framebuffer, 40, u - 28, 4, 48, SELECTED_MARKER);
        }
        const CharacterSummary& character = screen.characters[i];
        // A name stays inside the row's band, 8 pixels short of its right end.
        draw_text_in_span(framebuffer, {52, width - 40 - 8 - 52}, u - 20, character.name, TextStyle::PixelMedium,
                          selected ? NAME_SELECTED : NAME);
        draw_text(framebuffer, 52, u, class_label(character.class_), TextStyle::PixelMedium,
                  selected ? CLASS_SELECTED : CLASS);
        // Counts drawn rows, the create row included, so the status line sits under whatever was
        // actually drawn.
        ++rows;
    }

    const std::size_t count = screen.characters.size();
    // The create row sits one full row below the last character. With two characters and y0 = 68,
    // f = 172, the band starts at 170 and the text at 188. This row skips the off-screen check the
    // character rows make.
    if (count < MAX_CHARACTERS) {
        const i32 f = y0 + ROW_HEIGHT * static_cast<i32>(count);
        // The cursor value equal to the character count selects the create row.
        const bool selected = on_list && screen.cursor == count;
        if (selected) {
            fill_rect(framebuffer, 40, f - 2, width - 80, 48, SELECTED_BAND);
            fill_rect(framebuffer, 40, f - 2, 4, 48, SELECTED_MARKER);
        }
        draw_text(framebuffer, 52, f + 16, "+ CREATE NEW CHARACTER", TextStyle::PixelMedium,
                  selected ? CREATE_SELECTED : CREATE);
        ++rows;
    }

    // With two characters and the create row (rows = 3), y0 = 68 places the status at 68 + 156 + 6
    // = 230.
    if (screen.status)
        draw_text_in_span(framebuffer, {8, width - 16}, y0 + ROW_HEIGHT * rows + 6, *screen.status, TextStyle::PixelMedium,
                          STATUS, TextAlign::Centre);

    // X:DELETE is offered only while the cursor is on a character row, never on the create row.
    // The hint follows the cursor whichever view is open.
    const std::string_view hint =
        screen.cursor < count ? "B:BACK  A:SELECT  X:DELETE" : "B:BACK  A:SELECT";
    draw_centred_across(framebuffer, width, height - 13, hint, TextStyle::Classic, LIST_HINT);
}

void draw_confirm_delete(const CharacterSelectScreen& screen, const CharacterView::ConfirmDelete& box,
                         Framebuffer& framebuffer, i32 width, i32 height)
{
    dim_rect(framebuffer, 0, 0, width, height, 3);
    // The box is 7/10 of the width and 140/480 of the height, centred. A 640 by 480 screen gives a
    // 448 by 140 box at (96, 170).
    const i32 d = width * 7 / 10;
    const i32 e = height * 140 / 480;
    const i32 f = (width - d) / 2;
    const i32 g = (height - e) / 2;
    fill_rect(framebuffer, f, g, d, e, BOX);
    // Four 2-pixel strips inside the box's edges make its border.
    fill_rect(framebuffer, f, g, d, 2, BOX_BORDER);
    fill_rect(framebuffer, f, g + e - 2, d, 2, BOX_BORDER);
    fill_rect(framebuffer, f, g, 2, e, BOX_BORDER);
    fill_rect(framebuffer, f + d - 2, g, 2, e, BOX_BORDER);

    draw_text(framebuffer, (width - 204) / 2, g + 14, "DELETE CHARACTER?", TextStyle::PixelMedium, BOX_TITLE);
    // The name is found by id, not by box.index, so it matches the character the delete will be
    // sent for. If no character has that id, no name is drawn.
    for (const CharacterSummary& character : screen.characters)
        if (character.id == box.character_id)
            draw_text_in_span(framebuffer, {f + 10, d - 20}, g + 34, character.name, TextStyle::PixelMedium, BOX_NAME,
                              TextAlign::Centre);
    fill_rect(framebuffer, f + 10, g + 56, d - 20, 1, BOX_LINE);
    // Unarmed, the box asks for SELECT; once armed, it asks for A to delete.
    if (box.armed) {
        draw_text(framebuffer, (width - 162) / 2, g + 68, "PRESS A TO CONFIRM", TextStyle::Classic, ARMED_TEXT);
        draw_centred_across(framebuffer, width, g + e - 16, "B:CANCEL  A:DELETE", TextStyle::Classic, BOX_HINT);
    } else {
        draw_text(framebuffer, (width - 252) / 2, g + 68, "PRESS SELECT TO ARM DELETION", TextStyle::Classic,
                  ARM_TEXT);
        draw_centred_across(framebuffer, width, g + e - 16, "B:CANCEL  SELECT:ARM", TextStyle::Classic, BOX_HINT);
    }
}

} // namespace

void draw_character_select(const CharacterSelectScreen& screen, Framebuffer& framebuffer)
{
    // The layout uses the fixed screen size, not any size the framebuffer reports.
    const auto width = SCREEN_WIDTH;
    const auto height = SCREEN_HEIGHT;
    draw_list(screen, framebuffer, width, height);
    // Every other view, the List included, goes to draw_creation_view.
    if (const auto* box = std::get_if<CharacterView::ConfirmDelete>(&screen.view.value))
        draw_confirm_delete(screen, *box, framebuffer, width, height);
    else
        draw_creation_view(screen, framebuffer);
}

} // namespace morva
