// CHOOSE CHARACTER's buttons without a server: list rows and cues, leaving for
// SIGN IN, the delete box's arming, the name keyboard, the class page, and the
// appearance editor's rows, rotation, way back and preview rebuilds.
#include "tests/client/frontend/characters/charselect_test_support.h"
#include "tests/support/loopback.h"

#include "client/frontend/characters/character_create.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

namespace morva {
namespace {

using test::CueRecorder;
using test::character;
using test::presses;
using Cues = std::vector<std::string>;

// Builds a screen on an empty UniqueFd, so nothing is connected; the asset root defaults to a path
// that does not exist, and the puny folder is derived from it, as the first test checks.
CharacterSelectScreen offline_screen(std::vector<CharacterSummary> characters,
                                     const std::string& asset_root = "/nonexistent")
{
    return new_character_select(UniqueFd(), std::move(characters), "ash", asset_root);
}

TEST(CharacterSelectInput, ANewScreenStartsOnTheFirstRowOfTheList)
{
    auto screen = offline_screen(test::three_characters());
    EXPECT_EQ(screen.cursor, 0u);
    EXPECT_EQ(screen.facing, 0u);
    EXPECT_EQ(screen.ticks, 0u);
    EXPECT_FALSE(screen.status);
    EXPECT_TRUE(std::holds_alternative<CharacterView::List>(screen.view.value));
    EXPECT_EQ(screen.username, "ash");
    // The puny folder is the asset root with "/puny" appended.
    EXPECT_EQ(screen.puny.dir, "/nonexistent/puny");
}

TEST(CharacterSelectInput, UpAndDownStopAtTheEndsOfTheRowsWithACueEveryTime)
{
    struct Case {
        std::size_t count;
        std::uint32_t last_row;
    };
    // Each case pairs a character count with the lowest reachable row. With 0 to 2 characters a
    // create row follows them, giving last rows 0, 1 and 2. With 3 characters the last row is
    // still 2, so no create row is reachable then.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 2}}) {
        auto characters = test::three_characters();
        characters.resize(c.count);
        auto screen = offline_screen(characters);
        CueRecorder recorder;
        const auto links = recorder.links();
        character_select_input(screen, presses({Button::Up}), links);
        EXPECT_EQ(screen.cursor, 0u);
        // Four Downs cover every case: for example, with one character the cursor goes 0 to 1,
        // then stays at 1.
        character_select_input(screen, presses({Button::Down, Button::Down, Button::Down, Button::Down}), links);
        EXPECT_EQ(screen.cursor, c.last_row) << c.count;
        character_select_input(screen, presses({Button::Left, Button::Right, Button::Y}), links);
        EXPECT_EQ(screen.cursor, c.last_row) << "Left, Right and Y do nothing";
        // The one Up and the four Downs each sound A1, even when the cursor is already at an end
        // and does not move. Left, Right and Y add no cue.
        EXPECT_EQ(recorder.cues, Cues(5, "A1"));
        // ticks goes up by one per input call, so three calls give 3.
        EXPECT_EQ(screen.ticks, 3u);
    }
}

TEST(CharacterSelectInput, BClosesTheConnectionAndGoesBackToSignIn)
{
    auto [client, server] = test::tcp_pair();
    auto screen = new_character_select(std::move(client), test::three_characters(), "ash", "/nonexistent");
    CueRecorder recorder;

    // B returns a result at once, so the A after it in the same frame is never handled; the only
    // cue is B's A3.
    CharacterSelectResult result = character_select_input(screen, presses({Button::B, Button::A}), recorder.links());

    EXPECT_TRUE(std::holds_alternative<CharacterSelectResult::BackToLogin>(result.value));
    EXPECT_FALSE(screen.connection.valid());
    EXPECT_EQ(recorder.cues, Cues{"A3"});
    // The peer end becomes readable, and recv returning 0 is an orderly end of stream, which
    // proves the client closed the socket rather than leaving it open.
    pollfd end{server.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&end, 1, 1000), 1);
    char byte = 0;
    EXPECT_EQ(::recv(server.get(), &byte, 1, 0), 0) << "the server sees the connection close";
}

