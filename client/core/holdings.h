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
#include <vector>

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

// The bytes of the standard containers a store is kept in, the same rule for
// its bound and for its measure: every block with the allocator's overhead
// (held_block_bytes).
namespace holding_bytes {

constexpr std::size_t block(u64 bytes) { return static_cast<std::size_t>(held_block_bytes(bytes)); }

// A list of `buffer` plain elements of T.
template <class T>
constexpr std::size_t list(std::size_t buffer)
{
    return block(buffer * sizeof(T));
}

// A node of a hash map or set of the standard library: the entry, the link to
// the next node and the hash kept beside it.
template <class Value>
constexpr std::size_t hash_node()
{
    return block(sizeof(Value) + 2 * sizeof(void*));
}

// A hash map or set that has held at most `entries` at once: its nodes, and
// its buckets, which grow to a prime a little over twice the entries when
// they pass their count, and never shrink; after entries came and went the
// array can hold two and a half times the most entries, so four are counted.
constexpr std::size_t hash_buckets_at_most(std::size_t entries) { return 4 * entries + 16; }

template <class Value>
constexpr std::size_t hash_map(std::size_t entries)
{
    return entries * hash_node<Value>() + block(hash_buckets_at_most(entries) * sizeof(void*));
}

// The bucket array a hash map or set of `buckets` grows to when one more
// entry passes their count: a prime a little over twice as many.
constexpr std::size_t grown_buckets_at_most(std::size_t buckets) { return 9 * buckets / 4 + 16; }

// What one more entry may take of a map or set that has held at most
// `entries` at once: its node, and the grown bucket array beside the old one.
template <class Value>
constexpr std::size_t hash_map_insert_at_most(std::size_t entries)
{
    return hash_node<Value>() + block(grown_buckets_at_most(hash_buckets_at_most(entries)) * sizeof(void*));
}

// A node of an ordered map or set: the entry and the tree's three links and colour.
template <class Value>
constexpr std::size_t tree_node()
{
    return block(sizeof(Value) + 4 * sizeof(void*));
}

// What a list's buffer holds now, its elements' own buffers aside.
template <class T>
std::size_t buffer_of(const std::vector<T>& list)
{
    return block(list.capacity() * sizeof(T));
}

// What a hash map or set holds now: its nodes, counted as hash_map counts
// them, and its buckets.
template <class Map>
std::size_t hash_map_of(const Map& map)
{
    return map.size() * hash_node<typename Map::value_type>() + block(map.bucket_count() * sizeof(void*));
}

// What one more entry of this hash map or set may take: its node, and while
// the map grows its buckets, the new array beside the old one.
template <class Map>
std::size_t hash_map_insert_at_most(const Map& map)
{
    std::size_t cost = hash_node<typename Map::value_type>();
    if (static_cast<float>(map.size() + 1) >= map.max_load_factor() * static_cast<float>(map.bucket_count()))
        cost += block(grown_buckets_at_most(map.bucket_count()) * sizeof(void*));
    return cost;
}

// What an ordered map or set holds now.
template <class Map>
std::size_t tree_of(const Map& map)
{
    return map.size() * tree_node<typename Map::value_type>();
}

} // namespace holding_bytes

// The most bytes a text of at most `bytes` bytes holds, when it was built by
// appending (a name with a fixed ending): its buffer may have grown to twice
// what it holds.
constexpr std::size_t text_bytes_at_most(std::size_t bytes)
{
    return static_cast<std::size_t>(held_block_bytes(2 * u64{bytes} + 1));
}

// Whether every row of a table names its store, once, and bounds it to some
// entries and bytes: a row left at its defaults bounds nothing.
constexpr bool holdings_rows_named_and_bounded(std::span<const HoldingBound> table)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].name.empty() || table[i].entries == 0 || table[i].bytes == 0)
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (table[j].name == table[i].name)
                return false;
    }
    return true;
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
// measures it before its probes (16.4 MiB; tests/client/game/
// game_town_hostile_test.cpp holds the client to this); this is that figure
// with room for the allocator's caches. The waiting room, which takes the
// town's place, holds less.
inline constexpr std::size_t CLIENT_AT_REST_IN_TOWN_BYTES = 18 * 1024 * 1024;

} // namespace morva
