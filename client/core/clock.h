// The time sources of the shell, behind one small interface so tests can run
// frames without sleeping.
#pragma once

#include "model/ints.h"

#include <chrono>

namespace morva {

using Nanoseconds = std::chrono::nanoseconds;

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time since an arbitrary fixed point.
    virtual Nanoseconds now() = 0;
    // Waits for about the given time; may return early when a signal arrives.
    virtual void sleep_for(Nanoseconds duration) = 0;
};

// The process's monotonic clock and the operating system's sleep.
class MonotonicClock final : public Clock {
public:
    Nanoseconds now() override;
    void sleep_for(Nanoseconds duration) override;
};

// Seconds since the Unix epoch from the wall clock; 0 when the clock reads before it.
// Safe to call from a signal handler.
i64 unix_seconds_now();

} // namespace morva
