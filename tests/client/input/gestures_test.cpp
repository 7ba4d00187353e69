// The gesture rules, frame by frame against a fake monotonic clock.
#include "client/input/gestures.h"
#include "tests/client/shell/fake_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

using B = Button;

// Shorthands that keep each scenario row to one line of device events.
RawInput press(Button b) { return RawInput::pressed(b); }
RawInput release(Button b) { return RawInput::released(b); }

// One step of a scenario: the clock is set to at_ms, the events are fed in, and the gestures
// derived must equal expected exactly, in count and in order.
struct Frame {
    int at_ms;                     // the clock's reading for this frame, from the scenario's start
    std::vector<RawInput> events;  // what the device delivered this frame
    std::vector<Gesture> expected; // what the frame must yield
};

struct Scenario {
    std::string name;
    std::vector<Frame> frames;
};

// gtest calls this to print a parameter, so a failing case shows the scenario's name instead of a
// byte dump of the struct.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class GestureScenario : public testing::TestWithParam<Scenario> { };

TEST_P(GestureScenario, YieldsTheExpectedGesturesEachFrame)
{
    // Frames sit an hour past the clock's zero, so a frame at 0 ms is not the clock's zero
    // instant.
    const MonotonicInstant origin = std::chrono::hours(1);
    // A step of zero keeps every reading at whatever set() last stored; the test below passes a
    // non-zero step instead.
    test::FakeClock clock(Nanoseconds(0));
    // One track set serves every frame, so presses, pending taps and holds carry over from frame
    // to frame.
    ButtonTracks tracks;
    for (const Frame& frame : GetParam().frames) {
        clock.set(origin + std::chrono::milliseconds(frame.at_ms));
        EXPECT_EQ(derive_gestures(tracks, frame.events, clock), frame.expected) << "frame at " << frame.at_ms << " ms";
    }
}

// The rows fix the timings. A tap released at 0 is still pending at 120 and comes out at 121. A
// second press 120 ms after a release (30 to 150) is a double tap. At 121 ms (30 to 151) it is
// neither, and the new press drops the pending tap. A hold comes 150 ms after its press, not at
// 149, and only once. A button pressed again or released twice adds nothing.
const Scenario SCENARIOS[] = {
    {"TapOnlyOnceTheDoubleTapWindowHasClosed",
        {{0, {press(B::A), release(B::A)}, {}},
            {100, {}, {}},
            {120, {}, {}},
            {121, {}, {Gesture::tap(B::A)}},
            {300, {}, {}}}},
    {"DoubleTapAt120MillisecondsThenHoldReleaseAndNoTap",
        {{0, {press(B::A)}, {}},
            {30, {release(B::A)}, {}},
            {150, {press(B::A)}, {Gesture::double_tap(B::A)}},
            {160, {release(B::A)}, {Gesture::hold_release(B::A)}},
            {500, {}, {}}}},
    {"SecondPressAt121MillisecondsIsNeitherDoubleTapNorTap",
        {{0, {press(B::A)}, {}},
            {30, {release(B::A)}, {}},
            {151, {press(B::A)}, {}},
            {160, {release(B::A)}, {}},
            {281, {}, {Gesture::tap(B::A)}}}},
    {"SecondPressAt130MillisecondsDropsThePendingTap",
        {{0, {press(B::A), release(B::A)}, {}},
            {130, {press(B::A)}, {}},
            {200, {}, {}}}},
    {"HoldAt150MillisecondsThenHoldRelease",
        {{0, {press(B::A)}, {}},
            {149, {}, {}},
            {150, {}, {Gesture::hold(B::A)}},
            {300, {}, {}},
            {400, {release(B::A)}, {Gesture::hold_release(B::A)}},
            {700, {}, {}}}},
    {"HeldThroughTheDoubleTapPressYieldsNoHold",
        {{0, {press(B::B)}, {}},
            {10, {release(B::B)}, {}},
            {50, {press(B::B)}, {Gesture::double_tap(B::B)}},
            {400, {}, {}},
            {410, {release(B::B)}, {Gesture::hold_release(B::B)}}}},
    {"SelectThenStartMakesOneChordAndNoHoldOfStart",
        {{0, {press(B::Select)}, {}},
            {50, {press(B::Start)}, {Gesture::chord(B::Select, B::Start)}},
            {100, {}, {}},
            {150, {}, {Gesture::hold(B::Select)}},
            {260, {}, {}},
            {300, {release(B::Start)}, {Gesture::hold_release(B::Start)}},
            {310, {release(B::Select)}, {Gesture::hold_release(B::Select)}}}},
    {"StartHeldBeforeSelectMakesNoChord",
        {{0, {press(B::Start)}, {}},
            {150, {}, {Gesture::hold(B::Start)}},
            {200, {press(B::Select)}, {}},
            {350, {}, {Gesture::hold(B::Select)}}}},
    {"OutputOrderIsEventsThenHoldsThenTapsThenChord",
        {{0, {press(B::A)}, {}},
            {29, {press(B::X), release(B::X)}, {}},
            {40, {press(B::B), release(B::B)}, {}},
            {150, {press(B::B), press(B::Select), press(B::Start)},
                {Gesture::double_tap(B::B), Gesture::hold(B::A), Gesture::tap(B::X),
                    Gesture::chord(B::Select, B::Start)}}}},
    {"ReleaseOfAButtonNeverPressedAndRepeatedPressesDoNothing",
        {{0, {release(B::Y), press(B::L1), press(B::L1)}, {}},
            {20, {release(B::L1), release(B::L1)}, {}},
            {141, {}, {Gesture::tap(B::L1)}}}},
};

// Each scenario becomes its own test named after it, so every name must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Gestures, GestureScenario, testing::ValuesIn(SCENARIOS),
    [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

TEST(Gestures, ElapsedTimeIsReadAtEachTestNotOnlyOnEntry)
{
    // Each reading moves the clock on by 150 ms, so the press stamped on entry
    // already counts as a hold at the hold pass of the same frame.
    test::FakeClock clock(std::chrono::milliseconds(150));
    ButtonTracks tracks;
    EXPECT_EQ(derive_gestures(tracks, {press(B::R2)}, clock), std::vector<Gesture>{Gesture::hold(B::R2)});
}

// A release of a button never pressed still adds a track for it, with its button set and every
// other field empty or false.
TEST(Gestures, ANewTrackStartsEmptyAndIsKept)
{
    ButtonTracks tracks;
    test::FakeClock clock;
    derive_gestures(tracks, {release(B::Menu)}, clock);
    // ASSERT ends the test here if no track was made, before at() is reached.
    ASSERT_EQ(tracks.count(B::Menu), 1u);
    const ButtonTrack& track = tracks.at(B::Menu);
    EXPECT_EQ(track.button, B::Menu);
    EXPECT_FALSE(track.pressed_at || track.released_at || track.held || track.consumed || track.tap_pending);
}

} // namespace
} // namespace morva
