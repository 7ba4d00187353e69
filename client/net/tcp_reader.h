// The run's TCP reader: a thread that reads server messages from its own handle
// of the game connection and forwards each into the channel the run drains.
#pragma once

#include "client/core/channel.h"
#include "client/platform/unique_fd.h"
#include "model/server_message.h"

namespace morva {

// The most server messages the reader queues for the run. A run frame that
// stalls then holds the reader (and, through TCP, the server) back instead of
// letting the queue grow without bound; no message is dropped.
inline constexpr std::size_t RUN_MESSAGE_QUEUE_LIMIT = 64;

// Thread body. Blocks on the stream (no time-out of its own); ends, closing the
// stream and dropping the sender, when a read yields no message or when the
// receiver is gone. The run sees that end as a disconnected channel, after every
// message sent before it.
void tcp_reader_worker(UniqueFd stream, Sender<ServerMessage> sender);

// Starts tcp_reader_worker on a detached thread. When no thread can be started
// the stream and the sender are dropped at once, which the run sees as a lost link.
bool spawn_tcp_reader(UniqueFd stream, Sender<ServerMessage> sender);

} // namespace morva
