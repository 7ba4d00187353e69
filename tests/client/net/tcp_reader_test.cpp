// The run's TCP reader against scripted servers: order, the end of the stream,
// a bad frame, a run that stopped listening, and what a stalled run holds.
#include "client/net/tcp_reader.h"

#include "client/core/server_text.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "tests/support/expanding_bodies.h"
#include "model/held_bytes.h"
#include "tests/support/harness.h"
#include "tests/support/item_messages.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace morva {
namespace {

using namespace std::chrono_literals;
using test::ScriptedServer;

UniqueFd connect_to(const ScriptedServer& server)
{
    auto fd = connect_tcp(server.address(), 2000ms);
    EXPECT_TRUE(fd) << fd.error();
    return fd ? std::move(*fd) : UniqueFd();
}

std::vector<ServerMessage> drain_until_disconnected(Receiver<ServerMessage>& rx)
{
    std::vector<ServerMessage> got;
    for (;;) {
        auto message = rx.receive_for(10s);
        if (!message) {
            EXPECT_EQ(message.error(), ReceiveFailure::Disconnected);
            return got;
        }
        got.push_back(std::move(*message));
    }
}

TEST(TcpReader, ForwardsInOrderThenReportsTheEnd)
{
    ScriptedServer server({
        test::accept_connection(),
        test::send(ServerMessage::Pong{1}),
        test::send(ServerMessage::BagFull{}),
        test::send(ServerMessage::Pong{2}),
        test::close_connection(),
    });
    auto [tx, rx] = make_channel<ServerMessage>();
    ASSERT_TRUE(spawn_tcp_reader(connect_to(server), std::move(tx)));
    auto got = drain_until_disconnected(rx);
    EXPECT_EQ(got, (std::vector<ServerMessage>{ServerMessage::Pong{1}, ServerMessage::BagFull{},
                                               ServerMessage::Pong{2}}));
    EXPECT_TRUE(server.finished());
}

// Whatever message carries an item, the run gets it with an entry per socket
// and no more, in a buffer of that size; an item within its sockets is whole.
TEST(TcpReader, EveryItemTheRunGetsKeepsAnEntryPerSocketAndNoMore)
{
    test::Script script{test::accept_connection()};
    std::vector<test::ItemMessageCase> expected;
    for (const test::SocketCase& c : test::socket_cases()) {
        const std::vector<test::ItemMessageCase> sent = test::messages_carrying(c.sent);
        std::vector<test::ItemMessageCase> kept = test::messages_carrying(c.kept);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            script.push_back(test::send(sent[i].message));
            expected.push_back({c.name + " in " + sent[i].name, std::move(kept[i].message)});
        }
    }
    script.push_back(test::close_connection());
    ScriptedServer server(std::move(script));
    auto [tx, rx] = make_run_message_channel();
    ASSERT_TRUE(spawn_tcp_reader(connect_to(server), std::move(tx)));
    const std::vector<ServerMessage> got = drain_until_disconnected(rx);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], expected[i].message) << expected[i].name;
        EXPECT_EQ(held_bytes(got[i]), held_bytes(expected[i].message)) << expected[i].name;
    }
}

TEST(TcpReader, ABadFrameEndsTheReaderWhichClosesItsSocket)
{
    ScriptedServer server({
        test::accept_connection(),
        test::send(ServerMessage::Pong{1}),
        test::send_frame({0xFF, 0xFF, 0xFF, 0xFF}),
        test::expect_close(),
    });
    auto [tx, rx] = make_channel<ServerMessage>();
    ASSERT_TRUE(spawn_tcp_reader(connect_to(server), std::move(tx)));
    EXPECT_EQ(drain_until_disconnected(rx), (std::vector<ServerMessage>{ServerMessage::Pong{1}}));
    EXPECT_TRUE(server.finished());
}

// A message that would hold more than one decode may take is refused before
// it takes the memory; like any message the reader cannot read, it ends the
// reader once every message before it has reached the run, and the reason is logged.
TEST(TcpReader, AMessageOverTheDecodeBudgetEndsTheReaderAfterTheOnesBefore)
{
    ScriptedServer server({
        test::accept_connection(),
        test::send(ServerMessage::Pong{1}),
        test::send_frame(test::loot_over_the_decode_budget()),
        test::expect_close(),
    });
    auto [tx, rx] = make_run_message_channel();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(spawn_tcp_reader(connect_to(server), std::move(tx)));
    EXPECT_EQ(drain_until_disconnected(rx), (std::vector<ServerMessage>{ServerMessage::Pong{1}}));
    EXPECT_TRUE(server.finished());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[net] a server message LootDropped of "), std::string::npos) << log;
    EXPECT_NE(log.find(" bytes did not decode: decode budget exceeded: "), std::string::npos) << log;
    EXPECT_NE(log.find("[dungeon] server reader stopped on an undecodable message"), std::string::npos) << log;
}

