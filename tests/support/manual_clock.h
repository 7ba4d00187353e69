// A worker clock for tests: its time starts at zero and moves only when a
// worker sleeps, by exactly the time asked, so a 20 s window passes at once.
#pragma once

#include "client/net/worker_clock.h"

#include <atomic>
#include <memory>
#include <thread>

namespace morva::test {

class ManualClock {
public:
    // The clock to hand to a worker; it shares this clock's time.
    WorkerClock worker_clock() const
    {
        auto state = m_state;
        return WorkerClock{[state] { return WorkerClock::TimePoint(WorkerClock::Duration(state->ticks.load())); },
                           [state](WorkerClock::Duration d) {
                               state->ticks += d.count();
                               ++state->sleeps;
                               std::this_thread::yield();
                           }};
    }

    WorkerClock::Duration elapsed() const { return WorkerClock::Duration(m_state->ticks.load()); }
    int sleeps() const { return m_state->sleeps.load(); }

private:
    struct State {
        std::atomic<WorkerClock::Duration::rep> ticks{0};
        std::atomic<int> sleeps{0};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace morva::test
