// The button device: opened once at start-up, drained once per frame.
#pragma once

#include "client/input/button.h"
#include "client/platform/unique_fd.h"

#include <vector>

namespace morva {

inline constexpr const char* DEFAULT_INPUT_DEVICE = "/dev/input/event0";

// Opens the device named by MORVA_INPUT_DEV (when set to valid text), else
// /dev/input/event0. An
// invalid descriptor (get() == -1) means input is off; start-up then shows
// CONTROLLER "NOT FOUND". The main loop keeps the value for the life of the process.
UniqueFd open_input_device();

// Every key event waiting on the device, in arrival order, without blocking.
// With fd -1 the list is empty.
std::vector<RawInput> poll_input_events(int fd);

} // namespace morva
