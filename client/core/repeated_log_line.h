// A log line for a failure that can repeat many times a second (an undecodable
// datagram, say): written at most once a second, with a count of the rest.
#pragma once

#include "client/core/clock.h"
#include "model/ints.h"

#include <optional>
#include <string_view>

namespace morva {

// The least time between two written lines of one RepeatedLogLine.
inline constexpr Nanoseconds REPEATED_LOG_INTERVAL = std::chrono::seconds(1);

class RepeatedLogLine {
public:
    // Writes `line` when none was written in the last second, followed by how
    // many were held back since the last one written; otherwise only counts it.
    // `now` is the caller's clock, so tests step exact time.
    void note(std::string_view line, Nanoseconds now);

    // How many lines were held back since the last one written.
    u64 held_back() const { return m_held_back; }

private:
    std::optional<Nanoseconds> m_last_written;
    u64 m_held_back = 0;
};

} // namespace morva
