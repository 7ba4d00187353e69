// The input the forms with text fields share (SIGN IN, CREATE ACCOUNT): the
// open keyboard's frame and the Up/Down walk over the form's rows.
#pragma once

#include "client/frontend/account/keyboard.h"
#include "client/input/button.h"
#include "model/ints.h"

#include <optional>
#include <span>
#include <string>

namespace morva {

// Hands the frame's presses to the open keyboard. Once it closes this frame,
// the field's new text: the confirmed text (trimmed), or on a cancel what was
// typed, untrimmed; the owner then drops the keyboard. None while it stays open.
std::optional<std::string> keyboard_frame(Keyboard& keyboard, std::span<const RawInput> presses,
                                          const CuePlayer& play_cue);

// Up and Down move the selected row round the form's `row_count` rows with the
// move cue; any other button leaves the row alone.
void step_form_row(u32& row, Button button, u32 row_count, const CuePlayer& play_cue);

} // namespace morva
