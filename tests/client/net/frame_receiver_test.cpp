// A frame assembled over several non-blocking reads on a socket pair.
#include "client/net/frame_receiver.h"

#include "client/core/server_text.h"

#include "client/core/stop_request.h"
#include "client/net/tcp_socket.h"
#include "client/platform/unique_fd.h"
#include "tests/support/byte_trickle.h"
#include "tests/support/expanding_bodies.h"
#include "tests/support/scripted_server.h"
#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace morva {
namespace {

using namespace std::chrono_literals;
using ReceiverClock = std::chrono::steady_clock;

constexpr std::size_t RECEIVER_TEST_NO_BUDGET_LIMIT = std::numeric_limits<std::size_t>::max();

struct ReceiverPair {
    UniqueFd client;
    UniqueFd server;
    ReceiverPair()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        client = UniqueFd(fds[0]);
        server = UniqueFd(fds[1]);
    }
    void send_bytes(std::span<const u8> bytes)
    {
        ASSERT_EQ(::send(server.get(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    bool byte_waiting()
    {
        u8 byte;
        return ::recv(client.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
    }
};

std::vector<u8> receiver_bytes(std::span<const u8> bytes) { return {bytes.begin(), bytes.end()}; }

// Every way of cutting a frame in two: the receiver holds the first part and
// finishes the frame with the second.
TEST(FrameReceiver, AFrameCutAnywhereIsFinishedByALaterCall)
{
    const std::vector<u8> body{1, 2, 3, 4, 5, 6, 7};
    const std::vector<u8> wire = test::framed(body);
    for (std::size_t cut = 1; cut < wire.size(); ++cut) {
        SCOPED_TRACE(cut);
        ReceiverPair pair;
        FrameReceiver receiver;
        pair.send_bytes(std::span(wire).first(cut));
        std::size_t budget = RECEIVER_TEST_NO_BUDGET_LIMIT;
        auto first = receiver.take_ready(pair.client.get(), budget);
        ASSERT_FALSE(first);
        EXPECT_EQ(first.error(), FrameFailure::TimedOut);
        EXPECT_TRUE(receiver.frame_started());
        EXPECT_EQ(receiver.received_bytes(), cut);
        pair.send_bytes(std::span(wire).subspan(cut));
        auto second = receiver.take_ready(pair.client.get(), budget);
        ASSERT_TRUE(second);
        EXPECT_EQ(receiver_bytes(*second), body);
        EXPECT_FALSE(receiver.lost());
    }
}

TEST(FrameReceiver, ReadsStopAtTheEndOfTheFrame)
{
    ReceiverPair pair;
    FrameReceiver receiver;
    pair.send_bytes(test::framed({9}));
    pair.send_bytes(test::framed({8, 8}));
    std::size_t budget = RECEIVER_TEST_NO_BUDGET_LIMIT;
    auto first = receiver.take_ready(pair.client.get(), budget);
    ASSERT_TRUE(first);
    EXPECT_EQ(receiver_bytes(*first), std::vector<u8>{9});
    EXPECT_FALSE(receiver.frame_started()) << "nothing of the next frame is held";
    EXPECT_TRUE(pair.byte_waiting());
    auto second = receiver.take_ready(pair.client.get(), budget);
    ASSERT_TRUE(second);
    EXPECT_EQ(receiver_bytes(*second), (std::vector<u8>{8, 8}));
}

TEST(FrameReceiver, ABudgetSpreadsALargeFrameOverCalls)
{
    ReceiverPair pair;
    FrameReceiver receiver;
    pair.send_bytes(test::framed(std::vector<u8>(1000, 7)));
    int calls = 0;
    for (;; ++calls) {
        ASSERT_LT(calls, 20);
        std::size_t budget = 100;
        auto frame = receiver.take_ready(pair.client.get(), budget);
        if (frame) {
            EXPECT_EQ(frame->size(), 1000u);
            break;
        }
        EXPECT_EQ(frame.error(), FrameFailure::TimedOut);
        EXPECT_EQ(budget, 0u) << "the call read exactly its budget";
    }
    EXPECT_EQ(calls, 10) << "1004 bytes at 100 a call";
}

TEST(FrameReceiver, AnOverLongLengthOrAClosedPeerLosesTheLinkForGood)
{
    struct Case {
        const char* name;
        std::vector<u8> bytes;
        bool close;
    };
    const Case cases[] = {
        {"over-long length", {0x7F, 0xFF, 0xFF, 0xFF}, false},
        {"closed before a frame", {}, true},
        {"closed part-way", {0, 0, 0, 9, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiverPair pair;
        FrameReceiver receiver;
        pair.send_bytes(c.bytes);
        if (c.close)
            pair.server.reset();
        std::size_t budget = RECEIVER_TEST_NO_BUDGET_LIMIT;
        auto frame = receiver.take_ready(pair.client.get(), budget);
        ASSERT_FALSE(frame);
        EXPECT_EQ(frame.error(), FrameFailure::LinkLost);
        EXPECT_TRUE(receiver.lost());
        auto again = receiver.take_within(pair.client.get(), ReceiverClock::now() + 1s);
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error(), FrameFailure::LinkLost);
    }
}

TEST(FrameReceiver, AWaitEndsByItsDeadlineWithATricklingPeerAndKeepsThePart)
{
    // The frame would take minutes a byte at a time: the wait must end at its
    // deadline with most of it still to come, and keep what did come.
    ReceiverPair pair;
    FrameReceiver receiver;
    const std::vector<u8> wire = test::framed(std::vector<u8>(4096, 3));
    test::ByteTrickle trickle(pair.server.get(), wire, 20ms);
    const auto start = ReceiverClock::now();
    auto frame = receiver.take_within(pair.client.get(), start + 150ms);
    const auto elapsed = ReceiverClock::now() - start;
    const std::size_t sent_by_then = trickle.sent();
    ASSERT_FALSE(frame);
    EXPECT_EQ(frame.error(), FrameFailure::TimedOut);
    EXPECT_TRUE(receiver.frame_started());
    EXPECT_GE(elapsed, 150ms) << "a wait never ends before its deadline";
    EXPECT_FALSE(trickle.ran_out()) << "the wait ended after " << sent_by_then << " of " << wire.size() << " bytes";
    ASSERT_TRUE(trickle.finish());
    auto rest = receiver.take_within(pair.client.get(), ReceiverClock::now() + test::SETTLE_WAIT);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->size(), 4096u);
}

TEST(FrameReceiver, AStopEndsAWaitSoonAndKeepsThePart)
{
    ReceiverPair pair;
    FrameReceiver receiver;
    pair.send_bytes(std::vector<u8>{0, 0, 0, 5, 1});
    std::thread stopper([] {
        std::this_thread::sleep_for(100ms);
        request_stop();
    });
    const auto start = ReceiverClock::now();
    auto frame = receiver.take_within(pair.client.get(), start + test::BEYOND_ANY_TEST);
    const auto elapsed = ReceiverClock::now() - start;
    stopper.join();
    clear_stop_request();
    ASSERT_FALSE(frame);
    EXPECT_EQ(frame.error(), FrameFailure::TimedOut);
    EXPECT_LT(elapsed, test::BEYOND_ANY_TEST) << "only the stop ends the wait before its deadline";
    EXPECT_TRUE(receiver.frame_started());
    EXPECT_FALSE(receiver.lost());
}

TEST(FrameReceiver, AMovedReceiverKeepsThePartItHeld)
{
    ReceiverPair pair;
    FrameReceiver receiver;
    const std::vector<u8> wire = test::framed({4, 5, 6});
    pair.send_bytes(std::span(wire).first(5));
    std::size_t budget = RECEIVER_TEST_NO_BUDGET_LIMIT;
    EXPECT_FALSE(receiver.take_ready(pair.client.get(), budget));
    FrameReceiver moved = std::move(receiver);
    EXPECT_TRUE(moved.frame_started());
    pair.send_bytes(std::span(wire).subspan(5));
    auto frame = moved.take_ready(pair.client.get(), budget);
    ASSERT_TRUE(frame);
    EXPECT_EQ(receiver_bytes(*frame), (std::vector<u8>{4, 5, 6}));
}

TEST(FrameReceiver, MessagesDecodeAndABadBodyLeavesTheStreamInStep)
{
    ReceiverPair pair;
    FrameReceiver receiver;
    pair.send_bytes(test::framed({0xFF, 0xFF, 0xFF, 0xFF}));
    pair.send_bytes(test::framed(encode_server_message(ServerMessage::MetNpcs{7})));
    std::size_t budget = RECEIVER_TEST_NO_BUDGET_LIMIT;
    auto bad = receiver.ready_message(pair.client.get(), budget);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), FrameFailure::Undecodable);
    auto good = receiver.message_within(pair.client.get(), ReceiverClock::now() + 1s);
    ASSERT_TRUE(good);
    const auto* met = good->get_if<ServerMessage::MetNpcs>();
    ASSERT_NE(met, nullptr);
    EXPECT_EQ(met->mask, 7u);
}

// The next `count` bytes on the socket, read straight off it.
std::vector<u8> next_socket_bytes(ReceiverPair& pair, std::size_t count)
{
    std::vector<u8> bytes(count);
    EXPECT_EQ(::recv(pair.client.get(), bytes.data(), count, MSG_DONTWAIT), static_cast<ssize_t>(count));
    return bytes;
}

// Many small frames are handed out from one look at what arrived; once
// settled, the socket starts at the first frame not handed out, for take_ready
// and for take_within alike.
TEST(FrameReceiver, FramesTakenInARowLeaveTheSocketAtTheNextOneOnceSettled)
{
    ReceiverPair pair;
    FrameReceiver receiver;
    for (u8 k = 0; k < 50; ++k)
        pair.send_bytes(test::framed({k, k}));
    std::size_t budget = 1000;
    for (u8 k = 0; k < 30; ++k) {
        auto frame = receiver.take_ready(pair.client.get(), budget);
        ASSERT_TRUE(frame) << int{k};
        EXPECT_EQ(receiver_bytes(*frame), (std::vector<u8>{k, k}));
    }
    EXPECT_EQ(budget, 1000u - 30 * 6);
    EXPECT_EQ(receiver.received_bytes(), 30u * 6);
    receiver.settle(pair.client.get());
    EXPECT_EQ(next_socket_bytes(pair, 6), test::framed({30, 30}));

    for (u8 k = 31; k < 36; ++k)
        ASSERT_TRUE(receiver.take_ready(pair.client.get(), budget));
    auto waited = receiver.take_within(pair.client.get(), ReceiverClock::now() + 1s);
    ASSERT_TRUE(waited);
    EXPECT_EQ(receiver_bytes(*waited), (std::vector<u8>{36, 36}));
    EXPECT_EQ(next_socket_bytes(pair, 6), test::framed({37, 37})) << "take_within leaves nothing to settle";
    EXPECT_FALSE(receiver.lost());
}

// A budget that ends inside the next frame reads that frame as far as the
// budget goes; the next call finishes it, and the frames after it follow in
// order.
TEST(FrameReceiver, ABudgetEndingInsideAFrameReadsItAsFarAsItGoes)
{
    ReceiverPair pair;
    FrameReceiver receiver;
    for (u8 k = 0; k < 4; ++k)
        pair.send_bytes(test::framed(std::vector<u8>(10, k)));
    std::size_t budget = 20;
    auto first = receiver.take_ready(pair.client.get(), budget);
    ASSERT_TRUE(first);
    EXPECT_EQ(receiver_bytes(*first), std::vector<u8>(10, 0));
    EXPECT_FALSE(receiver.take_ready(pair.client.get(), budget));
    EXPECT_EQ(budget, 0u);
    EXPECT_TRUE(receiver.frame_started());
    for (u8 k = 1; k < 4; ++k) {
        budget = 100;
        auto frame = receiver.take_ready(pair.client.get(), budget);
        ASSERT_TRUE(frame) << int{k};
        EXPECT_EQ(receiver_bytes(*frame), std::vector<u8>(10, k));
    }
    EXPECT_EQ(receiver.received_bytes(), 4u * 14);
}

// Whole frames that came before the peer closed are all handed out; the
// close is seen after them.
TEST(FrameReceiver, FramesBeforeAClosedPeerAreAllTakenFirst)
{
    ReceiverPair pair;
    FrameReceiver receiver;
    for (u8 k = 0; k < 3; ++k)
        pair.send_bytes(test::framed({k}));
    ::shutdown(pair.server.get(), SHUT_WR);
    std::size_t budget = RECEIVER_TEST_NO_BUDGET_LIMIT;
    for (u8 k = 0; k < 3; ++k) {
        auto frame = receiver.take_ready(pair.client.get(), budget);
        ASSERT_TRUE(frame) << int{k};
        EXPECT_EQ(receiver_bytes(*frame), std::vector<u8>{k});
    }
    auto closed = receiver.take_ready(pair.client.get(), budget);
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error(), FrameFailure::LinkLost);
}

// A message that would hold more than one decode may take is refused whole:
// the reason is logged, and the next message in the stream is read.
TEST(FrameReceiver, AMessageOverTheDecodeBudgetIsLoggedAndTheNextOneIsRead)
{
    ReceiverPair pair;
    FrameReceiver receiver;
    std::vector<u8> wire = test::framed(test::loot_over_the_decode_budget());
    const std::size_t refused_bytes = wire.size() - 4;
    const std::vector<u8> next = test::framed(encode_server_message(ServerMessage::MetNpcs{7}));
    wire.insert(wire.end(), next.begin(), next.end());
    // More than the socket holds: the peer writes while the receiver reads.
    std::thread peer([&] { send_all(pair.server.get(), wire); });

    testing::internal::CaptureStderr();
    auto refused = receiver.message_within(pair.client.get(), ReceiverClock::now() + 10s);
    const std::string log = testing::internal::GetCapturedStderr();
    auto good = receiver.message_within(pair.client.get(), ReceiverClock::now() + 10s);
    ::shutdown(pair.client.get(), SHUT_RDWR); // a peer still writing stops
    peer.join();

    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), FrameFailure::Undecodable);
    const std::string line = "[net] a server message LootDropped of " + std::to_string(refused_bytes) +
                             " bytes did not decode: decode budget exceeded: ";
    EXPECT_EQ(log.rfind(line, 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    ASSERT_TRUE(good);
    const auto* met = good->get_if<ServerMessage::MetNpcs>();
    ASSERT_NE(met, nullptr);
    EXPECT_EQ(met->mask, 7u);
    EXPECT_FALSE(receiver.lost());
}

// A town snapshot of players with empty names whose frame passes the body
// buffer the receiver keeps.
std::vector<u8> snapshot_past_the_kept_buffer()
{
    ServerMessage::HubSnapshot snapshot;
    snapshot.players.resize(2 * FrameReceiver::KEPT_BODY_BYTES / 29);
    for (std::size_t i = 0; i < snapshot.players.size(); ++i)
        snapshot.players[i].player_id = static_cast<u32>(i);
    snapshot.players_in_hub = static_cast<u32>(snapshot.players.size());
    return encode_server_message(snapshot);
}

// While a large frame arrives the receiver holds the frame and its look ahead,
// no more; once its message is decoded, the frame is gone, whether the message
// was taken as the pump takes it or by a wait.
TEST(FrameReceiver, AFrameIsHeldOnlyUntilItsMessageIsDecoded)
{
    const std::vector<u8> body = snapshot_past_the_kept_buffer();
    ASSERT_GT(body.size(), FrameReceiver::KEPT_BODY_BYTES);
    enum class Take { Ready, Within };
    for (const Take take : {Take::Ready, Take::Within}) {
        SCOPED_TRACE(take == Take::Ready ? "ready_message" : "message_within");
        ReceiverPair pair;
        FrameReceiver receiver;
        // More than the socket holds: the peer writes while the receiver reads.
        std::thread peer([&] { send_all(pair.server.get(), test::framed(body)); });
        std::optional<ServerMessage> message;
        std::size_t most_held = 0;
        if (take == Take::Ready) {
            // As the pump reads: a budget a frame, never waiting.
            while (!message) {
                std::size_t budget = 64 * 1024;
                auto taken = receiver.ready_message(pair.client.get(), budget);
                most_held = std::max(most_held, receiver.held_bytes());
                if (taken) {
                    message = std::move(*taken);
                    break;
                }
                ASSERT_EQ(taken.error(), FrameFailure::TimedOut);
                pollfd waiting{pair.client.get(), POLLIN, 0};
                ASSERT_GE(::poll(&waiting, 1, 10'000), 0);
            }
        } else {
            auto taken = receiver.message_within(pair.client.get(), ReceiverClock::now() + 10s);
            ASSERT_TRUE(taken);
            message = std::move(*taken);
        }
        peer.join();
        const auto* snapshot = message->get_if<ServerMessage::HubSnapshot>();
        ASSERT_NE(snapshot, nullptr);
        // The whole frame was read and decoded; the town keeps its players'
        // bound of it.
        EXPECT_EQ(snapshot->players.size(), server_list_bound("HubSnapshot", "players"));
        EXPECT_LE(most_held, body.size() + FrameReceiver::AHEAD_BYTES) << "the frame and the look, no more";
        EXPECT_LE(receiver.held_bytes(), FrameReceiver::AHEAD_BYTES) << "the frame went once decoded";
    }
}

} // namespace
} // namespace morva
