// Test-only: the growth sweeps' readings and verdicts.
#include "tests/support/growth_sweep.h"

#include "tests/support/harness.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace morva::test {

GrowthReadings growth_readings(std::size_t bound)
{
    // The sanitizer's allocator counts the bytes asked for and nothing else,
    // so nothing but the stores' own blocks grows there.
    if (INSTRUMENTED_CLIENT)
        return {300, 600, 1024};
    if (client_runs_under_an_emulator())
        return {600, 1100, 2048};
    // Past the bound by a little, and never fewer than 1100, so a list of
    // four bytes an entry reallocates past a buffer of 2048 entries at least;
    // then past the next power of two, where such a buffer doubles.
    const auto first = static_cast<u32>(std::max<std::size_t>(bound + bound / 32 + 32, 1100));
    return {first, std::bit_ceil(first) + first / 8, 2048};
}

::testing::AssertionResult GrowthVerdicts::explained(std::string_view kind, const GrowthReadings& readings,
                                                     i64 heap_growth, i64 stores_growth)
{
    if (m_least_explained.empty() || heap_growth - stores_growth > m_most_unexplained) {
        m_most_unexplained = heap_growth - stores_growth;
        m_least_explained = kind;
    }
    if (heap_growth <= stores_growth + static_cast<i64>(readings.slack))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << kind << ": " << readings.second - readings.first
                                         << " more messages grew the heap by " << heap_growth
                                         << " bytes, the table's stores by " << stores_growth;
}

void GrowthVerdicts::print(std::string_view sweep) const
{
    std::printf("[growth] %.*s: the most the heap grew past the stores' measure between the readings: %lld bytes, "
                "after %s\n",
                static_cast<int>(sweep.size()), sweep.data(), static_cast<long long>(m_most_unexplained),
                m_least_explained.c_str());
}

} // namespace morva::test
