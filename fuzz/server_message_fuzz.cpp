// Fuzzes the server message decoder over whole frame bodies.
#include "model/held_bytes.h"
#include "model/server_message.h"

#include <algorithm>

using namespace morva;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    WireReader r(data, size);
    auto message = decode_server_message(r);
    // Whatever the bytes, the decode took no more than its budget.
    if (r.charged() > DECODE_BUDGET_BYTES)
        __builtin_trap();
    if (!message) {
        if (message.error().text.empty() || r.ok())
            __builtin_trap();
        return 0;
    }
    // An accepted body encodes back to exactly the bytes the decoder consumed.
    auto again = encode_server_message(*message);
    if (again.size() != r.consumed() || !std::equal(again.begin(), again.end(), data))
        __builtin_trap();
    // What the decoder charged is what the message holds beyond itself.
    if (r.charged() + sizeof(ServerMessage) != held_bytes(*message))
        __builtin_trap();
    return 0;
}
