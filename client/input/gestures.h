// Taps, double taps, holds, hold releases and the Select-with-Start chord,
// derived each frame from the raw key events and the time since each press.
#pragma once

#include "client/core/clock.h"
#include "client/input/button.h"
#include "model/ints.h"

#include <map>
#include <optional>
#include <vector>

namespace morva {

// A reading of the monotonic clock.
using MonotonicInstant = Nanoseconds;

// A second press within this many whole milliseconds of a release is a double tap.
inline constexpr i64 DOUBLE_TAP_WINDOW_MS = 120;
// A press held this many whole milliseconds becomes a Hold.
inline constexpr i64 HOLD_AFTER_MS = 150;

// What derive_gestures remembers about one button from frame to frame.
struct ButtonTrack {
    Button button{};
    std::optional<MonotonicInstant> pressed_at;  // start of the current press; none while released
    std::optional<MonotonicInstant> released_at; // the release that may still become a tap
    bool held = false;
    // The current press already produced a Hold, a DoubleTap or (Start only)
    // the chord, so its release reports HoldRelease instead of a tap.
    bool consumed = false;
    bool tap_pending = false;
};

// Owned by the main loop: created empty at start-up and passed every frame.
// Tracks are added on a button's first event and never removed.
using ButtonTracks = std::map<Button, ButtonTrack>;

// The frame's gestures, in this order: those caused by the events, then every
// Hold, then every Tap, then the chord. The monotonic clock is read once on
// entry to stamp instants and again at each elapsed-time test; tests pass a
// fake one.
std::vector<Gesture> derive_gestures(ButtonTracks& tracks, const std::vector<RawInput>& events, Clock& clock);

} // namespace morva