TEST(CharacterSelectInput, XOpensTheDeleteBoxOnlyOnACharacter)
{
    // With no characters, row 0 is the create row, so X has nothing to delete and the list view
    // stays.
    auto screen = offline_screen({});
    CueRecorder recorder;
    character_select_input(screen, presses({Button::X}), recorder.links());
    EXPECT_TRUE(std::holds_alternative<CharacterView::List>(screen.view.value)) << "no character, no box";

    screen = offline_screen(test::three_characters());
    // Down moves to row 1, Bryn with id 12. The box records both the row and the id and starts
    // unarmed. Only the Down sounded.
    character_select_input(screen, presses({Button::Down, Button::X}), recorder.links());
    auto* box = std::get_if<CharacterView::ConfirmDelete>(&screen.view.value);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->index, 1u);
    EXPECT_EQ(box->character_id, 12u);
    EXPECT_FALSE(box->armed);
    EXPECT_EQ(recorder.cues, Cues{"A1"}) << "X plays nothing";
}

TEST(CharacterSelectInput, TheDeleteBoxArmsWithSelectAndCancelsWithB)
{
    auto [client, server] = test::tcp_pair();
    auto screen = new_character_select(std::move(client), test::three_characters(), "ash", "/nonexistent");
    CueRecorder recorder;
    const auto links = recorder.links();
    // The box is set up directly on row 0 (id 11) so that the test is about arming alone. The
    // leading A neither arms the box nor plays a cue.
    screen.view.value = CharacterView::ConfirmDelete{0, 11, false};

    // Select returns at once: the A after it in the same frame is not looked at.
    character_select_input(screen, presses({Button::A, Button::Select, Button::A}), links);
    auto* box = std::get_if<CharacterView::ConfirmDelete>(&screen.view.value);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->armed);
    // A second Select leaves the box armed, and the Up after it is not handled.
    character_select_input(screen, presses({Button::Select, Button::Up}), links);
    EXPECT_TRUE(std::get<CharacterView::ConfirmDelete>(screen.view.value).armed) << "stays armed";
    // B leaves the box for the list and returns before the Down, so the cursor stays on 0. B's A3
    // is the only cue of the whole test.
    character_select_input(screen, presses({Button::B, Button::Down}), links);
    EXPECT_TRUE(std::holds_alternative<CharacterView::List>(screen.view.value));
    EXPECT_EQ(screen.cursor, 0u) << "B returns at once";
    EXPECT_EQ(recorder.cues, Cues{"A3"});
    EXPECT_EQ(screen.characters.size(), 3u);
    // A 50 ms poll sees no bytes at the server, so arming and cancelling sent no delete.
    pollfd sent{server.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&sent, 1, 50), 0) << "nothing was sent";
}

TEST(CharacterSelectInput, ANameOfSpacesKeepsTheKeyboardOpenWithTheSpaces)
{
    auto screen = offline_screen({});
    CueRecorder recorder;
    const auto links = recorder.links();
    // A stale error from an earlier attempt, which opening the keyboard must clear.
    screen.status = "Name taken";
    character_select_input(screen, presses({Button::A}), links);
    auto* name = std::get_if<CharacterView::EnterName>(&screen.view.value);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->keyboard.text, "");
    EXPECT_EQ(name->keyboard.max_len, 16u);
    EXPECT_FALSE(name->keyboard.masked);
    EXPECT_FALSE(screen.status) << "the create row clears the old error";
    EXPECT_EQ(recorder.cues, Cues{"A2"});

    // Start on a name made only of spaces does not leave the keyboard, and the spaces are kept
    // rather than trimmed.
    name->keyboard.text = "   ";
    character_select_input(screen, presses({Button::Start}), links);
    name = std::get_if<CharacterView::EnterName>(&screen.view.value);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->keyboard.text, "   ");

    // Sixteen bytes is the limit: a seventeenth key adds nothing.
    name->keyboard.text = "abcdefghijklmnop";
    // A types the selected key, but the text is already 16 bytes long.
    character_select_input(screen, presses({Button::A}), links);
    EXPECT_EQ(std::get<CharacterView::EnterName>(screen.view.value).keyboard.text, "abcdefghijklmnop");

    // Select cancels the keyboard back to the list.
    character_select_input(screen, presses({Button::Select}), links);
    EXPECT_TRUE(std::holds_alternative<CharacterView::List>(screen.view.value));
}

