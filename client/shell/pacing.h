// Frame pacing at 30 frames per second, the capped frame time the screens see,
// and the frames-per-second window.
#pragma once

#include "client/core/clock.h"
#include "model/ints.h"


namespace morva {

inline constexpr Nanoseconds FRAME_BUDGET{33'333'000};
// The first part of a short frame sleeps up to here; the rest is a busy wait
// so the frame boundary is hit precisely despite a coarse sleep.
inline constexpr Nanoseconds SLEEP_THRESHOLD{18'333'000};
// A long frame (one that blocked on the server, say) moves timers and physics
// by at most 1.5 frames.
inline constexpr float DT_CAP = 0.05f;

// The time a screen update is given: the elapsed frame time in seconds, at most DT_CAP.
float frame_dt(Nanoseconds elapsed);

// What pacing did for one frame; tests read it, the loop ignores it.
struct PacingReport {
    Nanoseconds slept{0};
    // Clock readings taken in the busy wait that were still short of the budget.
    u32 spin_reads = 0;
};

// Waits out the rest of the frame that began at frame_start: sleeps until
// SLEEP_THRESHOLD when the frame is shorter, then spins until FRAME_BUDGET.
PacingReport pace_frame(Clock& clock, Nanoseconds frame_start);

// Counts presented frames over windows of one second.
struct FpsWindow {
    Nanoseconds start{0};
    u32 frames = 0;
    // Frames of the last completed window; 0 until the first second has passed.
    u32 last_count = 0;
};

// Counts one frame at `now`. Returns true when this frame closed a window of at
// least one second: last_count then holds the new figure to report.
bool count_frame(FpsWindow& window, Nanoseconds now);

} // namespace morva
