// Weighing decoded messages: the value itself, and every buffer its texts and
// lists own, counted by capacity.
#include "model/held_bytes.h"

#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <string>

namespace morva {
namespace {

using SM = ServerMessage;

constexpr std::size_t HELD_TEST_TEXT = 1 << 20;

Item item_with_texts(std::size_t bytes)
{
    Item item;
    item.id = 1;
    item.name = std::string(bytes, 'n');
    item.description = std::string(bytes, 'd');
    return item;
}

// A block counts as the C library's allocator takes it on this build's own
// word size: what it lets the caller use, and its size word, for every size
// up to a few pages (or a rest too small to stand alone more); and a block it may map on pages of its own, at least
// what those take. The sanitizer's allocator lays blocks out its own way;
// there the count still holds every byte asked for, in whole steps of the
// alignment.
TEST(HeldBytes, ABlockCountsAsTheAllocatorTakesIt)
{
    for (const std::size_t size : {std::size_t{200'000}, std::size_t{1'228'800}}) {
        const u64 counted = held_block_bytes(size);
        EXPECT_EQ(counted % HELD_BLOCK_PAGE, 0u) << size;
        EXPECT_LE(counted - size, HELD_MAPPED_BLOCK_OVERHEAD) << size;
        if (test::INSTRUMENTED_CLIENT)
            continue;
        void* block = std::malloc(size);
        // A mapped block's two words sit before what the caller may use.
        const std::size_t taken = ::malloc_usable_size(block) + 2 * sizeof(std::size_t);
        std::free(block);
        EXPECT_GE(counted, taken) << size;
    }
    EXPECT_EQ(held_block_bytes(0), 0u);
    EXPECT_EQ(held_block_bytes(~u64{0}), ~u64{0});
    for (std::size_t size = 1; size <= 3 * 4096; ++size) {
        const u64 counted = held_block_bytes(size);
        ASSERT_GE(counted, size + sizeof(std::size_t)) << size;
        ASSERT_EQ(counted % HELD_BLOCK_ALIGNMENT, 0u) << size;
        ASSERT_LE(counted - size, HELD_BLOCK_OVERHEAD) << size;
        if (test::INSTRUMENTED_CLIENT)
            continue;
        void* block = std::malloc(size);
        const std::size_t taken = ::malloc_usable_size(block) + sizeof(std::size_t);
        std::free(block);
        // A block cut from a free one whose rest would be smaller than the
        // least block takes that rest too, which depends on what the heap
        // held before: at most the least block less one alignment more.
        ASSERT_GE(taken, counted) << size;
        ASSERT_LE(taken, counted + HELD_BLOCK_LEAST - HELD_BLOCK_ALIGNMENT) << size;
    }
}

TEST(HeldBytes, AMessageWeighsItselfAndEveryBufferItOwns)
{
    struct Case {
        const char* name;
        SM message;
        std::size_t owned_at_least; // beyond the message's own size
        std::size_t owned_at_most;
    };
    constexpr std::size_t block = HELD_MAPPED_BLOCK_OVERHEAD;
    const Case cases[] = {
        {"no buffers", SM::Pong{1}, 0, 0},
        {"short texts stay inside their strings", SM::RunFailed{"short"}, 0, 0},
        {"a long text", SM::RunFailed{std::string(HELD_TEST_TEXT, 'r')}, HELD_TEST_TEXT, HELD_TEST_TEXT + 1 + block},
        {"texts inside a record", SM::LootDropped{item_with_texts(HELD_TEST_TEXT), 1, 2}, 2 * HELD_TEST_TEXT,
         2 * (HELD_TEST_TEXT + 1 + block)},
        {"a list of records and their texts",
         SM::ChestLoot{1, 2, std::vector<Item>(100, item_with_texts(1000)), false},
         100 * sizeof(Item) + 200 * 1000, 100 * sizeof(Item) + block + 200 * (1001 + block)},
    };
    for (const Case& c : cases) {
        const std::size_t held = held_bytes(c.message);
        EXPECT_GE(held, sizeof(SM) + c.owned_at_least) << c.name;
        EXPECT_LE(held, sizeof(SM) + c.owned_at_most) << c.name;
    }
}

// A buffer counts for what it took, not for what it still shows.
TEST(HeldBytes, ATextCountsByItsCapacity)
{
    std::string reason = "short now";
    reason.reserve(HELD_TEST_TEXT);
    EXPECT_GE(held_bytes(SM::RunFailed{std::move(reason)}), sizeof(SM) + HELD_TEST_TEXT);
}

// Records made only of numbers own nothing, so a list of them weighs its
// buffer alone; a record with a text or a list anywhere in it can own more.
TEST(HeldBytes, OnlyShapesWithATextOrAListCanOwnMemory)
{
    using held_bytes_detail::can_own_memory;
    static_assert(!can_own_memory<SigilEntry>());
    static_assert(!can_own_memory<std::optional<SigilEntry>>());
    static_assert(!can_own_memory<Affix>());
    static_assert(!can_own_memory<std::array<u32, 4>>());
    static_assert(can_own_memory<Item>());
    static_assert(can_own_memory<std::optional<std::string>>());
    static_assert(can_own_memory<std::vector<u8>>());
    static_assert(can_own_memory<std::pair<u32, std::string>>());
    std::vector<std::optional<SigilEntry>> sockets(24, SigilEntry{});
    EXPECT_EQ(owned_bytes(sockets), held_block_bytes(24 * sizeof(std::optional<SigilEntry>)));
}

} // namespace
} // namespace morva
