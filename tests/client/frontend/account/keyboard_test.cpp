// The on-screen keyboard: navigation, editing, its results and its panel.
#include "client/frontend/account/keyboard.h"
#include "tests/support/button_presses.h"

#include "client/render/rect.h"
#include "client/render/text.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

// Collects the names of the cues that keyboard_input plays, in order, so each test can compare the
// whole sequence at once.
struct CueLog {
    std::vector<std::string> cues;
    CuePlayer player()
    {
        // The player captures this CueLog by pointer, so the log has to outlive every player it
        // hands out; each test here keeps both in the same scope.
        return [this](std::string_view cue) { cues.emplace_back(cue); };
    }
};

using test::presses;

// Opens with the text shown rather than masked, then overwrites the starting key that
// open_keyboard chose (row 1, column 0, as the next test shows), so a case can begin on any key.
Keyboard keyboard_at(std::uint32_t row, std::uint32_t col, std::string text = "", std::uint32_t max_len = 20)
{
    Keyboard keyboard = open_keyboard(std::move(text), max_len, TextMasking::Shown);
    keyboard.row = row;
    keyboard.col = col;
    return keyboard;
}

// A fresh keyboard keeps the text it was given, takes masking from TextMasking::Masked and starts
// unshifted, with blink at 0, on row 1, column 0.
TEST(Keyboard, OpensOnTheFirstLetterRowUnshifted)
{
    Keyboard keyboard = open_keyboard("ash", 20, TextMasking::Masked);
    EXPECT_EQ(keyboard.text, "ash");
    EXPECT_EQ(keyboard.max_len, 20u);
    EXPECT_EQ(keyboard.row, 1u);
    EXPECT_EQ(keyboard.col, 0u);
    EXPECT_EQ(keyboard.blink, 0u);
    EXPECT_TRUE(keyboard.masked);
    EXPECT_FALSE(keyboard.shifted);
}

// KEY_ROWS is indexed [shift][row], and both layers have rows of 13, 13, 11 and 10 keys.
// last_key_column equals size minus one on rows 0 and 1 only: row 2's 11 keys fill columns 0 to
// 10, so column 11 is ENTER, and row 3's 10 keys fill 0 to 9, so column 10 is SPACE.
TEST(Keyboard, KeyRowsHaveTheirWidths)
{
    for (int shift = 0; shift < 2; ++shift) {
        EXPECT_EQ(KEY_ROWS[shift][0].size(), 13u);
        EXPECT_EQ(KEY_ROWS[shift][1].size(), 13u);
        EXPECT_EQ(KEY_ROWS[shift][2].size(), 11u);
        EXPECT_EQ(KEY_ROWS[shift][3].size(), 10u);
    }
    EXPECT_EQ(KEY_ROWS[0][0][0], '`');
    EXPECT_EQ(KEY_ROWS[0][1][12], '\\');
    // Shifted row 2, column 10 is the key that ATypesTheShiftedKey below types.
    EXPECT_EQ(KEY_ROWS[1][2][10], '"');
    EXPECT_EQ(last_key_column(0), 12u);
    EXPECT_EQ(last_key_column(1), 12u);
    EXPECT_EQ(last_key_column(2), 11u);
    EXPECT_EQ(last_key_column(3), 10u);
}

// One press from a start key, with the key it should select afterwards.
struct MoveCase {
    const char* name;
    std::uint32_t row, col;
    Button button;
    std::uint32_t want_row, want_col;
};

class KeyboardMove : public ::testing::TestWithParam<MoveCase> {};

