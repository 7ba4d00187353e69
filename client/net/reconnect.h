// The run's reconnect worker: after a lost link it tries, once a second for
// RECONNECT_WINDOW_SECS, to open a new connection and rejoin the run, and hands
// the connected socket (or its failure) back to the run over a channel.
#pragma once

#include "client/core/channel.h"
#include "client/net/worker_clock.h"
#include "client/platform/unique_fd.h"
#include "model/record.h"

#include <chrono>
#include <string>

namespace morva {

inline constexpr u32 RECONNECT_WINDOW_SECS = 20;

struct ReconnectTiming {
    WorkerClock clock = steady_worker_clock();
    std::chrono::milliseconds window{RECONNECT_WINDOW_SECS * 1000};
    std::chrono::milliseconds attempt_interval{1000};
    std::chrono::milliseconds write_timeout{3000};
    std::chrono::milliseconds read_timeout{5000};
};

// Thread body. Sends exactly one value unless the receiver is gone: the rejoined
// socket (blocking, write time-out of 3 s still set, read time-out cleared, no
// TCP_NODELAY), or an invalid UniqueFd once the window has passed. Each attempt
// resolves `address` ("host:port") again and tries its addresses in order,
// connecting within what is left of the window; the attempt then sends
// RejoinDungeon and waits for DungeonRejoinAck. Anything else starts the next
// attempt a second later.
void reconnect_worker(std::string address, std::string session_token, u32 player_id, Sender<UniqueFd> sender,
                      ReconnectTiming timing = {});

// Starts reconnect_worker on a detached thread; when no thread can be started
// the sender is dropped, which the run sees as a failed reconnect.
bool spawn_reconnect_worker(std::string address, std::string session_token, u32 player_id,
                            Sender<UniqueFd> sender, ReconnectTiming timing = {});

} // namespace morva
