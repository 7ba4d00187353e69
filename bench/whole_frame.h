// The whole-frame benchmarks' common part: a regular file stands in for the
// panel, as on a machine without one, and a loop times one frame as the main
// loop runs it (the caller's update and drawing, then the present) after
// thirty frames have warmed the caches and the scratch lists. The counter
// reports the heap allocations a steady frame makes.
#pragma once

#include "bench/allocation_count.h"
#include "client/render/framebuffer.h"
#include "client/render/panel.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace morva::bench {

// A temporary regular file opened as the panel; removed again at the end.
struct StandInPanel {
    StandInPanel()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morva_panel_XXXXXX").string();
        if (const int fd = ::mkstemp(pattern.data()); fd >= 0)
            ::close(fd);
        path = pattern;
        if (auto opened = open_panel(path))
            device = std::move(*opened);
    }
    ~StandInPanel() { std::filesystem::remove(path); }
    StandInPanel(const StandInPanel&) = delete;
    StandInPanel& operator=(const StandInPanel&) = delete;

    std::string path;
    std::optional<Panel> device;
};

// `draw_frame(framebuffer)` runs the frame's update and drawing and returns a
// value the optimiser must keep; the present to the stand-in panel follows.
template<typename DrawFrame>
void time_whole_frames(benchmark::State& state, DrawFrame draw_frame)
{
    StandInPanel panel;
    if (!panel.device) {
        state.SkipWithError("no panel file");
        return;
    }
    Framebuffer framebuffer;
    auto frame = [&] {
        auto outcome = draw_frame(framebuffer);
        present_frame(framebuffer, *panel.device);
        return outcome;
    };
    for (int i = 0; i < 30; ++i)
        frame();
    const std::size_t before = allocation_count;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame());
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocation_count - before) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(BACK_BUFFER_BYTES));
}

} // namespace morva::bench
