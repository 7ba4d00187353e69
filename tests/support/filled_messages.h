// Test-only: a server message of any kind with every list filled to its
// bound (or past it), every text to its cap (or past it) and every item's
// sockets full, the largest each kind can be once it is taken in; and the
// memory the process holds, to find what a store keeps of them.
#pragma once

#include "model/server_message.h"

#include <cstddef>
#include <limits>
#include <string_view>

namespace morva::test {

struct Filling {
    // Entries each list gets past its bound (SERVER_LIST_BOUNDS).
    std::size_t entries_past_bound = 0;
    // Bytes each text gets past its cap (server_text_cap).
    std::size_t bytes_past_cap = 0;
    // No list gets more entries than this, past its bound or not: a smaller
    // sample of the same shape.
    std::size_t most_entries = std::numeric_limits<std::size_t>::max();
    // No text gets more bytes than this, past its cap or not.
    std::size_t most_text_bytes = std::numeric_limits<std::size_t>::max();
    // Every number is drawn from the seed and the place it fills, so two
    // fillings with other seeds name other ids, and two with the same seed
    // agree on every entry within the shorter one's lists.
    u64 seed = 1;
};

// The message of this kind (its wire index) filled as asked. Numbers are the
// seed's and their place's, small enough for any screen (a position within a
// few hundred pixels, a count below a thousand), and unique enough for ids;
// each enumeration takes a valid value; every optional value is present.
ServerMessage filled_server_message(u32 variant_index, const Filling& filling = {});

// Whether the kind's records hold a list anywhere.
bool server_message_has_list(u32 variant_index);

// The bytes the process holds on its heap now, as its allocator counts them
// (the sanitizer's allocator in a sanitizer build). A store that keeps part
// of a message shows here however it keeps it.
std::size_t live_heap_bytes();

// The same, read so that two readings on one thread compare what is really
// held: the C library keeps a few freed small blocks of each size for the
// thread's next allocations and counts them as in use, so each reading fills
// every such cache first, and both hold the same of them.
std::size_t settled_heap_bytes();

} // namespace morva::test
