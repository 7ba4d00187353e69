// Large blocks of memory go back to the system as soon as they are freed, so
// a transient one (a server frame of megabytes, the message decoded from it)
// leaves nothing resident behind it and cannot leave a hole that the next one
// of its size no longer fits.
#pragma once

#include <cstddef>

namespace morva {

// Every block of at least this many bytes is mapped on its own and unmapped
// when it is freed; smaller ones come from the heap. It is the C library's own
// starting value, held fixed.
inline constexpr std::size_t LARGE_BLOCK_BYTES = 128 * 1024;

// Holds the C library's threshold for mapping a block on its own at
// LARGE_BLOCK_BYTES for the rest of the process. Left to itself, the library
// raises the threshold to the size of every mapped block freed, up to 32 MiB:
// after the first 8 MiB frame and the 18 MB message decoded from it, the next
// ones come from the heap, the small blocks the town takes meanwhile are cut
// out of the space they left, and a message of the same size no longer fits
// there, so the heap grows by a whole message more (a town peak of 62 MiB
// where one frame and its message make 44). Call first thing in main.
void keep_large_blocks_off_the_heap();

} // namespace morva
