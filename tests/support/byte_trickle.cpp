// The byte-at-a-time peer.
#include "tests/support/byte_trickle.h"

#include <sys/socket.h>

namespace morva::test {

ByteTrickle::ByteTrickle(int fd, std::vector<u8> bytes, std::chrono::milliseconds gap)
    : m_fd(fd), m_bytes(std::move(bytes)), m_gap(gap)
{
    if (m_bytes.size() > 1)
        send_from(0, 1);
    m_thread = std::thread([this] { run(); });
}

ByteTrickle::~ByteTrickle() { stop(); }

void ByteTrickle::stop()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool ByteTrickle::send_from(std::size_t from, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::send(m_fd, m_bytes.data() + from + done, count - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
        m_sent += static_cast<std::size_t>(n);
    }
    return true;
}

void ByteTrickle::run()
{
    // The sleep comes in short turns so that finish() and the destructor never
    // wait a whole gap for the thread.
    const auto turn = std::chrono::milliseconds(5);
    auto next = std::chrono::steady_clock::now() + m_gap;
    while (!m_stopping) {
        if (std::chrono::steady_clock::now() < next) {
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(turn, m_gap));
            continue;
        }
        if (m_stopping || ran_out() || !send_from(m_sent, 1))
            return;
        next = std::chrono::steady_clock::now() + m_gap;
    }
}

bool ByteTrickle::finish()
{
    // Once the thread has ended nothing else sends, so the rest goes in order.
    stop();
    return send_from(m_sent, m_bytes.size() - m_sent);
}

} // namespace morva::test
