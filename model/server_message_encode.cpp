// Encoding a server message, for tests, fuzz seeds and benchmarks: the tag,
// then the variant's fields from the same description the decoder walks.
#include "model/server_message.h"

namespace morva {

std::vector<u8> encode_server_message(const ServerMessage& message)
{
    WireSizer sizer;
    sizer.write_scalar(message.index());
    message.visit([&](const auto& variant) { wire_write(sizer, variant); });
    WireWriter writer(sizer.size());
    writer.write_scalar(message.index());
    message.visit([&](const auto& variant) { wire_write(writer, variant); });
    return writer.take();
}

} // namespace morva
