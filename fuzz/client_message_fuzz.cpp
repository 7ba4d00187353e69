// Any bytes decode to a client message or fail cleanly; a decoded message
// encodes back to exactly the bytes it was read from.
#include "model/client_message.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace morva;
    std::span<const u8> bytes(data, size);
    WireReader reader(bytes);
    ClientMessage::Variant value;
    wire_read(reader, value);
    if (!reader.ok())
        return 0;
    ClientMessage message{std::move(value)};
    auto encoded = encode_client_message(message);
    if (encoded.size() != reader.consumed() || client_message_encoded_size(message) != encoded.size() ||
        std::memcmp(encoded.data(), data, encoded.size()) != 0)
        std::abort();
    return 0;
}
