// The thread channel: order, fan-in from many producers, and each side seeing the other go.
#include "client/core/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace morva {
namespace {

TEST(Channel, DeliversInOrderThenReportsDisconnectedAfterTheLastValue)
{
    // With no capacity given, the channel takes all five sends without blocking.
    auto [tx, rx] = make_channel<int>();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(tx.send(i));
    EXPECT_FALSE(rx.senders_gone());
    // Dropping the only sender marks the senders gone at once, even with five values still queued.
    tx.reset();
    EXPECT_TRUE(rx.senders_gone());
    // Queued values still come out in send order after the senders are gone.
    for (int i = 0; i < 5; ++i) {
        auto value = rx.try_receive();
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, i);
    }
    auto end = rx.try_receive();
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error(), ReceiveFailure::Disconnected);
    // Once the queue is drained with no senders, receive() returns Disconnected instead of
    // blocking.
    EXPECT_EQ(rx.receive().error(), ReceiveFailure::Disconnected);
}

TEST(Channel, EmptyAndTimedOutAreNotDisconnection)
{
    auto [tx, rx] = make_channel<int>();
    // Empty and TimedOut both mean nothing is waiting yet. Only a channel with no senders and an
    // empty queue reports Disconnected.
    EXPECT_EQ(rx.try_receive().error(), ReceiveFailure::Empty);
    EXPECT_EQ(rx.receive_for(std::chrono::milliseconds(1)).error(), ReceiveFailure::TimedOut);
    ASSERT_TRUE(tx.send(3));
    EXPECT_EQ(*rx.receive_for(std::chrono::milliseconds(1)), 3);
}

TEST(Channel, ManyProducersEachKeepTheirOwnOrder)
{
    constexpr int PRODUCERS = 4;
    constexpr int PER_PRODUCER = 500;
    auto [tx, rx] = make_channel<std::pair<int, int>>();
    std::vector<std::thread> threads;
    for (int p = 0; p < PRODUCERS; ++p) {
        // Each thread owns its own copy of the sender.
        threads.emplace_back([sender = tx, p]() mutable {
            for (int i = 0; i < PER_PRODUCER; ++i)
                sender.send({p, i});
        });
    }
    // Dropping the original leaves the threads' copies as the only senders, so the receive loop
    // ends exactly when the last thread finishes.
    tx.reset();
    std::vector<int> next(PRODUCERS, 0);
    int total = 0;
    while (auto value = rx.receive()) {
        auto [p, i] = *value;
        // Values from different producers may interleave freely, but each producer's own i must
        // arrive in order.
        EXPECT_EQ(i, next[p]) << "producer " << p;
        next[p] = i + 1;
        ++total;
    }
    // The threads are joined only after the loop, which ends once every sender copy has been
    // dropped.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(total, PRODUCERS * PER_PRODUCER);
}

TEST(Channel, BlockingReceiveWakesOnTheLastSenderLeaving)
{
    auto [tx, rx] = make_channel<int>();
    // Moving tx in makes the thread's capture the only sender.
    std::thread producer([sender = std::move(tx)]() mutable {
        sender.send(1);
        // Leaving the thread drops the only sender.
    });
    EXPECT_EQ(*rx.receive(), 1);
    // The second receive blocks until the thread ends and drops the sender, then reports
    // Disconnected.
    EXPECT_EQ(rx.receive().error(), ReceiveFailure::Disconnected);
    producer.join();
}

TEST(Channel, SendFailsOnceTheReceiverIsGoneAndQueuedValuesAreReleased)
{
    auto [tx, rx] = make_channel<std::shared_ptr<int>>();
    auto queued = std::make_shared<int>(1);
    std::weak_ptr<int> watch = queued;
    ASSERT_TRUE(tx.send(std::move(queued)));
    EXPECT_TRUE(tx.receiver_alive());
    {
        // Moving rx into a local that dies here destroys the receiver while a value is still
        // queued.
        auto gone = std::move(rx);
    }
    // Destroying the receiver releases every queued value, so the weak pointer sees its object
    // gone.
    EXPECT_TRUE(watch.expired()) << "a queued value must not outlive the receiver";
    EXPECT_FALSE(tx.receiver_alive());

    auto refused = std::make_shared<int>(2);
    std::weak_ptr<int> watch_refused = refused;
    // A refused value is not kept anywhere: after the failed send, nothing owns it.
    EXPECT_FALSE(tx.send(std::move(refused)));
    EXPECT_TRUE(watch_refused.expired());
}

TEST(Channel, ABoundedChannelHoldsTheSenderWhileFullAndDropsNothing)
{
    // A capacity of two values.
    auto [tx, rx] = make_channel<int>(2);
    ASSERT_TRUE(tx.send(0));
    ASSERT_TRUE(tx.send(1));
    std::atomic<int> sent{2};
    std::thread producer([&, tx = std::move(tx)]() mutable {
        for (int i = 2; i < 200; ++i) {
            if (!tx.send(i))
                return;
            sent.store(i + 1);
        }
    });
    // Full: the third send waits for room.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // After 50 ms the third send is still blocked, so only the first two were sent.
    EXPECT_EQ(sent.load(), 2);
    for (int i = 0; i < 200; ++i) {
        auto value = rx.receive();
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, i);
        // After value i is taken, at most two more are waiting, so at most i+3 have been sent; for
        // i = 0, sent is 3 at most.
        EXPECT_LE(sent.load(), i + 3) << "never more than two values wait";
    }
    producer.join();
    // The producer dropped its sender on leaving and the queue is empty, so Disconnected follows.
    EXPECT_EQ(rx.receive().error(), ReceiveFailure::Disconnected);
}

