// Presentation against a plain copy of the same bytes: the 180-degree turn on a
// 640x480 panel and the nearest-neighbour path on other panels. Also counts heap
// allocations made per presented frame (there should be none). The turn and its
// copy also run with cold caches: in the running client the frame's drawing has
// passed through other memory before the present, which a warm loop hides.
#include "client/render/panel.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<std::size_t> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

// GCC sees the replaced pair inline and takes free() for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace morva {
namespace {

// A regular file standing in for the panel, as on a machine without one.
struct FilePanel {
    FilePanel()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morva_present_XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        if (fd >= 0)
            ::close(fd);
        path = pattern;
        auto opened = open_panel(path);
        if (opened)
            device = std::move(*opened);
    }
    ~FilePanel() { std::filesystem::remove(path); }
    std::string path;
    Framebuffer framebuffer;
    Panel device;
};

void fill_pattern(Framebuffer& framebuffer)
{
    for (std::size_t i = 0; i < framebuffer.back.size(); ++i)
        framebuffer.back[i] = static_cast<std::uint8_t>(i * 31);
}

void report_allocations(benchmark::State& state, std::size_t before)
{
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}

void BM_CopyNative(benchmark::State& state)
{
    FilePanel panel;
    if (!panel.device.mapping) {
        state.SkipWithError("cannot map a stand-in panel");
        return;
    }
    fill_pattern(panel.framebuffer);
    for (auto _ : state) {
        std::memcpy(panel.device.mapping, panel.framebuffer.back.data(), BACK_BUFFER_BYTES);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * BACK_BUFFER_BYTES);
}
BENCHMARK(BM_CopyNative);

void BM_PresentNative(benchmark::State& state)
{
    FilePanel panel;
    if (!panel.device.mapping) {
        state.SkipWithError("cannot map a stand-in panel");
        return;
    }
    fill_pattern(panel.framebuffer);
    std::size_t before = g_allocations.load();
    for (auto _ : state) {
        present_frame(panel.framebuffer, panel.device);
        benchmark::ClobberMemory();
    }
    report_allocations(state, before);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * BACK_BUFFER_BYTES);
}
BENCHMARK(BM_PresentNative);

// Writes over more memory than the caches hold, so the back buffer and the
// panel start the next frame out of cache. Run with the timer paused.
struct CacheSweep {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(std::size_t{64} << 20, 1);
    void run()
    {
        for (std::size_t i = 0; i < bytes.size(); i += 64)
            bytes[i] = static_cast<std::uint8_t>(bytes[i] + 1);
        benchmark::ClobberMemory();
    }
};

// Runs `frame` once per iteration on a stand-in panel, the caches swept
// before each frame with the timer paused.
template <class Frame>
void run_cold(benchmark::State& state, Frame frame)
{
    FilePanel panel;
    if (!panel.device.mapping) {
        state.SkipWithError("cannot map a stand-in panel");
        return;
    }
    fill_pattern(panel.framebuffer);
    CacheSweep sweep;
    std::size_t before = g_allocations.load();
    for (auto _ : state) {
        state.PauseTiming();
        sweep.run();
        state.ResumeTiming();
        frame(panel.framebuffer, panel.device);
        benchmark::ClobberMemory();
    }
    report_allocations(state, before);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * BACK_BUFFER_BYTES);
}

void BM_CopyNativeCold(benchmark::State& state)
{
    run_cold(state, [](Framebuffer& framebuffer, Panel& device) {
        std::memcpy(device.mapping, framebuffer.back.data(), BACK_BUFFER_BYTES);
    });
}
BENCHMARK(BM_CopyNativeCold)->Unit(benchmark::kMicrosecond);

void BM_PresentNativeCold(benchmark::State& state)
{
    run_cold(state, [](Framebuffer& framebuffer, Panel& device) { present_frame(framebuffer, device); });
}
BENCHMARK(BM_PresentNativeCold)->Unit(benchmark::kMicrosecond);

// A framebuffer and a panel of width x height over plain memory.
struct MemoryPanel {
    MemoryPanel(std::uint32_t width, std::uint32_t height) : panel(std::size_t{width} * height * 4)
    {
        device.physical_width = width;
        device.physical_height = height;
        device.mapping = panel.data();
        device.mapping_length = static_cast<std::uint32_t>(panel.size());
        device.column_offsets = build_column_offsets(width);
        device.row_offsets = build_row_offsets(height);
        fill_pattern(framebuffer);
    }
    std::vector<std::uint8_t> panel;
    Framebuffer framebuffer;
    Panel device;
};

void BM_CopyScaled(benchmark::State& state)
{
    auto width = static_cast<std::uint32_t>(state.range(0));
    auto height = static_cast<std::uint32_t>(state.range(1));
    MemoryPanel memory(width, height);
    std::vector<std::uint8_t> source(memory.panel.size(), 7);
    for (auto _ : state) {
        std::memcpy(memory.panel.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * memory.panel.size()));
}
BENCHMARK(BM_CopyScaled)->Args({720, 720})->Args({320, 240})->Args({640, 400});

void BM_PresentScaled(benchmark::State& state)
{
    auto width = static_cast<std::uint32_t>(state.range(0));
    auto height = static_cast<std::uint32_t>(state.range(1));
    MemoryPanel memory(width, height);
    std::size_t before = g_allocations.load();
    for (auto _ : state) {
        present_frame(memory.framebuffer, memory.device);
        benchmark::ClobberMemory();
    }
    report_allocations(state, before);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * memory.panel.size()));
}
BENCHMARK(BM_PresentScaled)->Args({720, 720})->Args({320, 240})->Args({640, 400});

} // namespace
} // namespace morva
