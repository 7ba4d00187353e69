// Writing a repeated failure once a second with its count.
#include "client/core/repeated_log_line.h"

#include "client/core/log.h"

#include <limits>
#include <string>

namespace morva {

void RepeatedLogLine::note(std::string_view line, Nanoseconds now)
{
    // The first call always writes; later ones within an interval only count. Notes at 0, 0.4, 0.9
    // and 1.2 s write the first, then the last with "(and 2 more since the last line)".
    if (m_last_written && now - *m_last_written < REPEATED_LOG_INTERVAL) {
        // Saturates instead of wrapping to zero.
        if (m_held_back < std::numeric_limits<u64>::max())
            ++m_held_back;
        return;
    }
    if (m_held_back == 0) {
        log_line(line);
    } else {
        std::string text(line);
        text += " (and " + std::to_string(m_held_back) + " more since the last line)";
        log_line(text);
    }
    m_last_written = now;
    m_held_back = 0;
}

} // namespace morva