TEST(TcpReader, WaitsThroughSilenceWhateverModeTheSocketWasLeftIn)
{
    ScriptedServer server({
        test::accept_connection(),
        test::stall(30ms),
        test::send(ServerMessage::Pong{9}),
        test::close_connection(),
    });
    auto socket = connect_to(server);
    set_nonblocking(socket.get(), true);
    set_read_timeout(socket.get(), 1ms);
    auto [tx, rx] = make_channel<ServerMessage>();
    ASSERT_TRUE(spawn_tcp_reader(std::move(socket), std::move(tx)));
    EXPECT_EQ(drain_until_disconnected(rx), (std::vector<ServerMessage>{ServerMessage::Pong{9}}));
}

TEST(TcpReader, ARunThatEndedStopsTheReaderAtTheNextMessage)
{
    ScriptedServer server({
        test::accept_connection(),
        test::hold(),
        test::send(ServerMessage::Pong{1}),
        test::expect_close(),
    });
    auto [tx, rx] = make_channel<ServerMessage>();
    ASSERT_TRUE(spawn_tcp_reader(connect_to(server), std::move(tx)));
    rx.close();
    server.release();
    EXPECT_TRUE(server.finished());
}

// A whole frame (length prefix and body) of the message, and where in it the
// bytes of a u16 field lie: found as the first byte that differs between two
// encodings, so the test can renumber one frame instead of building many.
struct NumberedFrame {
    std::vector<u8> bytes;
    std::size_t number_at = 0;

    void renumber(u16 number)
    {
        bytes[number_at] = static_cast<u8>(number);
        bytes[number_at + 1] = static_cast<u8>(number >> 8);
    }
};

template <class Make>
NumberedFrame numbered_frame(const Make& make)
{
    const std::vector<u8> zero = encode_server_message(make(0));
    const std::vector<u8> one = encode_server_message(make(1));
    EXPECT_EQ(zero.size(), one.size());
    NumberedFrame frame;
    const auto at = std::mismatch(zero.begin(), zero.end(), one.begin()).first - zero.begin();
    frame.number_at = 4 + static_cast<std::size_t>(at);
    const auto length = static_cast<u32>(zero.size());
    frame.bytes = {static_cast<u8>(length >> 24), static_cast<u8>(length >> 16), static_cast<u8>(length >> 8),
                   static_cast<u8>(length)};
    frame.bytes.insert(frame.bytes.end(), zero.begin(), zero.end());
    return frame;
}

// Writes `count` copies of the frame, numbered 0 up, on its own thread, as
// the server end of the connection: the run's reader may hold it back. The
// connection stays open until the writer goes, which ends it and waits for
// the thread however far it got.
class NumberedWriter {
public:
    NumberedWriter(UniqueFd server_end, NumberedFrame& frame, u16 count) : m_fd(std::move(server_end))
    {
        m_thread = std::thread([fd = m_fd.get(), &frame, count] {
            for (u16 i = 0; i < count; ++i) {
                frame.renumber(i);
                if (send_all(fd, frame.bytes) != frame.bytes.size())
                    return;
            }
        });
    }
    NumberedWriter(const NumberedWriter&) = delete;
    NumberedWriter& operator=(const NumberedWriter&) = delete;
    ~NumberedWriter()
    {
        ::shutdown(m_fd.get(), SHUT_RDWR);
        m_thread.join();
    }

private:
    UniqueFd m_fd;
    std::thread m_thread;
};

