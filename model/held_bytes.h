// What a decoded server message holds in memory, for queues that bound what
// they hold by bytes and not only by count.
#pragma once

#include "model/server_message.h"

#include <cstddef>

namespace morva {

// The bytes the message holds: the value itself and every buffer its texts and
// lists own, by their capacity rather than their length, each with the
// allocator's overhead (held_block_bytes, model/wire.h). An estimate from
// above of what dropping it gives back; for a message just decoded, its own
// size and what the decoder charged.
std::size_t held_bytes(const ServerMessage& message);

} // namespace morva
