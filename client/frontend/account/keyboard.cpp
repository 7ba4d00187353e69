// The on-screen keyboard: key navigation, editing and its panel.
#include "client/frontend/account/keyboard.h"
#include "model/ints.h"

#include "client/render/rect.h"
#include "client/render/text.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace morva {

namespace {

// One decoded UTF-8 sequence: its code point and its length in bytes.
struct Utf8Char {
    u32 code_point = 0;
    std::size_t length = 0;
};

// Decodes the sequence starting at `at`; nothing when the bytes there are not
// one well-formed sequence (overlong forms, surrogates and values past
// U+10FFFF included).
std::optional<Utf8Char> decode_at(std::string_view text, std::size_t at)
{
    // Every read goes through this byte view, so high bytes compare as 0 to 255 whatever the
    // signedness of char. The caller must pass at < text.size().
    const auto byte = [&](std::size_t i) { return static_cast<u8>(text[i]); };
    const u8 lead = byte(at);
    if (lead < 0x80)
        return Utf8Char{lead, 1};
    std::size_t length;
    u32 value;
    u32 smallest;
    // The lead byte gives the sequence length, its payload bits and the smallest value that length
    // may carry. A continuation byte (10xxxxxx) or a lead of 0xF8 and up falls to the else branch
    // and is rejected.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is rejected rather than read past it.
    if (text.size() - at < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // The smallest-value test rejects overlong forms: 0xC0 0x80 decodes to 0, below 0x80, so it
    // fails; 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9 and passes.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return Utf8Char{value, length};
}

// Where the last character of a non-empty text begins, and whether it is a
// well-formed sequence reaching exactly to the end.
std::optional<Utf8Char> last_character(std::string_view text, std::size_t& start)
{
    // The text must not be empty. The walk back stops after at most three continuation bytes: for
    // 'a' followed by 0xE2 0x82 0xAC it stops at index 1.
    start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<u8>(text[start]) & 0xC0) == 0x80)
        --start;
    auto decoded = decode_at(text, start);
    // The sequence must end exactly at the text's end. Otherwise start falls back to the last
    // byte, so callers treat that byte alone as the last character.
    if (decoded && start + decoded->length == text.size())
        return decoded;
    start = text.size() - 1;
    return std::nullopt;
}