// Every case starts on a keyboard holding "ab" and sends one press. The keyboard stays open, the
// text stays the same and exactly one A1 cue plays, even when the selection cannot move.
TEST_P(KeyboardMove, MovesTheSelectionAndClicks)
{
    const MoveCase& c = GetParam();
    Keyboard keyboard = keyboard_at(c.row, c.col, "ab");
    CueLog log;
    KeyboardResult result = keyboard_input(keyboard, presses({c.button}), log.player());
    EXPECT_TRUE(std::holds_alternative<KeyboardResult::Open>(result.value));
    EXPECT_EQ(keyboard.row, c.want_row);
    EXPECT_EQ(keyboard.col, c.want_col);
    EXPECT_EQ(log.cues, std::vector<std::string>{"A1"}) << "every move clicks, also one that goes nowhere";
    EXPECT_EQ(keyboard.text, "ab");
}

// Columns carry over between rows except where the layouts disagree: SPACE (3, 10) and ENTER (2,
// 11) map onto each other, and column 12 of row 1 goes down to ENTER because row 2 has no column
// 12. Left at column 0 wraps to last_key_column of the row and Right wraps back to 0. Up on row 0
// and Down on row 3 stay where they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardMove,
    ::testing::Values(
        MoveCase{"UpFromSpaceSelectsEnter", 3, 10, Button::Up, 2, 11},
        MoveCase{"UpFromRow3KeepsTheColumn", 3, 4, Button::Up, 2, 4},
        MoveCase{"DownFromEnterSelectsSpace", 2, 11, Button::Down, 3, 10},
        MoveCase{"DownFromRow2KeepsTheColumn", 2, 7, Button::Down, 3, 7},
        MoveCase{"DownFromBackslashSelectsEnter", 1, 12, Button::Down, 2, 11},
        MoveCase{"DownFromEqualsKeepsColumn12", 0, 12, Button::Down, 1, 12},
        MoveCase{"UpFromEnterLandsOnBracket", 2, 11, Button::Up, 1, 11},
        MoveCase{"UpFromBackslash", 1, 12, Button::Up, 0, 12},
        MoveCase{"UpOnRow0StaysPut", 0, 5, Button::Up, 0, 5},
        MoveCase{"DownOnRow3StaysPut", 3, 2, Button::Down, 3, 2},
        MoveCase{"DownOnSpaceStaysPut", 3, 10, Button::Down, 3, 10},
        MoveCase{"LeftAtColumn0OfRow2WrapsToEnter", 2, 0, Button::Left, 2, 11},
        MoveCase{"LeftAtColumn0OfRow0WrapsTo12", 0, 0, Button::Left, 0, 12},
        MoveCase{"LeftAtColumn0OfRow3WrapsToSpace", 3, 0, Button::Left, 3, 10},
        MoveCase{"LeftOneStep", 1, 5, Button::Left, 1, 4},
        MoveCase{"RightOnSpaceWrapsToZ", 3, 10, Button::Right, 3, 0},
        MoveCase{"RightOnEnterWrapsToA", 2, 11, Button::Right, 2, 0},
        MoveCase{"RightAtColumn12Wraps", 1, 12, Button::Right, 1, 0},
        MoveCase{"RightOneStep", 0, 3, Button::Right, 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// One value for each KeyboardResult alternative these cases expect.
enum class Outcome { Open, Confirmed, Cancelled };

// One editing case: the starting text, length limit, key and shift state, the presses sent in a
// single frame, and the expected result, text afterwards, cues and shift state.
struct EditCase {
    const char* name;
    std::string text;
    std::uint32_t max_len;
    std::uint32_t row, col;
    bool shifted;
    std::vector<Button> buttons;
    Outcome outcome;
    std::string want_text;        // the keyboard's text afterwards
    std::string confirmed_text;   // for Confirmed
    std::vector<std::string> cues;
    bool want_shifted;
};

class KeyboardEdit : public ::testing::TestWithParam<EditCase> {};

// Each button becomes a press, in order, and all of them go to a single keyboard_input call, so a
// case also shows which later presses an ending press cuts off.
TEST_P(KeyboardEdit, EditsAndEnds)
{
    const EditCase& c = GetParam();
    Keyboard keyboard = keyboard_at(c.row, c.col, c.text, c.max_len);
    keyboard.shifted = c.shifted;
    std::vector<RawInput> input;
    for (Button button : c.buttons)
        input.push_back(RawInput::pressed(button));
    CueLog log;
    KeyboardResult result = keyboard_input(keyboard, input, log.player());

    // For a Confirmed result, the confirmed text is checked on its own because it is trimmed,
    // while keyboard.text keeps the spaces.
    switch (c.outcome) {
    case Outcome::Open: EXPECT_TRUE(std::holds_alternative<KeyboardResult::Open>(result.value)); break;
    case Outcome::Cancelled: EXPECT_TRUE(std::holds_alternative<KeyboardResult::Cancelled>(result.value)); break;
    case Outcome::Confirmed: {
        auto* confirmed = std::get_if<KeyboardResult::Confirmed>(&result.value);
        // ASSERT_NE ends the test right here, so a missing Confirmed never reaches the dereference
        // below.
        ASSERT_NE(confirmed, nullptr);
        EXPECT_EQ(confirmed->text, c.confirmed_text);
        break;
    }
    }
    EXPECT_EQ(keyboard.text, c.want_text) << "the keyboard never clears its own text";
    EXPECT_EQ(log.cues, c.cues);
    EXPECT_EQ(keyboard.shifted, c.want_shifted);
}

using B = Button;
using O = Outcome;
using Cues = std::vector<std::string>;

// The limit counts bytes: "abc" at 3, or a two-byte character at 2, is full, so A only plays A6. B
// removes one whole UTF-8 sequence of 2, 3 or 4 bytes, but only one byte of a broken one. In
// DeleteToEmptyThenCancel, the first B deletes (A6) and the second cancels on the empty text (A3),
// so the final A is never handled. Start likewise ends the frame before A. Select cancels without
// a cue, and shift stays on after typing until L1 (A5) toggles it.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardEdit,
    ::testing::Values(
        EditCase{"ATypesTheSelectedKey", "", 20, 1, 0, false, {B::A}, O::Open, "q", "", Cues{"A6"}, false},
        EditCase{"ATypesTheShiftedKey", "x", 20, 2, 10, true, {B::A}, O::Open, "x\"", "", Cues{"A6"}, true},
        EditCase{"ATypesBackslash", "", 20, 1, 12, false, {B::A}, O::Open, "\\", "", Cues{"A6"}, false},
        EditCase{"AOnSpaceTypesASpace", "a", 20, 3, 10, true, {B::A}, O::Open, "a ", "", Cues{"A6"}, true},
        EditCase{"AOnAFullTextOnlyClicks", "abc", 3, 1, 0, false, {B::A}, O::Open, "abc", "", Cues{"A6"}, false},
        EditCase{"FullThenDelete", "abc", 3, 1, 0, false, {B::A, B::B}, O::Open, "ab", "", Cues{"A6", "A6"},
                 false},
        EditCase{"MaxLenCountsBytesNotCharacters", "\xC3\xA9", 2, 1, 0, false, {B::A}, O::Open, "\xC3\xA9", "",
                 Cues{"A6"}, false},
        EditCase{"AOnEnterConfirms", " ab ", 20, 2, 11, false, {B::A}, O::Confirmed, " ab ", "ab", Cues{"A7"},
                 false},
        EditCase{"BDeletesOneByteCharacter", "ab", 20, 1, 0, false, {B::B}, O::Open, "a", "", Cues{"A6"}, false},
        EditCase{"BDeletesATwoByteCharacter", "n\xC3\xA9", 20, 1, 0, false, {B::B}, O::Open, "n", "", Cues{"A6"},
                 false},
        EditCase{"BDeletesAThreeByteCharacter", "a\xE2\x82\xAC", 20, 1, 0, false, {B::B}, O::Open, "a", "",
                 Cues{"A6"}, false},
        EditCase{"BDeletesAFourByteCharacter", "a\xF0\x9F\x98\x80", 20, 1, 0, false, {B::B}, O::Open, "a", "",
                 Cues{"A6"}, false},
        EditCase{"BDeletesOneByteOfABrokenSequence", "a\xE2\x82", 20, 1, 0, false, {B::B}, O::Open, "a\xE2", "",
                 Cues{"A6"}, false},
        EditCase{"BOnEmptyCancels", "", 20, 1, 0, false, {B::B}, O::Cancelled, "", "", Cues{"A3"}, false},
        EditCase{"DeleteToEmptyThenCancel", "a", 20, 1, 0, false, {B::B, B::B, B::A}, O::Cancelled, "", "",
                 Cues{"A6", "A3"}, false},
        EditCase{"SelectCancelsSilently", "kept", 20, 1, 0, false, {B::Select}, O::Cancelled, "kept", "", Cues{},
                 false},
        EditCase{"StartConfirmsTrimmed", "  ash  ", 20, 1, 0, false, {B::Start}, O::Confirmed, "  ash  ", "ash",
                 Cues{"A7"}, false},
        EditCase{"SpacesOnlyConfirmEmpty", "   ", 20, 1, 0, false, {B::Start}, O::Confirmed, "   ", "", Cues{"A7"},
                 false},
        EditCase{"StartThenAInOneFrame", "ab", 20, 1, 0, false, {B::Start, B::A}, O::Confirmed, "ab", "ab",
                 Cues{"A7"}, false},
        EditCase{"ShiftStaysOnAfterTyping", "", 20, 1, 0, false, {B::L1, B::A, B::Right, B::A}, O::Open, "QW", "",
                 Cues{"A5", "A6", "A1", "A6"}, true},
        EditCase{"L1TogglesShiftOff", "", 20, 1, 0, true, {B::L1, B::A}, O::Open, "q", "", Cues{"A5", "A6"}, false},
        EditCase{"OtherButtonsDoNothing", "ab", 20, 1, 0, false, {B::X, B::Y, B::R1, B::L2, B::R2, B::Menu},
                 O::Open, "ab", "", Cues{}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Only presses count: releases of A, B and Start leave the text as it was, play no cue and keep
// the keyboard open.
TEST(Keyboard, ReleasesAreIgnored)
{
    Keyboard keyboard = keyboard_at(1, 0, "ab");
    CueLog log;
    std::vector<RawInput> input{RawInput::released(Button::A), RawInput::released(Button::B),
                                RawInput::released(Button::Start)};
    EXPECT_TRUE(std::holds_alternative<KeyboardResult::Open>(keyboard_input(keyboard, input, log.player()).value));
    EXPECT_EQ(keyboard.text, "ab");
    EXPECT_TRUE(log.cues.empty());
}

// blink goes up once per call, not once per press: an empty call plus a call with two presses
// gives 2. At 0xFFFFFFFF, the next call wraps the unsigned counter to 0.
TEST(Keyboard, BlinkCountsEveryCallAndWraps)
{
    Keyboard keyboard = keyboard_at(1, 0);
    CueLog log;
    keyboard_input(keyboard, {}, log.player());
    keyboard_input(keyboard, presses({Button::Left, Button::Right}), log.player());
    EXPECT_EQ(keyboard.blink, 2u);
    keyboard.blink = 0xFFFFFFFFu;
    keyboard_input(keyboard, {}, log.player());
    EXPECT_EQ(keyboard.blink, 0u);
}

// Trimming removes ASCII and multi-byte Unicode white space from both ends. A non-space two-byte
// character, a truncated sequence and a stray continuation byte are all kept as they are.
TEST(Keyboard, TrimsUnicodeWhiteSpaceOnly)
{
    struct Case {
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\nab c\r\n ", "ab c"},
        {"\xE3\x80\x80name\xC2\xA0", "name"}, // ideographic space, no-break space
        {"\xE2\x80\x83x\xE2\x80\xA9", "x"},   // em space, paragraph separator
        {"\xC3\xA9 ", "\xC3\xA9"},
        {" \xE2\x82", "\xE2\x82"}, // a broken sequence is not white space
        {"\x80 ", "\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trim_white_space(c.text), c.want) << c.text;
}

// The count is in characters, not bytes: two two-byte sequences give 4 bytes. Each invalid byte
// counts as one character, so a count of 3 keeps the two invalid bytes plus 'a'.
TEST(Keyboard, FirstCharactersCountsSequences)
{
    EXPECT_EQ(first_characters("abcdef", 3), "abc");
    EXPECT_EQ(first_characters("ab", 20), "ab");
    EXPECT_EQ(first_characters("\xC3\xA9\xC3\xA9x", 2), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(first_characters("\xFF\xFE" "abc", 3), "\xFF\xFE" "a");
    EXPECT_EQ(first_characters("", 5), "");
}

// Drawing ----------------------------------------------------------------------

std::uint32_t pixel(const Framebuffer& framebuffer, std::int32_t x, std::int32_t y)
{
    // Reads 4 bytes per pixel at a stride of SCREEN_WIDTH pixels and assembles them low byte
    // first, so the result compares directly with Colour constants such as 0xFF0C0808. Byte 3 is
    // widened before the shift by 24, which keeps the value out of the sign bit of a promoted int.
    const std::uint8_t* p = framebuffer.back.data() + (static_cast<std::size_t>(y) * SCREEN_WIDTH + x) * 4;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

Framebuffer filled(Colour colour)
{
    Framebuffer framebuffer;
    // Writes the bytes in the same low-first order that pixel reads them, so pixel(filled(c), x,
    // y) == c anywhere.
    for (std::size_t i = 0; i < framebuffer.back.size(); i += 4) {
        framebuffer.back[i] = colour & 0xFF;
        framebuffer.back[i + 1] = (colour >> 8) & 0xFF;
        framebuffer.back[i + 2] = (colour >> 16) & 0xFF;
        framebuffer.back[i + 3] = colour >> 24;
    }
    return framebuffer;
}

// The rows [y0, y1) of two pictures are the same.
::testing::AssertionResult same_rows(const Framebuffer& a, const Framebuffer& b, std::int32_t y0, std::int32_t y1)
{
    // Scans row by row over a fixed width of 640 pixels and stops at the first pixel that differs,
    // naming its position.
    for (std::int32_t y = y0; y < y1; ++y)
        for (std::int32_t x = 0; x < 640; ++x)
            if (pixel(a, x, y) != pixel(b, x, y))
                return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

TEST(KeyboardDraw, PanelDimsTheOwnerAndLaysOutTheKeys)
{
    // A white owner picture makes the dimming measurable: 255 / 5 = 51 = 0x33 in each channel.
    Framebuffer framebuffer = filled(0xFFFFFFFF);
    Keyboard keyboard = keyboard_at(0, 3, "ash");
    draw_keyboard(keyboard, framebuffer, "USERNAME");

    EXPECT_EQ(pixel(framebuffer, 0, 0), 0xFF333333u) << "above the panel, a fifth of the owner's picture";
    EXPECT_EQ(pixel(framebuffer, 639, 215), 0xFF333333u);
    EXPECT_EQ(pixel(framebuffer, 0, 216), 0xFF645028u) << "the panel's top line";
    EXPECT_EQ(pixel(framebuffer, 639, 217), 0xFF0C0808u);
    EXPECT_EQ(pixel(framebuffer, 320, 264), 0xFF46321Eu) << "the line under the text";

    // Key (0, 3): 48x46 at (2 + 49*3, 265), lit edges top and left, shaded bottom and right.
    const std::int32_t x = 2 + 49 * 3, y = 265;
    // Keys are 48 pixels wide, one every 49 pixels from x 2, and one every 46 pixels from y 265,
    // so key (0, 3) starts at x 149.
    EXPECT_EQ(pixel(framebuffer, x + 5, y + 5), 0xFF8C7828u) << "the selected key";
    EXPECT_EQ(pixel(framebuffer, x + 5, y), 0xFF463228u);
    EXPECT_EQ(pixel(framebuffer, x, y + 5), 0xFF463228u);
    EXPECT_EQ(pixel(framebuffer, x + 5, y + 45), 0xFF372319u);
    EXPECT_EQ(pixel(framebuffer, x + 47, y + 5), 0xFF372319u);
    EXPECT_EQ(pixel(framebuffer, x + 48, y + 5), 0xFF0C0808u) << "one pixel of panel between keys";
    EXPECT_EQ(pixel(framebuffer, 2 + 49 * 4 + 5, y + 5), 0xFF221614u) << "an unselected key";
    // Row 3 sits at y 265 + 46 * 3 = 403, the same top that SPACE has.
    EXPECT_EQ(pixel(framebuffer, 2 + 5, 265 + 46 * 3 + 5), 0xFF221614u) << "'z'";

    // ENTER at (541, 357), 97 wide; SPACE at (492, 403), 146 wide; both end at x 637.
    EXPECT_EQ(pixel(framebuffer, 541 + 50, 357 + 5), 0xFF221614u);
    // 541 + 97 - 1 = 637 is ENTER's last column, so its shaded right edge is there and x 638 is
    // panel.
    EXPECT_EQ(pixel(framebuffer, 637, 357 + 5), 0xFF372319u);
    EXPECT_EQ(pixel(framebuffer, 638, 357 + 5), 0xFF0C0808u);
    EXPECT_EQ(pixel(framebuffer, 492, 403 + 5), 0xFF463228u);
    EXPECT_EQ(pixel(framebuffer, 637, 403 + 5), 0xFF372319u);
    // 403 + 45 is SPACE's bottom row, which is shaded like the bottom of a 46-high key.
    EXPECT_EQ(pixel(framebuffer, 492 + 100, 403 + 45), 0xFF372319u);

    // The title and the hint, against the same texts drawn where they belong.
    Framebuffer reference = filled(0xFFFFFFFF);
    // The reference blanks the title band and the hint band to the panel colour and redraws both
    // texts where they belong; (640 - 96) / 2 = 272 centres the 96-pixel title. Any misplaced
    // pixel in rows 216 to 479 makes same_rows fail.
    draw_keyboard(keyboard, reference, "USERNAME");
    fill_rect(reference, 0, 222, 640, 14, 0xFF0C0808);
    draw_text(reference, (640 - 96) / 2, 222, "USERNAME", TextStyle::PixelMedium, 0xFF786464);
    fill_rect(reference, 0, 467, 640, 8, 0xFF0C0808);
    draw_text(reference, 117, 467, "L1:SHIFT  A:TYPE  B:DEL  START:OK  SEL:CANCEL", TextStyle::Classic, 0xFF9B8C8C);
    EXPECT_TRUE(same_rows(framebuffer, reference, 216, 480));
}

TEST(KeyboardDraw, SelectedEnterAndSpaceKeys)
{
    Framebuffer framebuffer;
    // Selecting ENTER lights a point near its right end, x 631, which lies beyond the reach of any
    // 48-pixel key on that row.
    draw_keyboard(keyboard_at(2, 11), framebuffer, "X");
    EXPECT_EQ(pixel(framebuffer, 541 + 90, 357 + 5), 0xFF8C7828u);
    Framebuffer space;
    draw_keyboard(keyboard_at(3, 10), space, "X");
    EXPECT_EQ(pixel(space, 492 + 140, 403 + 5), 0xFF8C7828u);
    // With SPACE selected, ENTER goes back to the unselected face, so only one key is lit at a
    // time.
    EXPECT_EQ(pixel(space, 541 + 90, 357 + 5), 0xFF221614u);
}

// The band of the text line, y 244 to 256, against a line drawn by hand.
void expect_text_line(const Keyboard& keyboard, std::string_view line)
{
    // Draws the same keyboard twice, then blanks y 244 to 255 on the reference and redraws the
    // line centred at 13 pixels per byte of line; "****_" is 5 bytes, giving x (640 - 65) / 2 =
    // 287. Rows 240 to 259 are compared, so stray pixels just outside the band also fail.
    Framebuffer framebuffer;
    draw_keyboard(keyboard, framebuffer, "T");
    Framebuffer reference;
    draw_keyboard(keyboard, reference, "T");
    fill_rect(reference, 0, 244, 640, 12, 0xFF0C0808);
    draw_text(reference, (640 - 13 * static_cast<std::int32_t>(line.size())) / 2, 244, line,
              TextStyle::ClassicLarge, 0xFFDCDCDC);
    EXPECT_TRUE(same_rows(framebuffer, reference, 240, 260)) << line;
}

TEST(KeyboardDraw, TextLineMaskingAndBlinkingCursor)
{
    // The text is 4 characters but 5 bytes, and masking shows 4 asterisks, one per character.
    Keyboard keyboard = keyboard_at(1, 0, "pa\xC3\xA9");
    expect_text_line(keyboard, "pa\xC3\xA9_");
    keyboard.masked = true;
    expect_text_line(keyboard, "****_");
    // The cursor shows for blink 0 to 19, hides for 20 to 39 and shows again at 40.
    keyboard.blink = 19;
    expect_text_line(keyboard, "****_");
    keyboard.blink = 20;
    expect_text_line(keyboard, "****");
    keyboard.blink = 39;
    expect_text_line(keyboard, "****");
    keyboard.blink = 40;
    expect_text_line(keyboard, "****_");
}

TEST(KeyboardDraw, ShiftLabelAndShiftedKeysOnlyWhileShifted)
{
    // Counts pixels of the shift label's colour in the box x 8 to 52, y 226 to 233. None may
    // appear unshifted, and more than 20 must appear while shifted.
    auto count_label_pixels = [](const Framebuffer& framebuffer) {
        int count = 0;
        for (std::int32_t y = 226; y < 234; ++y)
            for (std::int32_t x = 8; x < 8 + 45; ++x)
                count += pixel(framebuffer, x, y) == 0xFFC8C850u;
        return count;
    };
    Keyboard keyboard = keyboard_at(1, 0);
    Framebuffer plain;
    draw_keyboard(keyboard, plain, "T");
    EXPECT_EQ(count_label_pixels(plain), 0);
    keyboard.shifted = true;
    Framebuffer shifted;
    draw_keyboard(keyboard, shifted, "T");
    EXPECT_GT(count_label_pixels(shifted), 20);
    // Rows 265 to 448 cover all four key rows, and some key face there must differ once shift is
    // on.
    EXPECT_FALSE(same_rows(plain, shifted, 265, 265 + 46 * 4)) << "the key faces change with shift";
}

TEST(KeyboardDraw, PicturesToLookAt)
{
    // Writes two PNGs under the output path for a person to inspect: a username keyboard over a
    // drawn owner picture, and a masked, shifted password keyboard with ENTER selected. The only
    // checks are that both files were written.
    Framebuffer owner = filled(0xFF806040);
    draw_text(owner, 40, 100, "WHAT THE OWNER DREW", TextStyle::PixelLarge, 0xFFFFFFFF);
    Keyboard keyboard = keyboard_at(1, 4, "Ash of Morva");
    draw_keyboard(keyboard, owner, "USERNAME");
    ASSERT_TRUE(test::write_bgra_png_opaque(test::output_path("keyboard_username.png"), owner.back.data(), 640, 480));

    Framebuffer masked = filled(0xFF806040);
    Keyboard password = keyboard_at(2, 11, "secret", 64);
    password.masked = true;
    password.shifted = true;
    draw_keyboard(password, masked, "PASSWORD");
    ASSERT_TRUE(test::write_bgra_png_opaque(test::output_path("keyboard_password_shifted.png"), masked.back.data(),
                                            640, 480));
}

} // namespace
} // namespace morva
