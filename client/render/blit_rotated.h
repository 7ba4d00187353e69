// Rotated image blits: a picture turned about its centre, and one swung about its
// lower edge with fading and greying (an enemy falling over as it dies).
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/image_rect.h"
#include "model/ints.h"

#include <span>

namespace morva {

// Turns the source rectangle, scaled to to.width×to.height, by `angle` radians
// (positive is clockwise on screen) about its centre, which lands at (to.x, to.y). Source alpha 0
// skips, 255 copies, anything else blends and makes the destination opaque. A
// zero size or an angle that is not a finite number draws nothing.
void blit_rotated(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from, float angle,
                  DestRect to);

// As blit_rotated, but (to.x, to.y) is the bottom centre of the picture, each source
// alpha is scaled by the opacity, and each colour byte is first pulled towards the
// pixel's grey level by `grey` (0 keeps the colour, 255 is fully grey).
void blit_rotated_tinted(Framebuffer& framebuffer, std::span<const u8> source, u32 stride, SourceRect from,
                         float angle, DestRect to, u8 opacity, u8 grey);

} // namespace morva