// Waits for the reader to have queued `count` messages; false after 30 s.
bool wait_until_queued(const Receiver<ServerMessage>& rx, std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (rx.waiting() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

constexpr std::size_t READER_TEXT_BYTES = 1 << 20;
constexpr u16 READER_LOOT_COUNT = 64;

ServerMessage big_loot(u16 x)
{
    Item item;
    item.id = 77;
    item.name = std::string(READER_TEXT_BYTES, 'n');
    item.description = std::string(READER_TEXT_BYTES, 'd');
    return ServerMessage::LootDropped{std::move(item), x, 0};
}

// A run frame that stalls with the queue full of loot whose two texts are a
// mebibyte each: the reader cuts each message as it takes it in, so 64 of them
// hold kilobytes, not the 128 MiB the server sent; then every one arrives, in
// order, with its texts cut.
TEST(TcpReader, AStalledRunHoldsItsMessagesCutAndGetsThemAllInOrder)
{
    NumberedFrame frame = numbered_frame(big_loot);
    auto [reader_end, server_end] = test::tcp_pair();
    auto [tx, rx] = make_run_message_channel();
    const auto before_kb = test::memory_status_kb("self", "VmRSS");
    ASSERT_TRUE(before_kb);
    ASSERT_TRUE(spawn_tcp_reader(std::move(reader_end), std::move(tx)));
    NumberedWriter writer(std::move(server_end), frame, READER_LOOT_COUNT);
    ASSERT_TRUE(wait_until_queued(rx, READER_LOOT_COUNT));

    // What the reader accounted is what the code bounds; the resident growth
    // also carries what the allocator keeps of the frames and texts it freed.
    EXPECT_LE(rx.held_bytes(), READER_LOOT_COUNT * (sizeof(ServerMessage) + 2 * SERVER_TEXT_MAX_BYTES));
    const auto after_kb = test::memory_status_kb("self", "VmRSS");
    ASSERT_TRUE(after_kb);
    std::printf("[memory] 64 loot messages of 2 MiB queued: %zu bytes accounted, resident growth %lld kB\n",
                rx.held_bytes(), static_cast<long long>(*after_kb) - static_cast<long long>(*before_kb));
    if (!test::INSTRUMENTED_CLIENT) {
        EXPECT_LE(*after_kb, *before_kb + 16 * 1024) << "a few MiB, not the 128 MiB sent";
    }

    for (u16 i = 0; i < READER_LOOT_COUNT; ++i) {
        auto message = rx.receive_for(10s);
        ASSERT_TRUE(message) << i;
        const auto* loot = message->get_if<ServerMessage::LootDropped>();
        ASSERT_TRUE(loot) << i;
        EXPECT_EQ(loot->x, i);
        EXPECT_EQ(loot->item.name.size(), SERVER_NAME_MAX_BYTES);
        ASSERT_TRUE(loot->item.description);
        EXPECT_EQ(loot->item.description->size(), SERVER_TEXT_MAX_BYTES);
    }
    EXPECT_EQ(rx.held_bytes(), 0u);
}

// Messages that stay large after the cut (a chest of many items, each text at
// its cap): the reader stops reading once they reach the byte bound, however
// few they are, leaves the rest in the socket, and reads on as the run drains.
TEST(TcpReader, TheReaderStopsAtTheByteBoundAndReadsOnAsTheRunDrains)
{
    const auto full_chest = [](u16 x) {
        Item item;
        item.name = std::string(SERVER_NAME_MAX_BYTES, 'n');
        item.description = std::string(SERVER_TEXT_MAX_BYTES, 'd');
        return ServerMessage::ChestLoot{x, 0, std::vector<Item>(server_list_bound("ChestLoot", "items"), item), false};
    };
    auto sample = decode_frame_body(encode_server_message(full_chest(0)));
    ASSERT_TRUE(sample);
    const std::size_t each = held_bytes(*sample);
    const std::size_t held_at_stop = (RUN_MESSAGE_QUEUE_BYTES + each - 1) / each;
    constexpr u16 sent = 20;
    ASSERT_LT(held_at_stop, sent);

    NumberedFrame frame = numbered_frame(full_chest);
    auto [reader_end, server_end] = test::tcp_pair();
    auto [tx, rx] = make_run_message_channel();
    ASSERT_TRUE(spawn_tcp_reader(std::move(reader_end), std::move(tx)));
    NumberedWriter writer(std::move(server_end), frame, sent);
    ASSERT_TRUE(wait_until_queued(rx, held_at_stop));
    // The reader is now held: nothing more is queued however long the run stalls.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(rx.waiting(), held_at_stop);
    EXPECT_GE(rx.held_bytes(), RUN_MESSAGE_QUEUE_BYTES);
    EXPECT_LT(rx.held_bytes(), RUN_MESSAGE_QUEUE_BYTES + each);

    for (u16 i = 0; i < sent; ++i) {
        EXPECT_LT(rx.held_bytes(), RUN_MESSAGE_QUEUE_BYTES + each);
        auto message = rx.receive_for(10s);
        ASSERT_TRUE(message) << i;
        const auto* chest = message->get_if<ServerMessage::ChestLoot>();
        ASSERT_TRUE(chest) << i;
        EXPECT_EQ(chest->chest_x, i);
        EXPECT_EQ(chest->items.size(), server_list_bound("ChestLoot", "items"));
    }
}

} // namespace
} // namespace morva
