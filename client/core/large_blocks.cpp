// Fixing the C library's threshold for blocks mapped on their own.
#include "client/core/large_blocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace morva {

void keep_large_blocks_off_the_heap()
{
#if defined(__GLIBC__)
    // Setting the threshold also stops the library from moving it (and the
    // heap's trim threshold with it) as blocks are freed. An allocator that
    // stands in for the library's (AddressSanitizer's) ignores it and keeps
    // its own ways, which is all there is to do then.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(LARGE_BLOCK_BYTES));
#endif
}

} // namespace morva
