// The cell-to-screen mapping of the tile drawers.
#include "client/tiles/tile_screen.h"
#include "model/ints.h"

#include "model/numeric.h"

#include <cmath>

namespace morva {

i32 cell_screen_x(float cell_x, float cam_x)
{
    return saturating_cast<i32>(cell_x * 32.0f - cam_x * 32.0f + static_cast<float>(SCREEN_WIDTH) * 0.5f);
}

i32 cell_screen_y(float cell_y, float cam_y)
{
    return saturating_cast<i32>(cell_y * 32.0f - cam_y * 32.0f + static_cast<float>(SCREEN_HEIGHT) * 0.5f);
}

ScreenPoint cell_screen_position(float x, float y, float cam_x, float cam_y)
{
    return ScreenPoint{cell_screen_x(x, cam_x), cell_screen_y(y, cam_y)};
}

bool rect_reaches_screen(i64 x, i64 y, i64 w, i64 h)
{
    return w > 0 && h > 0 && x < i64{SCREEN_WIDTH} && y < i64{SCREEN_HEIGHT} && x + w > 0 &&
           y + h > 0;
}

bool rect_reaches_screen(ScreenPoint corner, i64 w, i64 h)
{
    return rect_reaches_screen(corner.x, corner.y, w, h);
}

CellWindow cell_window(float cam_x, float cam_y, float margin_cells)
{
    if (!std::isfinite(cam_x) || !std::isfinite(cam_y) || !std::isfinite(margin_cells)) {
        return CellWindow{INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};
    }
    // Half the screen in cells, plus the margin and one cell for the truncation
    // of screen positions.
    const double half_w = static_cast<double>(SCREEN_WIDTH) / 64.0 + margin_cells + 1.0;
    const double half_h = static_cast<double>(SCREEN_HEIGHT) / 64.0 + margin_cells + 1.0;
    return CellWindow{saturating_floor<i64>(cam_x - half_w), saturating_floor<i64>(cam_y - half_h),
                      saturating_ceil<i64>(cam_x + half_w), saturating_ceil<i64>(cam_y + half_h)};
}

CellWindow reach_window(float cam_x, float cam_y, CellReach reach)
{
    if (!std::isfinite(cam_x) || !std::isfinite(cam_y)) {
        return CellWindow{INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};
    }
    // In double, a float camera plus a whole number of 32nds is exact, so the
    // bounds are those of the exact corner: x > cam − (352 + right) / 32 and
    // x < cam + (320 + left) / 32, rows about 240 the same way.
    const double tile = 32.0;
    const double half_w = static_cast<double>(SCREEN_WIDTH) / 2.0;
    const double half_h = static_cast<double>(SCREEN_HEIGHT) / 2.0;
    const double x = cam_x;
    const double y = cam_y;
    return CellWindow{saturating_floor<i64>(x - (half_w + tile + reach.right) / tile) + 1,
                      saturating_floor<i64>(y - (half_h + tile + reach.down) / tile) + 1,
                      saturating_ceil<i64>(x + (half_w + reach.left) / tile) - 1,
                      saturating_ceil<i64>(y + (half_h + reach.up) / tile) - 1};
}

} // namespace morva
