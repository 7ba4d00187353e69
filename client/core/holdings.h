// The stores the client fills from the server's messages, each with the most
// it can hold: a count bound on its entries and a size bound on each entry,
// applied where the message is taken in, so that the worst case of every
// store, and of all of them together, is known before any message comes.
#pragma once

#include "client/core/server_text.h"
#include "model/wire.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace morva {

// One store and its bounds: the town's and the run's tables list one of these
// for every list, map, sheet or panel copy a server message fills or causes
// to be built.
struct HoldingBound {
    std::string_view name; // the store, as the state names it
    std::size_t entries;   // the most entries it holds
    std::size_t bytes;     // the most bytes it holds, as owned_bytes counts them
};

// What a store holds now, measured as its bound is.
struct HoldingMeasure {
    std::string_view name;
    std::size_t entries = 0;
    std::size_t bytes = 0;
};

// The most bytes a list of at most `entries` elements of a protocol record
// holds once every message it came from was cut: its buffer and what each
// element owns at most. A list that grows by appending may hold a buffer
// twice its entries; `buffer_entries` says how many its buffer can take.
template <class T>
constexpr std::size_t list_bytes_at_most(std::size_t entries, std::size_t buffer_entries)
{
    return static_cast<std::size_t>(held_block_bytes(u64{buffer_entries} * sizeof(T)) +
                                    u64{entries} * owned_bytes_at_most<T>());
}

template <class T>
constexpr std::size_t list_bytes_at_most(std::size_t entries)
{
    return list_bytes_at_most<T>(entries, entries);
}

// The most bytes a text of at most `bytes` bytes holds, when it was built by
// appending (a name with a fixed ending): its buffer may have grown to twice
// what it holds.
constexpr std::size_t text_bytes_at_most(std::size_t bytes)
{
    return static_cast<std::size_t>(held_block_bytes(2 * u64{bytes} + 1));
}

// One entry of a hash map or set of the standard library: its node, with the
// entry, the link to the next node and the hash kept beside it.
template <class Map>
constexpr std::size_t map_entry_bytes()
{
    return static_cast<std::size_t>(held_block_bytes(sizeof(typename Map::value_type) + 2 * sizeof(void*)));
}

// The most bytes such a map holds with at most `entries` entries at once: a
// node each, and its array of buckets, which grows to about twice the entries
// it ever held at once and never shrinks. What the entries own is not counted.
template <class Map>
constexpr std::size_t map_bytes_at_most(std::size_t entries)
{
    return entries * map_entry_bytes<Map>() +
           static_cast<std::size_t>(held_block_bytes((4 * u64{entries} + 16) * sizeof(void*)));
}

// What a hash map or set holds now, as map_bytes_at_most counts it.
template <class Map>
std::size_t map_bytes(const Map& map)
{
    return map.size() * map_entry_bytes<Map>() +
           static_cast<std::size_t>(held_block_bytes(u64{map.bucket_count()} * sizeof(void*)));
}

// The sum of a table's byte bounds.
constexpr std::size_t holdings_bytes_at_most(std::span<const HoldingBound> table)
{
    std::size_t total = 0;
    for (const HoldingBound& bound : table)
        total += bound.bytes;
    return total;
}

// The client's memory goal on the handheld (128 MB in all, shared with the
// system), against which every bound is chosen: the client at rest, one
// message in flight (its frame and what it decodes to) and everything the
// tables list, together.
inline constexpr std::size_t CLIENT_MEMORY_GOAL_BYTES = 64 * 1024 * 1024;

// The client at rest in the town, between messages: code, the back buffer
// and the frame file, fonts, the town's map, images and ground, the townsfolk
// and the player's own figure, with the walks' art. The town's hostile walk
// measures it before its probes (tests/client/game/game_town_hostile_test.cpp
// prints it); this is that figure with room for the allocator's caches. The
// waiting room, which takes the town's place, holds less.
inline constexpr std::size_t CLIENT_AT_REST_IN_TOWN_BYTES = 24 * 1024 * 1024;

} // namespace morva
