// The real monotonic and wall clocks.
#include "client/core/clock.h"
#include "model/ints.h"

#include <cerrno>
#include <ctime>

namespace morva {

Nanoseconds MonotonicClock::now()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return Nanoseconds{i64{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec};
}

void MonotonicClock::sleep_for(Nanoseconds duration)
{
    if (duration.count() <= 0)
        return;
    timespec request{};
    request.tv_sec = static_cast<time_t>(duration.count() / 1'000'000'000);
    request.tv_nsec = static_cast<long>(duration.count() % 1'000'000'000);
    // An interrupted sleep is not resumed: the pacing spin covers the rest of the
    // frame, and a stop signal should be seen promptly.
    ::nanosleep(&request, nullptr);
}

i64 unix_seconds_now()
{
    timespec ts{};
    if (::clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0)
        return 0;
    return ts.tv_sec;
}

} // namespace morva
