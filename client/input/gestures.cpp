// The gesture rules: a tap is only reported once the double-tap window has
// closed, and a press that became a Hold, a DoubleTap or the chord reports
// HoldRelease rather than a tap.
#include "client/input/gestures.h"
#include "model/ints.h"

namespace morva {
namespace {

// Whole milliseconds from `since` to the clock's current reading.
i64 elapsed_ms(Clock& clock, MonotonicInstant since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - since).count();
}

ButtonTrack& track_for(ButtonTracks& tracks, Button button)
{
    auto [it, inserted] = tracks.try_emplace(button);
    if (inserted)
        it->second.button = button;
    return it->second;
}

void apply_press(ButtonTrack& track, MonotonicInstant now, Clock& clock, std::vector<Gesture>& out)
{
    if (track.held)
        return;
    track.held = true;
    track.consumed = false;
    track.pressed_at = now;
    if (!track.tap_pending)
        return;
    if (track.released_at && elapsed_ms(clock, *track.released_at) <= DOUBLE_TAP_WINDOW_MS) {
        out.push_back(Gesture::double_tap(track.button));
        track.released_at.reset();
        track.consumed = true;
    }
    // Too late for a double tap: the earlier release is forgotten rather than
    // turned into a late Tap.
    track.tap_pending = false;
}

void apply_release(ButtonTrack& track, MonotonicInstant now, std::vector<Gesture>& out)
{
    if (!track.held)
        return;
    track.held = false;
    if (track.consumed) {
        out.push_back(Gesture::hold_release(track.button));
        track.consumed = false;
    } else {
        track.tap_pending = true;
        track.released_at = now;
    }
    track.pressed_at.reset();
}

} // namespace

std::vector<Gesture> derive_gestures(ButtonTracks& tracks, const std::vector<RawInput>& events, Clock& clock)
{
    const MonotonicInstant now = clock.now();
    std::vector<Gesture> out;

    for (const RawInput& event : events) {
        ButtonTrack& track = track_for(tracks, event.button);
        if (event.kind == RawInput::Kind::Pressed)
            apply_press(track, now, clock, out);
        else
            apply_release(track, now, out);
    }

    for (auto& [button, track] : tracks) {
        if (track.held && !track.consumed && track.pressed_at && elapsed_ms(clock, *track.pressed_at) >= HOLD_AFTER_MS) {
            track.consumed = true;
            out.push_back(Gesture::hold(button));
        }
    }

    for (auto& [button, track] : tracks) {
        if (track.tap_pending && track.released_at && elapsed_ms(clock, *track.released_at) > DOUBLE_TAP_WINDOW_MS) {
            out.push_back(Gesture::tap(button));
            track.released_at.reset();
            track.tap_pending = false;
        }
    }

    auto select = tracks.find(Button::Select);
    auto start = tracks.find(Button::Start);
    if (select != tracks.end() && start != tracks.end() && select->second.held && start->second.held
        && !start->second.consumed) {
        start->second.consumed = true;
        out.push_back(Gesture::chord(Button::Select, Button::Start));
    }
    return out;
}

} // namespace morva
