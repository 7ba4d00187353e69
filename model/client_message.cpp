// Encoding, sizing and naming of client messages, all walks over the variants' field lists.
#include "model/client_message.h"

namespace morva {

namespace {

// The pointer argument only carries the alternatives A... into the deduction. It is never
// dereferenced, so a null of the right type is enough.
template <class... A>
constexpr auto variant_names(const TaggedUnion<A...>*)
{
    // Expands each alternative's wire_name in Variant order, so slot i names wire index i.
    return std::array<std::string_view, sizeof...(A)>{A::wire_name...};
}

// Built at compile time, so name lookups cost one bounds check and an array read.
constexpr auto CLIENT_MESSAGE_NAMES = variant_names(static_cast<const ClientMessage::Variant*>(nullptr));

} // namespace

std::string_view ClientMessage::name() const { return client_message_name(index()); }

std::string_view client_message_name(u32 index)
{
    // An index taken from a hostile or newer frame can exceed 101; it yields "?" instead of
    // indexing past the array.
    return index < CLIENT_MESSAGE_NAMES.size() ? CLIENT_MESSAGE_NAMES[index] : std::string_view{"?"};
}

std::vector<u8> encode_client_message(const ClientMessage& message) { return encode_value(message.value); }

std::size_t client_message_encoded_size(const ClientMessage& message) { return wire_size(message.value); }

Expected<ClientMessage, WireError> decode_client_message(std::span<const u8> bytes)
{
    // On failure the WireError is passed on unchanged, keeping its text for the caller's log.
    auto decoded = decode_value<ClientMessage::Variant>(bytes);
    if (!decoded)
        return unexpected(decoded.error());
    return ClientMessage{std::move(*decoded)};
}

} // namespace morva
