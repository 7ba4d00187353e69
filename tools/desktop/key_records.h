// The desktop's stand-ins for the handheld's buttons: which key is which
// button, and the device's key records that carry a press or a release into
// the FIFO the client reads as its input device (MORVA_INPUT_DEV). The
// terminal bridge and the window both write through here, so the client sees
// the same bytes from either.
#pragma once

#include "client/input/button.h"

#include <linux/input.h>

#include <string>
#include <string_view>
#include <vector>

namespace morva {

struct KeyBinding {
    // What a terminal sends for the key; the window turns its keys into the
    // same bytes, so one list serves both.
    std::string_view terminal;
    // The key as a person reads it.
    std::string_view label;
    Button button;
};

inline constexpr KeyBinding KEY_BINDINGS[] = {
    {"\x1b[A", "arrow up", Button::Up},
    {"\x1b[B", "arrow down", Button::Down},
    {"\x1b[D", "arrow left", Button::Left},
    {"\x1b[C", "arrow right", Button::Right},
    {"z", "z", Button::A},
    {"x", "x", Button::B},
    {"a", "a", Button::X},
    {"s", "s", Button::Y},
    {"q", "q", Button::L1},
    {"w", "w", Button::R1},
    {"1", "1", Button::L2},
    {"2", "2", Button::R2},
    {"\n", "Enter", Button::Start},
    {" ", "Space", Button::Select},
    {"m", "m", Button::Menu},
};

// The binding whose terminal bytes are exactly `keys`, or null.
const KeyBinding* binding_for_terminal_keys(std::string_view keys);

// The keys in one line, "arrows D-pad, z A, x B, ..., m Menu", for a title or
// a caption.
std::string key_list_line();

// The same list broken after its commas into lines of at most `width`
// characters (an entry longer than that stands alone on its line), for the
// window's strip and the terminal's screen.
std::vector<std::string> key_list_lines(std::size_t width);

// One record as the device delivers it, stamped with the time now.
input_event stamped_input_record(u16 type, u16 code, i32 value);

// Writes one button event as the device delivers it: the key record (value 1
// pressed, 0 released) and its synchronisation record, stamped with the time
// now. False when the FIFO does not take both whole.
bool write_button_event(int fd, Button button, bool pressed);

} // namespace morva