TEST(CharacterSelectInput, TheClassPageWrapsClassAndCounterAndBDropsTheName)
{
    auto screen = offline_screen({});
    CueRecorder recorder;
    const auto links = recorder.links();
    // The fields are class index, style counter and name.
    screen.view.value = CharacterView::ChooseClass{0, 0, "Wren"};

    // Up moves the style counter down from 0 and wraps to 23, so there are 24 styles. The class
    // stays as it is.
    character_select_input(screen, presses({Button::Up}), links);
    EXPECT_EQ(std::get<CharacterView::ChooseClass>(screen.view.value).style, 23u) << "24 of 24";
    EXPECT_EQ(std::get<CharacterView::ChooseClass>(screen.view.value).class_index, 0u) << "only the counter";
    // Down twice goes 23, 0, 1. Left wraps the class from 0 to 2, and Right then wraps it from 2
    // back to 0, so there are three classes.
    character_select_input(screen, presses({Button::Down, Button::Down, Button::Left}), links);
    EXPECT_EQ(std::get<CharacterView::ChooseClass>(screen.view.value).style, 1u);
    EXPECT_EQ(std::get<CharacterView::ChooseClass>(screen.view.value).class_index, 2u);
    character_select_input(screen, presses({Button::Right}), links);
    EXPECT_EQ(std::get<CharacterView::ChooseClass>(screen.view.value).class_index, 0u);
    character_select_input(screen, presses({Button::B, Button::A}), links);
    EXPECT_TRUE(std::holds_alternative<CharacterView::List>(screen.view.value));
    // Up, Down, Down, Left and Right each sound A1, and B sounds A3. The A after B is not handled.
    EXPECT_EQ(recorder.cues, (Cues{"A1", "A1", "A1", "A1", "A1", "A3"}));
}

TEST(CharacterSelectInput, TheEditorOfANewCharacterStepsRotatesAndGoesBackToTheWarrior)
{
    auto screen = offline_screen({});
    CueRecorder recorder;
    const auto links = recorder.links();
    screen.view.value = CharacterView::ChooseClass{1, 5, "Wren"};
    // Class index 1 opens the editor as a Ranger with the default look. The Down in the same frame
    // as the A is not handled.
    character_select_input(screen, presses({Button::A, Button::Down}), links);
    auto* editor = std::get_if<CharacterView::EditAppearance>(&screen.view.value);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->class_, CharacterClass::Ranger);
    EXPECT_EQ(editor->recipe, DEFAULT_RECIPE);
    EXPECT_EQ(editor->row, 0u) << "presses after A wait for the next frame";
    EXPECT_FALSE(editor->existing);
    EXPECT_EQ(editor->name, "Wren");

    // A on a value row moves down; Up wraps to DONE; Left and Right on DONE only sound.
    character_select_input(screen, presses({Button::A, Button::A, Button::Up, Button::Up, Button::Up}), links);
    // A, A goes to row 2, and Up three times goes 1, 0, then wraps to 7, the DONE row. That makes
    // eight rows, 0 to 7.
    EXPECT_EQ(editor->row, 7u);
    character_select_input(screen, presses({Button::Left, Button::Right}), links);
    EXPECT_EQ(editor->recipe, DEFAULT_RECIPE);
    character_select_input(screen, presses({Button::Down}), links);
    EXPECT_EQ(editor->row, 0u);

    // Eight facings: L1 from 0 wraps to 7, and R1 twice goes 7, 0, 1. Turning plays no cue.
    character_select_input(screen, presses({Button::L1}), links);
    EXPECT_EQ(screen.facing, 7u);
    character_select_input(screen, presses({Button::R1, Button::R1}), links);
    EXPECT_EQ(screen.facing, 1u);

    // B from the editor of a new character goes back to the class page with class and style reset
    // to 0 but the name kept. The trailing A is not handled.
    character_select_input(screen, presses({Button::B, Button::A}), links);
    auto* page = std::get_if<CharacterView::ChooseClass>(&screen.view.value);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->class_index, 0u);
    EXPECT_EQ(page->style, 0u);
    EXPECT_EQ(page->name, "Wren");
    // Three A2 for the A presses, six A1 for the three Ups, Left, Right and Down, and A3 for B.
    EXPECT_EQ(recorder.cues,
              (Cues{"A2", "A2", "A2", "A1", "A1", "A1", "A1", "A1", "A1", "A3"}));
}

