// Following a growing log file a bounded read at a time.
#include "tools/desktop/log_tail.h"

#include "tools/desktop/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace morva {

LogTail::LogTail(std::string path, std::size_t kept_lines)
    : m_path(std::move(path))
    , m_kept_lines(kept_lines)
{
}

// Appends each byte to m_partial until a '\n' ends the line; the finished line is pushed and the
// oldest dropped once more than m_kept_lines are held. While m_skipping_to_line_end is set, the
// first '\n' only clears it.
std::size_t LogTail::take(const char* bytes, std::size_t length)
{
    std::size_t taken = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char byte = bytes[i];
        if (byte == '\n') {
            if (!m_skipping_to_line_end) {
                // A CRLF line end loses its '\r' too.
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
        // Bytes past LOG_TAIL_LINE_BYTES are dropped, but the line still ends at its '\n'.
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
    // For example, with m_offset 0 and a 100000-byte file, reading starts at 34464, likely
    // mid-line, so that first fragment is skipped.
    if (size - m_offset > LOG_TAIL_READ_BYTES) {
        m_offset = size - LOG_TAIL_READ_BYTES;
        m_partial.clear();
        m_skipping_to_line_end = true;
    }
    // Holds at most LOG_TAIL_READ_BYTES; it is empty when nothing was appended.
    std::vector<u8> buffer(static_cast<std::size_t>(size - m_offset));
    const std::size_t have = read_file_at(fd, buffer.data(), buffer.size(), m_offset);
    ::close(fd);
    // Advancing only by what was read lets a short read resume there next poll.
    m_offset += have;
    return take(reinterpret_cast<const char*>(buffer.data()), have) > 0 || changed;
}

} // namespace morva
