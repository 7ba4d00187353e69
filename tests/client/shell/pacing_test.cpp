// Frame pacing: short frames sleep then spin, longer ones only spin, overlong
// ones neither; screens never see more than 50 ms; the fps window closes each second.
#include "client/shell/pacing.h"
#include "tests/client/shell/fake_clock.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// frame_work is how far the clock moves before pace_frame runs. expected_sleep is the single sleep
// it should request, with zero meaning none. expect_spin says whether it should busy-read the
// clock.
struct PacingCase {
    Nanoseconds frame_work;
    Nanoseconds expected_sleep;
    bool expect_spin;
};

TEST(Pacing, SleepsThenSpinsOnlyWhereTheFrameLeavesTime)
{
    // The rows imply one threshold at 18.333 ms. Less work sleeps up to it: 5 ms of work sleeps
    // 18.333 − 5 = 13.333 ms. From there up to the frame budget pacing only spins, and past the
    // budget it does neither.
    const PacingCase cases[] = {
        {milliseconds(5), Nanoseconds(18'333'000 - 5'000'000), true},
        {milliseconds(0), Nanoseconds(18'333'000), true},
        {milliseconds(25), Nanoseconds(0), true},
        {Nanoseconds(18'333'000), Nanoseconds(0), true},
        {milliseconds(40), Nanoseconds(0), false},
        {std::chrono::seconds(2), Nanoseconds(0), false},
    };
    for (const auto& c : cases) {
        // A fresh clock per row, so sleeps holds only this row's request.
        test::FakeClock clock;
        Nanoseconds start = clock.peek();
        clock.advance(c.frame_work);
        PacingReport report = pace_frame(clock, start);
        SCOPED_TRACE(c.frame_work.count());
        EXPECT_EQ(report.slept, c.expected_sleep);
        if (c.expected_sleep.count() > 0) {
            ASSERT_EQ(clock.sleeps.size(), 1u);
            EXPECT_EQ(clock.sleeps[0], c.expected_sleep);
        } else {
            EXPECT_TRUE(clock.sleeps.empty());
        }
        // FakeClock moves 100 µs on each read, so a spin ends and every read shows in the elapsed
        // time.
        EXPECT_EQ(report.spin_reads > 0, c.expect_spin);
        // Pacing never ends a frame early.
        EXPECT_GE(clock.peek() - start, std::min(c.frame_work, FRAME_BUDGET));
        if (c.frame_work < FRAME_BUDGET) {
            EXPECT_LT(clock.peek() - start, FRAME_BUDGET + microseconds(300));
        }
    }
}

TEST(Pacing, FrameTimeIsCappedAtFiftyMilliseconds)
{
    // Elapsed time in seconds, clamped at zero below and 0.05 above: 7 s gives 0.05 and −5 ns
    // gives 0.
    const std::pair<Nanoseconds, float> cases[] = {
        {milliseconds(0), 0.0f},
        {Nanoseconds(33'333'000), 0.033333f},
        {milliseconds(50), 0.05f},
        {milliseconds(51), 0.05f},
        {std::chrono::seconds(7), 0.05f},
        {Nanoseconds(-5), 0.0f},
    };
    for (const auto& [elapsed, dt] : cases)
        EXPECT_FLOAT_EQ(frame_dt(elapsed), dt) << elapsed.count();
}

TEST(Pacing, FpsWindowReportsOncePerSecond)
{
    FpsWindow window;
    window.start = Nanoseconds(0);
    std::vector<std::uint32_t> reports;
    // 95 frames of 33.333 ms: windows close at about 1.0 s, 2.0 s and 3.0 s.
    for (int frame = 1; frame <= 95; ++frame) {
        // Frame n stamps n × 33.333334 ms, so frame 30 lands at 1.00000002 s and closes the first
        // window. Frames 60 and 90 close the next two, and frames 91 to 95 leave five counted.
        if (count_frame(window, Nanoseconds(std::int64_t{frame} * 33'333'334)))
            reports.push_back(window.last_count);
    }
    EXPECT_EQ(reports, (std::vector<std::uint32_t>{30, 30, 30}));
    EXPECT_EQ(window.last_count, 30u);
    EXPECT_EQ(window.frames, 5u);
}

TEST(Pacing, FpsLastCountIsZeroUntilTheFirstSecond)
{
    FpsWindow window;
    for (int frame = 1; frame < 29; ++frame)
        EXPECT_FALSE(count_frame(window, milliseconds(frame * 33)));
    EXPECT_EQ(window.last_count, 0u);
}

} // namespace
} // namespace morva
