// Large blocks that come and go, with small blocks taken between them, leave
// the process no larger than one of each at a time would make it.
#include "client/core/large_blocks.h"

#include "model/ints.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace morva {
namespace {

// A town snapshot as large as a frame can carry: its frame and the players
// decoded from it.
constexpr std::size_t LARGE_TEST_FRAME_BYTES = 8 * 1024 * 1024;
constexpr std::size_t LARGE_TEST_MESSAGE_BYTES = 289'000 * 64;
// What the small blocks, the test's own pages and the figures' rounding may add.
constexpr std::uint64_t LARGE_TEST_SLACK_KB = 2 * 1024;

TEST(LargeBlocks, FramesAndMessagesComingAndGoingHoldNoMoreThanOneOfEach)
{
    if (test::INSTRUMENTED_CLIENT)
        GTEST_SKIP() << "AddressSanitizer keeps freed blocks in its quarantine";
    keep_large_blocks_off_the_heap();
    const auto before = test::memory_status_kb("self", "VmRSS");
    ASSERT_TRUE(before);
    ASSERT_TRUE(test::restart_peak_resident("self"));
    // Small blocks that stay, as the town keeps the players of a snapshot
    // while its message is still held, then takes the records of the players
    // new to it once the message is gone.
    std::vector<std::unique_ptr<std::string>> kept;
    kept.reserve(6 * 257);
    for (u32 round = 0; round < 6; ++round) {
        {
            const std::vector<u8> frame(LARGE_TEST_FRAME_BYTES, 1);
            const std::vector<u8> message(LARGE_TEST_MESSAGE_BYTES, 2);
            ASSERT_EQ(frame.back() + message.back(), 3);
            kept.push_back(std::make_unique<std::string>(4096, 'p'));
        }
        for (u32 i = 0; i < 256; ++i)
            kept.push_back(std::make_unique<std::string>(40, 'k'));
    }
    const auto peak = test::memory_status_kb("self", "VmHWM");
    const auto after = test::memory_status_kb("self", "VmRSS");
    ASSERT_TRUE(peak && after);
    const std::uint64_t one_of_each_kb = (LARGE_TEST_FRAME_BYTES + LARGE_TEST_MESSAGE_BYTES) / 1024;
    EXPECT_LE(*peak, *before + one_of_each_kb + LARGE_TEST_SLACK_KB);
    EXPECT_LE(*after, *before + LARGE_TEST_SLACK_KB) << "the large blocks went back to the system";
}

} // namespace
} // namespace morva
