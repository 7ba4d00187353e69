// Reading a file that another program is writing: the tools look at the
// client's frame file and log while the client goes on writing them.
#pragma once

#include "model/ints.h"

#include <cstddef>

namespace morva {

// Reads up to `length` bytes at `offset` into `out`, going on after
// interruptions and short reads; how many it read (fewer at the file's end or
// on an error).
std::size_t read_file_at(int fd, u8* out, std::size_t length, u64 offset);

} // namespace morva
