// Rotated image blits: a picture turned about its centre, and one swung about its
// lower edge with fading and greying (an enemy falling over as it dies).
#pragma once

#include "client/render/framebuffer.h"

#include <cstdint>
#include <span>

namespace morva {

// Turns the source rectangle, scaled to dw×dh, by `angle` radians (positive is
// clockwise on screen) about its centre, which lands at (cx, cy). Source alpha 0
// skips, 255 copies, anything else blends and makes the destination opaque. A
// zero size or an angle that is not a finite number draws nothing.
void blit_rotated(Framebuffer& framebuffer, std::span<const std::uint8_t> source, std::uint32_t stride,
                  std::uint32_t sx, std::uint32_t sy, std::uint32_t sw, std::uint32_t sh, float angle,
                  std::int32_t cx, std::int32_t cy, std::uint32_t dw, std::uint32_t dh);

// As blit_rotated, but (cx, cy) is the bottom centre of the picture, each source
// alpha is scaled by the opacity, and each colour byte is first pulled towards the
// pixel's grey level by `grey` (0 keeps the colour, 255 is fully grey).
void blit_rotated_tinted(Framebuffer& framebuffer, std::span<const std::uint8_t> source, std::uint32_t stride,
                         std::uint32_t sx, std::uint32_t sy, std::uint32_t sw, std::uint32_t sh, float angle,
                         std::int32_t cx, std::int32_t cy, std::uint32_t dw, std::uint32_t dh,
                         std::uint8_t opacity, std::uint8_t grey);

} // namespace morva
