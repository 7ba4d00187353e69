// Frame pacing against an injected clock.
#include "client/shell/pacing.h"

#include <algorithm>

namespace morva {

float frame_dt(Nanoseconds elapsed)
{
    double seconds = static_cast<double>(elapsed.count()) / 1e9;
    if (!(seconds > 0.0))
        return 0.0f; // A clock that stood still (or a fake one) gives an empty frame.
    return static_cast<float>(std::min(seconds, static_cast<double>(DT_CAP)));
}

PacingReport pace_frame(Clock& clock, Nanoseconds frame_start)
{
    PacingReport report;
    Nanoseconds elapsed = clock.now() - frame_start;
    if (elapsed >= Nanoseconds{0} && elapsed < SLEEP_THRESHOLD) {
        report.slept = SLEEP_THRESHOLD - elapsed;
        clock.sleep_for(report.slept);
    }
    while (clock.now() - frame_start < FRAME_BUDGET)
        ++report.spin_reads;
    return report;
}

bool count_frame(FpsWindow& window, Nanoseconds now)
{
    ++window.frames;
    if (now - window.start < std::chrono::seconds{1})
        return false;
    window.last_count = window.frames;
    window.start = now;
    window.frames = 0;
    return true;
}

} // namespace morva
