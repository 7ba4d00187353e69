// A clock for tests: time moves only when read or slept on, so frames run
// without waiting and every reading is known.
#pragma once

#include "client/core/clock.h"

#include <vector>

namespace morva::test {

class FakeClock final : public Clock {
public:
    // Every reading returns the current time and then moves it on by `read_step`,
    // so a busy wait ends.
    explicit FakeClock(Nanoseconds read_step = std::chrono::microseconds(100)) : m_read_step(read_step) {}

    Nanoseconds now() override
    {
        Nanoseconds reading = m_now;
        m_now += m_read_step;
        return reading;
    }
    void sleep_for(Nanoseconds duration) override
    {
        sleeps.push_back(duration);
        m_now += duration;
    }

    void set(Nanoseconds time) { m_now = time; }
    void advance(Nanoseconds duration) { m_now += duration; }
    Nanoseconds peek() const { return m_now; }

    std::vector<Nanoseconds> sleeps;

private:
    Nanoseconds m_now{1'000'000'000};
    Nanoseconds m_read_step;
};

} // namespace morva::test
