// Torch flames: the shared flicker clock and the per-frame flame drawer.
#include "client/tiles/torches.h"
#include "model/ints.h"

#include "client/render/pixel.h"
#include "client/tiles/tile_screen.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace morva {
namespace {

// The flame's top-left corner on one axis: floor((half + offset + cell·16 −
// cam·16)·2 + 16 − size·0.5), with half the screen in world pixels.
i32 flame_corner(float half, float offset, u16 cell, float cam, u32 size)
{
    const float world = half + offset + static_cast<float>(cell) * 16.0f - cam * 16.0f;
    return saturating_floor<i32>(world * 2.0f + 16.0f - static_cast<float>(size) * 0.5f);
}

void draw_flame(u8* surface, const Sprite& frame, ScreenPoint corner, float brightness)
{
    // How much each source alpha brightens the screen: (b·256·alpha) >> 8 when
    // that product passes 255, else nothing. A flame shows only a few alphas,
    // so each is worked out the first time this flame meets it; 256 marks one
    // not met yet. Alpha 0 never brightens anything and is skipped outright.
    const float scale = brightness * 256.0f;
    constexpr u16 NOT_WORKED_OUT = 256;
    std::array<u16, 256> amounts;
    amounts.fill(NOT_WORKED_OUT);
    auto amount_of = [&amounts, scale](u32 alpha) -> u32 {
        if (amounts[alpha] == NOT_WORKED_OUT) {
            const i64 q = saturating_cast<i64>(scale * static_cast<float>(alpha));
            amounts[alpha] = q > 255 ? static_cast<u16>(std::min<i64>(q >> 8, 255)) : 0;
        }
        return amounts[alpha];
    };
    const i64 x_begin = std::max<i64>(0, -i64{corner.x});
    const i64 x_end = std::min<i64>(frame.width, i64{SCREEN_WIDTH} - corner.x);
    const i64 y_begin = std::max<i64>(0, -i64{corner.y});
    const i64 y_end = std::min<i64>(frame.height, i64{SCREEN_HEIGHT} - corner.y);
    if (frame.pixels.size() < std::size_t{frame.width} * frame.height * 4) {
        return;
    }
    // A flame's pixels come in runs of one colour over doubled ground pixels:
    // the last blend is reused while the flame pixel and the one under it repeat.
    u32 last_word = 0; // alpha 0: never matches a pixel that is drawn
    u32 last_under = 0;
    u32 last_blended = 0;
    for (i64 v = y_begin; v < y_end; ++v) {
        const u8* row = frame.pixels.data() + static_cast<std::size_t>(v) * frame.width * 4;
        u8* destination = pixel_at(surface, corner.x + x_begin, corner.y + v);
        for (i64 u = x_begin; u < x_end; ++u, destination += 4) {
            const u32 word = load_pixel(row + u * 4);
            if ((word >> 24) == 0) {
                continue;
            }
            const u32 under = load_pixel(destination);
            if (word != last_word || under != last_under) {
                const u32 amount = amount_of(word >> 24);
                if (amount == 0) {
                    continue;
                }
                last_word = word;
                last_under = under;
                last_blended = blend_keep_alpha(under, word, amount);
            }
            store_pixel(destination, last_blended);
        }
    }
}

} // namespace

FlickerPhase flicker_phase(u16 x, u16 y)
{
    const u32 v = (u32{x} * 0x9E3779B1u) ^ (u32{y} * 1234567891u);
    return FlickerPhase{v, static_cast<float>(v % 65536u) / 65535.0f * TWO_PI};
}

std::size_t flicker_frame_index(FlickerPhase phase, float t, std::size_t count)
{
    if (count == 0) {
        return 0;
    }
    const float last = static_cast<float>(count - 1);
    const float sway = (0.5f + std::sin(t * TWO_PI * 0.6f + phase.w) * 0.5f) * last;
    const i64 index = saturating_floor<i64>(sway);
    return static_cast<std::size_t>(std::clamp<i64>(index, 0, static_cast<i64>(count - 1)));
}

float flicker_brightness(FlickerPhase phase, float t)
{
    const float pulse = std::sin(t * TWO_PI + phase.w);
    const auto millis = static_cast<u32>(saturating_floor<i64>(t * 1000.0f));
    u32 k = (phase.v ^ millis) * 0x9E3779B1u + 1;
    k ^= k << 13;
    k ^= k >> 17;
    const u32 noise = (k ^ (k << 5)) % 65536u;
    return (static_cast<float>(phase.v >> 16) * 0.3f / 65535.0f + 0.3f + pulse * 0.1f) *
           (static_cast<float>(noise) * 0.15f / 65535.0f + 0.85f);
}

void draw_torches(Framebuffer& framebuffer, std::span<const MapKindCell> torches, std::span<const Sprite> frames,
                  float cam_x, float cam_y, float t, float world_offset, const std::vector<bool>& lit_variants)
{
    u8* surface = surface_bytes(framebuffer);
    if (surface == nullptr || frames.empty()) {
        return;
    }
    // A flame reaches half its size from its tile's centre, shifted by the offset.
    u32 largest = 0;
    for (const Sprite& frame : frames) {
        largest = std::max({largest, frame.width, frame.height});
    }
    const float reach = static_cast<float>(largest) / 64.0f + std::fabs(world_offset) / 16.0f + 1.0f;
    const CellWindow window = cell_window(cam_x, cam_y, reach);
    for (const auto& [x, y, variant] : torches) {
        if (!window.contains(x, y) || !torch_variant_lit(lit_variants, variant)) {
            continue;
        }
        const FlickerPhase phase = flicker_phase(x, y);
        const Sprite& frame = frames[flicker_frame_index(phase, t, frames.size())];
        const ScreenPoint corner{flame_corner(WORLD_HALF_WIDTH, world_offset, x, cam_x, frame.width),
                                 flame_corner(WORLD_HALF_HEIGHT, world_offset, y, cam_y, frame.height)};
        if (!rect_reaches_screen(corner, frame.width, frame.height)) {
            continue;
        }
        draw_flame(surface, frame, corner, flicker_brightness(phase, t));
    }
}

} // namespace morva
