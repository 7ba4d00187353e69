// Waits whose verdict no load on the machine can change. A test waits for what
// it checks (a message, a state, a line) rather than for a time, and its
// deadlines are far past what the wait needs, so a loaded machine only makes
// the test slower, never red.
#pragma once

#include <chrono>
#include <thread>

namespace morva::test {

// How long a test waits for what a thread or a peer does at once on an idle
// machine. The wait ends as soon as the thing is there; the bound is long only
// so that a loaded machine, or an emulated one, never reaches it.
inline constexpr std::chrono::seconds SETTLE_WAIT{30};

// A deadline past the time any test takes (CTest stops a test at 120 s): a wait
// given it that ends before it ended for the reason the test checks, such as a
// stop the user asked for.
inline constexpr std::chrono::seconds BEYOND_ANY_TEST{60};

// Checks `done` until it holds or `limit` passes, with short sleeps between;
// whether it held.
template <class Done>
bool poll_until(Done&& done, std::chrono::milliseconds limit = SETTLE_WAIT,
                std::chrono::milliseconds turn = std::chrono::milliseconds(1))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(turn);
    }
}

} // namespace morva::test
