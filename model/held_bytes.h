// What a decoded server message holds in memory, for queues that bound what
// they hold by bytes and not only by count.
#pragma once

#include "model/server_message.h"

#include <cstddef>

namespace morva {

// What the allocator adds to every block it hands out: its size word and the
// rounding of the block to two words, taken at the most.
inline constexpr std::size_t HELD_BLOCK_OVERHEAD = 2 * sizeof(void*);

// The bytes the message holds: the value itself and every buffer its texts and
// lists own, by their capacity rather than their length, each with the
// allocator's overhead. An estimate from above of what dropping it gives back.
std::size_t held_bytes(const ServerMessage& message);

} // namespace morva
