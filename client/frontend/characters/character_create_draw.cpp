// The pages that make a character: the name keyboard over the list, CHOOSE
// CLASS with its description and animated preview, and the appearance editor
// with its turning paper-doll preview and value rows.
#include "client/frontend/characters/character_create.h"
#include "model/ints.h"

#include "client/render/blit.h"
#include "client/render/centred_text.h"
#include "client/render/rect.h"
#include "client/render/text.h"

namespace morva {

namespace {

constexpr Colour BACKGROUND = 0xFF0C0808;
constexpr Colour TITLE = 0xFF50A0C8;
constexpr Colour SUBTITLE = 0xFFB4A0A0;
constexpr Colour RULE = 0xFF645028;
constexpr Colour PREVIEW_BOX = 0xFF140E0C;
constexpr Colour PREVIEW_BORDER = 0xFF4B3723;
constexpr Colour STYLE_ARROWS = 0xFF6E5A3C;
constexpr Colour STYLE_COUNTER = 0xFF64503C;
constexpr Colour CLASS_ARROWS = 0xFF78643C;
constexpr Colour CLASS_NAME = 0xFFC8C828;
constexpr Colour CLASS_RULE = 0xFF46321E;
constexpr Colour TAGLINE = 0xFF508CA0;
constexpr Colour DESCRIPTION = 0xFF9B8C82;
constexpr Colour DEFENCE = 0xFF78A050;
constexpr Colour HINT = 0xFF9B8C8C;
constexpr Colour NEW_LOOK_LINE = 0xFF8C786E;
constexpr Colour ROW_BAND = 0xFF281C16;
constexpr Colour ROW_MARKER = 0xFF50A0C8;
constexpr Colour LABEL_SELECTED = 0xFF50BEDC;
constexpr Colour LABEL = 0xFFAA9B96;
constexpr Colour VALUE_SELECTED = 0xFFE1D2C8;
constexpr Colour VALUE = 0xFF918078;
constexpr Colour EDITOR_HINT = 0xFF78645A;

// One class's text on CHOOSE CLASS: a tagline under the class name, up to four description lines
// drawn 12 pixels apart, and the defence line under the second rule. An empty description line
// ends the description early.
struct ClassText {
    std::string_view tagline;
    std::array<std::string_view, 4> lines;
    std::string_view defence;
};

// Indexed by the same class index as CLASSES and screen.class_previews, so these must keep the
// same class order, or the text, name and preview on the page would disagree.
constexpr std::array<ClassText, 3> CLASS_TEXTS = {{
    {"The unbreakable frontline.",
     {"Sword and heavy plate. Built to absorb", "punishment and control space. Bull",
      "Charges into danger and lands", "devastating close-range strikes."},
     "Defense: Second Wind"},
    {"The arrow you never hear.",
     {"Bow and quiver. Fights at range,", "strikes from the dark, and Echo Steps",
      "out of reach before the counterblow.", "Fast, fragile, and never where you aim."},
     "Defense: Shadow Mend"},
    {"The storm in mortal shape.",
     {"Staff and spellcraft. Auto-targeted", "bolts, powerful area magic, and Void",
      "Shift to slip beneath the world when", "the fight closes in."},
     "Defense: Arcane Ward"},
}};

constexpr std::array<CharacterClass, 3> CLASSES = {CharacterClass::Warrior, CharacterClass::Ranger,
                                                   CharacterClass::Arcanist};


// Fills the square, then draws a one-pixel border along each edge inside it. With size 124 at x
// 40, the right border sits at x 163 and the page's content stays clear of it.
void draw_preview_box(Framebuffer& framebuffer, i32 x, i32 y, i32 size)
{
    fill_rect(framebuffer, x, y, size, size, PREVIEW_BOX);
    fill_rect(framebuffer, x, y, size, 1, PREVIEW_BORDER);
    fill_rect(framebuffer, x, y + size - 1, size, 1, PREVIEW_BORDER);
    fill_rect(framebuffer, x, y, 1, size, PREVIEW_BORDER);
    fill_rect(framebuffer, x + size - 1, y, 1, size, PREVIEW_BORDER);
}

// One 32 x 32 cell of a paper-doll sheet, scaled up; a sheet too small for
// the cell (art that failed to load) draws nothing.
void draw_sheet_cell(Framebuffer& framebuffer, const Sprite& sheet, u32 row, u32 column,
                     i32 x, i32 y, u32 size)
{
    // Worked check: row 0, column 4 needs a sheet at least 160 pixels wide and 32 high. Any
    // smaller sheet returns before the blit reads outside its pixels.
    if (sheet.width < (column + 1) * 32 || sheet.height < (row + 1) * 32)
        return;
    blit_scaled(framebuffer, sheet.pixels, sheet.width, {column * 32, row * 32, 32, 32}, {x, y, size, size});
}

void draw_choose_class(const CharacterSelectScreen& screen, const CharacterView::ChooseClass& page,
                       Framebuffer& framebuffer, i32 width, i32 height)
{
    fill_rect(framebuffer, 0, 0, width, height, BACKGROUND);
    draw_text(framebuffer, (width - 216) / 2, 30, "CHOOSE CLASS", TextStyle::PixelLarge, TITLE);
    draw_centred_across(framebuffer, width, 58, page.name, TextStyle::PixelMedium, SUBTITLE);
    fill_rect(framebuffer, 40, 78, width - 80, 1, RULE);

    // Everything below the rule is placed relative to e, which scales with screen height. A height
    // of 480 gives 130, and 360 gives 97 after integer division.
    const i32 e = height * 130 / 480;
    draw_preview_box(framebuffer, 40, e, 124);
    // The modulo wraps the page's class index into the preview array's range. The same index then
    // picks the label from CLASSES and the text from CLASS_TEXTS.
    const u32 class_index = page.class_index % static_cast<u32>(screen.class_previews.size());
    // Always row 0 of the class sheet, animated by column. The 96-pixel cell sits 14 pixels in
    // from the box's left edge and 24 down inside the 124-pixel box.
    draw_sheet_cell(framebuffer, screen.class_previews[class_index], 0, preview_column(screen.ticks), 54, e + 24, 96);

    draw_text(framebuffer, 97, e - 12, "^", TextStyle::Classic, STYLE_ARROWS);
    draw_text(framebuffer, 97, e + 140, "v", TextStyle::Classic, STYLE_ARROWS);
    // The counter is one-based and padded to two digits. For example, style 4 shows "05/" followed
    // by CLASS_STYLE_COUNT, and a style at or past the count wraps back through the modulo.
    std::string counter = std::to_string(page.style % CLASS_STYLE_COUNT + 1);
    if (counter.size() < 2)
        counter.insert(0, "0");
    counter += "/" + std::to_string(CLASS_STYLE_COUNT);
    // Centres the counter under the 124-pixel box that starts at x 40.
    draw_text(framebuffer, (124 - text_width(counter, TextStyle::Classic)) / 2 + 40, e + 129, counter,
              TextStyle::Classic, STYLE_COUNTER);

    draw_text(framebuffer, 188, e, "<", TextStyle::PixelLarge, CLASS_ARROWS);
    draw_text(framebuffer, width - 58, e, ">", TextStyle::PixelLarge, CLASS_ARROWS);
    const std::string_view name = class_label(CLASSES[class_index]);
    // Centres the name in the text column from x 188 to width - 40, which is the same span the
    // rules below cover. This works out as 188 plus half of what the name leaves free in that
    // span.
    draw_text(framebuffer, (width - text_width(name, TextStyle::PixelLarge) - 228) / 2 + 188, e, name,
              TextStyle::PixelLarge, CLASS_NAME);

    const ClassText& text = CLASS_TEXTS[class_index];
    fill_rect(framebuffer, 188, e + 27, width - 228, 1, CLASS_RULE);
    draw_text(framebuffer, 188, e + 33, text.tagline, TextStyle::Classic, TAGLINE);
    // Drawing stops at the first empty line, so a class with fewer than four lines leaves no gap
    // before the rule.
    for (std::size_t i = 0; i < text.lines.size() && !text.lines[i].empty(); ++i)
        draw_text(framebuffer, 188, e + 49 + 12 * static_cast<i32>(i), text.lines[i], TextStyle::Classic,
                  DESCRIPTION);
    fill_rect(framebuffer, 188, e + 103, width - 228, 1, CLASS_RULE);
    draw_text(framebuffer, 188, e + 109, text.defence, TextStyle::Classic, DEFENCE);

    draw_text(framebuffer, (width - 351) / 2, height - 13, "B:BACK  A:CONFIRM  </>:CLASS  ^v:SPRITE",
              TextStyle::Classic, HINT);
}

void draw_edit_appearance(const CharacterSelectScreen& screen, const CharacterView::EditAppearance& editor,
                          Framebuffer& framebuffer, i32 width, i32 height)
{
    fill_rect(framebuffer, 0, 0, width, height, BACKGROUND);
    // "A NEW LOOK" is shown when the editor was opened on a listed character that has no recipe. A
    // character still being created gets "APPEARANCE".
    draw_text(framebuffer, (width - 180) / 2, 30, editor.existing ? "A NEW LOOK" : "APPEARANCE", TextStyle::PixelLarge,
              TITLE);
    draw_centred_across(framebuffer, width, 58, editor.name + "  -  " + std::string(class_label(editor.class_)),
                 TextStyle::PixelMedium, SUBTITLE);
    if (editor.existing)
        draw_text(framebuffer, (width - 405) / 2, 80, "THE VOID REMADE THE HOLLOW. CHOOSE YOUR FACE.",
                  TextStyle::Classic, NEW_LOOK_LINE);
    fill_rect(framebuffer, 40, 96, width - 80, 1, RULE);

    // The editor's anchor scales the same way as e, but from 140 at a height of 480.
    const i32 d = height * 140 / 480;
    draw_preview_box(framebuffer, 56, d, 188);
    // The sheet row is the facing taken modulo 8, so turning past the last row comes back to row
    // 0. The column follows the shared preview animation.
    draw_sheet_cell(framebuffer, screen.preview, screen.facing % 8, preview_column(screen.ticks), 70, d + 14, 160);

    // Rows are 26 pixels apart from the anchor d. The selected row gets a 22-pixel band with a
    // 3-pixel marker on its left, starting 3 pixels above the text.
    for (u32 i = 0; i < APPEARANCE_ROW_COUNT; ++i) {
        const i32 y = d + 26 * static_cast<i32>(i);
        const bool selected = editor.row == i;
        if (selected) {
            fill_rect(framebuffer, 292, y - 3, width - 332, 22, ROW_BAND);
            fill_rect(framebuffer, 292, y - 3, 3, 22, ROW_MARKER);
        }
        draw_text(framebuffer, 300, y, appearance_row_label(i), TextStyle::ClassicLarge,
                  selected ? LABEL_SELECTED : LABEL);
        // The DONE row and any row past it show only a label, matching the empty value text DONE
        // has.
        if (i >= APPEARANCE_DONE_ROW)
            continue;
        const std::string value = appearance_value_text(editor.recipe, i);
        // Only the selected row's value gets the angle brackets, which show that Left and Right
        // step that value.
        if (selected)
            draw_text(framebuffer, 470, y, "< " + value + " >", TextStyle::ClassicLarge, VALUE_SELECTED);
        else
            draw_text(framebuffer, 470, y, value, TextStyle::ClassicLarge, VALUE);
    }

    draw_text(framebuffer, (width - 495) / 2, height - 30, "^v:ROW  </>:CHANGE  L1/R1:ROTATE  A:NEXT/FINISH  B:BACK",
              TextStyle::Classic, EDITOR_HINT);
}

} // namespace

// Picks the page from the current view. The List and ConfirmDelete views draw nothing here, so a
// caller must draw them elsewhere.
void draw_creation_view(const CharacterSelectScreen& screen, Framebuffer& framebuffer)
{
    const auto width = SCREEN_WIDTH;
    const auto height = SCREEN_HEIGHT;
    if (const auto* name = std::get_if<CharacterView::EnterName>(&screen.view.value))
        draw_keyboard(name->keyboard, framebuffer, "CHARACTER NAME");
    else if (const auto* page = std::get_if<CharacterView::ChooseClass>(&screen.view.value))
        draw_choose_class(screen, *page, framebuffer, width, height);
    else if (const auto* editor = std::get_if<CharacterView::EditAppearance>(&screen.view.value))
        draw_edit_appearance(screen, *editor, framebuffer, width, height);
}

} // namespace morva
