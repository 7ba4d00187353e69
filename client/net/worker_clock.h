// The clock a network worker waits on: the monotonic clock in the program,
// a clock that tests move by hand so no test waits for real seconds.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace morva {

struct WorkerClock {
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;
    std::function<TimePoint()> now;
    std::function<void(Duration)> sleep_for;
};

inline WorkerClock steady_worker_clock()
{
    return WorkerClock{[] { return std::chrono::steady_clock::now(); },
                       [](WorkerClock::Duration d) { std::this_thread::sleep_for(d); }};
}

} // namespace morva