bool is_white_space(u32 c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool on_enter(const Keyboard& keyboard) { return keyboard.row == ENTER_ROW && keyboard.col == ENTER_COLUMN; }
bool on_space(const Keyboard& keyboard) { return keyboard.row == SPACE_ROW && keyboard.col == SPACE_COLUMN; }

// Up on row 0 does nothing. From the SPACE row, SPACE lands on ENTER and any other column is kept,
// since row 2 has a key at every column up to 10.
void move_up(Keyboard& keyboard)
{
    if (keyboard.row == 0)
        return;
    if (keyboard.row == SPACE_ROW) {
        keyboard.row = ENTER_ROW;
        if (keyboard.col == SPACE_COLUMN)
            keyboard.col = ENTER_COLUMN;
        return;
    }
    keyboard.row -= 1;
    keyboard.col = std::min(keyboard.col, last_key_column(keyboard.row));
}

// From ENTER, Down lands on SPACE; from any other key of row 2 the column is kept. Between the
// upper rows the column is clamped, so the backslash at row 1, column 12 goes to row 2, column 11,
// which is ENTER.
void move_down(Keyboard& keyboard)
{
    if (keyboard.row >= SPACE_ROW)
        return;
    if (keyboard.row == ENTER_ROW) {
        keyboard.row = SPACE_ROW;
        keyboard.col = keyboard.col == ENTER_COLUMN ? SPACE_COLUMN : std::min(keyboard.col, SPACE_COLUMN);
        return;
    }
    keyboard.row += 1;
    keyboard.col = std::min(keyboard.col, last_key_column(keyboard.row));
}

void type_selected_key(Keyboard& keyboard)
{
    // max_len counts bytes. At the limit the key adds nothing, though the caller has already
    // played its cue.
    if (keyboard.text.size() >= keyboard.max_len)
        return;
    if (on_space(keyboard)) {
        keyboard.text.push_back(' ');
        return;
    }
    std::string_view keys = KEY_ROWS[keyboard.shifted ? 1 : 0][keyboard.row];
    // ENTER never reaches here because on_enter is checked first, and a column past the row's
    // characters adds nothing.
    if (keyboard.col < keys.size())
        keyboard.text.push_back(keys[keyboard.col]);
}

KeyboardResult confirmed(const Keyboard& keyboard)
{
    // The trimmed view points into keyboard.text, so it is copied into the result's own string.
    return {KeyboardResult::Confirmed{std::string(trim_white_space(keyboard.text))}};
}

// Geometry of the panel --------------------------------------------------------

constexpr Colour PANEL = 0xFF0C0808;
constexpr Colour PANEL_LINE = 0xFF645028;
constexpr Colour KEYBOARD_TITLE = 0xFF786464;
constexpr Colour SHIFT_LABEL = 0xFFC8C850;
constexpr Colour TEXT_LINE = 0xFFDCDCDC;
constexpr Colour GRID_LINE = 0xFF46321E;
constexpr Colour KEY_SELECTED = 0xFF8C7828;
constexpr Colour KEY = 0xFF221614;
constexpr Colour KEY_LIGHT_EDGE = 0xFF463228;
constexpr Colour KEY_DARK_EDGE = 0xFF372319;
constexpr Colour KEY_TEXT_SELECTED = 0xFFF0F0F0;
constexpr Colour KEY_TEXT = 0xFFA59696;
constexpr Colour ENTER_TEXT = 0xFF78C850;
constexpr Colour KEYBOARD_HINT = 0xFF9B8C8C;
constexpr std::string_view HINT_TEXT = "L1:SHIFT  A:TYPE  B:DEL  START:OK  SEL:CANCEL";

struct KeyGrid {
    i32 top = 0;  // T
    i32 key_width = 0;
    i32 row_height = 0;
    i32 left = 0; // x0

    i32 key_x(u32 column) const { return left + static_cast<i32>(column) * (key_width + 1); }
    // Key rows begin 49 pixels below the panel top, just under the grid line drawn at top + 48.
    i32 key_y(u32 row) const { return top + 49 + static_cast<i32>(row) * row_height; }
};

// For a 640 by 480 surface: top = 216, key_width = 632 / 13 = 48, row_height = (480 - 216 - 80) /
// 4 = 46, and left = (632 % 13 - 4) / 2 = 2. Thirteen keys with one-pixel gaps then span x = 2 to
// 637.
KeyGrid key_grid(i32 width, i32 height)
{
    KeyGrid grid;
    grid.top = height * 45 / 100;
    grid.key_width = (width - 8) / 13;
    grid.row_height = (height - grid.top - 80) / 4;
    grid.left = ((width - 8) % 13 - 4) / 2;
    return grid;
}

// A key's face and its four one-pixel edges: lit at the top and left, shaded
// at the bottom and right.
void draw_key_face(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h,
                   bool selected)
{
    // Draw order settles the corners: the right edge, drawn last, makes the top-right pixel dark,
    // and the left edge, drawn after the bottom, makes the bottom-left pixel light.
    fill_rect(framebuffer, x, y, w, h, selected ? KEY_SELECTED : KEY);
    fill_rect(framebuffer, x, y, w, 1, KEY_LIGHT_EDGE);
    fill_rect(framebuffer, x, y + h - 1, w, 1, KEY_DARK_EDGE);
    fill_rect(framebuffer, x, y, 1, h, KEY_LIGHT_EDGE);
    fill_rect(framebuffer, x + w - 1, y, 1, h, KEY_DARK_EDGE);
}

} // namespace

u32 last_key_column(u32 row)
{
    // Rows 0 and 1 have 13 keys; ENTER and SPACE follow the last characters of rows 2 and 3. Any
    // row past 3 also gets SPACE_COLUMN.
    switch (row) {
    case 0:
    case 1: return 12;
    case ENTER_ROW: return ENTER_COLUMN;
    default: return SPACE_COLUMN;
    }
}

