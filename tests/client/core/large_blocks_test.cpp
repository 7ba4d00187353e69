// Large blocks that come and go, with small blocks taken between them, leave
// the heap no larger than the small blocks make it: each large block is mapped
// on its own and given back to the system when it is freed.
#include "client/core/large_blocks.h"

#include "model/ints.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace morva {
namespace {

// A town snapshot as large as a frame can carry: its frame and the players
// decoded from it.
constexpr std::size_t LARGE_TEST_FRAME_BYTES = 8 * 1024 * 1024;
constexpr std::size_t LARGE_TEST_MESSAGE_BYTES = 289'000 * 64;
// What the small blocks the test keeps (about 80 kB) and the library's own
// rounding may add to the heap: far below one large block.
constexpr std::size_t LARGE_TEST_SLACK_BYTES = 1024 * 1024;

#if defined(__GLIBC__)
// The C library's own account of its memory, which is the client's alone
// whatever runs it (an emulator's resident figures carry its own code too):
// the heap it carves small blocks from, and the blocks it mapped on their own.
struct HeapAccount {
    std::size_t heap = 0;
    std::size_t mapped = 0;
};

HeapAccount heap_account()
{
    const struct mallinfo2 info = mallinfo2();
    return {info.arena, info.hblkhd};
}
#endif

TEST(LargeBlocks, FramesAndMessagesComingAndGoingHoldNoMoreThanOneOfEach)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the threshold is the GNU C library's";
#else
    if (test::INSTRUMENTED_CLIENT)
        GTEST_SKIP() << "AddressSanitizer's allocator stands in for the library's";
    keep_large_blocks_off_the_heap();
    const HeapAccount before = heap_account();
    std::size_t largest_heap = before.heap;
    std::size_t largest_mapped = before.mapped;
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
            const HeapAccount now = heap_account();
            largest_heap = std::max(largest_heap, now.heap);
            largest_mapped = std::max(largest_mapped, now.mapped);
        }
        for (u32 i = 0; i < 256; ++i)
            kept.push_back(std::make_unique<std::string>(40, 'k'));
        largest_heap = std::max(largest_heap, heap_account().heap);
    }
    const HeapAccount after = heap_account();
    // Once the library's threshold moves, the second round's frame and
    // message come from the heap, which then grows by a whole message.
    EXPECT_LE(largest_heap, before.heap + LARGE_TEST_SLACK_BYTES) << "a large block was carved from the heap";
    EXPECT_LE(largest_mapped, before.mapped + LARGE_TEST_FRAME_BYTES + LARGE_TEST_MESSAGE_BYTES + LARGE_TEST_SLACK_BYTES)
        << "more than one frame and one message were mapped at once";
    EXPECT_LE(after.mapped, before.mapped) << "the large blocks went back to the system";
#endif
}

} // namespace
} // namespace morva
