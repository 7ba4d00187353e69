// A playing run whose messages come from the test, through the run's reader
// or straight into its channel, for the message step's tests.
#pragma once

#include "client/dungeon/messages/message_step.h"
#include "client/net/framing.h"
#include "client/net/tcp_reader.h"
#include "tests/client/shell/fake_clock.h"
#include "tests/support/loopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace morva::test {

inline constexpr u32 LOCAL_PLAYER = 7;

// A playing run whose messages come from the test and whose writes go to a
// connection the test reads; the clock moves only when read or slept on.
struct MessageRun {
    FakeClock clock;
    std::pair<UniqueFd, UniqueFd> link = tcp_pair();
    std::optional<Sender<ServerMessage>> sender;
    DungeonRun run;
    std::vector<std::string> cues;
    std::vector<UniqueFd> server_ends;

    MessageRun()
    {
        run.loading = false;
        run.link.player_id = LOCAL_PLAYER;
        run.time_source = &clock;
        run.link.game_stream = std::move(link.first);
        auto channel = make_channel<ServerMessage>();
        sender = std::move(channel.sender);
        run.link.server_messages = std::move(channel.receiver);
        run.sounds.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
    }
    void send(ServerMessage message) { ASSERT_TRUE(sender->send(std::move(message))); }
    // Sends the messages the way the server does: as frames on a connection of
    // their own that a run reader reads into the run's channel. Returns once
    // the reader has queued them all.
    void send_through_reader(const std::vector<ServerMessage>& messages)
    {
        std::vector<std::vector<u8>> bodies;
        for (const ServerMessage& message : messages)
            bodies.push_back(encode_server_message(message));
        send_bodies_through_reader(bodies);
    }
    // The same with message bodies as the server wrote them.
    void send_bodies_through_reader(const std::vector<std::vector<u8>>& bodies)
    {
        auto [server_end, reader_end] = tcp_pair();
        ASSERT_TRUE(spawn_tcp_reader(std::move(reader_end), *sender));
        const std::size_t before = run.link.server_messages->waiting();
        for (const std::vector<u8>& body : bodies)
            ASSERT_TRUE(write_frame(server_end.get(), body));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (run.link.server_messages->waiting() < before + bodies.size()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the reader did not queue every message";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Kept open until the run goes, so the reader does not end (and log) meanwhile.
        server_ends.push_back(std::move(server_end));
    }
    RunStep drain() { return apply_run_messages(run, RunFrame{}); }
    // Whatever is still queued, taken out and counted.
    std::size_t left_in_channel()
    {
        std::size_t count = 0;
        while (run.link.server_messages->try_receive())
            ++count;
        return count;
    }
};

} // namespace morva::test
