// The evdev input device: opening it without blocking and reading whole event records.
#pragma once

#include "client/platform/unique_fd.h"
#include "model/expected.h"
#include "model/ints.h"

#include <optional>
#include <string>

namespace morva {

inline constexpr u16 EVDEV_TYPE_KEY = 1;

// The fields of one input_event record that the client uses; the time stamp is dropped.
struct EvdevRecord {
    u16 type = 0;
    u16 code = 0;
    i32 value = 0;
};

// Opens the device read-only and non-blocking. The error is the errno value.
Expected<UniqueFd, int> open_evdev_device(const std::string& path);

// Reads exactly one record of this platform's input_event size (16 bytes on a
// 32-bit build, 24 on a 64-bit one). Anything but a whole record (no data yet,
// an error, end of file, a short read) gives none.
std::optional<EvdevRecord> read_evdev_record(int fd);

// The size of one record as the kernel writes it on this platform.
std::size_t evdev_record_size();

} // namespace morva
