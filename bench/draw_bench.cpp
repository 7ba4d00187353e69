// Drawing primitives over the 640×480 back buffer, each beside a plain memcpy of
// the same number of bytes so that the figures read as ratios.
#include "client/render/blit.h"
#include "client/render/rect.h"
#include "client/render/sweeps.h"
#include "client/render/text.h"

#include "bench/memcpy_baseline.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace morva {
namespace {

constexpr std::int64_t SCREEN_BYTES = static_cast<std::int64_t>(BACK_BUFFER_BYTES);
constexpr int SPRITE_COUNT = 200;
constexpr std::int64_t SPRITE_BYTES = SPRITE_COUNT * 32 * 32 * 4;
constexpr int SWEEP_SIZE = 200;
constexpr std::int64_t SWEEP_BYTES = SWEEP_SIZE * SWEEP_SIZE * 4;
constexpr int TEXT_LINES = 40;

BENCHMARK(BM_Memcpy)->Arg(SCREEN_BYTES)->Arg(SPRITE_BYTES)->Arg(SWEEP_BYTES);

// A 16×16 sprite with a transparent corner and a half-transparent band, so each
// alpha branch is taken.
std::vector<std::uint8_t> make_sprite()
{
    std::vector<std::uint8_t> sprite(16 * 16 * 4);
    for (int v = 0; v < 16; ++v) {
        for (int u = 0; u < 16; ++u) {
            std::uint8_t* p = sprite.data() + (v * 16 + u) * 4;
            p[0] = static_cast<std::uint8_t>(16 * u);
            p[1] = static_cast<std::uint8_t>(16 * v);
            p[2] = 200;
            p[3] = static_cast<std::uint8_t>(u + v < 4 ? 0 : (v >= 12 ? 128 : 255));
        }
    }
    return sprite;
}

// Forty lines of 70 characters, mixed case and digits.
std::vector<std::string> make_lines()
{
    std::vector<std::string> lines;
    for (int k = 0; k < TEXT_LINES; ++k) {
        std::string line = "Line " + std::to_string(k) + ": The quick brown fox jumps over 13 lazy dogs (x2)";
        line.resize(70, '.');
        lines.push_back(line);
    }
    return lines;
}

void draw_sprites(Framebuffer& framebuffer, const std::vector<std::uint8_t>& sprite)
{
    for (int k = 0; k < SPRITE_COUNT; ++k) {
        blit_scaled_alpha(framebuffer, sprite, 16, {0, 0, 16, 16}, {(k % 20) * 32, (k / 20) * 40 + 4, 32, 32}, 255);
    }
}

void draw_lines(Framebuffer& framebuffer, const std::vector<std::string>& lines)
{
    for (int k = 0; k < TEXT_LINES; ++k) {
        draw_text(framebuffer, 4, k * 12, lines[static_cast<std::size_t>(k)], TextStyle::Classic, 0xFFF0F0F0);
    }
}

void BM_FillRectFullScreen(benchmark::State& state)
{
    Framebuffer framebuffer;
    Colour colour = 0xFF102030;
    for (auto _ : state) {
        fill_rect(framebuffer, 0, 0, 640, 480, colour++);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_BYTES);
}
BENCHMARK(BM_FillRectFullScreen);

void BM_DimRectFullScreen(benchmark::State& state)
{
    Framebuffer framebuffer;
    fill_rect(framebuffer, 0, 0, 640, 480, 0xFFC0B0A0);
    const auto divisor = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        dim_rect(framebuffer, 0, 0, 640, 480, divisor);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_BYTES);
}
BENCHMARK(BM_DimRectFullScreen)->Arg(3)->Arg(4);

void BM_BlitScaledAlpha200Sprites(benchmark::State& state)
{
    Framebuffer framebuffer;
    const std::vector<std::uint8_t> sprite = make_sprite();
    for (auto _ : state) {
        draw_sprites(framebuffer, sprite);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SPRITE_BYTES);
}
BENCHMARK(BM_BlitScaledAlpha200Sprites);

void BM_TextScreen(benchmark::State& state)
{
    Framebuffer framebuffer;
    const std::vector<std::string> lines = make_lines();
    for (auto _ : state) {
        draw_lines(framebuffer, lines);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_BYTES);
}
BENCHMARK(BM_TextScreen);

void BM_FillSweep(benchmark::State& state)
{
    Framebuffer framebuffer;
    for (auto _ : state) {
        fill_sweep(framebuffer, 100, 100, SWEEP_SIZE, SWEEP_SIZE, 0.7f, 0x80FFFFFF);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SWEEP_BYTES);
}
BENCHMARK(BM_FillSweep);

// A typical frame's drawing: clear the screen, 200 sprites, 40 lines of text.
void BM_TypicalScreen(benchmark::State& state)
{
    Framebuffer framebuffer;
    const std::vector<std::uint8_t> sprite = make_sprite();
    const std::vector<std::string> lines = make_lines();
    for (auto _ : state) {
        fill_rect(framebuffer, 0, 0, 640, 480, 0xFF101418);
        draw_sprites(framebuffer, sprite);
        draw_lines(framebuffer, lines);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_BYTES);
}
BENCHMARK(BM_TypicalScreen);

} // namespace
} // namespace morva
