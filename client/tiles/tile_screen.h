// Where a map cell lands on the screen: the one mapping every dungeon and town drawer shares.
#pragma once

#include "client/render/framebuffer.h"

#include <cstdint>

namespace morva {

// Half the screen in world pixels (a world pixel is 2×2 screen pixels): the
// world point at the screen's centre lies this far from its top-left corner.
inline constexpr float WORLD_HALF_WIDTH = static_cast<float>(SCREEN_WIDTH) / 4.0f;
inline constexpr float WORLD_HALF_HEIGHT = static_cast<float>(SCREEN_HEIGHT) / 4.0f;

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// The screen x of the left edge of map column `cell_x` (a cell index, or a
// fraction of one) with the camera's column `cam_x` at the screen's centre:
// cell_x·32 − cam_x·32 + 640·0.5, computed in float and truncated toward zero
// (saturating: NaN gives 0, a value past the 32-bit range its nearest bound).
std::int32_t cell_screen_x(float cell_x, float cam_x);
// The same for rows, about the screen's middle row (480·0.5).
std::int32_t cell_screen_y(float cell_y, float cam_y);

// The top-left corner of cell (x, y) on the screen.
ScreenPoint cell_screen_position(float x, float y, float cam_x, float cam_y);

// Whether a w×h rectangle with its top-left corner at `corner` has any pixel on
// the screen; drawers test this before any per-pixel work.
bool rect_reaches_screen(ScreenPoint corner, std::int64_t w, std::int64_t h);
bool rect_reaches_screen(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h);

} // namespace morva
