// The latest lines of a log file that another program keeps appending to, so
// the terminal bridge can show the client's log below the key list instead of
// letting it scroll the keys away.
#pragma once

#include "model/ints.h"

#include <cstddef>
#include <deque>
#include <string>

namespace morva {

// At most this much of the file is read by one poll; a log that ran further
// ahead is taken up at its end, since only its latest lines are shown.
inline constexpr std::size_t LOG_TAIL_READ_BYTES = 64 * 1024;
// A longer line is kept cut to this: no terminal row is wider.
inline constexpr std::size_t LOG_TAIL_LINE_BYTES = 1024;

class LogTail {
public:
    // Keeps the last `kept_lines` whole lines of the file at `path`.
    LogTail(std::string path, std::size_t kept_lines);

    // Reads what was appended since the last call (a file that shrank or was
    // made anew is read again from its start); true when the kept lines
    // changed. A file that is not there yet changes nothing.
    bool poll();

    // Oldest first, without their line ends; a line still being written is
    // not among them until its end arrives.
    const std::deque<std::string>& lines() const { return m_lines; }

private:
    // Splits the bytes into lines; how many whole lines they ended.
    std::size_t take(const char* bytes, std::size_t length);

    std::string m_path;
    std::size_t m_kept_lines;
    u64 m_offset = 0;
    // The start of the line being written.
    std::string m_partial;
    // After a jump into the middle of the file, the bytes up to the next line
    // end are the rest of a line whose start was passed over.
    bool m_skipping_to_line_end = false;
    std::deque<std::string> m_lines;
};

} // namespace morva