Keyboard open_keyboard(std::string text, u32 max_len, TextMasking masking)
{
    // The text is kept as given, neither trimmed nor cut to max_len; a longer text only stops new
    // keys until it is shortened. Row and shift come from Keyboard's defaults.
    Keyboard keyboard;
    keyboard.text = std::move(text);
    keyboard.max_len = max_len;
    keyboard.masked = masking == TextMasking::Masked;
    return keyboard;
}

KeyboardResult keyboard_input(Keyboard& keyboard, std::span<const RawInput> presses, const CuePlayer& play_cue)
{
    // The counter rises once per call, not per press, so the cursor blinks with the frames however
    // many presses arrive.
    keyboard.blink += 1; // wraps
    for (const RawInput& press : presses) {
        if (press.kind != RawInput::Kind::Pressed)
            continue;
        // Taken before the press is applied, for the cursor's current row. Left and Right wrap
        // within that row: Left at column 0 of row 3 goes to 10, SPACE.
        const u32 last = last_key_column(keyboard.row);
        switch (press.button) {
        // Up and Down play the move cue even when the cursor cannot move.
        case Button::Up:
            move_up(keyboard);
            play_cue("A1");
            break;
        case Button::Down:
            move_down(keyboard);
            play_cue("A1");
            break;
        case Button::Left:
            keyboard.col = keyboard.col > 0 ? keyboard.col - 1 : last;
            play_cue("A1");
            break;
        case Button::Right:
            keyboard.col = keyboard.col < last ? keyboard.col + 1 : 0;
            play_cue("A1");
            break;
        case Button::A:
            // A on ENTER confirms; on any other key, SPACE included, it types.
            if (on_enter(keyboard)) {
                play_cue("A7");
                return confirmed(keyboard);
            }
            play_cue("A6");
            type_selected_key(keyboard);
            break;
        case Button::B:
            // B on an empty text cancels; otherwise it deletes one character and editing goes on.
            if (keyboard.text.empty()) {
                play_cue("A3");
                return {KeyboardResult::Cancelled{}};
            }
            remove_last_character(keyboard.text);
            play_cue("A6");
            break;
        case Button::L1:
            keyboard.shifted = !keyboard.shifted;
            play_cue("A5");
            break;
        // Start confirms from any key without moving to ENTER; Select below cancels and, unlike B,
        // plays no cue.
        case Button::Start:
            play_cue("A7");
            return confirmed(keyboard);
        case Button::Select:
            return {KeyboardResult::Cancelled{}};
        default:
            break;
        }
    }
    return {KeyboardResult::Open{}};
}

