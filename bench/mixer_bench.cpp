// Mixing one 200-frame period with looping music, five effects and eight named
// loops. The figure to read is period_share_pct, the mix's share of the 25 ms
// the period lasts: a copy of its 400 bytes takes nanoseconds and says nothing
// about the budget. The mix should take well under 1% and allocate nothing.
#include "client/audio/mixer.h"

#include "bench/allocation_count.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace morva {
namespace {

// 200 frames at 8000 Hz.
constexpr double PERIOD_SECONDS = 0.025;
constexpr std::size_t EFFECTS = 5;
constexpr std::size_t NAMED_LOOPS = 8;

Sound noise(std::size_t samples, std::uint32_t seed)
{
    std::vector<std::int16_t> values(samples);
    for (auto& value : values) {
        seed = seed * 1664525u + 1013904223u;
        value = static_cast<std::int16_t>(seed >> 16);
    }
    return sound_from_samples(values);
}

void BM_MixPeriod(benchmark::State& state)
{
    MixerVoices voices;
    voices.music = noise(8000 * 4, 1); // a four-second loop
    Sound effect = noise(8000 * 2, 2);
    // Five effects is one more than the mixer ever keeps: an upper bound.
    voices.effects.reserve(EFFECTS);
    for (std::uint32_t i = 0; i < NAMED_LOOPS; ++i)
        voices.named.push_back({"loop" + std::to_string(i), noise(3000 + 500 * i, 10 + i), 0});
    MixPeriod period {};

    std::size_t allocations_before = morva::bench::allocation_count;
    for (auto _ : state) {
        // Finished effects are replaced by new references to the same buffer,
        // which the reserved list takes without allocating.
        while (voices.effects.size() < EFFECTS)
            voices.effects.push_back({effect, 0});
        mix_period(voices, period);
        benchmark::DoNotOptimize(period.data());
        benchmark::ClobberMemory();
    }
    double periods = static_cast<double>(state.iterations());
    state.counters["allocs_per_period"] =
        static_cast<double>(morva::bench::allocation_count - allocations_before) / periods;
    // The measured time per period over the 25 ms a period lasts, in percent:
    // the library inverts iterations x (PERIOD_SECONDS / 100) / seconds.
    state.counters["period_share_pct"] = benchmark::Counter(
        PERIOD_SECONDS / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * MIX_PERIOD_BYTES);
}
BENCHMARK(BM_MixPeriod);

} // namespace
} // namespace morva
