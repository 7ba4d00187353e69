// Drawing primitives over the 640×480 back buffer, each beside a plain memcpy of
// the same number of bytes so that the figures read as ratios.
#include "client/render/blit.h"
#include "client/render/indexed_sprite.h"
#include "client/render/sprite.h"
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
// Sixteen player figures drawn 83×83 from whole paper-doll sheets, each three
// times (plain, faded and as a silhouette, the three ways the run draws them).
constexpr int FIGURE_COUNT = 16;
constexpr std::int64_t FIGURE_BYTES = FIGURE_COUNT * 3 * 83 * 83 * 4;

BENCHMARK(BM_Memcpy)->Arg(SCREEN_BYTES)->Arg(SPRITE_BYTES)->Arg(SWEEP_BYTES)->Arg(FIGURE_BYTES);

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

// A whole 928×256 paper-doll sheet whose every 32×32 cell holds a figure of a
// few shades, on a transparent background, as a built sheet is.
Sprite figure_sheet(std::uint8_t tone)
{
    Sprite sheet{928, 256, std::vector<std::uint8_t>(std::size_t{928} * 256 * 4, 0)};
    for (std::uint32_t y = 0; y < 256; ++y) {
        for (std::uint32_t x = 0; x < 928; ++x) {
            const std::uint32_t cx = x % 32;
            const std::uint32_t cy = y % 32;
            if (cx < 9 || cx >= 23 || cy < 4)
                continue;
            std::uint8_t* p = sheet.pixels.data() + (std::size_t{y} * 928 + x) * 4;
            p[0] = tone;
            p[1] = static_cast<std::uint8_t>(60 + 8 * (x / 32));
            p[2] = static_cast<std::uint8_t>(cy < 12 ? 200 : 90);
            p[3] = 255;
        }
    }
    return sheet;
}

// Each figure a cell of its own sheet, in a grid over the screen.
template <class Draw>
void draw_figures(Draw&& draw)
{
    for (int k = 0; k < FIGURE_COUNT; ++k) {
        const auto column = static_cast<std::uint32_t>(k * 5 % 29);
        const SourceRect from{column * 32, static_cast<std::uint32_t>(k % 8) * 32, 32, 32};
        const DestRect to{(k % 6) * 100 + 10, (k / 6) * 120 + 30, 83, 83};
        draw(static_cast<std::size_t>(k), from, to);
    }
}

// The figures from sheets of four bytes a pixel, as the run drew every player.
void BM_PlayerFiguresFromSheets(benchmark::State& state)
{
    Framebuffer framebuffer;
    std::vector<Sprite> sheets;
    for (int k = 0; k < FIGURE_COUNT; ++k)
        sheets.push_back(figure_sheet(static_cast<std::uint8_t>(15 * k)));
    for (auto _ : state) {
        draw_figures([&](std::size_t k, SourceRect from, DestRect to) {
            blit_scaled(framebuffer, sheets[k].pixels, 928, from, to);
            blit_scaled_alpha(framebuffer, sheets[k].pixels, 928, from, to, 160);
            blit_tinted(framebuffer, sheets[k].pixels, 928, from, to, 0x80C80000u);
        });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FIGURE_BYTES);
}
BENCHMARK(BM_PlayerFiguresFromSheets);

// Times the figures drawn plain, faded and as a silhouette from indexed sheets.
void time_indexed_figures(benchmark::State& state, Framebuffer& framebuffer, const std::vector<IndexedSprite>& sheets)
{
    for (auto _ : state) {
        draw_figures([&](std::size_t k, SourceRect from, DestRect to) {
            blit_scaled(framebuffer, sheets[k], from, to);
            blit_scaled_alpha(framebuffer, sheets[k], from, to, 160);
            blit_tinted(framebuffer, sheets[k], from, to, 0x80C80000u);
        });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FIGURE_BYTES);
}

// The same figures from the sheets of one byte a pixel the run's cache keeps
// for other players: the same pixels drawn.
void BM_PlayerFiguresFromIndexedSheets(benchmark::State& state)
{
    Framebuffer framebuffer;
    std::vector<IndexedSprite> sheets;
    for (int k = 0; k < FIGURE_COUNT; ++k)
        sheets.push_back(index_sprite(figure_sheet(static_cast<std::uint8_t>(15 * k))));
    time_indexed_figures(state, framebuffer, sheets);
}
BENCHMARK(BM_PlayerFiguresFromIndexedSheets);

// The same figures shaded in many colours (the blue varying over each
// frame, a few hundred colours a frame and thousands a sheet), as the cache keeps sheets of shaded art: each
// frame's box, a byte a pixel naming a place in the frame's own list.
void BM_PlayerFiguresFromShadedSheets(benchmark::State& state)
{
    Framebuffer framebuffer;
    std::vector<IndexedSprite> sheets;
    for (int k = 0; k < FIGURE_COUNT; ++k) {
        Sprite sheet = figure_sheet(static_cast<std::uint8_t>(15 * k));
        for (std::size_t p = 0; p < sheet.pixels.size(); p += 4)
            if (sheet.pixels[p + 3] != 0)
                sheet.pixels[p] = static_cast<std::uint8_t>(p / 4 % 32 * 7 + p / 4 / 928 % 32);
        sheets.push_back(index_sprite(sheet, WidePlaces::ByFrame));
        if (!sheets.back().wide.by_frame()) {
            state.SkipWithError("the shaded sheet is not kept by frame");
            return;
        }
    }
    time_indexed_figures(state, framebuffer, sheets);
}
BENCHMARK(BM_PlayerFiguresFromShadedSheets);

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