void draw_keyboard(const Keyboard& keyboard, Framebuffer& framebuffer, std::string_view title)
{
    const auto width = SCREEN_WIDTH;
    const auto height = SCREEN_HEIGHT;
    const KeyGrid grid = key_grid(width, height);
    const i32 top = grid.top;

    // Only the part above the panel is darkened, so the owner's frame must already be drawn when
    // this runs.
    dim_rect(framebuffer, 0, 0, width, top, 5);
    fill_rect(framebuffer, 0, top, width, height - top, PANEL);
    fill_rect(framebuffer, 0, top, width, 1, PANEL_LINE);

    draw_text(framebuffer, (width - text_width(title, TextStyle::PixelMedium)) / 2, top + 6, title,
              TextStyle::PixelMedium, KEYBOARD_TITLE);
    if (keyboard.shifted)
        draw_text(framebuffer, 8, top + 10, "SHIFT", TextStyle::Classic, SHIFT_LABEL);

    // 20 frames with the cursor, 20 without; the line is centred with it.
    std::string line = keyboard.masked ? std::string(keyboard.text.size(), '*') : keyboard.text;
    if ((keyboard.blink / 20) % 2 == 0)
        line.push_back('_');
    draw_text(framebuffer, (width - text_width(line, TextStyle::ClassicLarge)) / 2, top + 28, line,
              TextStyle::ClassicLarge, TEXT_LINE);
    fill_rect(framebuffer, 0, top + 48, width, 1, GRID_LINE);

    const i32 kw = grid.key_width;
    const i32 rh = grid.row_height;
    // The character tables hold neither ENTER nor SPACE, so this loop draws only character keys,
    // and those two are drawn after it.
    const std::string_view* rows = KEY_ROWS[keyboard.shifted ? 1 : 0].data();
    for (u32 row = 0; row < KEY_ROW_COUNT; ++row) {
        const i32 y = grid.key_y(row);
        for (u32 column = 0; column < rows[row].size(); ++column) {
            const i32 x = grid.key_x(column);
            const bool selected = keyboard.row == row && keyboard.col == column;
            draw_key_face(framebuffer, x, y, kw, rh, selected);
            draw_text(framebuffer, x + (kw - 13) / 2, y + (rh - 12) / 2, rows[row].substr(column, 1),
                      TextStyle::ClassicLarge, selected ? KEY_TEXT_SELECTED : KEY_TEXT);
        }
    }

    const i32 enter_x = grid.key_x(ENTER_COLUMN);
    const i32 enter_y = grid.key_y(ENTER_ROW);
    const bool enter_selected = keyboard.row == ENTER_ROW && keyboard.col == ENTER_COLUMN;
    // ENTER covers two key slots and the gap between them, columns 11 and 12: 97 pixels with a
    // key_width of 48. SPACE below covers columns 10 to 12.
    draw_key_face(framebuffer, enter_x, enter_y, 2 * kw + 1, rh, enter_selected);
    draw_text(framebuffer, enter_x + (2 * kw - 44) / 2, enter_y + (rh - 8) / 2, "ENTER", TextStyle::Classic,
              enter_selected ? KEY_TEXT_SELECTED : ENTER_TEXT);

    const i32 space_x = grid.key_x(SPACE_COLUMN);
    const i32 space_y = grid.key_y(SPACE_ROW);
    const bool space_selected = keyboard.row == SPACE_ROW && keyboard.col == SPACE_COLUMN;
    draw_key_face(framebuffer, space_x, space_y, 3 * kw + 2, rh, space_selected);
    draw_text(framebuffer, space_x + (3 * kw - 43) / 2, space_y + (rh - 8) / 2, "SPACE", TextStyle::Classic,
              space_selected ? KEY_TEXT_SELECTED : KEY_TEXT);

    // The hint is centred on a fixed width of 405 pixels rather than a measured one.
    draw_text(framebuffer, (width - 405) / 2, height - 13, HINT_TEXT, TextStyle::Classic, KEYBOARD_HINT);
}

// The front is walked with decode_at and the back with last_character. Each end stops at the first
// character that is not white space or not well formed, so '  bob ' gives 'bob'. The result views
// the argument and must not outlive it.
std::string_view trim_white_space(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto decoded = decode_at(text, begin);
        if (!decoded || !is_white_space(decoded->code_point))
            break;
        begin += decoded->length;
    }
    text.remove_prefix(begin);
    while (!text.empty()) {
        std::size_t start = 0;
        auto decoded = last_character(text, start);
        if (!decoded || !is_white_space(decoded->code_point))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

void remove_last_character(std::string& text)
{
    if (text.empty())
        return;
    std::size_t start = 0;
    // Its result is not needed: start is set either way, to the last sequence's first byte or to
    // the last byte. So 'é' loses both its bytes and a lone 0xFF loses one.
    last_character(text, start);
    text.erase(start);
}

std::string_view first_characters(std::string_view text, std::size_t count)
{
    std::size_t end = 0;
    // A malformed byte counts as one character, so the loop always advances; a count of 0 gives an
    // empty view.
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) {
        auto decoded = decode_at(text, end);
        end += decoded ? decoded->length : 1;
    }
    return text.substr(0, end);
}

} // namespace morva
