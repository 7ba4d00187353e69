// The on-screen keyboard: one modal text editor, driven by the handheld's
// buttons, that every text field before the town opens.
//
// The owning screen keeps the Keyboard in an optional slot, hands it each
// frame's presses through keyboard_input instead of reading them itself, draws
// it last with draw_keyboard, and drops it once the result is Confirmed or Cancelled.
#pragma once

#include "client/input/button.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace morva {

// Plays a named sound cue; the program passes the audio system's play_cue,
// tests a recorder.
using CuePlayer = std::function<void(std::string_view)>;

// The character keys: KEY_ROWS[0] plain, KEY_ROWS[1] shifted, four rows each.
// Row 2 ends in ENTER (after its last character) and row 3 in SPACE; neither
// is in these tables, and shift does not change them.
inline constexpr std::array<std::array<std::string_view, 4>, 2> KEY_ROWS = {{
    {"`1234567890-=", "qwertyuiop[]\\", "asdfghjkl;'", "zxcvbnm,./"},
    {"~!@#$%^&*()_+", "QWERTYUIOP{}|", "ASDFGHJKL:\"", "ZXCVBNM<>?"},
}};
inline constexpr u32 KEY_ROW_COUNT = 4;
inline constexpr u32 ENTER_ROW = 2;
inline constexpr u32 ENTER_COLUMN = 11;
inline constexpr u32 SPACE_ROW = 3;
inline constexpr u32 SPACE_COLUMN = 10;

// The last selectable column of a key row: 12, 12, 11 (ENTER) and 10 (SPACE).
u32 last_key_column(u32 row);

enum class TextMasking : u8 { Shown, Masked };

struct Keyboard {
    std::string text;          // UTF-8; starts as whatever the owner passes
    u32 max_len = 0; // a key adds a character only while text has fewer bytes than this
    u32 row = 1;     // 0 to 3
    u32 col = 0;     // 0 to last_key_column(row)
    u32 blink = 0;   // raised by one on every keyboard_input; drives the text cursor
    bool masked = false;       // drawn as one '*' per byte
    bool shifted = false;      // sticky shift: the shifted key rows
};

// A keyboard as every owner opens it: on the first letter row, unshifted.
Keyboard open_keyboard(std::string text, u32 max_len, TextMasking masking);

struct KeyboardResult {
    struct Open {};
    // The finished text, white space trimmed from both ends.
    struct Confirmed {
        std::string text;
    };
    struct Cancelled {};
    using Value = std::variant<Open, Confirmed, Cancelled>;
    Value value;
};

// Applies the frame's presses in order (releases are ignored) and says whether
// editing goes on. The first press that confirms or cancels ends the frame for
// the keyboard: later presses of that frame are not looked at.
KeyboardResult keyboard_input(Keyboard& keyboard, std::span<const RawInput> presses, const CuePlayer& play_cue);

// The keyboard panel over the lower part of the screen, with what the owner
// drew above it darkened; `title` names the field being edited.
void draw_keyboard(const Keyboard& keyboard, Framebuffer& framebuffer, std::string_view title);

// The text without white space (Unicode White_Space) at either end.
std::string_view trim_white_space(std::string_view text);

// The text without its last character: a whole UTF-8 sequence, or one byte
// where the end is not a well-formed sequence.
void remove_last_character(std::string& text);

// At most the first `count` characters (UTF-8 sequences) of the text.
std::string_view first_characters(std::string_view text, std::size_t count);

} // namespace morva
