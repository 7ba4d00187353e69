// Decoding a server message: the tag, then the chosen variant's own field list.
#include "model/server_message.h"

#include <array>
#include <utility>

namespace morva {

namespace {

// The variant is decoded into a local and moved into out only while the reader is still ok, so
// after a failure out keeps its default-constructed value.
template <class T>
void read_variant(WireReader& r, ServerMessage& out)
{
    T variant{};
    wire_read(r, variant);
    if (r.ok())
        out = ServerMessage(std::move(variant));
}

using VariantReader = void (*)(WireReader&, ServerMessage&);

// One field reader per variant, indexed by tag, each generated from that variant's field list.
#define MORVA_SERVER_MESSAGE_READER(index, Name) &read_variant<server_messages::Name>,
// The X-macro expands in list order, so entry i reads the variant whose tag is i.
constexpr VariantReader VARIANT_READERS[] = {MORVA_SERVER_MESSAGE_VARIANTS(MORVA_SERVER_MESSAGE_READER)};
#undef MORVA_SERVER_MESSAGE_READER

#define MORVA_SERVER_MESSAGE_NAME(index, Name) server_messages::Name::wire_name,
// Built from the same macro in the same order, so VARIANT_NAMES[i] names the variant
// VARIANT_READERS[i] reads.
constexpr std::string_view VARIANT_NAMES[] = {MORVA_SERVER_MESSAGE_VARIANTS(MORVA_SERVER_MESSAGE_NAME)};
#undef MORVA_SERVER_MESSAGE_NAME

static_assert(std::size(VARIANT_READERS) == SERVER_MESSAGE_VARIANT_COUNT);

} // namespace

// A held variant's index is always below the variant count, so the table is indexed without a
// bounds check.
std::string_view ServerMessage::name() const { return VARIANT_NAMES[value.index()]; }

std::string_view server_message_variant_name(u32 index)
{
    // For example, index 139 yields "?" instead of reading past the 139-entry table.
    return index < SERVER_MESSAGE_VARIANT_COUNT ? VARIANT_NAMES[index] : std::string_view{"?"};
}

Expected<u32, WireError> server_message_variant_index(u32 tag)
{
    // For tag 139 the text reads: invalid value: integer `139`, expected variant index 0 <= i <
    // 139.
    if (tag >= SERVER_MESSAGE_VARIANT_COUNT)
        return unexpected(WireError{"invalid value: integer `" + std::to_string(tag) +
                                    "`, expected variant index 0 <= i < " +
                                    std::to_string(SERVER_MESSAGE_VARIANT_COUNT)});
    return tag;
}

Expected<ServerMessage, WireError> decode_server_message(WireReader& r)
{
    u32 tag = r.read_u32();
    if (!r.ok())
        return unexpected(*r.error());
    auto index = server_message_variant_index(tag);
    if (!index) {
        // The failure is also recorded on the reader, so a caller that inspects r afterwards sees
        // it failed rather than ok.
        r.fail(index.error().text);
        return unexpected(index.error());
    }
    ServerMessage message;
    // The tag picks the reader directly; index is already checked against the table size.
    VARIANT_READERS[*index](r, message);
    if (!r.ok())
        return unexpected(*r.error());
    return message;
}

Expected<ServerMessage, WireError> decode_server_message(std::span<const u8> body)
{
    // A fresh reader starts at the span's first byte.
    WireReader r(body);
    return decode_server_message(r);
}

} // namespace morva