TEST(CharacterSelectInput, ACharacterWithoutALookOpensANewLookAndBReturnsToTheList)
{
    auto characters = test::three_characters();
    // Without a saved look, the editor opens on DEFAULT_RECIPE for this existing character.
    characters[2].recipe.reset();
    auto screen = offline_screen(characters);
    CueRecorder recorder;
    const auto links = recorder.links();
    screen.cursor = 2;
    character_select_input(screen, presses({Button::A}), links);
    auto* editor = std::get_if<CharacterView::EditAppearance>(&screen.view.value);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->existing);
    EXPECT_EQ(editor->character_id, 13u);
    EXPECT_EQ(editor->class_, CharacterClass::Arcanist);
    EXPECT_EQ(editor->name, "Cael");
    EXPECT_EQ(editor->recipe, DEFAULT_RECIPE);

    // For an existing character, B goes straight to the list, not to a class page, and the cursor
    // stays on that character's row.
    character_select_input(screen, presses({Button::B}), links);
    EXPECT_TRUE(std::holds_alternative<CharacterView::List>(screen.view.value));
    EXPECT_EQ(screen.cursor, 2u);
    EXPECT_EQ(recorder.cues, (Cues{"A2", "A3"}));
}

TEST(CharacterSelectInput, ThePreviewFollowsTheValuesAndTheClassPreviewsHoldTheirWeapons)
{
    test::PreviewArt art;
    auto screen = offline_screen({}, art.asset_root());
    // Each class preview is a whole sheet, not a single cell.
    for (const Sprite& sheet : screen.class_previews) {
        ASSERT_EQ(sheet.width, PUNY_SHEET_WIDTH);
        ASSERT_EQ(sheet.height, PUNY_SHEET_HEIGHT);
    }
    // The weapon overlay's blade is at x 24 of every cell.
    auto alpha = [](const Sprite& sheet, std::uint32_t x, std::uint32_t y) {
        return sheet.pixels[(std::size_t{y} * sheet.width + x) * 4 + 3];
    };
    // Column 2 starts at x 64, and the blade is drawn at x 88 from y 8 to 21 in row 0, so (88, 12)
    // is covered. Alpha 255 there means the first class preview draws the weapon.
    EXPECT_EQ(alpha(screen.class_previews[0], 2 * 32 + 24, 12), 255);
    // Before any input, the preview is the first class preview.
    EXPECT_EQ(screen.preview.pixels, screen.class_previews[0].pixels);

    CueRecorder recorder;
    const auto links = recorder.links();
    screen.view.value = CharacterView::ChooseClass{0, 0, "Wren"};
    // Opening the editor rebuilds the preview, and at the same blade pixel its alpha is 0.
    character_select_input(screen, presses({Button::A}), links);
    const Sprite opened = screen.preview;
    EXPECT_EQ(alpha(opened, 2 * 32 + 24, 12), 0) << "the editor's preview holds no weapon";

    // Skin tone 1 -> 2 changes the preview's skin.
    character_select_input(screen, presses({Button::Right}), links);
    EXPECT_NE(screen.preview.pixels, opened.pixels);
    const Sprite skin_changed = screen.preview;
    // Moving between rows and rotating leave the sheet as it is.
    character_select_input(screen, presses({Button::Down, Button::R1}), links);
    EXPECT_EQ(screen.preview.pixels, skin_changed.pixels);
}

} // namespace
} // namespace morva
