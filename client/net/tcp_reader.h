// The run's TCP reader: a thread that reads server messages from its own handle
// of the game connection and forwards each into the channel the run drains.
#pragma once

#include "client/core/channel.h"
#include "client/platform/unique_fd.h"
#include "model/server_message.h"

#include <cstddef>

namespace morva {

// The most server messages the reader queues for the run, and the most bytes
// they may hold (model/held_bytes.h weighs them). A run frame that stalls then
// holds the reader (and, through TCP, the server) back instead of letting the
// queue grow; no message is dropped. The reader reads the next message only
// while the queue is below both bounds, and queues it whatever it weighs, so
// what waits stays below RUN_MESSAGE_QUEUE_BYTES plus the one message that
// crossed it.
inline constexpr std::size_t RUN_MESSAGE_QUEUE_LIMIT = 64;
inline constexpr std::size_t RUN_MESSAGE_QUEUE_BYTES = 4 * 1024 * 1024;

// A channel for a reader to fill, with the run's bounds. Every run reader,
// the first and each after a reconnect, fills one of these.
Channel<ServerMessage> make_run_message_channel();

// Thread body. Blocks on the stream (no time-out of its own) and, while the
// channel is full, on the channel; ends, closing the stream and dropping the
// sender, when a read yields no message or when the receiver is gone. The run
// sees that end as a disconnected channel, after every message sent before it.
void tcp_reader_worker(UniqueFd stream, Sender<ServerMessage> sender);

// Starts tcp_reader_worker on a detached thread. When no thread can be started
// the stream and the sender are dropped at once, which the run sees as a lost link.
bool spawn_tcp_reader(UniqueFd stream, Sender<ServerMessage> sender);

} // namespace morva
