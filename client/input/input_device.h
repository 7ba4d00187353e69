// The button device: opened once at start-up, drained once per frame.
#pragma once

#include "client/input/button.h"
#include "client/platform/unique_fd.h"

#include <bitset>
#include <cstddef>
#include <vector>

namespace morva {

inline constexpr const char* DEFAULT_INPUT_DEVICE = "/dev/input/event0";

// Opens the device named by MORVA_INPUT_DEV (when set to valid text), else
// /dev/input/event0. An
// invalid descriptor (get() == -1) means input is off; start-up then shows
// CONTROLLER "NOT FOUND". The main loop keeps the value for the life of the process.
UniqueFd open_input_device();

// The most records one frame reads from the device. A flood (a FIFO written as
// fast as it can be) is then read over several frames, and each frame still
// draws; nothing is dropped, since the rest waits on the device.
inline constexpr std::size_t MAX_INPUT_RECORDS_PER_FRAME = 256;

// The key codes without a button that have been logged already, so a key held
// down or pressed again and again gives one log line, not one per record.
struct UnknownKeyLog {
    std::bitset<65536> logged;
};

// The key events waiting on the device, in arrival order, without blocking: at
// most MAX_INPUT_RECORDS_PER_FRAME records a call. With fd -1 the list is empty.
// Unknown keys go into `unknown` (the process-wide log in the first form).
std::vector<RawInput> poll_input_events(int fd);
std::vector<RawInput> poll_input_events(int fd, UnknownKeyLog& unknown);

} // namespace morva
