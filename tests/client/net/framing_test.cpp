// Frames on a loopback TCP pair: lengths at and past the limit, frames broken
// off part-way, time-outs before and inside a frame, writes to a closed peer.
#include "client/core/stop_request.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "tests/support/byte_trickle.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_server.h"
#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>

namespace morva {
namespace {

using namespace std::chrono_literals;

void send_bytes(int fd, std::vector<u8> bytes)
{
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

std::vector<u8> length_prefix(u32 length)
{
    return {static_cast<u8>(length >> 24), static_cast<u8>(length >> 16), static_cast<u8>(length >> 8),
            static_cast<u8>(length)};
}

// True when the peer sees the end of the stream (or a reset); the wait is long
// only for a loaded machine, as the end is on its way before this is called.
bool peer_sees_end(int fd)
{
    set_read_timeout(fd, test::SETTLE_WAIT);
    u8 byte;
    ssize_t n = ::recv(fd, &byte, 1, 0);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Writes the bytes one at a time with a pause between them, as a hostile or
// broken server might.
std::thread trickle(int fd, std::vector<u8> bytes, std::chrono::milliseconds gap)
{
    return std::thread([fd, bytes = std::move(bytes), gap] {
        for (u8 byte : bytes) {
            if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1)
                return;
            std::this_thread::sleep_for(gap);
        }
    });
}

// A ServerStatus frame; `padding` bytes after the message make its body longer
// without changing what it decodes to.
std::vector<u8> framed_status(std::size_t padding = 0)
{
    std::vector<u8> body = encode_server_message(ServerMessage::ServerStatus{7});
    body.resize(body.size() + padding, 0);
    const std::vector<u8> prefix = length_prefix(static_cast<u32>(body.size()));
    std::vector<u8> frame;
    frame.reserve(prefix.size() + body.size());
    frame.insert(frame.end(), prefix.begin(), prefix.end());
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

TEST(Framing, OneDeadlineHoldsForAWholeMessageHoweverItIsSpread)
{
    // Each byte comes well within the limit, but the whole message would take
    // minutes: a wait bounded per read would take all of it, so the read must
    // end while the trickle still has most of the frame to send.
    auto [client, server] = test::tcp_pair();
    const std::vector<u8> frame = framed_status(4096);
    test::ByteTrickle trickle(server.get(), frame, 20ms);
    auto message = receive_server_message_within(client.get(), 100ms);
    const std::size_t sent_by_then = trickle.sent();
    ASSERT_FALSE(message);
    EXPECT_EQ(message.error(), FrameFailure::LinkLost) << "a frame begun and not finished breaks the stream";
    EXPECT_FALSE(trickle.ran_out()) << "the read ended after " << sent_by_then << " of " << frame.size() << " bytes";
    ::shutdown(server.get(), SHUT_RDWR);
}

TEST(Framing, AStopRequestEndsAWaitOnASilentServerLongBeforeItsDeadline)
{
    // Ctrl-C during a sign-in wait: the wait gives up, the loop then leaves.
    auto [client, server] = test::tcp_pair();
    std::thread stopper([] {
        std::this_thread::sleep_for(100ms);
        request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    auto message = receive_server_message_within(client.get(), test::BEYOND_ANY_TEST);
    const auto waited = std::chrono::steady_clock::now() - start;
    stopper.join();
    clear_stop_request();
    ASSERT_FALSE(message);
    EXPECT_EQ(message.error(), FrameFailure::TimedOut);
    // Nothing but the stop ends the wait before its deadline.
    EXPECT_LT(waited, test::BEYOND_ANY_TEST);
}

TEST(Framing, AMessageInPiecesWithinTheDeadlineIsRead)
{
    for (bool nonblocking : {false, true}) {
        auto [client, server] = test::tcp_pair();
        set_nonblocking(client.get(), nonblocking);
        std::thread writer = trickle(server.get(), framed_status(), 2ms);
        auto message = receive_server_message_within(client.get(), 5s);
        writer.join();
        ASSERT_TRUE(message) << nonblocking;
        ASSERT_TRUE(message->is<ServerMessage::ServerStatus>());
        EXPECT_EQ(message->get_if<ServerMessage::ServerStatus>()->players_online, 7u);
        auto nothing = receive_server_message_within(client.get(), 10ms);
        ASSERT_FALSE(nothing);
        EXPECT_EQ(nothing.error(), FrameFailure::TimedOut) << "nothing of a frame came: the stream is in step";
    }
}

TEST(Framing, WrittenFramesReadBackInOrder)
{
    auto [client, server] = test::tcp_pair();
    std::vector<u8> first{1, 2, 3}, second{}, third(70'000, 0xAB);
    ASSERT_TRUE(write_frame(server.get(), first));
    ASSERT_TRUE(write_frame(server.get(), second));
    std::thread writer([fd = server.get(), &third] { write_frame(fd, third); });
    EXPECT_EQ(read_frame(client.get(), MAX_SERVER_FRAME_BYTES).value(), first);
    EXPECT_EQ(read_frame(client.get(), MAX_SERVER_FRAME_BYTES).value(), second);
    EXPECT_EQ(read_frame(client.get(), MAX_SERVER_FRAME_BYTES).value(), third);
    writer.join();
}

TEST(Framing, LengthIsBigEndian)
{
    auto [client, server] = test::tcp_pair();
    std::vector<u8> body(12, 7);
    ASSERT_TRUE(write_frame(client.get(), body));
    std::vector<u8> seen(16);
    ASSERT_EQ(::recv(server.get(), seen.data(), seen.size(), MSG_WAITALL), 16);
    EXPECT_EQ(std::vector<u8>(seen.begin(), seen.begin() + 4), (std::vector<u8>{0, 0, 0, 0x0C}));
}

TEST(Framing, LargestAcceptedLengthIsReadAndOneMoreIsRefused)
{
    auto [client, server] = test::tcp_pair();
    std::vector<u8> largest(MAX_SERVER_FRAME_BYTES, 0x5A);
    std::thread writer([fd = server.get(), &largest] { write_frame(fd, largest); });
    auto got = read_frame(client.get(), MAX_SERVER_FRAME_BYTES);
    writer.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), MAX_SERVER_FRAME_BYTES);
    EXPECT_EQ(got->back(), 0x5A);

    send_bytes(server.get(), length_prefix(MAX_SERVER_FRAME_BYTES + 1));
    send_bytes(server.get(), {0, 0, 0, 1, 9});
    auto refused = read_frame(client.get(), MAX_SERVER_FRAME_BYTES);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), FrameFailure::LinkLost);
    // The bytes after the refused length must never be read as a frame.
    EXPECT_EQ(read_frame(client.get(), MAX_SERVER_FRAME_BYTES).error(), FrameFailure::LinkLost);
    EXPECT_TRUE(peer_sees_end(server.get()));
}

TEST(Framing, PeerClosingInsideAFrameLosesTheLink)
{
    struct Case {
        const char* name;
        std::vector<u8> sent;
    };
    const Case cases[] = {
        {"inside the length", {0, 0}},
        {"between length and body", {0, 0, 0, 5}},
        {"inside the body", {0, 0, 0, 5, 1, 2}},
        {"at a frame boundary", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [client, server] = test::tcp_pair();
        if (!c.sent.empty())
            send_bytes(server.get(), c.sent);
        server.reset();
        auto got = read_frame(client.get(), MAX_SERVER_FRAME_BYTES);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), FrameFailure::LinkLost);
    }
}

TEST(Framing, TimeOutBeforeAFrameIsOrdinary)
{
    auto [client, server] = test::tcp_pair();
    set_read_timeout(client.get(), 1ms);
    EXPECT_EQ(read_frame(client.get(), MAX_SERVER_FRAME_BYTES).error(), FrameFailure::TimedOut);
    ASSERT_TRUE(write_frame(server.get(), std::vector<u8>{4, 5}));
    clear_read_timeout(client.get());
    EXPECT_EQ(read_frame(client.get(), MAX_SERVER_FRAME_BYTES).value(), (std::vector<u8>{4, 5}));

    set_nonblocking(client.get(), true);
    EXPECT_EQ(read_frame(client.get(), MAX_SERVER_FRAME_BYTES).error(), FrameFailure::TimedOut);
}

TEST(Framing, TimeOutInsideAFrameLosesTheLink)
{
    for (std::vector<u8> partial : {std::vector<u8>{0, 0}, std::vector<u8>{0, 0, 0, 4, 1}}) {
        auto [client, server] = test::tcp_pair();
        send_bytes(server.get(), partial);
        set_read_timeout(client.get(), 20ms);
        EXPECT_EQ(read_frame(client.get(), MAX_SERVER_FRAME_BYTES).error(), FrameFailure::LinkLost);
        // What follows looks like a whole frame, but the stream is out of step
        // and must stay unused.
        ::send(server.get(), "\x00\x00\x00\x01\x09", 5, MSG_NOSIGNAL);
        clear_read_timeout(client.get());
        set_read_timeout(client.get(), 1s);
        EXPECT_EQ(read_frame(client.get(), MAX_SERVER_FRAME_BYTES).error(), FrameFailure::LinkLost);
        EXPECT_FALSE(write_frame(client.get(), std::vector<u8>{1}));
    }
}

TEST(Framing, WritingToAClosedPeerFailsWithoutASignal)
{
    auto [client, server] = test::tcp_pair();
    server.reset();
    // The first frame may still be taken by the kernel before the peer's reset arrives.
    bool failed = false;
    for (int i = 0; i < 100 && !failed; ++i)
        failed = !write_frame(client.get(), std::vector<u8>(64, 1));
    EXPECT_TRUE(failed);
}

TEST(Framing, ServerMessagesFromTheScriptedServer)
{
    auto with_extra = encode_server_message(ServerMessage::Pong{2});
    with_extra.insert(with_extra.end(), {1, 2, 3});
    auto cut_short = encode_server_message(ServerMessage::Pong{7});
    cut_short.pop_back();
    auto largest = encode_server_message(ServerMessage::BagFull{});
    largest.resize(MAX_SERVER_FRAME_BYTES, 0x33);

    test::ScriptedServer server({
        test::expect<ClientMessage::Login>(),
        test::send_frame({}),
        test::send(ServerMessage::Pong{1}),
        test::send_frame(with_extra),
        test::send_frame(cut_short),
        test::send(ServerMessage::Pong{3}),
        test::send_frame(largest),
        test::send(ServerMessage::Pong{4}),
        test::expect_close(),
    });
    auto connected = connect_tcp(server.address(), 2s);
    ASSERT_TRUE(connected);
    int fd = connected->get();
    ASSERT_TRUE(write_client_message(fd, ClientMessage::Login{"ash", "hash", std::nullopt, "0.5.565"}));

    // A body of length 0 lacks even the variant index: no message, but the stream stays in step.
    EXPECT_EQ(receive_server_message(fd).error(), FrameFailure::Undecodable);
    EXPECT_EQ(read_server_message(fd), ServerMessage(ServerMessage::Pong{1}));
    EXPECT_EQ(read_server_message(fd), ServerMessage(ServerMessage::Pong{2})) << "extra bytes are ignored";
    EXPECT_EQ(read_server_message(fd), std::nullopt) << "a body that ends inside a field";
    EXPECT_EQ(read_server_message(fd), ServerMessage(ServerMessage::Pong{3}));
    EXPECT_EQ(read_server_message(fd), ServerMessage(ServerMessage::BagFull{}));
    EXPECT_EQ(read_server_message(fd), ServerMessage(ServerMessage::Pong{4}));
    connected->reset();
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.received(),
              (std::vector<ClientMessage>{ClientMessage::Login{"ash", "hash", std::nullopt, "0.5.565"}}));
}

} // namespace
} // namespace morva
