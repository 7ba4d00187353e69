// Test-only: message bodies of many repeated list elements, built from the
// encodings of the message with none and with one, so a test can send a frame
// that decodes to many times its size without holding that value itself.
#pragma once

#include "model/server_message.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace morva::test {

// The body of make(count): make(0) and make(1) must differ only in one list's
// length, whose count is then the first byte where their encodings differ.
template <class Make>
std::vector<u8> body_with_repeated_element(const Make& make, std::size_t count)
{
    const std::vector<u8> none = encode_server_message(make(0));
    const std::vector<u8> one = encode_server_message(make(1));
    const auto at = static_cast<std::size_t>(std::mismatch(none.begin(), none.end(), one.begin()).first - none.begin());
    const std::size_t element = one.size() - none.size();
    std::vector<u8> body;
    body.reserve(none.size() + count * element);
    body.insert(body.end(), none.begin(), none.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = 0; i < sizeof(u64); ++i)
        body.push_back(static_cast<u8>(u64{count} >> (8 * i)));
    const auto first = one.begin() + static_cast<std::ptrdiff_t>(at + sizeof(u64));
    for (std::size_t i = 0; i < count; ++i)
        body.insert(body.end(), first, first + static_cast<std::ptrdiff_t>(element));
    body.insert(body.end(), none.begin() + static_cast<std::ptrdiff_t>(at + sizeof(u64)), none.end());
    return body;
}

// As above, with as many elements as a body of at most `body_bytes` holds.
template <class Make>
std::vector<u8> body_filled_with(const Make& make, std::size_t body_bytes)
{
    const std::size_t none = encode_server_message(make(0)).size();
    const std::size_t element = encode_server_message(make(1)).size() - none;
    return body_with_repeated_element(make, body_bytes > none ? (body_bytes - none) / element : 0);
}

// Loot whose item has `sockets` empty sigil sockets: one byte each on the wire,
// sixteen in memory.
inline ServerMessage loot_with_empty_sockets(std::size_t sockets)
{
    Item item;
    item.id = 66;
    item.name = "Socketed";
    item.sigils.resize(sockets);
    return ServerMessage::LootDropped{std::move(item), 3, 4};
}

} // namespace morva::test
