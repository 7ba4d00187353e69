// The waiting room's look at the game connection: a peek that never blocks.
// Whole messages are read through the network layer's bounded read.
#pragma once

namespace morva {

enum class WaitingByte {
    Nothing, // nothing to read yet, or the socket reports an error
    Closed,  // the server closed the connection
    Ready,   // at least one byte of a message is waiting
};

// Peeks one byte without blocking and without taking it.
WaitingByte peek_waiting_byte(int fd);

} // namespace morva
