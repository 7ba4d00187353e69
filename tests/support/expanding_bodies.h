// Test-only: message bodies of many repeated list elements, built from the
// encodings of the message with none and with one, so a test can send a frame
// that decodes to many times its size without holding that value itself.
#pragma once

#include "model/held_bytes.h"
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
    const std::size_t start = at + sizeof(u64);
    const std::size_t repeated = count * element;
    std::vector<u8> body(none.size() + repeated);
    std::copy_n(none.begin(), at, body.begin());
    for (std::size_t i = 0; i < sizeof(u64); ++i)
        body[at + i] = static_cast<u8>(u64{count} >> (8 * i));
    // One element, then the filled part copied after itself until all are there.
    if (repeated > 0)
        std::copy_n(one.begin() + static_cast<std::ptrdiff_t>(start), element,
                    body.begin() + static_cast<std::ptrdiff_t>(start));
    for (std::size_t filled = element; filled < repeated;) {
        const std::size_t n = std::min(filled, repeated - filled);
        std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(start), n,
                    body.begin() + static_cast<std::ptrdiff_t>(start + filled));
        filled += n;
    }
    std::copy(none.begin() + static_cast<std::ptrdiff_t>(start), none.end(),
              body.begin() + static_cast<std::ptrdiff_t>(start + repeated));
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

// The most elements make(count) can hold while its message still decodes
// within a decode's budget, in a body of at most `body_bytes` (a frame's
// limit): what a server that fills a decode with one list sends. What an
// element costs the decoder is measured on a decoded sample, and the count is
// lowered until the body decodes.
template <class Make>
std::size_t largest_count_that_decodes(const Make& make, std::size_t body_bytes)
{
    const std::vector<u8> none = encode_server_message(make(0));
    const std::size_t element = encode_server_message(make(1)).size() - none.size();
    constexpr std::size_t SAMPLE = 64;
    const auto empty = decode_server_message(none);
    const auto sample = decode_server_message(body_with_repeated_element(make, SAMPLE));
    if (!empty || !sample)
        return 0;
    const std::size_t each = (held_bytes(*sample) - held_bytes(*empty) + SAMPLE - 1) / SAMPLE;
    std::size_t count = std::min((body_bytes - none.size()) / element, DECODE_BUDGET_BYTES / each);
    while (count > 0 && !decode_server_message(body_with_repeated_element(make, count)))
        count -= count / 100 + 1;
    return count;
}

// The body of make(count) with that many elements.
template <class Make>
std::vector<u8> largest_body_that_decodes(const Make& make, std::size_t body_bytes)
{
    return body_with_repeated_element(make, largest_count_that_decodes(make, body_bytes));
}

// Nearly the most empty sigil entries one item can carry within a decode's
// budget: 780 kB on the wire, 12 MiB decoded.
inline constexpr std::size_t SOCKETS_WITHIN_THE_DECODE_BUDGET = 780'000;
static_assert(SOCKETS_WITHIN_THE_DECODE_BUDGET * 16 < DECODE_BUDGET_BYTES - 64 * 1024);

// Nearly the most items of 255 empty sockets a chest can carry within a
// decode's budget: 730 kB on the wire, 12 MiB decoded.
inline constexpr std::size_t FULL_SOCKET_ITEMS_WITHIN_THE_DECODE_BUDGET = 2'800;

// An item with `sockets` empty sigil entries (and no sockets to put them in):
// one byte each on the wire, sixteen in memory.
inline Item item_with_empty_sockets(std::size_t sockets)
{
    Item item;
    item.id = 66;
    item.name = "Socketed";
    item.slot = ItemKind::Helmet;
    item.amount = 1;
    item.sigils.resize(sockets);
    return item;
}

inline ServerMessage loot_with_empty_sockets(std::size_t sockets)
{
    return ServerMessage::LootDropped{item_with_empty_sockets(sockets), 3, 4};
}

inline ServerMessage pick_up_with_empty_sockets(std::size_t sockets)
{
    return ServerMessage::ItemPickedUp{item_with_empty_sockets(sockets)};
}

// A chest of `count` items, each with the 255 sockets its one byte allows,
// all empty: FULL_SOCKET_ITEMS_WITHIN_THE_DECODE_BUDGET of them nearly fill a
// decode's budget, and nothing of them is past their sockets.
inline ServerMessage chest_of_full_sockets(std::size_t count)
{
    Item item = item_with_empty_sockets(255);
    item.augment_slots = 255;
    return ServerMessage::ChestLoot{6, 6, std::vector<Item>(count, item), false};
}

// The stat bonuses of the loot that once filled a run's budget on its own:
// 780,000 of them, eight bytes each in memory, 6.24 MB decoded, within one
// decode's budget; the intake keeps ITEM_AFFIXES_MAX.
inline constexpr std::size_t AFFIXES_OF_THE_LARGE_LOOT = 780'000;
static_assert(AFFIXES_OF_THE_LARGE_LOOT * sizeof(Affix) < DECODE_BUDGET_BYTES - 64 * 1024);

inline ServerMessage loot_with_affixes(std::size_t affixes)
{
    Item item = item_with_empty_sockets(0);
    item.id = 67;
    item.name = "Affixed";
    item.affixes.assign(affixes, Affix{AffixStat::AttackFlat, 1});
    return ServerMessage::LootDropped{std::move(item), 3, 4};
}

// Loot with more empty sockets than one decode has room for, in a body of
// about 1.5 MiB.
inline std::vector<u8> loot_over_the_decode_budget()
{
    return body_with_repeated_element(loot_with_empty_sockets,
                                      DECODE_BUDGET_BYTES / sizeof(std::optional<SigilEntry>) + 1);
}

} // namespace morva::test
