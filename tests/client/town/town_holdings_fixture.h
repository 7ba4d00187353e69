// Test-only: a town on one end of a socket pair, fed whole frames by a writer
// thread while the town's own pump and waits read them, on a clock that stands
// still; and the checks of what it holds against its table of holdings.
#pragma once

#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "client/town/link/server_link.h"
#include "client/town/town_holdings.h"
#include "client/town/town_state.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace morva::test {

class PairedTown {
public:
    PairedTown()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        town = std::make_unique<TownState>();
        town->town_socket = UniqueFd(fds[0]);
        m_server = UniqueFd(fds[1]);
        town->clock = &clock;
    }
    PairedTown(const PairedTown&) = delete;
    PairedTown& operator=(const PairedTown&) = delete;
    ~PairedTown() { finish_writing(); }

    // Writes the frames on a thread of their own, so a frame larger than the
    // socket's buffer does not stop the test that reads it. What the town
    // writes meanwhile is read and dropped.
    void send_frames(std::vector<std::vector<u8>> frames)
    {
        finish_writing();
        for (const std::vector<u8>& frame : frames)
            m_sent += frame.size() + 4;
        m_writer = std::thread([this, frames = std::move(frames)] {
            for (const std::vector<u8>& frame : frames)
                if (!write_frame(m_server.get(), frame))
                    return;
        });
    }
    // The same for frames the caller keeps until the writer is done with them.
    void send_kept_frames(std::span<const std::vector<u8>> frames)
    {
        finish_writing();
        for (const std::vector<u8>& frame : frames)
            m_sent += frame.size() + 4;
        m_writer = std::thread([this, frames] {
            for (const std::vector<u8>& frame : frames)
                if (!write_frame(m_server.get(), frame))
                    return;
        });
    }
    // The same, every frame with its length before it written at once, so the
    // town takes many in each read.
    void send_frames_at_once(const std::vector<std::vector<u8>>& frames)
    {
        finish_writing();
        std::vector<u8> bytes;
        for (const std::vector<u8>& frame : frames) {
            const auto length = static_cast<u32>(frame.size());
            bytes.insert(bytes.end(), {static_cast<u8>(length >> 24), static_cast<u8>(length >> 16),
                                       static_cast<u8>(length >> 8), static_cast<u8>(length)});
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        }
        m_sent += bytes.size();
        m_writer = std::thread([this, bytes = std::move(bytes)] { send_all(m_server.get(), bytes); });
    }
    void send(const std::vector<ServerMessage>& messages)
    {
        std::vector<std::vector<u8>> frames;
        for (const ServerMessage& message : messages)
            frames.push_back(encode_server_message(message));
        send_frames(std::move(frames));
    }

    // Pumps frame after frame until the town has taken every frame that was
    // sent (a frame is counted when the town takes it), waiting only while
    // nothing new has arrived.
    ::testing::AssertionResult pump_everything()
    {
        const auto deadline = std::chrono::steady_clock::now() + SETTLE_WAIT;
        while (town->town_inbox.received_bytes() < m_sent && !town->link_dead) {
            const u64 before = town->town_inbox.received_bytes();
            drain_requests();
            // A queue start hands the connection over to the waiting room;
            // a town that stays reads on.
            if (stays_in_town)
                town->queue_start_pending = false;
            pump_town_messages(*town);
            if (town->town_inbox.received_bytes() != before)
                continue;
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            pollfd readable{town->town_socket.get(), POLLIN, 0};
            ::poll(&readable, 1, 1);
        }
        finish_writing();
        if (town->town_inbox.received_bytes() < m_sent || town->link_dead)
            return ::testing::AssertionFailure() << "the town read " << town->town_inbox.received_bytes() << " of "
                                                 << m_sent << " bytes";
        return ::testing::AssertionSuccess();
    }

    // Reads and drops what the town wrote, so its requests never fill the socket.
    void drain_requests()
    {
        u8 bytes[4096];
        while (::recv(m_server.get(), bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
        }
    }

    // Waits for the writer to finish.
    void finish_writing()
    {
        if (m_writer.joinable())
            m_writer.join();
    }

    FakeClock clock{Nanoseconds{0}};
    std::unique_ptr<TownState> town;
    // Whether the town reads on after a queue start, as if the player stayed.
    bool stays_in_town = false;

private:
    UniqueFd m_server;
    std::thread m_writer;
    u64 m_sent = 0;
};

// Every store of the town's table within its bounds, by name.
inline ::testing::AssertionResult within_the_table(const TownState& town)
{
    const std::span<const HoldingBound> bounds = town_holding_bounds();
    const std::vector<HoldingMeasure> measures = measure_town_holdings(town);
    if (measures.size() != bounds.size())
        return ::testing::AssertionFailure() << measures.size() << " measures for " << bounds.size() << " rows";
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        if (measures[i].name != bounds[i].name)
            return ::testing::AssertionFailure() << "row " << i << " measures " << measures[i].name;
        if (measures[i].entries > bounds[i].entries || measures[i].bytes > bounds[i].bytes)
            return ::testing::AssertionFailure()
                   << bounds[i].name << " holds " << measures[i].entries << " entries in " << measures[i].bytes
                   << " bytes, past its bounds of " << bounds[i].entries << " in " << bounds[i].bytes;
    }
    return ::testing::AssertionSuccess();
}

} // namespace morva::test
