// The input the forms with text fields share.
#include "client/frontend/account/form_input.h"
#include "model/ints.h"

#include <utility>
#include <variant>

namespace morva {

std::optional<std::string> keyboard_frame(Keyboard& keyboard, std::span<const RawInput> presses,
                                          const CuePlayer& play_cue)
{
    KeyboardResult result = keyboard_input(keyboard, presses, play_cue);
    // Open leaves the field alone and the keyboard in place; only a closed keyboard yields text.
    if (std::holds_alternative<KeyboardResult::Open>(result.value))
        return std::nullopt;
    if (auto* confirmed = std::get_if<KeyboardResult::Confirmed>(&result.value))
        return std::move(confirmed->text);
    return keyboard.text; // cancelled: what was typed, untrimmed
}

void step_form_row(u32& row, Button button, u32 row_count, const CuePlayer& play_cue)
{
    if (button == Button::Up) {
        // Adding row_count before subtracting keeps the unsigned row from wrapping: with 4 rows,
        // row 0 goes to (0 + 4 - 1) % 4 = 3. row_count must not be zero.
        row = (row + row_count - 1) % row_count;
        play_cue("A1");
    } else if (button == Button::Down) {
        row = (row + 1) % row_count;
        play_cue("A1");
    }
}

} // namespace morva
