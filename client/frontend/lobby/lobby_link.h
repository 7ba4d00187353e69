// The waiting room's reads on the game connection: a peek that never blocks,
// and whole messages read within a bounded time.
#pragma once

#include "model/expected.h"
#include "model/server_message.h"

#include <chrono>

namespace morva {

enum class WaitingByte {
    Nothing, // nothing to read yet, or the socket reports an error
    Closed,  // the server closed the connection
    Ready,   // at least one byte of a message is waiting
};

// Peeks one byte without blocking and without taking it.
WaitingByte peek_waiting_byte(int fd);

enum class MessageReadFailure {
    // Nothing of a message arrived within the time; the stream is still in step.
    TimedOut,
    // The peer closed, the socket failed, a frame was too long, broken off or
    // not finished within the time, or its body holds no message. The
    // connection has been shut down.
    Lost,
};

// Reads one framed ServerMessage (4-byte big-endian length, then the body),
// waiting at most `limit` for all of it together: a peer that stops in the
// middle of a message, or trickles it, cannot hold the caller longer.
Expected<ServerMessage, MessageReadFailure> read_server_message_within(int fd, std::chrono::milliseconds limit);

} // namespace morva
