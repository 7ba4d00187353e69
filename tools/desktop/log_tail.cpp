// Following a growing log file a bounded read at a time.
#include "tools/desktop/log_tail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace morva {

LogTail::LogTail(std::string path, std::size_t kept_lines)
    : m_path(std::move(path))
    , m_kept_lines(kept_lines)
{
}

std::size_t LogTail::take(const char* bytes, std::size_t length)
{
    std::size_t taken = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char byte = bytes[i];
        if (byte == '\n') {
            if (!m_skipping_to_line_end) {
                if (!m_partial.empty() && m_partial.back() == '\r')
                    m_partial.pop_back();
                m_lines.push_back(std::move(m_partial));
                ++taken;
                if (m_lines.size() > m_kept_lines)
                    m_lines.pop_front();
            }
            m_skipping_to_line_end = false;
            m_partial.clear();
            continue;
        }
        if (!m_skipping_to_line_end && m_partial.size() < LOG_TAIL_LINE_BYTES)
            m_partial += byte;
    }
    return taken;
}

bool LogTail::poll()
{
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return false;
    }
    const u64 size = static_cast<u64>(status.st_size);
    bool changed = false;
    if (size < m_offset) {
        // Made anew (the next run's log) or cut short: start again.
        m_offset = 0;
        m_partial.clear();
        m_skipping_to_line_end = false;
        changed = !m_lines.empty();
        m_lines.clear();
    }
    if (size - m_offset > LOG_TAIL_READ_BYTES) {
        m_offset = size - LOG_TAIL_READ_BYTES;
        m_partial.clear();
        m_skipping_to_line_end = true;
    }
    std::vector<char> buffer(static_cast<std::size_t>(size - m_offset));
    std::size_t have = 0;
    while (have < buffer.size()) {
        const ssize_t got = ::pread(fd, buffer.data() + have, buffer.size() - have, static_cast<off_t>(m_offset + have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    m_offset += have;
    return take(buffer.data(), have) > 0 || changed;
}

} // namespace morva
