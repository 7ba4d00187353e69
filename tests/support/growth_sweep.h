// Test-only: how the growth sweeps read the heap while they send small
// messages of one kind, with keys of their own, again and again, and their
// verdict on what it grew by between the readings.
#pragma once

#include "model/ints.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace morva::test {

// The heap is read after `first` messages, past the count bounds the kind's
// keys fill, and after `second`, past what the buffer of a list holding
// `first` entries can take, so a list that grows by a few bytes a message
// without bound reallocates between the readings. The heap may grow between
// them by `slack` past what the stores' measure grew by; a list of four bytes
// a message or more grows by twice that at least.
struct GrowthReadings {
    u32 first = 0;
    u32 second = 0;
    std::size_t slack = 0;
};

// The readings past `bound` entries. Where the client runs slowly, a smaller
// sample of the same shape: under an emulator 600 messages, past the bounds
// of a few hundred, and 1100; with the sanitizers' checks, 300 and 600.
GrowthReadings growth_readings(std::size_t bound);

// A sweep's verdicts, kind by kind, and the kind whose growth the stores'
// measure explained least.
class GrowthVerdicts {
public:
    // Whether the heap grew between the readings by no more than the stores'
    // measure did and the readings' slack.
    ::testing::AssertionResult explained(std::string_view kind, const GrowthReadings& readings, i64 heap_growth,
                                         i64 stores_growth);
    // Prints the kind whose growth the stores' measure explained least.
    void print(std::string_view sweep) const;

private:
    std::string m_least_explained;
    i64 m_most_unexplained = 0;
};

} // namespace morva::test
