// Weighing a decoded server message by the memory it holds.
#include "model/held_bytes.h"

namespace morva {

std::size_t held_bytes(const ServerMessage& message)
{
    return sizeof(ServerMessage) + owned_bytes(message.value);
}

} // namespace morva
