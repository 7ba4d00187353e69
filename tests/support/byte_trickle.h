// A peer that sends a message one byte at a time, as a hostile or broken
// server might, and never finishes it on its own: the last byte waits for the
// test. A reader's wait can then be judged by how far the trickle had come when
// it ended, which no load on the machine can change, rather than by a clock.
#pragma once

#include "model/record.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace morva::test {

class ByteTrickle {
public:
    // Sends the first byte before it returns, so a reader started after it
    // always finds a message begun; the rest follow one every `gap` on a thread
    // of their own, all but the last.
    ByteTrickle(int fd, std::vector<u8> bytes, std::chrono::milliseconds gap);
    ~ByteTrickle();
    ByteTrickle(const ByteTrickle&) = delete;
    ByteTrickle& operator=(const ByteTrickle&) = delete;

    // How many bytes have gone out so far.
    std::size_t sent() const { return m_sent.load(); }
    // Whether every byte the trickle sends on its own is out: all but the last.
    bool ran_out() const { return sent() + 1 >= m_bytes.size(); }
    // Ends the trickle and sends what is left at once. False when a send failed.
    bool finish();

private:
    void run();
    void stop();
    bool send_from(std::size_t from, std::size_t count);

    int m_fd;
    std::vector<u8> m_bytes;
    std::chrono::milliseconds m_gap;
    std::atomic<std::size_t> m_sent{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace morva::test
