// A repeated failure's log line: at most one a second, with the count of the
// lines held back, on a clock the test steps.
#include "client/core/repeated_log_line.h"

#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;

TEST(RepeatedLogLine, AFloodWritesOneLineASecondWithTheCountHeldBack)
{
    RepeatedLogLine failures;
    testing::internal::CaptureStderr();
    // 2,000 failures a second for three seconds, in steps of exactly 0.5 ms.
    const Nanoseconds step = 500us;
    Nanoseconds now{0};
    for (int i = 0; i < 3 * 2000; ++i) {
        failures.note("[udp] bad", now);
        now += step;
    }
    const std::vector<std::string> lines = test::log_lines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[udp] bad");
    EXPECT_EQ(lines[1], "[udp] bad (and 1999 more since the last line)");
    EXPECT_EQ(lines[2], "[udp] bad (and 1999 more since the last line)");
    EXPECT_EQ(failures.held_back(), 1999u);
}

TEST(RepeatedLogLine, FailuresASecondOrMoreApartAreEachWritten)
{
    RepeatedLogLine failures;
    testing::internal::CaptureStderr();
    failures.note("one", 5s);
    failures.note("two", 6s);
    failures.note("three", 9s);
    EXPECT_EQ(test::log_lines(testing::internal::GetCapturedStderr()), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(failures.held_back(), 0u);
}

} // namespace
} // namespace morva
