// CHOOSE CHARACTER's pictures: exact pixels where the layout is exact (bands,
// markers, box borders, the preview cell), and a PNG of every view for a
// person to look at.
#include "tests/client/frontend/characters/charselect_test_support.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include "client/frontend/characters/character_create.h"
#include "client/render/text.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::character;

// Reads the back buffer as 4 bytes per pixel, SCREEN_WIDTH pixels per row, and packs them
// little-endian, so with the BGRA order that save writes out a word reads 0xAARRGGBB. p[3] is
// widened before the shift by 24 because a promoted int cannot hold 0xFF << 24. There is no bounds
// check: x and y must lie on screen.
std::uint32_t pixel_at(const Framebuffer& framebuffer, std::int32_t x, std::int32_t y)
{
    const std::uint8_t* p = framebuffer.back.data() + (static_cast<std::size_t>(y) * SCREEN_WIDTH + x) * 4;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The sheet's pixel at (x, y) as a colour word.
std::uint32_t sheet_pixel(const Sprite& sheet, std::uint32_t x, std::uint32_t y)
{
    // Same packing as pixel_at, with the row stride taken from the sheet's own width.
    const std::uint8_t* p = sheet.pixels.data() + (std::size_t{y} * sheet.width + x) * 4;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Whether any pixel of the rectangle has the colour.
bool colour_in(const Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
               std::uint32_t colour)
{
    // Only an exact colour match counts, so blended text pixels of another shade do not; the scan
    // stops at the first hit.
    for (std::int32_t yy = y; yy < y + h; ++yy)
        for (std::int32_t xx = x; xx < x + w; ++xx)
            if (pixel_at(framebuffer, xx, yy) == colour)
                return true;
    return false;
}

// A failed write ends only this helper, because gtest's fatal assertions return from the function
// they are in, so the caller's pixel checks still run.
void save(const Framebuffer& framebuffer, const std::string& name)
{
    ASSERT_TRUE(test::write_bgra_png_opaque(test::output_path(name), framebuffer.back.data(), 640, 480)) << name;
}

class CharacterSelectDraw : public ::testing::Test {
protected:
    // Each screen gets a default-constructed UniqueFd, so these tests draw without any server.
    CharacterSelectScreen screen_with(std::vector<CharacterSummary> characters)
    {
        return new_character_select(UniqueFd(), std::move(characters), "ash", m_art.asset_root());
    }

    // Its asset root is passed to every screen this fixture builds.
    test::PreviewArt m_art;
};

TEST_F(CharacterSelectDraw, TheListWithTwoCharactersAndTheCreateRowSelected)
{
    auto characters = test::three_characters();
    characters.resize(2);
    auto screen = screen_with(characters);
    // With two characters, cursor 2 is the create row, one past the last entry.
    screen.cursor = 2;
    screen.status = "Name taken";
    Framebuffer framebuffer;
    draw_character_select(screen, framebuffer);
    save(framebuffer, "charselect_list_create_row.png");

    // The background colour at the top-left corner.
    EXPECT_EQ(pixel_at(framebuffer, 0, 0), 0xFF0C0808u);
    EXPECT_EQ(pixel_at(framebuffer, 40, 60), 0xFF645028u) << "the rule";
    // The create row at f = 68 + 52 * 2 = 172: band from y 170, marker 4 wide.
    EXPECT_EQ(pixel_at(framebuffer, 40, 170), 0xFFFFC85Au);
    // The marker covers x 40 to 43, so the band colour starts at x 44.
    EXPECT_EQ(pixel_at(framebuffer, 44, 170), 0xFF193746u);
    // The band's bottom-right corner: x runs up to 599 and y up to 170 + 48 - 1 = 217.
    EXPECT_EQ(pixel_at(framebuffer, 599, 217), 0xFF193746u);
    // Nothing of the marker shows one row above the band.
    EXPECT_NE(pixel_at(framebuffer, 40, 169), 0xFFFFC85Au);
    EXPECT_TRUE(colour_in(framebuffer, 52, 188, 264, 14, 0xFFC8C828)) << "+ CREATE NEW CHARACTER, selected";
    // Character 0 unselected: name at (52, 74), class at (52, 94).
    EXPECT_TRUE(colour_in(framebuffer, 52, 74, 36, 14, 0xFFCDC8C8));
    EXPECT_TRUE(colour_in(framebuffer, 52, 94, 84, 14, 0xFF826E64));
    // The status under three rows: y = 68 + 156 + 6.
    const std::int32_t status_x = (640 - text_width("Name taken", TextStyle::PixelMedium)) / 2;
    EXPECT_TRUE(colour_in(framebuffer, status_x, 230, 120, 14, 0xFF3C3CDC));
    // On the create row the hint has no X:DELETE: 16 characters wide.
    EXPECT_TRUE(colour_in(framebuffer, (640 - 144) / 2, 467, 144, 8, 0xFF9B8C8C));
    // None of the hint colour appears left of the 144-pixel span, so the hint is no wider than the
    // create row's text.
    EXPECT_FALSE(colour_in(framebuffer, 0, 467, (640 - 144) / 2, 8, 0xFF9B8C8C));
}

TEST_F(CharacterSelectDraw, ThreeCharactersHaveNoCreateRowAndTheDeleteHint)
{
    auto screen = screen_with(test::three_characters());
    screen.cursor = 1;
    Framebuffer framebuffer;
    draw_character_select(screen, framebuffer);
    save(framebuffer, "charselect_list_three.png");

    // Character 1's band: u = 68 + 26 + 52 = 146, from y 118, 48 high.
    EXPECT_EQ(pixel_at(framebuffer, 40, 118), 0xFFFFC85Au);
    // 118 + 48 - 1 = 165 is the band's last row; the next check puts y 166 outside it.
    EXPECT_EQ(pixel_at(framebuffer, 40, 165), 0xFFFFC85Au);
    EXPECT_NE(pixel_at(framebuffer, 40, 166), 0xFFFFC85Au);
    EXPECT_TRUE(colour_in(framebuffer, 52, 126, 48, 14, 0xFFFFFFFF)) << "the selected name";
    EXPECT_TRUE(colour_in(framebuffer, 52, 146, 72, 14, 0xFFC8C828)) << "the selected class";
    // Three characters leave no create row, so its colour must not appear below the third row.
    EXPECT_FALSE(colour_in(framebuffer, 52, 220, 264, 20, 0xFF648250)) << "no create row";
    // The hint width is measured rather than counted, so its centred start follows the font; the
    // check looks only at the first 12 pixels.
    const std::int32_t hint_width = text_width("B:BACK  A:SELECT  X:DELETE", TextStyle::Classic);
    EXPECT_TRUE(colour_in(framebuffer, (640 - hint_width) / 2, 467, 12, 8, 0xFF9B8C8C));
}

TEST_F(CharacterSelectDraw, TheDeleteBoxUnarmedAndArmed)
{
    auto screen = screen_with(test::three_characters());
    screen.cursor = 2;
    // The same box is drawn once per armed state, each time into a fresh framebuffer.
    for (bool armed : {false, true}) {
        // The second field is the id the box deletes, as the exchange tests show; here both it and
        // the cursor name the third character.
        screen.view.value = CharacterView::ConfirmDelete{2, 13, armed};
        Framebuffer framebuffer;
        draw_character_select(screen, framebuffer);
        save(framebuffer, armed ? "charselect_delete_armed.png" : "charselect_delete_unarmed.png");

        // Dimming by 3 divides each channel: the list background 0x0C0808 becomes 0x040202.
        EXPECT_EQ(pixel_at(framebuffer, 0, 0), 0xFF040202u) << "the list dimmed by 3";
        // Box (96, 170) 448 x 140, 2-pixel border.
        EXPECT_EQ(pixel_at(framebuffer, 96, 170), 0xFF2828A0u);
        // The two outer rings are border colour and the third, at (98, 172), is the box fill,
        // which makes the border 2 pixels wide.
        EXPECT_EQ(pixel_at(framebuffer, 97, 171), 0xFF2828A0u);
        EXPECT_EQ(pixel_at(framebuffer, 98, 172), 0xFF0E0A0Cu);
        // The bottom-right corner: 96 + 448 - 1 = 543 and 170 + 140 - 1 = 309.
        EXPECT_EQ(pixel_at(framebuffer, 543, 309), 0xFF2828A0u);
        // G is the box's top, 170, so the line lies at y 226.
        EXPECT_EQ(pixel_at(framebuffer, 106, 226), 0xFF1E1E32u) << "the line at G + 56";
        EXPECT_TRUE(colour_in(framebuffer, 200, 184, 240, 14, 0xFF3C3CDC)) << "DELETE CHARACTER?";
        EXPECT_TRUE(colour_in(framebuffer, 296, 204, 48, 14, 0xFFDCDCDC)) << "Cael";
        // Only the text at y 238 changes with arming: the armed colour when armed, the plain one
        // otherwise.
        EXPECT_TRUE(colour_in(framebuffer, 180, 238, 280, 8, armed ? 0xFF3C64DC : 0xFF8C7878));
        EXPECT_TRUE(colour_in(framebuffer, 200, 294, 240, 8, 0xFF3C3C64)) << "the box's hint";
    }
}

TEST_F(CharacterSelectDraw, TheNameKeyboardOverTheList)
{
    auto screen = screen_with({character(11, "Ash", CharacterClass::Warrior)});
    // The keyboard opens on "Wren" with the character name limit, its text shown rather than
    // masked.
    screen.view.value = CharacterView::EnterName{open_keyboard("Wren", CHARACTER_NAME_MAX_BYTES, TextMasking::Shown)};
    Framebuffer framebuffer;
    draw_character_select(screen, framebuffer);
    save(framebuffer, "charselect_name_keyboard.png");
    // The list stays drawn under the keyboard; the panel's top line uses the rule colour seen at y
    // 60 in the list.
    EXPECT_EQ(pixel_at(framebuffer, 0, 216), 0xFF645028u) << "the keyboard panel's top line";
}

TEST_F(CharacterSelectDraw, TheClassPageForEachClass)
{
    auto screen = screen_with({});
    // Ticks 0, 10 and 20 give columns 2, 3 and 4, so each class is also drawn at a different
    // frame.
    for (std::uint32_t k = 0; k < 3; ++k) {
        screen.view.value = CharacterView::ChooseClass{k, 4, "Wren"};
        screen.ticks = 10 * k;
        Framebuffer framebuffer;
        draw_character_select(screen, framebuffer);
        save(framebuffer, "charselect_class_" + std::string(class_label(static_cast<CharacterClass>(k))) + ".png");

        // Preview box (40, 130) 124 x 124, 1-pixel border.
        EXPECT_EQ(pixel_at(framebuffer, 40, 130), 0xFF4B3723u);
        EXPECT_EQ(pixel_at(framebuffer, 163, 253), 0xFF4B3723u);
        EXPECT_EQ(pixel_at(framebuffer, 41, 131), 0xFF140E0Cu);
        // The cell of facing 0 and the tick's column, scaled by 3 to (54, 154):
        // every cell pixel becomes a 3 x 3 block.
        const Sprite& sheet = screen.class_previews[k];
        // Cells are 32 pixels wide, so column c starts at x 32c in the sheet; facing 0 is the top
        // row of cells.
        const std::uint32_t column = preview_column(screen.ticks);
        for (std::uint32_t y : {12u, 20u, 28u})
            for (std::uint32_t x : {13u, 15u, 24u})
                if (sheet_pixel(sheet, column * 32 + x, y) >> 24 == 0xFF) {
                    // Sheet pixel (x, y) covers screen x 54 + 3x to 54 + 3x + 2; the check takes
                    // the block's pixel at offset (2, 1).
                    EXPECT_EQ(pixel_at(framebuffer, 54 + 3 * x + 2, 154 + 3 * y + 1),
                              sheet_pixel(sheet, column * 32 + x, y)) << x << "," << y;
                }
        // This checks the sheet itself: the cell's pixel at (24, 12) holds the weapon colour for
        // every class.
        EXPECT_EQ(sheet_pixel(sheet, column * 32 + 24, 12), 0xFFD2D6E0u) << "the weapon is in the class preview";
        EXPECT_TRUE(colour_in(framebuffer, 188, 163, 400, 8, 0xFF508CA0)) << "the tagline";
        EXPECT_TRUE(colour_in(framebuffer, 188, 239, 200, 8, 0xFF78A050)) << "the defence line";
        // ChooseClass's second field, 4, is expected here as "05/24".
        EXPECT_TRUE(colour_in(framebuffer, 85, 259, 50, 8, 0xFF64503C)) << "05/24";
    }
}

TEST_F(CharacterSelectDraw, TheAppearanceEditorForANewAndAnExistingCharacter)
{
    auto characters = test::three_characters();
    characters[1].recipe.reset();
    auto screen = screen_with(characters);
    // The view starts on CHOOSE CLASS with class 2 picked, so A opens the editor for a new
    // character.
    screen.view.value = CharacterView::ChooseClass{2, 0, "Wren"};
    test::CueRecorder recorder;
    const auto links = recorder.links();
    character_select_input(screen, test::presses({Button::A}), links);
    // A look with every layer: hair colour 5, a beard, eyelashes; turned to facing 1.
    character_select_input(screen, test::presses({Button::Right, Button::Down, Button::Down, Button::Right,
                                                  Button::Right, Button::Right, Button::Right, Button::Right,
                                                  Button::Down, Button::Right, Button::Down, Button::Down,
                                                  Button::Down, Button::Right, Button::R1}),
                           links);
    // Tick 25 is the third ten-tick step, PREVIEW_FRAMES[2], which is column 4.
    screen.ticks = 25;
    Framebuffer framebuffer;
    draw_character_select(screen, framebuffer);
    save(framebuffer, "charselect_appearance_new.png");

    // d is the preview box's top; its corners are (56, d) and (243, d + 187), so the box is 188
    // pixels each way.
    const std::int32_t d = 140;
    EXPECT_EQ(pixel_at(framebuffer, 56, d), 0xFF4B3723u);
    EXPECT_EQ(pixel_at(framebuffer, 243, d + 187), 0xFF4B3723u);
    // Row 6 (EYELASHES) selected: band (292, d + 156 - 3) with its 3-pixel marker.
    EXPECT_EQ(pixel_at(framebuffer, 292, d + 153), 0xFF50A0C8u);
    EXPECT_EQ(pixel_at(framebuffer, 295, d + 153), 0xFF281C16u);
    EXPECT_EQ(pixel_at(framebuffer, 599, d + 174), 0xFF281C16u);
    EXPECT_TRUE(colour_in(framebuffer, 300, d + 156, 120, 12, 0xFF50BEDC)) << "the selected label";
    EXPECT_TRUE(colour_in(framebuffer, 470, d + 156, 120, 12, 0xFFE1D2C8)) << "< STYLE 1 >";
    // Row 0 shows skin tone 2, set by the first Right, as "3/7".
    EXPECT_TRUE(colour_in(framebuffer, 470, d, 60, 12, 0xFF918078)) << "3/7";
    // Facing 1, column 4 (tick 25), scaled by 5 to (70, d + 14).
    for (std::uint32_t y : {8u, 11u, 14u, 20u})
        for (std::uint32_t x : {11u, 14u, 16u})
            if (sheet_pixel(screen.preview, 4 * 32 + x, 32 + y) >> 24 == 0xFF) {
                EXPECT_EQ(pixel_at(framebuffer, 70 + 5 * x + 4, d + 14 + 5 * y),
                          sheet_pixel(screen.preview, 4 * 32 + x, 32 + y)) << x << "," << y;
            }

    // The test returns to the list directly and selects entry 1, whose look was reset above.
    screen.view.value = CharacterView::List{};
    screen.cursor = 1;
    // A on a character without a look opens the editor for it instead of selecting it.
    character_select_input(screen, test::presses({Button::A}), links);
    ASSERT_TRUE(std::get<CharacterView::EditAppearance>(screen.view.value).existing);
    // Tick 0 and facing 0 give column 2 and the top row of cells.
    screen.ticks = 0;
    screen.facing = 0;
    Framebuffer existing;
    draw_character_select(screen, existing);
    save(existing, "charselect_appearance_new_look.png");
    EXPECT_TRUE(colour_in(existing, (640 - 405) / 2, 80, 405, 8, 0xFF8C786E)) << "the hollow's line";
    // The editor opened on the default look: its preview is built from it, without a weapon.
    EXPECT_EQ(pixel_at(existing, 70 + 15 * 5, d + 14 + 20 * 5 + 2), sheet_pixel(screen.preview, 2 * 32 + 15, 20));
    // Alpha 0 where the class preview has its weapon pixel.
    EXPECT_EQ(sheet_pixel(screen.preview, 2 * 32 + 24, 12) >> 24, 0u);
}

} // namespace
} // namespace morva
