// Screen overlays of the dungeon view: the tile-grid lines and the low-health corner brackets.
#pragma once

#include "client/render/framebuffer.h"

#include <cstdint>

namespace morva {

// The word written (not blended) into every pixel of a grid line.
inline constexpr Colour GRID_LINE_WORD = 0x3C505064u;

// One-pixel lines every 32 screen pixels along the edges of the doubled tiles,
// the full height and width of the screen, for the camera (in tiles) at the
// screen's centre.
void draw_grid_overlay(Framebuffer& framebuffer, float cam_x, float cam_y);

// The opacity of the low-health border at intensity k: min(2k·160, 160), held
// within 0..255 (full strength from k = 0.5 up; nothing at or below 0).
std::uint8_t low_health_alpha(float k);

// Red L-shaped brackets (44 × 5 and 5 × 44 bars) blended into the four corners.
void draw_low_health_border(Framebuffer& framebuffer, float k);

} // namespace morva
