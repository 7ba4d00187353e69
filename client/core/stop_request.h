// A stop the user asked for (Ctrl-C, SIGTERM). The signal handler sets it; the
// main loop leaves when it sees it, and every blocking wait on a server looks at
// it at least every STOP_CHECK_INTERVAL, so a wait on a silent server ends
// within that instead of at its own deadline.
#pragma once

#include <atomic>
#include <chrono>

namespace morva {

inline constexpr std::chrono::milliseconds STOP_CHECK_INTERVAL{200};

// Safe to call from a signal handler.
void request_stop();

bool stop_requested();

// The flag itself, for the main loop's context.
const std::atomic<bool>& stop_request_flag();

// A stop is final in the program; tests clear it between cases.
void clear_stop_request();

} // namespace morva
