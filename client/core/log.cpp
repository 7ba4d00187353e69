// Single-write diagnostic lines on standard error.
#include "client/core/log.h"

#include <string>
#include <unistd.h>

namespace morva {

void log_line(std::string_view line)
{
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written <= 0)
            return; // A closed or full standard error loses the line; nothing else to do.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace morva