TEST(Channel, ASenderWaitingForRoomFailsWhenTheReceiverGoes)
{
    auto channel = make_channel<int>(1);
    ASSERT_TRUE(channel.sender.send(1));
    std::atomic<bool> result{true};
    std::thread producer([&, tx = std::move(channel.sender)]() mutable { result.store(tx.send(2)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Closing the receiver wakes the blocked send, which then returns false.
    channel.receiver.close();
    producer.join();
    EXPECT_FALSE(result.load());
}

// Bytes bound what waits as the count does: the sender waits while the
// accounted bytes reach the budget, a value larger than the whole budget still
// goes in when the queue is below it, and nothing is dropped or reordered.
TEST(Channel, AByteBudgetHoldsTheSenderWhileItsBytesAreReached)
{
    constexpr std::size_t budget = 10;
    constexpr std::size_t largest = 30;
    // The count limit of 100 is never reached here, so only the ten-byte budget holds the sender
    // back.
    auto [tx, rx] = make_channel<int>(100, budget);
    ASSERT_TRUE(tx.send(0, 4));
    ASSERT_TRUE(tx.send(1, 4));
    // 8 bytes are below the budget of 10, so the 30-byte value still goes in, bringing the total
    // to 38.
    ASSERT_TRUE(tx.send(2, largest));
    EXPECT_EQ(rx.waiting(), 3u);
    EXPECT_EQ(rx.held_bytes(), 38u);
    std::atomic<int> sent{3};
    std::thread producer([&, tx = std::move(tx)]() mutable {
        for (int i = 3; i < 200; ++i) {
            // The producer waits for room before each send; every seventh value is the 30-byte one
            // and the rest take 3.
            if (!tx.wait_for_room() || !tx.send(i, i % 7 == 0 ? largest : 3))
                return;
            sent.store(i + 1);
        }
    });
    // Over the budget: the producer waits for room.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sent.load(), 3);
    for (int i = 0; i < 200; ++i) {
        // A send happens only when under 10 bytes are held, so at most 9 + 30 = 39 bytes can be
        // held, below 40.
        EXPECT_LT(rx.held_bytes(), budget + largest) << "never more than the budget and one value";
        auto value = rx.receive();
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, i);
    }
    producer.join();
    EXPECT_EQ(rx.held_bytes(), 0u);
    EXPECT_EQ(rx.receive().error(), ReceiveFailure::Disconnected);
}

// A value taken to be worked on still counts against the bytes until the
// receiver takes again or lets it go, so the sender makes nothing meanwhile.
TEST(Channel, AValueTakenAndHeldCountsUntilTheNextTake)
{
    constexpr std::size_t budget = 10;
    auto [tx, rx] = make_channel<int>(100, budget);
    ASSERT_TRUE(tx.send(0, 6));
    ASSERT_TRUE(tx.send(1, 3));
    // try_receive_held returns the value but keeps its 6 bytes counted.
    auto held = rx.try_receive_held();
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, 0);
    EXPECT_EQ(rx.waiting(), 1u);
    EXPECT_EQ(rx.held_bytes(), 6u + 3u) << "the held value and the waiting one";
    // The next take lets the first go and holds the second.
    auto second = rx.try_receive_held();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, 1);
    EXPECT_EQ(rx.held_bytes(), 3u);
    // A take that finds nothing still lets the held value go.
    EXPECT_EQ(rx.try_receive_held().error(), ReceiveFailure::Empty);
    EXPECT_EQ(rx.held_bytes(), 0u);

    // Exactly the budget: holding bytes equal to it leaves no room.
    ASSERT_TRUE(tx.send(2, budget));
    ASSERT_TRUE(rx.try_receive_held());
    std::atomic<bool> room{false};
    // wait_for_room blocks while the held value keeps the count at the budget.
    std::thread producer([&, tx = std::move(tx)]() mutable { room.store(tx.wait_for_room()); });
    EXPECT_EQ(rx.held_bytes(), budget) << "no room while the value is held";
    // Releasing the held value frees its bytes and wakes the waiting producer with true.
    rx.release_taken();
    producer.join();
    EXPECT_TRUE(room.load());
    EXPECT_EQ(rx.held_bytes(), 0u);
    // Taken without holding, a value counts no more.
    auto [tx2, rx2] = make_channel<int>(100, budget);
    ASSERT_TRUE(tx2.send(3, budget));
    // A plain try_receive stops counting the value's bytes the moment it is taken.
    ASSERT_TRUE(rx2.try_receive());
    EXPECT_EQ(rx2.held_bytes(), 0u);
}

TEST(Channel, WaitingForRoomFailsOnceTheReceiverIsGone)
{
    // One value and one byte of budget.
    auto channel = make_channel<int>(1, 1);
    // An empty channel has room at once.
    ASSERT_TRUE(channel.sender.wait_for_room());
    // A five-byte value fills both the count and the budget, so the next wait blocks.
    ASSERT_TRUE(channel.sender.send(1, 5));
    std::atomic<bool> result{true};
    std::thread producer([&, tx = std::move(channel.sender)]() mutable { result.store(tx.wait_for_room()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Closing the receiver ends that wait with false.
    channel.receiver.close();
    producer.join();
    EXPECT_FALSE(result.load());
}

TEST(Channel, MoveOnlyValuesPass)
{
    // A unique_ptr cannot be copied, so this compiles and passes only if the channel moves values
    // all the way through.
    auto [tx, rx] = make_channel<std::unique_ptr<int>>();
    ASSERT_TRUE(tx.send(std::make_unique<int>(9)));
    auto value = rx.try_receive();
    ASSERT_TRUE(value);
    EXPECT_EQ(**value, 9);
}

} // namespace
} // namespace morva
