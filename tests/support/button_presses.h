// A frame's input made of presses only, the way most screen tests feed buttons.
#pragma once

#include "client/input/button.h"

#include <initializer_list>
#include <vector>

namespace morva::test {

// One press of each button, in the order given.
inline std::vector<RawInput> presses(std::initializer_list<Button> buttons)
{
    std::vector<RawInput> input;
    for (Button button : buttons)
        input.push_back(RawInput::pressed(button));
    return input;
}

} // namespace morva::test
