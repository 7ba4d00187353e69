// The handheld's buttons, the raw press and release events of a frame, and the
// gestures derived from them.
#pragma once

#include "model/ints.h"

#include <optional>
#include <ostream>

namespace morva {

// The id of each button is what every screen tests and what the lists carry.
enum class Button : u8 {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    A = 4,
    B = 5,
    X = 6,
    Y = 7,
    L1 = 8,
    R1 = 9,
    L2 = 10,
    R2 = 11,
    Start = 12,
    Select = 13,
    Menu = 14,
};

inline constexpr u8 BUTTON_COUNT = 15;

// The button an evdev key code means on the handheld, or none for any other code.
std::optional<Button> button_for_key_code(u16 code);

// The key code the handheld sends for the button (the first of Menu's two).
u16 key_code_for_button(Button button);

const char* button_name(Button button);

// One key event of the frame, in the order the device delivered it.
struct RawInput {
    enum class Kind : u8 { Pressed, Released };

    Kind kind{};
    Button button{};

    static RawInput pressed(Button button) { return {Kind::Pressed, button}; }
    static RawInput released(Button button) { return {Kind::Released, button}; }
    bool operator==(const RawInput&) const = default;
};

// True for a press, false for a release.
inline bool pressed(const RawInput& event) { return event.kind == RawInput::Kind::Pressed; }

// One derived event. Only Chord uses `second`; the only chord produced is
// Chord(Select, Start).
struct Gesture {
    enum class Kind : u8 { Tap, DoubleTap, Hold, HoldRelease, Chord };

    Kind kind{};
    Button button{};
    Button second{};

    static Gesture tap(Button button) { return {Kind::Tap, button, button}; }
    static Gesture double_tap(Button button) { return {Kind::DoubleTap, button, button}; }
    static Gesture hold(Button button) { return {Kind::Hold, button, button}; }
    static Gesture hold_release(Button button) { return {Kind::HoldRelease, button, button}; }
    static Gesture chord(Button first, Button second) { return {Kind::Chord, first, second}; }
    bool operator==(const Gesture&) const = default;
};

std::ostream& operator<<(std::ostream&, Button);
std::ostream& operator<<(std::ostream&, const RawInput&);
std::ostream& operator<<(std::ostream&, const Gesture&);

} // namespace morva
