// Torch flames: the shared flicker clock and the per-frame flame drawer.
#include "client/tiles/torches.h"

#include "client/render/pixel.h"
#include "client/tiles/tile_screen.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>

namespace morva {
namespace {

constexpr float TWO_PI = 6.2831855f;

// The flame's top-left corner on one axis: floor((half + offset + cell·16 −
// cam·16)·2 + 16 − size·0.5), with half the screen in world pixels.
std::int32_t flame_corner(float half, float offset, std::uint16_t cell, float cam, std::uint32_t size)
{
    const float world = half + offset + static_cast<float>(cell) * 16.0f - cam * 16.0f;
    return saturating_floor<std::int32_t>(world * 2.0f + 16.0f - static_cast<float>(size) * 0.5f);
}

void draw_flame(std::uint8_t* surface, const Sprite& frame, ScreenPoint corner, float brightness)
{
    const float scale = brightness * 256.0f;
    const std::int64_t x_begin = std::max<std::int64_t>(0, -std::int64_t{corner.x});
    const std::int64_t x_end = std::min<std::int64_t>(frame.width, std::int64_t{SCREEN_WIDTH} - corner.x);
    const std::int64_t y_begin = std::max<std::int64_t>(0, -std::int64_t{corner.y});
    const std::int64_t y_end = std::min<std::int64_t>(frame.height, std::int64_t{SCREEN_HEIGHT} - corner.y);
    if (frame.pixels.size() < std::size_t{frame.width} * frame.height * 4) {
        return;
    }
    for (std::int64_t v = y_begin; v < y_end; ++v) {
        const std::uint8_t* row = frame.pixels.data() + static_cast<std::size_t>(v) * frame.width * 4;
        std::uint8_t* destination = pixel_at(surface, corner.x + x_begin, corner.y + v);
        for (std::int64_t u = x_begin; u < x_end; ++u, destination += 4) {
            const std::uint32_t word = load_pixel(row + u * 4);
            const std::int64_t q = saturating_cast<std::int64_t>(scale * static_cast<float>(word >> 24));
            if (q <= 255) {
                continue;
            }
            const auto amount = static_cast<std::uint32_t>(std::min<std::int64_t>(q >> 8, 255));
            store_pixel(destination, blend_keep_alpha(load_pixel(destination), word, amount));
        }
    }
}

} // namespace

FlickerPhase flicker_phase(std::uint16_t x, std::uint16_t y)
{
    const std::uint32_t v = (std::uint32_t{x} * 0x9E3779B1u) ^ (std::uint32_t{y} * 1234567891u);
    return FlickerPhase{v, static_cast<float>(v % 65536u) / 65535.0f * TWO_PI};
}

std::size_t flicker_frame_index(FlickerPhase phase, float t, std::size_t count)
{
    if (count == 0) {
        return 0;
    }
    const float last = static_cast<float>(count - 1);
    const float sway = (0.5f + std::sin(t * TWO_PI * 0.6f + phase.w) * 0.5f) * last;
    const std::int64_t index = saturating_floor<std::int64_t>(sway);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(count - 1)));
}

float flicker_brightness(FlickerPhase phase, float t)
{
    const float pulse = std::sin(t * TWO_PI + phase.w);
    const auto millis = static_cast<std::uint32_t>(saturating_floor<std::int64_t>(t * 1000.0f));
    std::uint32_t k = (phase.v ^ millis) * 0x9E3779B1u + 1;
    k ^= k << 13;
    k ^= k >> 17;
    const std::uint32_t noise = (k ^ (k << 5)) % 65536u;
    return (static_cast<float>(phase.v >> 16) * 0.3f / 65535.0f + 0.3f + pulse * 0.1f) *
           (static_cast<float>(noise) * 0.15f / 65535.0f + 0.85f);
}

bool torch_variant_lit(const std::vector<bool>& lit_variants, std::uint8_t variant)
{
    if (lit_variants.empty()) {
        return true;
    }
    return lit_variants[variant % lit_variants.size()];
}

void draw_torches(Framebuffer& framebuffer, std::span<const MapKindCell> torches, std::span<const Sprite> frames,
                  float cam_x, float cam_y, float t, float world_offset, const std::vector<bool>& lit_variants)
{
    std::uint8_t* surface = surface_bytes(framebuffer);
    if (surface == nullptr || frames.empty()) {
        return;
    }
    for (const auto& [x, y, variant] : torches) {
        if (!torch_variant_lit(lit_variants, variant)) {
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
