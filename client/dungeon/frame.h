// What every step of a run frame is handed besides the run: the frame's time
// and input.
#pragma once

#include "client/input/button.h"
#include "model/ints.h"

#include <span>

namespace morva {

struct RunFrame {
    f32 dt = 0.0f; // seconds, at most 0.05
    u32 fps = 0;   // the last whole second's frame count
    std::span<const RawInput> input;     // empty while the BUG REPORT form is open
    std::span<const Gesture> gestures;   // the run keeps these even then
};

} // namespace morva
