// The key table of the handheld's evdev device and the debug text of input values.
#include "client/input/button.h"
#include "model/ints.h"

namespace morva {

// Maps the device's key codes to buttons. Two codes lead to Menu, so the table is not one-to-one:
// key_code_for_button gives back 1 for Menu, never 139.
std::optional<Button> button_for_key_code(u16 code)
{
    switch (code) {
    case 103: return Button::Up;
    case 108: return Button::Down;
    case 105: return Button::Left;
    case 106: return Button::Right;
    case 57: return Button::A;
    case 29: return Button::B;
    case 42: return Button::X;
    case 56: return Button::Y;
    case 18: return Button::L1;
    case 20: return Button::R1;
    case 15: return Button::L2;
    case 14: return Button::R2;
    case 28: return Button::Start;
    case 97: return Button::Select;
    // The handheld's firmware revisions send either code for the Menu button.
    case 1: return Button::Menu;
    case 139: return Button::Menu;
    // Any other code gives no button; poll_input_events logs the first press of each such code and
    // drops its events.
    default: return std::nullopt;
    }
}

// The inverse of button_for_key_code, and it must be kept in step with it.
u16 key_code_for_button(Button button)
{
    switch (button) {
    case Button::Up: return 103;
    case Button::Down: return 108;
    case Button::Left: return 105;
    case Button::Right: return 106;
    case Button::A: return 57;
    case Button::B: return 29;
    case Button::X: return 42;
    case Button::Y: return 56;
    case Button::L1: return 18;
    case Button::R1: return 20;
    case Button::L2: return 15;
    case Button::R2: return 14;
    case Button::Start: return 28;
    case Button::Select: return 97;
    case Button::Menu: return 1;
    }
    // Every enumerator returns inside the switch, so this is reached only for a value outside the
    // enum, such as a Button cast from 15.
    return 0;
}

const char* button_name(Button button)
{
    switch (button) {
    case Button::Up: return "Up";
    case Button::Down: return "Down";
    case Button::Left: return "Left";
    case Button::Right: return "Right";
    case Button::A: return "A";
    case Button::B: return "B";
    case Button::X: return "X";
    case Button::Y: return "Y";
    case Button::L1: return "L1";
    case Button::R1: return "R1";
    case Button::L2: return "L2";
    case Button::R2: return "R2";
    case Button::Start: return "Start";
    case Button::Select: return "Select";
    case Button::Menu: return "Menu";
    }
    // Reached, like the 0 above, only for a value outside the enum.
    return "?";
}

std::ostream& operator<<(std::ostream& out, Button button)
{
    return out << button_name(button);
}

std::ostream& operator<<(std::ostream& out, const RawInput& input)
{
    // A press prints as, for example, Pressed(A).
    return out << (input.kind == RawInput::Kind::Pressed ? "Pressed(" : "Released(") << input.button << ')';
}

// Only Chord prints `second`; the other kinds fill it with a copy of `button`, so it would add
// nothing.
std::ostream& operator<<(std::ostream& out, const Gesture& gesture)
{
    switch (gesture.kind) {
    case Gesture::Kind::Tap: return out << "Tap(" << gesture.button << ')';
    case Gesture::Kind::DoubleTap: return out << "DoubleTap(" << gesture.button << ')';
    case Gesture::Kind::Hold: return out << "Hold(" << gesture.button << ')';
    case Gesture::Kind::HoldRelease: return out << "HoldRelease(" << gesture.button << ')';
    case Gesture::Kind::Chord: return out << "Chord(" << gesture.button << ", " << gesture.second << ')';
    }
    return out << "Gesture(?)";
}

} // namespace morva
