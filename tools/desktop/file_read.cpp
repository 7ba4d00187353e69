// Bounded reads at an offset.
#include "tools/desktop/file_read.h"

#include <unistd.h>

#include <cerrno>

namespace morva {

std::size_t read_file_at(int fd, u8* out, std::size_t length, u64 offset)
{
    std::size_t filled = 0;
    while (filled < length) {
        // Each pass reads at offset plus filled, so a short read carries on where the last one
        // stopped.
        const ssize_t got = ::pread(fd, out + filled, length - filled, static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero (end of file) or a non-EINTR error ends the loop with what was filled.
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

} // namespace morva
